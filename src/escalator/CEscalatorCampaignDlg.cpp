/*
 * Shows one escalator campaign in a tab: its header can be edited and saved, and its recordings
 * are evaluated one after another in the background. OnInitDialog loads the header, scans the
 * folder and starts the chain. EvaluateNextFile starts a loader thread, which hands the recording
 * to the engine or posts an error; OnEvalProgress and OnEvalError then call EvaluateNextFile
 * again, which books the result, adds a list row and goes on. When no recording is left, the sound
 * measurement is checked and FinishEvaluation closes the run. Records and widgets are changed on
 * the UI thread, and engine results are read there only after both threads were joined.
 */
#include "escalator/CEscalatorCampaignDlg.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "escalator/EscalatorSoundCheck.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/PathNoCase.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

using namespace escalatortext;
using Dlg = CEscalatorCampaignDlg;

// Selects the widget class in BuildControls: Edit is a single line, Comment a multi-line
// plain-text edit, and Label and Icon both become a QLabel.
enum class CAMPAIGNCTRL { Group, Edit, Comment, Label, Button, Icon, Progress };

// A control of the tab, in the order of creation, which is the order of the tab key.
struct CAMPAIGNCONTROL {
  // Key in m_controls and suffix of the object name, so it must be unique: a repeated id would
  // replace the map entry and leave the earlier widget out of Control's reach.
  int id;
  CAMPAIGNCTRL kind;
};

// Top: the name and Save; the four header groups; then the list; at the bottom the report
// buttons and the status area.
constexpr CAMPAIGNCONTROL kCampaignControls[] = {
    {Dlg::IDC_NAME_LABEL, CAMPAIGNCTRL::Label},
    {Dlg::IDC_NAME, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_SAVE, CAMPAIGNCTRL::Button},
    {Dlg::IDC_COMPANY_GROUP, CAMPAIGNCTRL::Group},
    {Dlg::IDC_COMPANY1, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_COMPANY2, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_COMPANY3, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_COMPANY4, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_CONDUCTOR_GROUP, CAMPAIGNCTRL::Group},
    {Dlg::IDC_CONDUCTOR1, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_CONDUCTOR2, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_CONDUCTOR3, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_COMMENT_GROUP, CAMPAIGNCTRL::Group},
    {Dlg::IDC_COMMENT, CAMPAIGNCTRL::Comment},
    {Dlg::IDC_ESCALATOR_GROUP, CAMPAIGNCTRL::Group},
    {Dlg::IDC_MANUFACTURER_LABEL, CAMPAIGNCTRL::Label},
    {Dlg::IDC_MANUFACTURER, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_CONSTRUCTION_LABEL, CAMPAIGNCTRL::Label},
    {Dlg::IDC_CONSTRUCTION, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_MODEL_LABEL, CAMPAIGNCTRL::Label},
    {Dlg::IDC_MODEL, CAMPAIGNCTRL::Edit},
    {Dlg::IDC_ISO_REPORT, CAMPAIGNCTRL::Button},
    {Dlg::IDC_ONLINE_HANDRAIL, CAMPAIGNCTRL::Button},
    {Dlg::IDC_ONLINE_STEPS, CAMPAIGNCTRL::Button},
    {Dlg::IDC_STATUS_ANIMATION, CAMPAIGNCTRL::Progress},
    {Dlg::IDC_STATUS_ICON, CAMPAIGNCTRL::Icon},
    {Dlg::IDC_STATUS_TEXT, CAMPAIGNCTRL::Label},
    {Dlg::IDC_IN_SITU_FORM, CAMPAIGNCTRL::Button},
};

// The header groups, in reading order.
constexpr int kCampaignGroups[] = {Dlg::IDC_COMPANY_GROUP, Dlg::IDC_CONDUCTOR_GROUP, Dlg::IDC_COMMENT_GROUP,
                                   Dlg::IDC_ESCALATOR_GROUP};

