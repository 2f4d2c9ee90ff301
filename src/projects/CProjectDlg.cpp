/*
 * Runs the project page: the tree of projects above, the fields of the selected project below. The
 * controls are made from one table and placed by its rules whenever the page is resized. A loader
 * hands over batches of tree operations, which a timer replays in short slices on the page's
 * thread, and the page is enabled once the loader has ended and the last batch is in. The fields
 * are filled from the project's shared CProjectCopy and follow its changes, except where the user
 * has typed; a flag keeps such filling from counting as an edit.
 */
#include "projects/CProjectDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <utility>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "platform/DialogUnits.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "projects/CComboBoxFind.h"
#include "projects/CDbUse.h"
#include "projects/CLimitTable.h"
#include "projects/ImportLeftovers.h"
#include "projects/CProjectNodeBuilder.h"
#include "projects/CProjectTreeFileCommands.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/CProjectTreeLoader.h"
#include "projects/CSensorTable.h"
#include "projects/CTreeCtrlProjectTree.h"
#include "projects/DbErrorText.h"
#include "projects/ProjectFieldValues.h"
#include "projects/MeasKind.h"
#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

namespace {
// CreateControls builds Radio and FirstRadio alike; which buttons exclude each other is settled in
// the click handlers, not by the kind.
enum class KIND { Button, DefaultButton, Label, RightLabel, Edit, NumberEdit, MultiEdit, Combo, Radio, FirstRadio, Icon, Tree };
// How a control follows the page's size: horizontally and vertically.
enum class HRULE { Fixed, KeepRight, Stretch, Follow };
// KeepBottom holds the distance to the lower edge, Follow moves by as much as the control in `ref`
// moved, and Tree fills the height left between its neighbours.
enum class VRULE { Fixed, KeepBottom, Follow, Tree };

// One row describes a control completely: CreateControls takes its kind, place and first state,
// SetControlTexts its caption and LayoutControls its rules. Rows may share a place, as the lift
// and escalator fields do, because only one set is visible at a time.
struct CONTROL {
  int id;
  KIND kind;
  int left, top, width, height;  // dialog units
  int uiString;                  // 0: the fixed text
  const char* text;
  HRULE h;
  VRULE v;
  int ref;                       // the control followed (Follow rules)
  bool hidden;
  bool disabled;
};

// The page as designed: 315 x 285 dialog units.
constexpr int kDesignWidth = 315;
// Together with the width this is the size at which the margins are recorded: the Save button, at
// 266 and 17 high, keeps 2 units below it at any page height.
constexpr int kDesignHeight = 285;

using H = HRULE;
using V = VRULE;
// In the order they are laid out; a followed control comes before its followers.
constexpr CONTROL kControls[] = {
    {1026, KIND::Button, 7, 7, 65, 17, 152, "", H::Fixed, V::Fixed, 0, false, true},
    {1038, KIND::Button, 244, 7, 65, 17, 283, "", H::KeepRight, V::Fixed, 0, false, true},
    {1023, KIND::Label, 7, 93, 69, 10, 768, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1022, KIND::Tree, 0, 26, 308, 60, 0, "", H::Stretch, V::Tree, 0, false, false},
    {1024, KIND::Edit, 80, 93, 228, 12, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1007, KIND::Label, 7, 106, 69, 10, 158, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1008, KIND::Edit, 80, 106, 228, 12, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1009, KIND::Label, 7, 119, 69, 10, 141, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1010, KIND::Edit, 80, 119, 228, 12, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1013, KIND::Label, 7, 132, 69, 10, 142, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1014, KIND::Edit, 80, 132, 34, 12, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1015, KIND::Edit, 116, 132, 192, 12, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1016, KIND::Label, 7, 145, 69, 10, 143, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1017, KIND::Edit, 80, 145, 228, 12, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1018, KIND::Label, 7, 158, 69, 10, 144, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1019, KIND::MultiEdit, 80, 158, 228, 22, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1020, KIND::Label, 7, 182, 69, 10, 348, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1028, KIND::NumberEdit, 80, 181, 29, 12, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1021, KIND::Label, 112, 183, 29, 10, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1039, KIND::RightLabel, 220, 183, 39, 10, 498, "", H::KeepRight, V::Follow, 1020, false, false},
    {1040, KIND::NumberEdit, 261, 181, 29, 12, 0, "", H::KeepRight, V::Follow, 1028, false, false},
    {1041, KIND::Label, 293, 183, 22, 10, 0, "\xC2\xB0", H::KeepRight, V::Follow, 1021, false, false},
    {1029, KIND::Label, 7, 196, 69, 10, 187, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1030, KIND::NumberEdit, 80, 195, 29, 12, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1031, KIND::Label, 112, 197, 29, 10, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1042, KIND::Label, 7, 196, 69, 10, 500, "", H::Follow, V::Follow, 1029, true, false},
    {1043, KIND::NumberEdit, 80, 195, 29, 12, 0, "", H::Follow, V::Follow, 1030, true, false},
    {1044, KIND::Label, 112, 197, 29, 10, 0, "", H::Follow, V::Follow, 1031, true, false},
    {1045, KIND::RightLabel, 220, 196, 39, 10, 499, "", H::KeepRight, V::Follow, 1029, true, false},
    {1046, KIND::NumberEdit, 261, 195, 29, 12, 0, "", H::KeepRight, V::Follow, 1030, true, false},
    {1047, KIND::Label, 293, 197, 22, 10, 0, "", H::KeepRight, V::Follow, 1031, true, false},
    {1027, KIND::Label, 7, 211, 69, 10, 327, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1140, KIND::Combo, 80, 209, 228, 13, 0, "", H::Stretch, V::KeepBottom, 0, false, false},
    {1035, KIND::Label, 7, 225, 69, 12, 472, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1036, KIND::NumberEdit, 80, 224, 29, 12, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1037, KIND::Label, 112, 226, 29, 10, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1048, KIND::Label, 7, 225, 69, 12, 501, "", H::Follow, V::Follow, 1035, true, false},
    {1274, KIND::FirstRadio, 80, 225, 42, 11, 502, "", H::Follow, V::Follow, 1036, true, false},
    {1275, KIND::Radio, 123, 225, 42, 11, 503, "", H::Follow, V::Follow, 1036, true, false},
    {1276, KIND::Radio, 166, 225, 42, 11, 504, "", H::Follow, V::Follow, 1036, true, false},
    {1032, KIND::Label, 7, 239, 69, 19, 443, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1033, KIND::NumberEdit, 80, 238, 29, 12, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1034, KIND::Label, 112, 240, 29, 10, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1271, KIND::Icon, 16, 259, 20, 20, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1272, KIND::FirstRadio, 7, 262, 10, 16, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1270, KIND::Icon, 52, 260, 20, 20, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1273, KIND::Radio, 40, 262, 11, 16, 0, "", H::Fixed, V::KeepBottom, 0, false, false},
    {1025, KIND::DefaultButton, 248, 266, 63, 17, 147, "", H::KeepRight, V::KeepBottom, 0, false, true},
};

// The controls that WM_PROJECT_ENABLE_CONTROLS switches, in order; Save is disabled after them.
constexpr int kEnabledByLoader[] = {1022, 1024, 1008, 1010, 1014, 1015, 1017, 1019, 1028,
                                    1040, 1030, 1140, 1033, 1036, 1026, 1038, 1272, 1273};
// The lift-only and escalator-only controls; the inclination row belongs to both.
constexpr int kLiftControls[] = {1029, 1030, 1031, 1027, 1140, 1035, 1036, 1037, 1032, 1033, 1034};
constexpr int kEscalatorControls[] = {1042, 1043, 1044, 1045, 1046, 1047, 1048, 1274, 1275, 1276};

// UI strings of the page.
constexpr int kTextProjectColumn = 139;
// "Error"; "The project database could not be set up:\n<file>\n\n<reason>\n\n...".
constexpr int kPageTextError = 182;
constexpr int kTextSetUpFailed = 1638;

// The icons of the tree's image list: one picture per image index (icon resources are not
// carried), drawn as a coloured tile with a letter so that kinds can be told apart.
struct TREEIMAGE {
  // UTF-8, since some of the pictures are symbols outside ASCII.
  const char* letter;
  QRgb colour;
};
// The position in this table is the image index the tree's items use, so entries must not be
// reordered. The first two also serve as the icons of the lift and escalator buttons.
constexpr TREEIMAGE kTreeImages[CProjectDlg::kTreeImageCount] = {
    {"L", 0xFF2F6FB5}, {"E", 0xFF2E8B57}, {"W", 0xFF8B5A2B}, {"G", 0xFFB8860B}, {"R", 0xFF6A5ACD},
    {"B", 0xFFCD5C5C}, {"T", 0xFF708090}, {"C", 0xFF4682B4}, {"A", 0xFFD2691E}, {"S", 0xFF9932CC},
    {"N", 0xFF008080}, {"Y", 0xFF556B2F}, {"E", 0xFF2E8B57}, {"H", 0xFF3CB371}, {"P", 0xFF20B2AA},
    {"S", 0xFF9932CC}, {"O", 0xFFB22222}, {"D", 0xFFDAA520}, {"\xE2\x98\x81", 0xFF87CEEB}, {"F", 0xFFB22222},
    {"\xE2\x86\x93", 0xFF4169E1}, {"!", 0xFFD32F2F}, {"V", 0xFF483D8B}, {"K", 0xFFA0522D},
    {"?", 0xFF808080},
};

// Everything scales with the size: 16 pixels give a 12 pixel letter and corners of radius 3.2. The
// letter does not go below 6 pixels. The tile is inset by half a pixel so that its smoothed edge
// is not cut off.
QIcon TreeIcon(const TREEIMAGE& image, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor::fromRgba(image.colour));
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1.0, size - 1.0), size / 5.0, size / 5.0);
  QFont font = QApplication::font();
  font.setPixelSize(std::max(6, size * 3 / 4));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(image.letter));
  return QIcon(pixmap);
}

