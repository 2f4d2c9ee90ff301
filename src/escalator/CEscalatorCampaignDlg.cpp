#include "escalator/CEscalatorCampaignDlg.h"

#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>
#include <array>

#include "controls/CListCtrl_Category_Groups.h"
#include "controls/ColumnWidths.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "escalator/EscalatorCampaignTexts.h"
#include "escalator/EscalatorSoundCheck.h"
#include "platform/DialogUnits.h"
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

enum class CAMPAIGNCTRL { Group, Edit, Comment, Label, Button, Icon, Progress };

// A control of the tab as designed, in dialog units.
struct CAMPAIGNCONTROL {
  int id;
  CAMPAIGNCTRL kind;
  int x, y, w, h;
};

constexpr int kCampaignDesignWidth = 520;
constexpr int kCampaignDesignHeight = 322;

// Top: the name and Save; the four header groups; then the list; at the bottom the report
// buttons and the status area.
constexpr CAMPAIGNCONTROL kCampaignControls[] = {
    {Dlg::IDC_NAME_LABEL, CAMPAIGNCTRL::Label, 4, 4, 110, 10},
    {Dlg::IDC_NAME, CAMPAIGNCTRL::Edit, 116, 2, 200, 12},
    {Dlg::IDC_SAVE, CAMPAIGNCTRL::Button, 456, 1, 60, 14},
    {Dlg::IDC_COMPANY_GROUP, CAMPAIGNCTRL::Group, 4, 18, 126, 66},
    {Dlg::IDC_COMPANY1, CAMPAIGNCTRL::Edit, 8, 28, 118, 12},
    {Dlg::IDC_COMPANY2, CAMPAIGNCTRL::Edit, 8, 41, 118, 12},
    {Dlg::IDC_COMPANY3, CAMPAIGNCTRL::Edit, 8, 54, 118, 12},
    {Dlg::IDC_COMPANY4, CAMPAIGNCTRL::Edit, 8, 67, 118, 12},
    {Dlg::IDC_CONDUCTOR_GROUP, CAMPAIGNCTRL::Group, 134, 18, 126, 66},
    {Dlg::IDC_CONDUCTOR1, CAMPAIGNCTRL::Edit, 138, 28, 118, 12},
    {Dlg::IDC_CONDUCTOR2, CAMPAIGNCTRL::Edit, 138, 41, 118, 12},
    {Dlg::IDC_CONDUCTOR3, CAMPAIGNCTRL::Edit, 138, 54, 118, 12},
    {Dlg::IDC_COMMENT_GROUP, CAMPAIGNCTRL::Group, 264, 18, 126, 66},
    {Dlg::IDC_COMMENT, CAMPAIGNCTRL::Comment, 268, 28, 118, 52},
    {Dlg::IDC_ESCALATOR_GROUP, CAMPAIGNCTRL::Group, 394, 18, 122, 66},
    {Dlg::IDC_MANUFACTURER_LABEL, CAMPAIGNCTRL::Label, 398, 30, 50, 10},
    {Dlg::IDC_MANUFACTURER, CAMPAIGNCTRL::Edit, 450, 28, 62, 12},
    {Dlg::IDC_CONSTRUCTION_LABEL, CAMPAIGNCTRL::Label, 398, 46, 50, 18},
    {Dlg::IDC_CONSTRUCTION, CAMPAIGNCTRL::Edit, 450, 47, 62, 12},
    {Dlg::IDC_MODEL_LABEL, CAMPAIGNCTRL::Label, 398, 68, 50, 10},
    {Dlg::IDC_MODEL, CAMPAIGNCTRL::Edit, 450, 66, 62, 12},
    {Dlg::IDC_ISO_REPORT, CAMPAIGNCTRL::Button, 4, 304, 90, 14},
    {Dlg::IDC_ONLINE_HANDRAIL, CAMPAIGNCTRL::Button, 98, 304, 60, 14},
    {Dlg::IDC_ONLINE_STEPS, CAMPAIGNCTRL::Button, 162, 304, 60, 14},
    {Dlg::IDC_STATUS_ANIMATION, CAMPAIGNCTRL::Progress, 100, 306, 40, 10},
    {Dlg::IDC_STATUS_ICON, CAMPAIGNCTRL::Icon, 144, 304, 14, 14},
    {Dlg::IDC_STATUS_TEXT, CAMPAIGNCTRL::Label, 160, 306, 220, 10},
    {Dlg::IDC_IN_SITU_FORM, CAMPAIGNCTRL::Button, 436, 304, 80, 14},
};
constexpr CAMPAIGNCONTROL kCampaignListDesign{Dlg::IDC_MEASUREMENT_LIST, CAMPAIGNCTRL::Label, 4, 90, 512, 208};