// The edits of the header, with their items.
struct CAMPAIGNHEADEREDIT {
  int id;
  // A pointer to member, so the same row serves to show the item in FillHeader and to store it in
  // SaveCampaign, whatever header object is at hand.
  CTMLItemStringEx CTMLFileEscalator::*item;
};
// A row here gives an edit its filling, change tracking and saving. The length is written out: a
// thirteenth row without raising it does not compile, while raising it without a row leaves a null
// member pointer that FillHeader would follow.
constexpr std::array<CAMPAIGNHEADEREDIT, 12> kCampaignHeaderEdits = {{
    {Dlg::IDC_NAME, &CTMLFileEscalator::m_CampaignName},
    {Dlg::IDC_COMPANY1, &CTMLFileEscalator::m_CompanyLine1},
    {Dlg::IDC_COMPANY2, &CTMLFileEscalator::m_CompanyLine2},
    {Dlg::IDC_COMPANY3, &CTMLFileEscalator::m_CompanyLine3},
    {Dlg::IDC_COMPANY4, &CTMLFileEscalator::m_CompanyLine4},
    {Dlg::IDC_CONDUCTOR1, &CTMLFileEscalator::m_ConductorLine1},
    {Dlg::IDC_CONDUCTOR2, &CTMLFileEscalator::m_ConductorLine2},
    {Dlg::IDC_CONDUCTOR3, &CTMLFileEscalator::m_ConductorLine3},
    {Dlg::IDC_COMMENT, &CTMLFileEscalator::m_Comment},
    {Dlg::IDC_MANUFACTURER, &CTMLFileEscalator::m_Manufacturer},
    {Dlg::IDC_CONSTRUCTION, &CTMLFileEscalator::m_DateOfConstruction},
    {Dlg::IDC_MODEL, &CTMLFileEscalator::m_Model},
}};

// The list columns: heading, width at display scale 1.
constexpr int kCampaignColumnWidths[] = {250, 200, 60, 100, 400};

// Used by both loads of the campaign file, so SaveCampaign starts from the same selection as
// OnInitDialog.
constexpr int kCampaignHeaderFlags = 0xFFFF;

// Null and any widget that is neither kind of edit give an empty text, because qobject_cast then
// yields null twice.
QString CampaignEditText(QWidget* edit) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
  if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) return text->toPlainText();
  return QString();
}

// Every id but IDI_DONE and IDI_ERROR gets the information icon, and so does IDI_BUSY.
QIcon CampaignIcon(const QStyle* style, int icon) {
  switch (icon) {
    case Dlg::IDI_DONE: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case Dlg::IDI_ERROR: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return style->standardIcon(QStyle::SP_MessageBoxInformation);
  }
}

}  // namespace

// Builds the widgets only. Texts, columns and file access wait for OnInitDialog, which can report
// a failure by its result.
CEscalatorCampaignDlg::CEscalatorCampaignDlg(const MEASUREMENTREF& request, WPARAM treeItem, QWidget* parent)
    : QWidget(parent), m_measurement(request), m_hTreeItem(treeItem) {
  BuildControls();
  // Set before OnInitDialog can start a run, so the engine has its owner from the first recording
  // on.
  m_engine.m_pOwner = this;
}

// The loader's lambda holds `this` and works on m_engine, so both threads must have ended before
// the members are destroyed.
CEscalatorCampaignDlg::~CEscalatorCampaignDlg() { StopEvaluation(); }

// A readable campaign name gives "name | analysis"; otherwise the analysis text stands alone. The
// two-argument arg() fills both places in one pass, so a "%2" inside a name is not replaced.
QString CEscalatorCampaignDlg::TabTitle(const MEASUREMENTREF& request) {
  bool read = false;
  const QString name = ReadEscalatorCampaignName(request.path, &read);
  const QString text = UiTextOfId(kEscalatorAnalysis);
  return TitleWithProject(read ? QStringLiteral("%1 | %2").arg(name, text) : text, request);
}

// Gives null for an id that was never created. Callers such as BuildLayout use the result
// unchecked, so an id they name must have its row in kCampaignControls or be the list's.
QWidget* CEscalatorCampaignDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// ---- controls