int UnitSetting(const char* key) { return GetProfileInt(QStringLiteral("Units"), QString::fromLatin1(key), 0); }
}  // namespace

CProjectDlg::CProjectDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProjectPage"));
  CreateControls();
  SetControlTexts();
  m_tree->GetTreeCtrl().ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_FULLROWSELECT);
  InitTreeImages();
  // The first call records the designed places and must come before any real layout, which looks
  // each control up in that record. The second places the controls, and needs the captions to be
  // set already because one label is widened to its text.
  LayoutControls(true);
  LayoutControls(false);
  // The page starts in any case. A database that cannot be set up (a full disk, a read-only
  // file, a limit on the file size) is named once, with its file and the reason of the step
  // that failed, when the tree has loaded; the loader's failure that follows from it (a
  // column the failed step would have added) is not shown then. The file stays as it is.
  QSqlError setUpError;
  if (!CProjectSchema::BringUpToDate(m_db, &setUpError)) {
    m_strLoadFailure = DbFailureText(kTextSetUpFailed, m_db.DatabaseName(), setUpError);
  }
  // What an archive import killed before its end left on disk (it never showed).
  RemoveKilledImports(m_db);
  // The predefined limit sets go in first, so that a new installation offers them at once.
  CLimitTable::AddPredefinedLimitSets(m_db);
  FillLimitSetCombo();
  CSensorTable::LoadSensorRegistry(m_db);
  // Started after the schema and the leftovers of killed imports are dealt with, so that the
  // loader reads the tables as they are meant to be.
  StartTreeLoader();
  m_pCloudJobs = MakeProjectCloudJobs(*this);
}