// The edits of the header, with their items.
struct CAMPAIGNHEADEREDIT {
  int id;
  CTMLItemStringEx CTMLFileEscalator::*item;
};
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

constexpr int kCampaignHeaderFlags = 0xFFFF;

QRect CampaignDesignRect(const CAMPAIGNCONTROL& c, const DIALOGUNITS& du) {
  return QRect(static_cast<int>(c.x * du.x), static_cast<int>(c.y * du.y), static_cast<int>(c.w * du.x),
               static_cast<int>(c.h * du.y));
}

QString CampaignEditText(QWidget* edit) {
  if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
  if (auto* text = qobject_cast<QPlainTextEdit*>(edit)) return text->toPlainText();
  return QString();
}

QIcon CampaignIcon(const QStyle* style, int icon) {
  switch (icon) {
    case Dlg::IDI_DONE: return style->standardIcon(QStyle::SP_DialogApplyButton);
    case Dlg::IDI_ERROR: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return style->standardIcon(QStyle::SP_MessageBoxInformation);
  }
}

}  // namespace

CEscalatorCampaignDlg::CEscalatorCampaignDlg(const MEASUREMENTREF& request, WPARAM treeItem, QWidget* parent)
    : QWidget(parent), m_measurement(request), m_hTreeItem(treeItem) {
  BuildControls();
  m_engine.m_pOwner = this;
}

CEscalatorCampaignDlg::~CEscalatorCampaignDlg() { StopEvaluation(); }

QString CEscalatorCampaignDlg::TabTitle(const MEASUREMENTREF& request) {
  bool read = false;
  const QString name = ReadEscalatorCampaignName(request.path, &read);
  const QString text = UiTextOfId(kEscalatorAnalysis);
  return read ? QStringLiteral("%1 | %2").arg(name, text) : text;
}

QWidget* CEscalatorCampaignDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// ---- controls

void CEscalatorCampaignDlg::BuildControls() {
  const DIALOGUNITS du = DialogUnits(font());
  resize(static_cast<int>(kCampaignDesignWidth * du.x), static_cast<int>(kCampaignDesignHeight * du.y));
  for (const CAMPAIGNCONTROL& c : kCampaignControls) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case CAMPAIGNCTRL::Group: control = new QGroupBox(this); break;
      case CAMPAIGNCTRL::Edit: control = new QLineEdit(this); break;
      case CAMPAIGNCTRL::Comment: control = new QPlainTextEdit(this); break;
      case CAMPAIGNCTRL::Label: {
        auto* label = new QLabel(this);
        label->setWordWrap(true);
        control = label;
        break;
      }
      case CAMPAIGNCTRL::Button: control = new QPushButton(this); break;
      case CAMPAIGNCTRL::Icon: control = new QLabel(this); break;
      case CAMPAIGNCTRL::Progress: control = new QProgressBar(this); break;
    }
    control->setObjectName(QStringLiteral("escalator%1").arg(c.id));
    control->setGeometry(CampaignDesignRect(c, du));
    m_controls[c.id] = control;
  }
  // The groups lie under their edits.
  for (int id : {IDC_COMPANY_GROUP, IDC_CONDUCTOR_GROUP, IDC_COMMENT_GROUP, IDC_ESCALATOR_GROUP}) Control(id)->lower();
  m_pList = new CListCtrl_Category_Groups(this);
  m_pList->setObjectName(QStringLiteral("escalator%1").arg(IDC_MEASUREMENT_LIST));
  m_pList->setGeometry(CampaignDesignRect(kCampaignListDesign, du));
  m_pList->SetCheckBoxes(false);
  m_pList->setIconSize(QSize(16, 16));
  m_controls[IDC_MEASUREMENT_LIST] = m_pList;

  m_pAnimation = static_cast<QProgressBar*>(Control(IDC_STATUS_ANIMATION));
  m_pAnimation->setRange(0, 0);  // busy
  m_pAnimation->setTextVisible(false);
  m_pStatusIcon = static_cast<QLabel*>(Control(IDC_STATUS_ICON));
  m_pStatusText = static_cast<QLabel*>(Control(IDC_STATUS_TEXT));
  m_pStatusText->setWordWrap(false);
  // The online buttons are not offered; Save and the ISO report start disabled.
  for (int id : {IDC_ONLINE_HANDRAIL, IDC_ONLINE_STEPS}) {
    Control(id)->hide();
    Control(id)->setEnabled(false);
  }
  Control(IDC_SAVE)->setEnabled(false);
  Control(IDC_ISO_REPORT)->setEnabled(false);
  for (int id : {IDC_STATUS_ANIMATION, IDC_STATUS_ICON, IDC_STATUS_TEXT}) Control(id)->hide();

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
  m_pList->header()->setMinimumSectionSize(1);
  for (int c = 0; c < 5; ++c)
    m_pList->InsertColumn(c, headings[c], Qt::AlignLeft, static_cast<int>(kCampaignColumnWidths[c] * g_dDpiScale));
  SetColumnsFromContent(m_pList->header());
}