void CEscalatorCampaignDlg::BuildControls() {
  // Each widget starts as a child of the tab, which makes Qt its owner; m_controls holds plain
  // pointers for lookup only.
  for (const CAMPAIGNCONTROL& c : kCampaignControls) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case CAMPAIGNCTRL::Group: control = new QGroupBox(this); break;
      case CAMPAIGNCTRL::Edit: control = new QLineEdit(this); break;
      case CAMPAIGNCTRL::Comment: control = new QPlainTextEdit(this); break;
      case CAMPAIGNCTRL::Label: control = new QLabel(this); break;
      case CAMPAIGNCTRL::Button: control = new QPushButton(this); break;
      case CAMPAIGNCTRL::Icon: control = new QLabel(this); break;
      case CAMPAIGNCTRL::Progress: control = new QProgressBar(this); break;
    }
    control->setObjectName(QStringLiteral("escalator%1").arg(c.id));
    m_controls[c.id] = control;
  }
  m_pList = new CListCtrl_Category_Groups(this);
  m_pList->setObjectName(QStringLiteral("escalator%1").arg(IDC_MEASUREMENT_LIST));
  m_pList->SetCheckBoxes(false);
  m_pList->setIconSize(QSize(16, 16));
  m_pList->installEventFilter(this);  // its resizes refit the error column
  m_controls[IDC_MEASUREMENT_LIST] = m_pList;
  // Needs the complete map and m_pList, since it places the widgets without testing for null.
  BuildLayout();

  m_pAnimation = static_cast<QProgressBar*>(Control(IDC_STATUS_ANIMATION));
  m_pAnimation->setRange(0, 0);  // busy
  m_pAnimation->setTextVisible(false);
  m_pStatusIcon = static_cast<QLabel*>(Control(IDC_STATUS_ICON));
  m_pStatusText = static_cast<QLabel*>(Control(IDC_STATUS_TEXT));
  // The online buttons are not offered; Save and the ISO report start disabled.
  for (int id : {IDC_ONLINE_HANDRAIL, IDC_ONLINE_STEPS}) {
    // The two buttons stay in the bottom row's layout, where a hidden widget takes no room.
    Control(id)->hide();
    Control(id)->setEnabled(false);
  }
  Control(IDC_SAVE)->setEnabled(false);
  Control(IDC_ISO_REPORT)->setEnabled(false);
  for (int id : {IDC_STATUS_ANIMATION, IDC_STATUS_ICON, IDC_STATUS_TEXT}) Control(id)->hide();

  // Just one of the two casts succeeds for each edit. textChanged also fires when code sets the
  // text, which is why OnHeaderChanged tests m_bFilling.
  for (const CAMPAIGNHEADEREDIT& edit : kCampaignHeaderEdits) {
    QWidget* control = Control(edit.id);
    if (auto* line = qobject_cast<QLineEdit*>(control))
      connect(line, &QLineEdit::textChanged, this, [this] { OnHeaderChanged(); });
    if (auto* text = qobject_cast<QPlainTextEdit*>(control))
      connect(text, &QPlainTextEdit::textChanged, this, [this] { OnHeaderChanged(); });
  }
  connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, [this] { SaveCampaign(); });
  connect(static_cast<QPushButton*>(Control(IDC_ISO_REPORT)), &QPushButton::clicked, this, [this] { PrintIsoReport(); });
  connect(static_cast<QPushButton*>(Control(IDC_IN_SITU_FORM)), &QPushButton::clicked, this,
          [this] { PrintInSituForm(); });
}

// QLabel and QPushButton both have a Qt property named "text", so setProperty serves both without
// a cast. A QGroupBox calls it "title" and is cast instead.
void CEscalatorCampaignDlg::SetControlTexts() {
  Control(IDC_NAME_LABEL)->setProperty("text", CampaignNameLabel());
  Control(IDC_MANUFACTURER_LABEL)->setProperty("text", UiTextOfId(kManufacturer));
  Control(IDC_CONSTRUCTION_LABEL)->setProperty("text", UiTextOfId(kConstructionDate));
  Control(IDC_MODEL_LABEL)->setProperty("text", UiTextOfId(kModel));
  static_cast<QGroupBox*>(Control(IDC_COMPANY_GROUP))->setTitle(UiTextOfId(kCompanyGroup));
  static_cast<QGroupBox*>(Control(IDC_CONDUCTOR_GROUP))->setTitle(UiTextOfId(kConductorGroup));
  static_cast<QGroupBox*>(Control(IDC_COMMENT_GROUP))->setTitle(UiTextOfId(kCommentGroup));
  static_cast<QGroupBox*>(Control(IDC_ESCALATOR_GROUP))->setTitle(UiTextOfId(kEscalatorGroup));
  Control(IDC_SAVE)->setProperty("text", UiTextOfId(kSave));
  Control(IDC_ISO_REPORT)->setProperty("text", UiTextOfId(kIsoReport));
  Control(IDC_IN_SITU_FORM)->setProperty("text", UiTextOfId(kInSituForm));
  const QString online = UiTextOfId(kOnlineMeasurement);
  Control(IDC_ONLINE_HANDRAIL)->setProperty("text", QStringLiteral("%1 %2").arg(online, UiTextOfId(kHandrail)));
  Control(IDC_ONLINE_STEPS)->setProperty("text", QStringLiteral("%1 %2").arg(online, UiTextOfId(kStepsPallet)));
}