CProjectDlg::~CProjectDlg() {
  StopWorkers();
  // Workers the program ends without (they did not end in time) are left running: never
  // destroyed, so never waited for.
  if (m_bAbandonWorkers) {
    // Letting go of the pointer skips the destructor. Workers that did finish stay owned and are
    // destroyed below in the usual way.
    if (m_pCloudJobs && !m_pCloudJobs->WorkersFinished()) (void)m_pCloudJobs.release();
    if (m_pLoader && !m_pLoader->IsFinished()) m_pLoader.release()->Abandon();
  }
  // The cloud jobs use the tree and the database: they go first.
  m_pCloudJobs.reset();
  // Null here when the loader was abandoned above, so only a loader that is still owned is waited
  // for.
  if (m_pLoader) m_pLoader->Join();
  m_pLoader.reset();
  // Needs the connection, so it comes before Close.
  CSensorTable::SaveSensorRegistry(m_db);
  m_db.Close();
}

// --- Controls ---------------------------------------------------------------------------------

void CProjectDlg::CreateControls() {
  // Pixels per dialog unit for the page's font; every place in the table is multiplied by them and
  // cut to whole pixels, so 7 units at 1.75 become 12.
  const DIALOGUNITS du = DialogUnits(font());
  for (const CONTROL& c : kControls) {
    QWidget* w = nullptr;
    switch (c.kind) {
      case KIND::Button:
      case KIND::DefaultButton: {
        auto* button = new QPushButton(this);
        if (c.kind == KIND::DefaultButton) button->setDefault(true);
        w = button;
        break;
      }
      case KIND::Label:
      case KIND::RightLabel: {
        auto* label = new QLabel(this);
        // Only a label made higher than one line wraps; in the table that is 1032 with its 19
        // units.
        label->setWordWrap(c.height > 15);
        label->setAlignment((c.kind == KIND::RightLabel ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        w = label;
        break;
      }
      case KIND::Edit:
      case KIND::NumberEdit: {
        auto* edit = new QLineEdit(this);
        if (c.kind == KIND::NumberEdit) edit->setAlignment(Qt::AlignRight);
        // Every edit is tracked, the escalator's length, width and inclination as well.
        connect(edit, &QLineEdit::textChanged, this, &CProjectDlg::OnFieldChanged);
        w = edit;
        break;
      }
      case KIND::MultiEdit: {
        auto* edit = new QPlainTextEdit(this);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Tab moves on to the next field instead of putting a tab into the comment.
        edit->setTabChangesFocus(true);
        connect(edit, &QPlainTextEdit::textChanged, this, &CProjectDlg::OnFieldChanged);
        w = edit;
        break;
      }
      case KIND::Combo: {
        m_comboLimitSets = new CComboBoxFind(this);
        connect(m_comboLimitSets, &QComboBox::currentIndexChanged, this, &CProjectDlg::OnFieldChanged);
        w = m_comboLimitSets;
        break;
      }
      case KIND::Radio:
      case KIND::FirstRadio: {
        auto* radio = new QRadioButton(this);
        // With Qt's own exclusion all radio buttons of the page would form one group, and choosing
        // a running direction would clear the installation type.
        radio->setAutoExclusive(false);  // each group is handled by the page
        w = radio;
        break;
      }
      case KIND::Icon: {
        auto* icon = new QToolButton(this);
        icon->setAutoRaise(true);
        w = icon;
        break;
      }
      case KIND::Tree:
        m_tree = new CColumnTreeCtrl(this);
        w = m_tree;
        break;
    }
    w->setProperty("ctrlId", c.id);
    w->setGeometry(static_cast<int>(c.left * du.x), static_cast<int>(c.top * du.y), static_cast<int>(c.width * du.x),
                   static_cast<int>(c.height * du.y));
    if (c.hidden) w->hide();
    if (c.disabled) w->setEnabled(false);
    // Control() finds the widgets through this map, so the connections after the loop rely on it
    // being filled.
    m_controls[c.id] = w;
  }
  resize(static_cast<int>(kDesignWidth * du.x), static_cast<int>(kDesignHeight * du.y));
  // Narrower than designed, the field rows would run into each other.
  setMinimumWidth(width());
  // The tree exists only after the loop has made it.
  m_treeAdapter = std::make_unique<CTreeCtrlProjectTree>(m_tree->GetTreeCtrl());
  // The tree's imports, exports and renames run through the page's file dialogs.
  new CProjectTreeFileCommands(m_tree->GetTreeCtrl(), this);

  // Installation type: the two buttons and their icons.
  for (int id : {IDC_LIFT, IDC_LIFT_ICON})
    connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, &CProjectDlg::OnLiftType);
  // The icon shares the handler of its radio button, so a click on the picture chooses the type as
  // well.
  for (int id : {IDC_ESCALATOR, IDC_ESCALATOR_ICON})
    connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, &CProjectDlg::OnEscalatorType);
  // Running direction: one of three; a click is an edit.
  for (int id : {IDC_DIR_UP, IDC_DIR_DOWN, IDC_DIR_BOTH}) {
    // Without Qt's exclusion a click on the chosen button would switch it off; the loop sets it
    // again and clears the other two. It does not call itself, since setChecked emits toggled but
    // not clicked.
    connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this, [this, id] {
      for (int other : {IDC_DIR_UP, IDC_DIR_DOWN, IDC_DIR_BOTH})
        static_cast<QAbstractButton*>(Control(other))->setChecked(other == id);
      OnFieldChanged();
    });
  }
  connect(static_cast<QPushButton*>(Control(IDC_NEW_PROJECT)), &QPushButton::clicked, this, &CProjectDlg::OnNewProject);
  connect(static_cast<QPushButton*>(Control(IDC_IMPORT)), &QPushButton::clicked, this, &CProjectDlg::OnImportProject);
  // The page loses the focus when it moves to a control outside the page; the page's own
  // dialogs and menus are part of it.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
    // Climbs the parents across window borders, so a dialog whose parent is the page counts as
    // inside it.
    auto inPage = [this](const QWidget* w) {
      for (; w != nullptr; w = w->parentWidget()) {
        if (w == this) return true;
      }
      return false;
    };
    // A null `now` means that no widget of the program has the focus, for instance when the user
    // switches to another program; that is not leaving the page. Neither is a popup, whatever its
    // parent.
    if (old != nullptr && now != nullptr && inPage(old) && !inPage(now) && now->window()->windowType() != Qt::Popup)
      OnKillFocus();
  });
  connect(static_cast<QPushButton*>(Control(IDC_SAVE)), &QPushButton::clicked, this, &CProjectDlg::OnSave);

  m_pInsertTimer = new QTimer(this);
  m_pInsertTimer->setInterval(15);
  connect(m_pInsertTimer, &QTimer::timeout, this, &CProjectDlg::InsertLoadedNodes);
}