void CEscalatorCampaignDlg::FillHeader(const CTMLFileEscalator& header) {
  m_bFilling = true;
  for (const CAMPAIGNHEADEREDIT& edit : kCampaignHeaderEdits) {
    const QString text = (header.*edit.item).Get();
    QWidget* control = Control(edit.id);
    if (auto* line = qobject_cast<QLineEdit*>(control)) line->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) plain->setPlainText(text);
  }
  m_bFilling = false;
}

void CEscalatorCampaignDlg::OnHeaderChanged() {
  if (m_bFilling) return;
  m_bModified = true;
  Control(IDC_SAVE)->setEnabled(true);
}

// ---- start

bool CEscalatorCampaignDlg::OnInitDialog() {
  SetControlTexts();
  InsertListColumns();
  m_pList->GroupByColumn(COL_TESTS);
  SetStatus(IDI_BUSY, QString(), false, false);

  CTMLFileEscalator header;
  if (!header.Load(m_measurement.path, kCampaignHeaderFlags)) {
    LayoutControls(true);
    LayoutControls(false);
    return false;
  }
  FillHeader(header);
  m_bModified = false;
  m_strCampaignFolder = EscalatorCampaignFolder(m_measurement.path);
  Control(IDC_SAVE)->setEnabled(false);

  ScanCampaignFolders();
  m_bEvaluating = true;
  if (EvaluateNextFile(-1))
    SetStatus(IDI_BUSY, UiTextOfId(kEvaluating), true, true);
  else
    FinishEvaluation();
  LayoutControls(true);
  LayoutControls(false);
  return true;
}

// ---- status and layout

void CEscalatorCampaignDlg::SetStatus(int icon, const QString& text, bool animate, bool visible) {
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
  if (icon == 0) {
    m_pStatusIcon->hide();
    return;
  }
  m_pStatusIcon->setPixmap(CampaignIcon(style(), icon).pixmap(m_pStatusIcon->size()));
  m_pStatusIcon->show();
}

QString CEscalatorCampaignDlg::StatusText() const {
  return m_pStatusText->isHidden() ? QString() : m_pStatusText->text();
}

int CEscalatorCampaignDlg::StatusIcon() const { return m_pStatusIcon->isHidden() ? 0 : m_nStatusIcon; }