void CEscalatorCampaignDlg::InsertListColumns() {
  const QString headings[] = {IdColumn(), UiTextOfId(kTests), QString(), UiTextOfId(kRunningDirection),
                              UiTextOfId(kError)};
  // Lets a column become narrower than the style's own minimum width.
  m_pList->header()->setMinimumSectionSize(1);
  // The count 5 must match both the headings and kCampaignColumnWidths. Widths are scaled and cut
  // to whole pixels: at scale 1.25 the third column gets 60 * 1.25 = 75.
  for (int c = 0; c < 5; ++c)
    m_pList->InsertColumn(c, headings[c], Qt::AlignLeft, static_cast<int>(kCampaignColumnWidths[c] * g_dDpiScale));
  SetColumnsFromContent(m_pList->header());
  // The error column takes the room the others leave, but never less than its longest
  // message: the list then scrolls sideways to it.
  m_pList->header()->setStretchLastSection(false);
  // In Interactive mode the width set by resizeSection in FitErrorColumn holds; a stretching
  // section would be sized by the header itself. It follows SetColumnsFromContent so that this
  // mode is the last one set.
  m_pList->header()->setSectionResizeMode(COL_ERROR, QHeaderView::Interactive);
}

// Takes the larger of the free width and the longest text. With a viewport of 1000 and the other
// columns at 250 + 200 + 60 + 100 = 610, a longest message of 300 gives 390, and one of 520 gives
// 520 with sideways scrolling.
void CEscalatorCampaignDlg::FitErrorColumn() {
  QHeaderView* header = m_pList->header();
  // The event filter is installed before the columns exist, so a resize may arrive while there is
  // no error column to fit.
  if (header->count() <= COL_ERROR) return;
  int others = 0;
  // A hidden column leaves its room to the error column.
  for (int c = 0; c < COL_ERROR; ++c) others += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
  const QString heading = m_pList->headerItem() ? m_pList->headerItem()->text(COL_ERROR) : QString();
  // A cell's text with the item's margins on either side.
  const int margin = 2 * (m_pList->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pList) + 1);
  int content = HeadingWidth(header, heading);
  // The iterator visits nested items as well, so rows standing under a group item are measured
  // too.
  for (QTreeWidgetItemIterator it(m_pList); *it; ++it)
    content = std::max(content, m_pList->fontMetrics().horizontalAdvance((*it)->text(COL_ERROR)) + 2 * margin);
  header->resizeSection(COL_ERROR, std::max(content, m_pList->viewport()->width() - others));
}

// Only observes: the base class decides the return value, so the list still handles its own
// resize.
bool CEscalatorCampaignDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pList && event->type() == QEvent::Resize) FitErrorColumn();
  return QWidget::eventFilter(watched, event);
}

void CEscalatorCampaignDlg::FillHeader(const CTMLFileEscalator& header) {
  // Setting the texts fires textChanged. Without this flag, merely loading a campaign would mark
  // it as modified and enable Save.
  m_bFilling = true;
  for (const CAMPAIGNHEADEREDIT& edit : kCampaignHeaderEdits) {
    const QString text = (header.*edit.item).Get();
    QWidget* control = Control(edit.id);
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(text);
  }
  m_bFilling = false;
}

// Any change counts, even one that restores the old text, since nothing is compared with the file.
// A successful save clears the mark again.
void CEscalatorCampaignDlg::OnHeaderChanged() {
  if (m_bFilling) return;
  m_bModified = true;
  Control(IDC_SAVE)->setEnabled(true);
}

// ---- start

bool CEscalatorCampaignDlg::OnInitDialog() {
  // Texts and columns come before the load, so an unreadable campaign file leaves a labelled tab
  // with empty fields and starts no evaluation.
  SetControlTexts();
  InsertListColumns();
  m_pList->GroupByColumn(COL_TESTS);
  SetStatus(IDI_BUSY, QString(), false, false);

  CTMLFileEscalator header;
  if (!header.Load(m_measurement.path, kCampaignHeaderFlags)) return false;
  FillHeader(header);
  m_bModified = false;
  m_strCampaignFolder = EscalatorCampaignFolder(m_measurement.path);
  Control(IDC_SAVE)->setEnabled(false);

  // Depends on m_strCampaignFolder, set just above, and resets the index that EvaluateNextFile
  // counts with.
  ScanCampaignFolders();
  // Must be true before the first posted message is handled, because both message handlers ignore
  // whatever arrives while it is false.
  m_bEvaluating = true;
  // No recording precedes the first one: m_nNextIndex is 0, so the finished index is -1 and the -1
  // passed here is stored nowhere.
  if (EvaluateNextFile(-1))
    SetStatus(IDI_BUSY, UiTextOfId(kEvaluating), true, true);
  else
    FinishEvaluation();
  return true;
}