// Null for an id that is not in the table.
QWidget* CProjectDlg::Control(int id) const {
  const auto it = m_controls.find(id);
  return it == m_controls.end() ? nullptr : it->second;
}

// Null for a control of another kind: the comment is a QPlainTextEdit and must be fetched through
// Control().
QLineEdit* CProjectDlg::Edit(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }

CCustomTreeChildCtrl& CProjectDlg::Tree() const { return m_tree->GetTreeCtrl(); }

void CProjectDlg::SetControlTexts() {
  for (const CONTROL& c : kControls) {
    QWidget* w = Control(c.id);
    const QString text = c.uiString != 0 ? UiTextOfId(c.uiString) : QString::fromUtf8(c.text);
    // Controls without a caption keep what they have; the unit labels among them are filled below
    // from the profile.
    if (text.isEmpty()) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  }
  auto unit = [this](int id, const QString& name) { static_cast<QLabel*>(Control(id))->setText(name); };
  unit(IDC_SPEED_UNIT, GetSpeedUnitName(UnitSetting("Speed")));
  unit(IDC_LOAD_UNIT, GetLoadUnitName(UnitSetting("Load")));
  unit(IDC_RAIL_DISTANCE_UNIT, GetDiameterUnitName(UnitSetting("Diameter")));
  unit(IDC_ROPE_DIA_UNIT, GetRopeDiaUnitName(UnitSetting("RopeDiameter")));
  const QString distance = GetDistanceUnitName(UnitSetting("Distance"));
  unit(IDC_ESC_LENGTH_UNIT, distance);
  unit(IDC_ESC_WIDTH_UNIT, distance);
}

void CProjectDlg::InitTreeImages() {
  const int size = ScaleForDpi(16);
  m_images.clear();
  for (const TREEIMAGE& image : kTreeImages) m_images << TreeIcon(image, size);
  Tree().SetImageList(m_images, size);
  static_cast<QToolButton*>(Control(IDC_LIFT_ICON))->setIcon(m_images[0]);
  static_cast<QToolButton*>(Control(IDC_ESCALATOR_ICON))->setIcon(m_images[1]);
  m_tree->InsertColumn(0, UiTextOfId(kTextProjectColumn), HDF_LEFT, static_cast<int>(g_dDpiScale * 380));
  m_tree->ReadColumnWidths();
}

// --- Layout -----------------------------------------------------------------------------------

void CProjectDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // CreateControls resizes the page before any place is recorded, and a layout at that moment
  // would find no record to work from.
  if (!m_geometry.empty()) LayoutControls(false);
}