void CEscalatorCampaignDlg::LayoutControls(bool record) {
  const QSize client = size();
  const int bottomIds[] = {IDC_STATUS_ANIMATION, IDC_STATUS_ICON, IDC_STATUS_TEXT, IDC_ISO_REPORT};
  QWidget* report = Control(IDC_ISO_REPORT);
  QWidget* form = Control(IDC_IN_SITU_FORM);
  QWidget* group = Control(IDC_ESCALATOR_GROUP);
  if (record) {
    for (int id : bottomIds) m_layout.fromBottom[id] = client.height() - Control(id)->geometry().bottom();
    m_layout.reportFromRight = client.width() - form->geometry().right();
    m_layout.reportFromBottom = client.height() - form->geometry().bottom();
    const QRect list = m_pList->geometry();
    m_layout.listRightMargin = client.width() - list.right();
    m_layout.listTopGap = list.top() - group->geometry().bottom();
    m_layout.listBottomGap = report->geometry().top() - list.bottom();
    m_layout.recorded = true;
    return;
  }
  if (!m_layout.recorded) return;
  for (int id : bottomIds) {
    QRect r = Control(id)->geometry();
    r.moveBottom(client.height() - m_layout.fromBottom[id]);
    Control(id)->setGeometry(r);
  }
  QRect f = form->geometry();
  f.moveBottomRight(QPoint(client.width() - m_layout.reportFromRight, client.height() - m_layout.reportFromBottom));
  form->setGeometry(f);
  QRect list = m_pList->geometry();
  list.setTop(group->geometry().bottom() + m_layout.listTopGap);
  list.setRight(client.width() - m_layout.listRightMargin);
  list.setBottom(std::max(list.top(), report->geometry().top() - m_layout.listBottomGap));
  m_pList->setGeometry(list);
}

void CEscalatorCampaignDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!children().isEmpty()) LayoutControls(false);
}

// ---- evaluation sequence

void CEscalatorCampaignDlg::ScanCampaignFolders() {
  m_records = ScanEscalatorRecordings(m_strCampaignFolder, m_measurement.project.escalator_angle);
  m_nNextIndex = 0;
}

bool CEscalatorCampaignDlg::EvaluateNextFile(int previousResult) {
  // The loader has started the engine or reported its error, and the engine's worker has
  // reported its end: both have ended or are about to. Joining them hands the engine's arrays
  // and results over to this thread and the next loader.
  if (m_loader.joinable()) m_loader.join();
  m_engine.StopEvaluation();
  const int finished = m_nNextIndex - 1;
  if (finished >= 0 && finished < static_cast<int>(m_records.size())) {
    ESCALATOR_EVAL_TYPE& record = m_records[static_cast<std::size_t>(finished)];
    record.result = previousResult;
    if (previousResult == 0) {
      record.results.dInclination = m_engine.m_stats.dIsoInclination;
      std::copy_n(m_engine.m_stats.isoSegment, kMaxTravels, record.results.segments.begin());
      record.movementCount = m_engine.m_nTravels;
    }
    CTMLFileVR3 file;
    if (file.Load(record.path, kTMLAllRecords) && record.result != -1) AddRecordingRow(record, file);
  }
  // An unreadable recording keeps result -1 and gets no row.
  while (m_nNextIndex < static_cast<int>(m_records.size())) {
    const ESCALATOR_EVAL_TYPE record = m_records[static_cast<std::size_t>(m_nNextIndex)];
    CTMLFileVR3 file;
    ++m_nNextIndex;
    if (!file.Load(record.path, kTMLAllRecords)) continue;
    m_loader = std::jthread([this, record](std::stop_token stop) { EvaluationThread(stop, record); });
    return true;
  }
  ReadSoundFile(true);
  return false;
}

void CEscalatorCampaignDlg::EvaluationThread(std::stop_token stop, ESCALATOR_EVAL_TYPE record) {
  const int code = LoadEscalatorRecording(m_engine, record, stop);
  if (code < 0 || stop.stop_requested()) return;
  if (code != 0) {
    PostMessage(this, WM_EVAL_ERROR, static_cast<WPARAM>(code), 0);
    return;
  }
  m_engine.StartEvaluation(record.kind, record.results.dInclination, -1.0, -1.0);
}

void CEscalatorCampaignDlg::FinishEvaluation() {
  m_bEvaluating = false;
  m_bEvaluationDone = true;
  SetStatus(IDI_DONE, UiTextOfId(kEvaluationDone), false, true);
  const bool movement = std::any_of(m_records.begin(), m_records.end(), [](const ESCALATOR_EVAL_TYPE& r) {
    return r.result == 0 && r.movementCount > 0;
  });
  Control(IDC_ISO_REPORT)->setEnabled(movement);
}