// ---- status and layout

void CEscalatorCampaignDlg::SetStatus(int icon, const QString& text, bool animate, bool visible) {
  // Hiding ignores the other arguments and clears the stored icon, so StatusIcon reports 0
  // afterwards.
  if (!visible) {
    m_pAnimation->hide();
    m_pStatusIcon->hide();
    m_pStatusText->hide();
    m_nStatusIcon = 0;
    return;
  }
  m_pAnimation->setVisible(animate);
  m_pStatusText->setText(text);
  m_pStatusText->setVisible(!text.isEmpty());
  m_nStatusIcon = icon;
  // Icon 0 shows the text, and the busy bar if asked for, without a picture.
  if (icon == 0) {
    m_pStatusIcon->hide();
    return;
  }
  // The pixmap is drawn at the label's size, which BuildLayout has fixed from the font height.
  m_pStatusIcon->setPixmap(CampaignIcon(style(), icon).pixmap(m_pStatusIcon->size()));
  m_pStatusIcon->show();
}

QString CEscalatorCampaignDlg::StatusText() const {
  // isHidden looks at the label's own state. isVisible would also be false while the whole tab is
  // not on screen, and the text would seem to be gone.
  return m_pStatusText->isHidden() ? QString() : m_pStatusText->text();
}

int CEscalatorCampaignDlg::StatusIcon() const { return m_pStatusIcon->isHidden() ? 0 : m_nStatusIcon; }

void CEscalatorCampaignDlg::BuildLayout() {
  auto* top = new QHBoxLayout;
  top->addWidget(Control(IDC_NAME_LABEL));
  top->addWidget(Control(IDC_NAME), 1);
  top->addSpacing(12);
  top->addWidget(Control(IDC_SAVE));

  // Adding an edit to the box's layout makes the group box its parent in place of the tab. The
  // stretch at the end keeps the edits at the top when a neighbouring group is taller.
  const auto column = [this](int group, std::initializer_list<int> ids) {
    auto* box = new QVBoxLayout(Control(group));
    for (int id : ids) box->addWidget(Control(id));
    box->addStretch(1);
  };
  column(IDC_COMPANY_GROUP, {IDC_COMPANY1, IDC_COMPANY2, IDC_COMPANY3, IDC_COMPANY4});
  column(IDC_CONDUCTOR_GROUP, {IDC_CONDUCTOR1, IDC_CONDUCTOR2, IDC_CONDUCTOR3});
  // The comment about as high as the company's four lines, so the list keeps the room below.
  Control(IDC_COMMENT)->setMaximumHeight(Control(IDC_COMPANY1)->sizeHint().height() * 4);
  (new QVBoxLayout(Control(IDC_COMMENT_GROUP)))->addWidget(Control(IDC_COMMENT));
  // The escalator's data: each label beside its edit; a label longer than its room wraps.
  auto* escalator = new QGridLayout(Control(IDC_ESCALATOR_GROUP));
  const int rows[][2] = {{IDC_MANUFACTURER_LABEL, IDC_MANUFACTURER},
                         {IDC_CONSTRUCTION_LABEL, IDC_CONSTRUCTION},
                         {IDC_MODEL_LABEL, IDC_MODEL}};
  for (int row = 0; row < 3; ++row) {
    auto* label = static_cast<QLabel*>(Control(rows[row][0]));
    label->setWordWrap(true);
    escalator->addWidget(label, row, 0);
    escalator->addWidget(Control(rows[row][1]), row, 1);
  }
  escalator->setColumnStretch(1, 1);
  // Row 3 is empty and takes the spare height, so the three label rows stay together at the top.
  escalator->setRowStretch(3, 1);
  m_pGroups = new QGridLayout;
  ArrangeGroups(false);

  // The busy bar and the icon keep a small size of their own; the status text takes the rest
  // of the row and wraps a long message.
  Control(IDC_STATUS_ANIMATION)->setMaximumWidth(80);
  const int icon = fontMetrics().height() + 6;
  Control(IDC_STATUS_ICON)->setFixedSize(icon, icon);
  static_cast<QLabel*>(Control(IDC_STATUS_TEXT))->setWordWrap(true);
  auto* bottom = new QHBoxLayout;
  for (int id : {IDC_ISO_REPORT, IDC_ONLINE_HANDRAIL, IDC_ONLINE_STEPS, IDC_STATUS_ANIMATION, IDC_STATUS_ICON})
    bottom->addWidget(Control(id));
  bottom->addWidget(Control(IDC_STATUS_TEXT), 1);
  bottom->addWidget(Control(IDC_IN_SITU_FORM));

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addLayout(m_pGroups);
  root->addWidget(m_pList, 1);
  root->addLayout(bottom);
}