void CProjectDlg::LayoutControls(bool record) {
  if (record) {
    // Once: each control's place at the designed size.
    m_recordedClient = size();
    for (const auto& [id, w] : m_controls) {
      const QRect r = w->geometry();
      // QRect::right() is the last pixel inside, hence the extra 1: a control at 10 with width 20
      // on a page 100 wide has right() 29 and a margin of 70.
      m_geometry[id] = {r, m_recordedClient.width() - r.right() - 1, m_recordedClient.height() - r.bottom() - 1};
    }
    return;
  }
  const int width = this->width();
  const int height = this->height();
  std::map<int, QRect> placed;
  for (const CONTROL& c : kControls) {
    const CTRLGEOMETRY& g = m_geometry.at(c.id);
    QRect r = g.rect;
    const QRect* ref = nullptr;
    if (c.ref != 0 && placed.count(c.ref)) ref = &placed.at(c.ref);
    // A control that follows nobody gets its own rectangle here, only so that the reference is
    // bound; the Follow rules then find no `ref` and leave it in place.
    const QRect& refRecorded = c.ref != 0 ? m_geometry.at(c.ref).rect : g.rect;
    switch (c.h) {
      case HRULE::Fixed: break;
      // Moves without resizing: width 20 and margin 10 give left 70 on a page 100 wide and left
      // 100 on one 130 wide.
      case HRULE::KeepRight: r.moveLeft(width - g.rightMargin - r.width()); break;
      // The left edge stays and the width changes; the 1 taken off matches the way the margin was
      // recorded.
      case HRULE::Stretch: r.setRight(width - g.rightMargin - 1); break;
      case HRULE::Follow:
        // Moves by the distance the followed control has moved, which keeps the offset between the
        // two as designed.
        if (ref) r.translate(ref->left() - refRecorded.left(), 0);
        break;
    }
    switch (c.v) {
      case VRULE::Fixed: break;
      case VRULE::KeepBottom: r.moveTop(height - g.bottomMargin - r.height()); break;
      case VRULE::Follow:
        if (ref) r.translate(0, ref->top() - refRecorded.top());
        break;
      case VRULE::Tree: {
        // All height between the top buttons and the field block; no minimum.
        const CTRLGEOMETRY& above = m_geometry.at(IDC_NEW_PROJECT);
        const CTRLGEOMETRY& below = m_geometry.at(1023);
        // Both gaps are measured with the same inclusive edges that are used to set them again. At
        // one pixel per unit the button ends at 23 and the tree starts at 26, a gap of 3, and 23 +
        // 3 is 26 again. The lower gap is 93 - 85 = 8.
        const int gapAbove = g.rect.top() - above.rect.bottom();
        const int gapBelow = below.rect.top() - g.rect.bottom();
        r.setTop(placed.at(IDC_NEW_PROJECT).bottom() + gapAbove);
        // Uses the places just computed, so the button row and label 1023 must stand before the
        // tree in the table.
        r.setBottom(placed.at(1023).top() - gapBelow);
        break;
      }
    }
    placed[c.id] = r;
  }
  // The limit-set row's label takes the width its text needs; the list after it gives way.
  if (const auto* label = qobject_cast<QLabel*>(Control(1027)); label != nullptr && placed.count(1140)) {
    QRect& caption = placed.at(1027);
    QRect& combo = placed.at(1140);
    const int gap = m_geometry.at(1140).rect.left() - m_geometry.at(1027).rect.right();
    // The label only grows, never below its designed width. The list keeps its right edge and
    // loses at its left what the label gains.
    caption.setWidth(std::max(caption.width(), label->sizeHint().width()));
    combo.setLeft(std::max(combo.left(), caption.right() + gap));
  }
  // Applied only after all places are known, because the limit-set row is still corrected after
  // the loop.
  for (const auto& [id, r] : placed) {
    QWidget* w = Control(id);
    // A page smaller than designed squeezes the tree down to nothing.
    w->setGeometry(QRect(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height()))));
  }
  update();
}

// --- Start and workers --------------------------------------------------------------------------

void CProjectDlg::StartTreeLoader() {
  m_pLoader = std::make_unique<CProjectTreeLoader>(m_db, this);
  // From here IsLoading answers true, until the loader's end message has arrived and the waiting
  // batches are used up.
  m_bLoaderEnded = false;
  EnableControls(false);
  m_pLoader->Start();
  m_pInsertTimer->start();
}

// Used both before the page ends and for a pause: WorkersFinished tells when everything has ended,
// and ResumeWorkers takes the request back.
void CProjectDlg::StopWorkers() {
  m_bRun = false;
  m_bArchiveCancel = true;
  if (m_pLoader) m_pLoader->Stop();
  if (m_pCloudJobs) m_pCloudJobs->StopWorkers();
}

void CProjectDlg::ResumeWorkers() {
  m_bRun = true;
  m_bArchiveCancel = false;
  // Resume answers false when the loader has already ended its load; the tree may then be
  // incomplete and is loaded again from the start.
  if (m_pLoader && !m_pLoader->Resume()) RestartTreeLoader();
  if (m_pCloudJobs) m_pCloudJobs->ResumeWorkers();
}

void CProjectDlg::RestartTreeLoader() {
  m_pLoader->Join();  // it has ended its load
  // The batches, the position in the current one and its node list all belong to the old load.
  // They go together with the tree's items, or the new load would continue in the middle of an old
  // batch with nodes that no longer exist.
  m_pInsertTimer->stop();
  m_pendingBatches.clear();
  m_nNextOp = 0;
  m_batchNodes.clear();
  Tree().DeleteAllItems();
  StartTreeLoader();
}

// An archive job counts as a worker too, so the page is not finished while one is still running.
bool CProjectDlg::WorkersFinished() const {
  return (!m_pLoader || m_pLoader->IsFinished()) && (!m_pCloudJobs || m_pCloudJobs->WorkersFinished()) &&
         m_bArchiveDone;
}