LRESULT CEscalatorCampaignDlg::OnEvalProgress(WPARAM wParam, LPARAM) {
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
  const bool noTravel = code == RIDEERR_TRAVEL_COUNT || code == RIDEERR_NO_TRAVEL;
  SetStatus(IDI_ERROR, noTravel ? UiTextOfId(kNoTravelFound) : EscalatorErrorText(code), false, true);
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
  m_engine.StopEvaluation();
}

// ---- rows

void CEscalatorCampaignDlg::InsertListRow(int image, const QString& id, const QString& test, const QString& side,
                                          const QString& direction, const QString& problem) {
  const int row = m_pList->InsertItem(0, id);
  m_pList->SetItemText(row, COL_TESTS, test);
  m_pList->SetItemText(row, COL_SIDE, side);
  m_pList->SetItemText(row, COL_DIRECTION, direction);
  m_pList->SetItemText(row, COL_ERROR, problem);
  m_pList->SetItemData(row, image);
  if (QTreeWidgetItem* item = m_pList->RowItem(row))
    item->setIcon(COL_ID, CampaignIcon(style(), image == IMAGE_DONE ? IDI_DONE : IDI_ERROR));
  m_pList->GroupByColumn(COL_TESTS);
}

void CEscalatorCampaignDlg::AddRecordingRow(const ESCALATOR_EVAL_TYPE& record, const CTMLFileVR3& file) {
  const ESCALATORROWTEXTS row = EscalatorRecordingRow(record, file);
  InsertListRow(row.ok ? IMAGE_DONE : IMAGE_ERROR, row.id, row.test, row.side, row.direction, row.problem);
}

bool CEscalatorCampaignDlg::ReadSoundFile(bool addRow) {
  CTMLFileEscalatorSound sound;
  const QString path = JoinPathNoCase(m_strCampaignFolder, QStringLiteral("Sound/Sound.tml"));
  if (m_strCampaignFolder.isEmpty() || !sound.Load(path, kTMLAllRecords)) return false;
  const ESCALATORSOUNDCHECK check = CheckEscalatorSound(sound, m_measurement.project.escalator_direction);
  if (addRow)
    InsertListRow(check.complete ? IMAGE_DONE : IMAGE_ERROR, UiTextOfId(kSoundLevelMeasurement), check.classText,
                  QString(), QString(), check.complete ? QString() : check.problemText);
  return check.complete;
}

// ---- save and close

bool CEscalatorCampaignDlg::SaveCampaign() {
  if (!m_bModified) return true;
  CTMLFileEscalator header;
  if (!header.Load(m_measurement.path, kCampaignHeaderFlags)) {
    ShowMessageBox(this, SaveFailed().arg(QDir::toNativeSeparators(m_measurement.path)), UiTextOfId(kError),
                   MB_OK | MB_ICONERROR);
    return false;
  }
  const QString name = CampaignEditText(Control(IDC_NAME));
  const bool renamed = name != header.m_CampaignName.Get();
  for (const CAMPAIGNHEADEREDIT& edit : kCampaignHeaderEdits) (header.*edit.item).Set(CampaignEditText(Control(edit.id)));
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
  if (renamed) PostMessage(window(), WM_TREE_SET_ITEM_TEXT, m_hTreeItem, 0, MakeMessagePayload(name));
  m_bModified = false;
  Control(IDC_SAVE)->setEnabled(false);
  return true;
}

LRESULT CEscalatorCampaignDlg::OnTabClose(WPARAM wParam, LPARAM lParam) {
  if (m_bClosed) return 0;
  if (m_bModified) {
    const int answer = ShowMessageBox(this, UiTextOfId(kUnsavedQuestion), UiTextOfId(kQuestion),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return 0;
    if (answer == IDYES && !SaveCampaign()) return 0;
  }
  StopEvaluation();
  m_bClosed = true;
  PostMessage(window(), WM_TAB_CLOSED, wParam, lParam);
  return 0;
}