void CEscalatorCampaignDlg::ArrangeGroups(bool oneRow) {
  // An empty layout is filled whatever the flag says, which lets the first call from BuildLayout
  // through. Later calls do work only when the arrangement really changes.
  if (m_pGroups->count() > 0 && oneRow == m_bGroupsInOneRow) return;
  m_bGroupsInOneRow = oneRow;
  // removeWidget only takes the widget out of the layout; the group and its contents live on and
  // are placed anew below.
  for (int id : kCampaignGroups) m_pGroups->removeWidget(Control(id));
  for (int i = 0; i < 4; ++i) {
    // The third group (i = 2) stands in row 2 / 2 = 1, column 2 % 2 = 0 when arranged two by two,
    // and in row 0, column 2 when all share one row.
    const int row = oneRow ? 0 : i / 2;
    const int column = oneRow ? i : i % 2;
    m_pGroups->addWidget(Control(kCampaignGroups[i]), row, column);
  }
  // Columns 2 and 3 are empty in the two-by-two arrangement. With their stretch left at 1 they
  // would still take a share of the width.
  for (int c = 0; c < 4; ++c) m_pGroups->setColumnStretch(c, oneRow || c < 2 ? 1 : 0);
}

void CEscalatorCampaignDlg::resizeEvent(QResizeEvent* event) {
  // The four groups stand in one row where the tab is wide enough for all of them, else two by two.
  if (m_pGroups != nullptr) {
    int oneRow = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    // One spacing is counted per group. With margins of 9 + 9, four groups of 200 and a spacing of
    // 6, the limit is 18 + 4 * 206 = 842 pixels.
    for (int id : kCampaignGroups) oneRow += Control(id)->minimumSizeHint().width() + m_pGroups->horizontalSpacing();
    ArrangeGroups(event->size().width() >= oneRow);
  }
  QWidget::resizeEvent(event);
}

// ---- evaluation sequence

void CEscalatorCampaignDlg::ScanCampaignFolders() {
  // EvaluateNextFile refers to recordings by their position in this list, so the list and the
  // index are only renewed together.
  m_records = ScanEscalatorRecordings(m_strCampaignFolder, m_measurement.project.escalator_angle);
  m_nNextIndex = 0;
}

// Books `previousResult` for the recording started last and starts the loader for the next
// readable one. True means that a loader was started and a message is to be awaited; false means
// that the list is used up.
bool CEscalatorCampaignDlg::EvaluateNextFile(int previousResult) {
  // The loader has started the engine or reported its error, and the engine's worker has
  // reported its end: both have ended or are about to. Joining them hands the engine's arrays
  // and results over to this thread and the next loader.
  if (m_loader.joinable()) m_loader.join();
  m_engine.StopEvaluation();
  // The index already points past the recording started last. After recording 0 was started it is
  // 1; if 1 is then skipped as unreadable and 2 started, it is 3, and the finished one is 2.
  const int finished = m_nNextIndex - 1;
  if (finished >= 0 && finished < static_cast<int>(m_records.size())) {
    ESCALATOR_EVAL_TYPE& record = m_records[static_cast<std::size_t>(finished)];
    record.result = previousResult;
    // The engine's figures belong to this recording only after a run without error, and they must
    // be copied now, before the next loader uses the same engine.
    if (previousResult == 0) {
      record.results.dInclination = m_engine.m_stats.dIsoInclination;
      std::copy_n(m_engine.m_stats.isoSegment, kMaxTravels, record.results.segments.begin());
      record.movementCount = m_engine.m_nTravels;
    }
    CTMLFileVR3 file;
    // A recording that ended with an error code gets a row as well. The file is read again here
    // because the row's texts are taken from it.
    if (file.Load(record.path, kTMLAllRecords) && record.result != -1) AddRecordingRow(record, file);
  }
  // An unreadable recording keeps result -1 and gets no row.
  while (m_nNextIndex < static_cast<int>(m_records.size())) {
    const ESCALATOR_EVAL_TYPE record = m_records[static_cast<std::size_t>(m_nNextIndex)];
    CTMLFileVR3 file;
    // Counted up before the load is tried, so an unreadable file is passed over instead of being
    // tried again.
    ++m_nNextIndex;
    // This load only tests whether the file can be read; the loader thread receives the record,
    // not this object.
    if (!file.Load(record.path, kTMLAllRecords)) continue;
    // The lambda keeps its own copy of the record, so the thread does not depend on m_records.
    m_loader = std::jthread([this, record](std::stop_token stop) { EvaluationThread(stop, record); });
    return true;
  }
  // Reached once per run, after the last recording. The result is not needed here, as the row
  // itself shows whether the sound measurement is complete.
  ReadSoundFile(true);
  return false;
}