// Batches still waiting count as loading, even when the loader itself has ended.
bool CProjectDlg::IsLoading() const { return !m_bLoaderEnded || !m_pendingBatches.empty(); }

void CProjectDlg::InsertLoadedNodes() {
  if (m_pLoader) {
    for (auto& batch : m_pLoader->TakeBatches()) m_pendingBatches.push_back(std::move(batch));
  }
  QElapsedTimer slice;
  slice.start();
  CCustomTreeChildCtrl& tree = Tree();
  tree.setUpdatesEnabled(false);
  // Stops when the time slice is used up, so that the window stays responsive during a long load;
  // the next timer tick goes on from there.
  while (!m_pendingBatches.empty() && slice.elapsed() < kInsertSliceMs) {
    const CProjectTreeBatch& batch = *m_pendingBatches.front();
    // At most 64 operations run between two looks at the clock. A batch of 150 goes 0, 64, 128,
    // 150; if the slice ends at 128, the position and the nodes made so far stay in members for
    // the next tick.
    m_nNextOp = ReplayBatch(batch, *m_treeAdapter, m_batchNodes, m_nNextOp, 64);
    if (m_nNextOp >= batch.Ops().size()) {
      m_pendingBatches.pop_front();
      m_nNextOp = 0;
      // The nodes are those of one batch and mean nothing to the next.
      m_batchNodes.clear();
    }
  }
  tree.setUpdatesEnabled(true);
  // Both conditions are needed: an empty queue alone may just mean that the loader is slower than
  // the tree.
  if (m_bLoaderEnded && m_pendingBatches.empty()) {
    m_pInsertTimer->stop();
    EnableControls(true);
    if (!m_strLoadFailure.isEmpty()) {
      // Taken out of the member before the box opens, so that a call arriving while it is open
      // does not show the failure again.
      const QString failure = std::exchange(m_strLoadFailure, QString());
      ShowMessageBox(this, failure, UiTextOfId(kPageTextError), MB_OK | MB_ICONERROR);
    }
  }
}

LRESULT CProjectDlg::OnEnableControls(PROGRAMMESSAGE& msg) {
  if (msg.lParam == 0) {
    EnableControls(false);
    return 0;
  }
  // The loader has ended: the page is enabled once its last nodes are in the tree.
  // A failure still to be shown (the set-up's) is the cause of the loader's.
  if (std::optional<QString> failure = msg.TakePayload<QString>(); failure && m_strLoadFailure.isEmpty())
    m_strLoadFailure = *failure;
  m_bLoaderEnded = true;
  // Run at once instead of at the next tick, to fetch the last batches. If some remain after the
  // slice, the timer goes on and enables the page later, so TreeLoaderEnded can come before the
  // last nodes are in.
  InsertLoadedNodes();
  emit TreeLoaderEnded();
  return 0;
}

void CProjectDlg::EnableControls(bool enable) {
  for (int id : kEnabledByLoader) Control(id)->setEnabled(enable);
  // Save waits for an edit and is therefore off in both cases; SetModified switches it on.
  Control(IDC_SAVE)->setEnabled(false);
}

LRESULT CProjectDlg::OnNop(WPARAM, LPARAM) { return 0; }