void CEscalatorCampaignDlg::EvaluationThread(std::stop_token stop, ESCALATOR_EVAL_TYPE record) {
  // Runs on the loader thread, so it touches no widget and reports by posted message only.
  const int code = LoadEscalatorRecording(m_engine, record, stop);
  // Ends without a message and without starting the engine. A stop requested just after this test
  // can still let the engine start, which is why StopEvaluation stops the engine after the join.
  if (code < 0 || stop.stop_requested()) return;
  if (code != 0) {
    PostMessage(this, WM_EVAL_ERROR, static_cast<WPARAM>(code), 0);
    return;
  }
  // The loader's part ends with this start. The end of the engine's run reaches the tab as
  // RIDESTAGE_FINISHED in OnEvalProgress.
  m_engine.StartEvaluation(record.kind, record.results.dInclination, -1.0, -1.0);
}

void CEscalatorCampaignDlg::FinishEvaluation() {
  m_bEvaluating = false;
  m_bEvaluationDone = true;
  // Replaces the status of an earlier failure; the error code remains in that recording's result.
  SetStatus(IDI_DONE, UiTextOfId(kEvaluationDone), false, true);
  // The ISO report needs at least one recording that was evaluated without error and contains a
  // movement. A result of 0 with a movementCount of 0 is not enough.
  const bool movement = std::any_of(m_records.begin(), m_records.end(), [](const ESCALATOR_EVAL_TYPE& r) {
    return r.result == 0 && r.movementCount > 0;
  });
  Control(IDC_ISO_REPORT)->setEnabled(movement);
}

LRESULT CEscalatorCampaignDlg::OnEvalProgress(WPARAM wParam, LPARAM) {
  // Progress of other stages is ignored. A message still in the queue when the tab closes or the
  // run ends must not start another recording.
  if (m_bClosed || !m_bEvaluating || wParam != RIDESTAGE_FINISHED) return 0;
  if (EvaluateNextFile(0))
    SetStatus(IDI_BUSY, UiTextOfId(kEvaluating), true, true);
  else
    FinishEvaluation();
  return 0;
}

LRESULT CEscalatorCampaignDlg::OnEvalError(WPARAM wParam, LPARAM) {
  if (m_bClosed || !m_bEvaluating) return 0;
  const int code = static_cast<int>(wParam);
  // Both codes are shown with the same "no travel" text; any other code gets its own error text.
  const bool noTravel = code == RIDEERR_TRAVEL_COUNT || code == RIDEERR_NO_TRAVEL;
  SetStatus(IDI_ERROR, noTravel ? UiTextOfId(kNoTravelFound) : EscalatorErrorText(code), false, true);
  // The code becomes the recording's result and the sequence goes on, so one bad recording does
  // not end the run.
  if (EvaluateNextFile(code))
    SetStatus(IDI_BUSY, UiTextOfId(kEvaluating), true, true);
  else
    FinishEvaluation();
  return 0;
}

void CEscalatorCampaignDlg::StopEvaluation() {
  // The loader first: once it has ended it can start no engine run that would outlive the stop.
  if (m_loader.joinable()) {
    m_loader.request_stop();
    m_loader.join();
  }
  // Called even when no loader was left to join, because the engine works on after its loader has
  // ended.
  m_engine.StopEvaluation();
}

// ---- rows

void CEscalatorCampaignDlg::InsertListRow(int image, const QString& id, const QString& test, const QString& side,
                                          const QString& direction, const QString& problem) {
  // Rows are inserted at the front, and the cells are then filled through the index that
  // InsertItem returns.
  const int row = m_pList->InsertItem(0, id);
  m_pList->SetItemText(row, COL_TESTS, test);
  m_pList->SetItemText(row, COL_SIDE, side);
  m_pList->SetItemText(row, COL_DIRECTION, direction);
  m_pList->SetItemText(row, COL_ERROR, problem);
  m_pList->SetItemData(row, image);
  if (QTreeWidgetItem* item = m_pList->RowItem(row))
    item->setIcon(COL_ID, CampaignIcon(style(), image == IMAGE_DONE ? IDI_DONE : IDI_ERROR));
  // Grouping goes by the text in COL_TESTS, so it follows the filling of the cells. The column fit
  // comes last, since the new message may be the longest.
  m_pList->GroupByColumn(COL_TESTS);
  FitErrorColumn();
}

void CEscalatorCampaignDlg::AddRecordingRow(const ESCALATOR_EVAL_TYPE& record, const CTMLFileVR3& file) {
  // The record must already carry its result and results, which EvaluateNextFile stores before the
  // call.
  const ESCALATORROWTEXTS row = EscalatorRecordingRow(record, file);
  InsertListRow(row.ok ? IMAGE_DONE : IMAGE_ERROR, row.id, row.test, row.side, row.direction, row.problem);
}

bool CEscalatorCampaignDlg::ReadSoundFile(bool addRow) {
  CTMLFileEscalatorSound sound;
  const QString path = JoinPathNoCase(m_strCampaignFolder, QStringLiteral("Sound/Sound.tml"));
  // Without a campaign folder or a readable sound file no row is added, and the result is the same
  // false as for an incomplete measurement.
  if (m_strCampaignFolder.isEmpty() || !sound.Load(path, kTMLAllRecords)) return false;
  const ESCALATORSOUNDCHECK check = CheckEscalatorSound(sound, m_measurement.project.escalator_direction);
  if (addRow)
    InsertListRow(check.complete ? IMAGE_DONE : IMAGE_ERROR, UiTextOfId(kSoundLevelMeasurement), check.classText,
                  QString(), QString(), check.complete ? QString() : check.problemText);
  return check.complete;
}

// ---- save and close

bool CEscalatorCampaignDlg::SaveCampaign() {
  // An unchanged header counts as saved, and neither the file nor the profile is touched.
  if (!m_bModified) return true;
  CTMLFileEscalator header;
  // The file is read afresh and only the twelve edited items are replaced, so whatever else was
  // loaded goes back with the save.
  if (!header.Load(m_measurement.path, kCampaignHeaderFlags)) {
    ShowMessageBox(this, SaveFailed().arg(QDir::toNativeSeparators(m_measurement.path)), UiTextOfId(kError),
                   MB_OK | MB_ICONERROR);
    return false;
  }
  const QString name = CampaignEditText(Control(IDC_NAME));
  // Compared before the loop below overwrites the old name in `header`.
  const bool renamed = name != header.m_CampaignName.Get();
  for (const CAMPAIGNHEADEREDIT& edit : kCampaignHeaderEdits) (header.*edit.item).Set(CampaignEditText(Control(edit.id)));
  // The company lines are also stored in the profile as CompanyLine1 to CompanyLine4. This happens
  // before the file is written, so they are kept there even when Save fails.
  const int companyIds[] = {IDC_COMPANY1, IDC_COMPANY2, IDC_COMPANY3, IDC_COMPANY4};
  for (int i = 0; i < 4; ++i)
    WriteProfileString(QStringLiteral("NadrReport"), QStringLiteral("CompanyLine%1").arg(i + 1),
                       CampaignEditText(Control(companyIds[i])));
  // The file class writes a temporary file and renames it, so a failed save leaves the old
  // header as it was.
  if (!header.Save(m_measurement.path)) {
    ShowMessageBox(this, SaveFailed().arg(QDir::toNativeSeparators(m_measurement.path)), UiTextOfId(kError),
                   MB_OK | MB_ICONERROR);
    return false;
  }
  // Sent only after a successful save, so the tree does not show a name that the file lacks. The
  // message is handled after this function has returned, hence the name travels in a payload of
  // its own.
  if (renamed) PostMessage(window(), WM_TREE_SET_ITEM_TEXT, m_hTreeItem, 0, MakeMessagePayload(name));
  m_bModified = false;
  Control(IDC_SAVE)->setEnabled(false);
  return true;
}

LRESULT CEscalatorCampaignDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  // The result is 0 on every path; only the posted WM_TAB_CLOSED tells the window that the tab may
  // go. A second request after that does nothing.
  if (m_bClosed) return 0;
  if (m_bModified) {
    const int answer = ShowMessageBox(this, UiTextOfId(kUnsavedQuestion), UiTextOfId(kQuestion),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 0;
    // A failed save keeps the tab open with the edits in it. Up to this point the evaluation has
    // not been stopped, so it goes on after Cancel as well.
    if (answer == IDYES && !SaveCampaign()) return 0;
  }
  // Waits for both threads to end. Messages they posted earlier may still be queued, and m_bClosed
  // makes the handlers drop them.
  StopEvaluation();
  m_bClosed = true;
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