void CProjectDlg::keyPressEvent(QKeyEvent* event) {
  // Escape does not close the page.
  if (event->key() == Qt::Key_Escape) {
    // An ignored key event would be passed on to the parent widget; accepting it ends it here.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// --- Fields -----------------------------------------------------------------------------------

QObject* CProjectDlg::MainWindow() const {
  // A window set explicitly comes first, then the window the page sits in. Null when the page is
  // itself the top window.
  if (m_pMainWindow) return m_pMainWindow;
  QWidget* top = window();
  return top == this ? nullptr : top;
}

void CProjectDlg::ShowProjectRecord(const PROJECTRECORD& stored) {
  // The fields show the project's copy: the row as read now, with what an open view changed
  // and has not yet saved.
  HoldShownCopy(stored);
  const PROJECTRECORD& record = m_shownCopy->Record();
  // Remembers what the fields were filled with; OnShownCopyChanged compares against it to tell
  // untouched fields from typed ones.
  m_shownRecord = record;
  // Setting a text or the list emits the same signals as typing does; without the flag, showing a
  // project would mark it as modified.
  m_bSuppressChange = true;
  Edit(IDC_NAME)->setText(record.Name);
  Edit(IDC_SERIAL)->setText(record.aFabriknummer);
  Edit(IDC_STREET)->setText(record.aStrasse);
  Edit(IDC_ZIP)->setText(record.aPLZ);
  Edit(IDC_CITY)->setText(record.aOrt);
  Edit(IDC_COUNTRY)->setText(record.aCountry);
  static_cast<QPlainTextEdit*>(Control(IDC_COMMENT))->setPlainText(record.Bemerkung);
  Control(IDC_SAVE)->setEnabled(false);

  // Read once, so that all numbers of the page are shown in the same units.
  const PROJECTFIELDUNITS units = PROJECTFIELDUNITS::FromProfile();
  for (const NUMBERFIELD& field : kNumberFields) ShowNumberField(field, ProjectFieldStored(record, field.field), units);
  // A limitID that is not in the list gives -1 and so an empty choice.
  m_comboLimitSets->setCurrentIndex(m_comboLimitSets->findData(record.limitID));
  ShowInstallationTypeFields(record.Installation_Type);
  const int directions[] = {IDC_DIR_UP, IDC_DIR_DOWN, IDC_DIR_BOTH};
  // 0 is up, 1 down, 2 both; any other value leaves all three unchecked.
  for (int i = 0; i < 3; ++i)
    static_cast<QAbstractButton*>(Control(directions[i]))->setChecked(record.escalator_direction == i);

  PostMessage(MainWindow(), WM_PROJECT_SELECTED, 0, record.DataID, MakeMessagePayload(record));
  m_bSuppressChange = false;
}

void CProjectDlg::HoldShownCopy(const PROJECTRECORD& stored) {
  // The fields are filled from the copy afterwards: what the row brings is shown then.
  if (m_shownCopy && m_shownCopy->DataID() == stored.DataID && stored.DataID >= 0) {
    // The same project again: the copy and its connection stay, and only columns without unsaved
    // edits take the row's values.
    m_shownCopy->Reread(stored);
    return;
  }
  ReleaseShownCopy();
  m_shownCopy = OpenProjectCopy(stored);
  // OpenProjectCopy may answer a copy that a view opened earlier with older values, so the row is
  // put into it. This happens before the connection is made, because the caller fills all the
  // fields anyway.
  m_shownCopy->Reread(stored);
  m_shownCopyConnection = connect(m_shownCopy.get(), &CProjectCopy::Changed, this,
                                  [this](const QStringList& columns, const void* editor) {
                                    OnShownCopyChanged(columns, editor);
                                  });
}

void CProjectDlg::ReleaseShownCopy() {
  // Another view may keep the copy alive after this page lets go of it, and its changes would then
  // still reach the fields.
  disconnect(m_shownCopyConnection);
  m_shownCopy.reset();
}

void CProjectDlg::OnShownCopyChanged(const QStringList& columns, const void* editor) {
  // The page's own changes are already in its fields.
  if (editor == this || !m_shownCopy) return;
  const PROJECTRECORD& record = m_shownCopy->Record();
  const PROJECTRECORD before = std::exchange(m_shownRecord, record);
  // The earlier state is put back at the end instead of false, so that a change arriving while the
  // fields are being filled does not end that suppression early.
  const bool suppress = std::exchange(m_bSuppressChange, true);
  // A field still showing the value it was given shows the new one; what the user typed stays.
  const std::pair<QString PROJECTRECORD::*, int> texts[] = {
      {&PROJECTRECORD::Name, IDC_NAME},  {&PROJECTRECORD::aFabriknummer, IDC_SERIAL}, {&PROJECTRECORD::aStrasse, IDC_STREET},
      {&PROJECTRECORD::aPLZ, IDC_ZIP},   {&PROJECTRECORD::aOrt, IDC_CITY},            {&PROJECTRECORD::aCountry, IDC_COUNTRY}};
  // With "North" shown and the copy changed to "South", a field still reading "North" is updated,
  // while one in which the user has typed "North 2" keeps it.
  for (const auto& [field, id] : texts)
    if (before.*field != record.*field && Edit(id)->text() == before.*field) Edit(id)->setText(record.*field);
  auto* comment = static_cast<QPlainTextEdit*>(Control(IDC_COMMENT));
  if (before.Bemerkung != record.Bemerkung && comment->toPlainText() == before.Bemerkung)
    comment->setPlainText(record.Bemerkung);
  const PROJECTFIELDUNITS units = PROJECTFIELDUNITS::FromProfile();
  for (const NUMBERFIELD& field : kNumberFields) {
    const double value = ProjectFieldStored(record, field.field);
    // Numbers are compared as stored values, not as texts; the field counts as untouched while a
    // stored value is still found behind its text.
    if (value != ProjectFieldStored(before, field.field) && m_shownNumbers.Behind(field.editId, Edit(field.editId)->text()))
      ShowNumberField(field, value, units);
  }
  // The list follows the same rule: a limit set the user picked but has not saved stays chosen.
  if (before.limitID != record.limitID && m_comboLimitSets->currentData() == QVariant(before.limitID))
    m_comboLimitSets->setCurrentIndex(m_comboLimitSets->findData(record.limitID));
  m_bSuppressChange = suppress;
  // The device pages name the project on their move buttons.
  if (columns.contains(QLatin1String("Name")))
    PostMessage(MainWindow(), WM_PROJECT_SELECTED, 0, record.DataID, MakeMessagePayload(record));
}

void CProjectDlg::ShowNumberField(const NUMBERFIELD& field, double stored, const PROJECTFIELDUNITS& units) {
  const bool suppress = std::exchange(m_bSuppressChange, true);
  const QString text = ProjectFieldShownText(field.field, stored, units);
  Edit(field.editId)->setText(text);
  // Keeps the stored value beside its text, so that an untouched field can give back the exact
  // number instead of one read from the shown digits.
  m_shownNumbers.Show(field.editId, stored, text);
  m_bSuppressChange = suppress;
}

bool CProjectDlg::ShowStoredNumberIn(int editId, const PROJECTFIELDUNITS& units) {
  const std::optional<double> stored = m_shownNumbers.Behind(editId, Edit(editId)->text());
  // The user has typed something else: the field is left alone and the caller decides what to do
  // with it.
  if (!stored) return false;
  ShowNumberField(NumberFieldOf(editId), *stored, units);
  return true;
}

bool CProjectDlg::ShowTypedNumberIn(int editId, const PROJECTFIELDUNITS& from, const PROJECTFIELDUNITS& to) {
  QLineEdit* edit = Edit(editId);
  const NUMBERFIELD& field = NumberFieldOf(editId);
  // A number typed before an earlier change of units is taken from memory. Reading it from the
  // converted text each time would add a rounding with every change.
  std::optional<double> typed = m_shownNumbers.TypedBehind(editId, edit->text());
  if (!typed) typed = ReadProjectField(field.field, edit->text(), from);
  // Text that cannot be read as a number stays in the field as typed.
  if (!typed) return false;
  const QString text = ProjectFieldShownText(field.field, *typed, to);
  if (text != edit->text()) edit->setText(text);
  m_shownNumbers.ShowTyped(editId, *typed, text);
  return true;
}

// The id must be one of the number fields, since any other answers the first entry of the table.
const CProjectDlg::NUMBERFIELD& CProjectDlg::NumberFieldOf(int editId) {
  for (const NUMBERFIELD& field : kNumberFields)
    if (field.editId == editId) return field;
  return kNumberFields[0];
}

void CProjectDlg::ClearProjectFields() {
  // Every field, so that no value of the project shown before can be saved into another.
  m_bSuppressChange = true;
  for (int id : {IDC_NAME, IDC_SERIAL, IDC_STREET, IDC_ZIP, IDC_CITY, IDC_COUNTRY, IDC_RATED_SPEED, IDC_INCLINATION,
                 IDC_RATED_LOAD, IDC_RAIL_DISTANCE, IDC_ROPE_DIA, IDC_ESC_LENGTH, IDC_ESC_WIDTH})
    Edit(id)->clear();
  // Stored values remembered for the old texts must go with them, or they could be found behind a
  // field of the next project.
  m_shownNumbers.Clear();
  ReleaseShownCopy();
  static_cast<QPlainTextEdit*>(Control(IDC_COMMENT))->clear();
  Control(IDC_SAVE)->setEnabled(false);
  m_comboLimitSets->setCurrentIndex(-1);
  for (int id : {IDC_DIR_UP, IDC_DIR_DOWN, IDC_DIR_BOTH}) static_cast<QAbstractButton*>(Control(id))->setChecked(false);
  m_bSuppressChange = false;
}

bool CProjectDlg::ShowInstallationTypeFields(int type) {
  // Only 0 (lift) and 1 (escalator) switch the rows; any other type leaves the fields and buttons
  // as they were.
  if (type != 0 && type != 1) return false;
  const bool escalator = type == 1;
  // The lift rows go before the escalator rows come, as both use the same places.
  for (int id : kLiftControls) Control(id)->setVisible(!escalator);
  for (int id : kEscalatorControls) Control(id)->setVisible(escalator);
  // setChecked does not emit clicked, so showing a type does not run the handlers of a user's
  // choice.
  static_cast<QAbstractButton*>(Control(IDC_LIFT))->setChecked(!escalator);
  static_cast<QAbstractButton*>(Control(IDC_ESCALATOR))->setChecked(escalator);
  return false;
}

void CProjectDlg::SetModified() {
  Control(IDC_SAVE)->setEnabled(true);
  m_bModified = true;
}

void CProjectDlg::OnFieldChanged() {
  // All edits of the fields pass through here, so this one test separates the user's changes from
  // the page's own filling.
  if (m_bSuppressChange) return;
  SetModified();
}

LRESULT CProjectDlg::OnTreeSelectProject(WPARAM /*wParam*/, LPARAM lParam) {
  if (lParam == m_nCurrentProjectID) return 0;
  // Runs while m_nCurrentProjectID and the fields still belong to the project being left.
  LeaveEdits();
  // LPARAM can be wider than int: 4294967301 cut to 32 bits would be 5, another project. Out of
  // range therefore becomes -1, no project.
  const int DataID = lParam >= INT_MIN && lParam <= INT_MAX ? static_cast<int>(lParam) : -1;
  PROJECTRECORD record;
  if (DataID != -1 && CProjectTable::LoadProjectRecord(m_db, DataID, record)) {
    ShowProjectRecord(record);
  } else {
    // Also taken when the record cannot be read, so that the fields never show one project while
    // another is selected.
    ClearProjectFields();
  }
  m_nCurrentProjectID = DataID;
  return 0;
}

LRESULT CProjectDlg::OnRecordFree(WPARAM, LPARAM) {
  // The record is the message's payload and goes with it.
  return 0;
}

void CProjectDlg::OnNewProject() {
  IProjectTree::Node node = 0;
  QString refusal;
  const int DataID = CProjectNodeBuilder::CreateProject(m_db, *m_treeAdapter, &node, &refusal);
  if (DataID < 0) {
    // The specific reason is shown when there is one, otherwise the general text.
    ShowMessageBox(this, refusal.isEmpty() ? UiTextOfId(1106) : refusal, UiTextOfId(182), MB_OK | MB_ICONERROR);
    return;
  }
  // The project exists but has no node in the tree, so there is nothing to select.
  if (node == 0) return;
  Tree().SelectItem(node);
  Tree().EnsureVisible(node);
  // Called directly so that the fields are filled before this returns. If selecting the node has
  // already shown the project, the call ends at its first test.
  OnTreeSelectProject(ProjectItemData(DataID), DataID);
}
