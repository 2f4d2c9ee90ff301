#include "nadr/view/CNADRHydViewDlg.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include "controls/CColorStatic.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "nadr/view/CHydDetailsDlg.h"
#include "nadr/eval/NadrStandardFile.h"
#include "nadr/files/NadrTestFiles.h"
#include "platform/CClock.h"
#include "platform/CFileSaver.h"
#include "platform/DialogUnits.h"
#include "platform/Messaging.h"
#include "platform/TabOrder.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/MeasurementItemReader.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"

namespace {
enum class HYDCTRL { Group, Edit, Label, Button, Radio, Live };

// A control of the hydraulic panel (live false) or of the live block (live true): its place
// in the block's grid and, for an edit, its width in dialog units (0: as wide as the column).
struct HYDVIEWCONTROL {
  int id;
  HYDCTRL kind;
  int row, column, columnSpan;
  int width;
  bool live;
};

// The hydraulic panel takes the place of the traction lift's project panel (the top strip's
// left column): captions, edits and units in a grid. The live values and the record button
// stand beneath the print buttons.
constexpr HYDVIEWCONTROL kHydViewControls[] = {
    {CNADRHydViewDlg::IDC_USER_ID, HYDCTRL::Edit, 0, 0, 4, 0, false},
    {CNADRHydViewDlg::IDC_INSTALLATION_GROUP, HYDCTRL::Group, 1, 0, 4, 0, false},
    {CNADRHydViewDlg::IDC_DIRECT, HYDCTRL::Radio, 0, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_INDIRECT, HYDCTRL::Radio, 0, 1, 1, 0, false},
    {CNADRHydViewDlg::IDC_SUSP_LABEL, HYDCTRL::Label, 2, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_SUSP_IN, HYDCTRL::Edit, 2, 1, 1, 24, false},
    {CNADRHydViewDlg::IDC_SUSP_OUT, HYDCTRL::Edit, 2, 2, 1, 24, false},
    {CNADRHydViewDlg::IDC_RATED_LOAD_LABEL, HYDCTRL::Label, 3, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_RATED_LOAD, HYDCTRL::Edit, 3, 1, 1, 34, false},
    {CNADRHydViewDlg::IDC_LOAD_UNIT, HYDCTRL::Label, 3, 2, 1, 0, false},
    {CNADRHydViewDlg::IDC_CAR_WEIGHT_LABEL, HYDCTRL::Label, 4, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_CAR_WEIGHT, HYDCTRL::Edit, 4, 1, 1, 34, false},
    {CNADRHydViewDlg::IDC_CAR_WEIGHT_UNIT, HYDCTRL::Label, 4, 2, 1, 0, false},
    {CNADRHydViewDlg::IDC_STATIC_PRESSURE_LABEL, HYDCTRL::Label, 5, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_STATIC_PRESSURE, HYDCTRL::Edit, 5, 1, 1, 34, false},
    {CNADRHydViewDlg::IDC_PRESSURE_UNIT, HYDCTRL::Label, 5, 2, 1, 0, false},
    {CNADRHydViewDlg::IDC_AREA_LABEL, HYDCTRL::Label, 6, 0, 1, 0, false},
    {CNADRHydViewDlg::IDC_PISTON_AREA, HYDCTRL::Edit, 6, 1, 1, 34, false},
    {CNADRHydViewDlg::IDC_AREA_UNIT, HYDCTRL::Label, 6, 2, 1, 0, false},
    {CNADRHydViewDlg::IDC_HYD_DETAILS, HYDCTRL::Button, 6, 3, 1, 0, false},
    {CNADRHydViewDlg::IDC_LIVE_PRESSURE, HYDCTRL::Live, 0, 0, 3, 0, true},
    {CNADRHydViewDlg::IDC_GIVEN_LABEL, HYDCTRL::Label, 1, 0, 1, 0, true},
    {CNADRHydViewDlg::IDC_FACTOR_LABEL, HYDCTRL::Label, 1, 1, 1, 0, true},
    {CNADRHydViewDlg::IDC_MEASURED_LABEL, HYDCTRL::Label, 1, 2, 1, 0, true},
    {CNADRHydViewDlg::IDC_GIVEN_FACTOR, HYDCTRL::Live, 2, 0, 1, 0, true},
    {CNADRHydViewDlg::IDC_MEASURED_FACTOR, HYDCTRL::Live, 2, 2, 1, 0, true},
    {CNADRHydViewDlg::IDC_RECORD, HYDCTRL::Button, 3, 0, 2, 0, true},
    {CNADRHydViewDlg::IDC_SENSOR_NOTE, HYDCTRL::Label, 4, 0, 3, 0, true},
};

// The traction lift's project panel (suspension, compensation, safety components and the
// weights), which the hydraulic panel replaces.
constexpr std::pair<int, int> kHydHiddenRanges[] = {{1185, 1203}, {1207, 1213}};

// The column groups of the save timer's message (the columns it names are the ones written).
constexpr int kHydTimerMask = PROJSAVE_HYDRAULIC | PROJSAVE_WEIGHTS | PROJSAVE_LOAD | PROJSAVE_SUSPENSION;

constexpr std::size_t kHydUserIdLength = 16;

// The number fields of the panel: the catalogue text of the caption that names a field in a
// refusal, and the column it edits.
struct HYDNUMBERFIELD {
  int id;
  int captionId;
  const char* column;
};
constexpr HYDNUMBERFIELD kHydNumberFields[] = {
    {CNADRHydViewDlg::IDC_RATED_LOAD, 187, "ratedLoad"},
    {CNADRHydViewDlg::IDC_CAR_WEIGHT, 185, "weightCar"},
    {CNADRHydViewDlg::IDC_STATIC_PRESSURE, 574, "hyd_static_pressure"},
    {CNADRHydViewDlg::IDC_PISTON_AREA, 890, "hyd_eff_area_total"},
};

const HYDNUMBERFIELD* HydNumberFieldOf(int id) {
  for (const HYDNUMBERFIELD& field : kHydNumberFields)
    if (field.id == id) return &field;
  return nullptr;
}

// A value typed in display units as stored in a double column (kg): single precision.
double HydStoredDouble(double display, double factor) { return static_cast<float>(display / factor); }
}  // namespace

CNADRHydViewDlg::CNADRHydViewDlg(const MEASUREMENTREF& request, QWidget* parent)
    : CNADRA17ViewDlg(request, parent, NADRTESTSOURCE::DerivedView), m_units(NadrHydPanelUnitsFromProfile()) {
  m_saveTimer.setSingleShot(true);
  connect(&m_saveTimer, &QTimer::timeout, this, [this] { SaveIfDue(); });
  BuildHydraulicControls();
}

CNADRHydViewDlg::~CNADRHydViewDlg() {
  m_saveTimer.stop();
  StopRecording();
}

QWidget* CNADRHydViewDlg::HydControl(int id) const {
  const auto it = m_hydControls.find(id);
  return it == m_hydControls.end() ? nullptr : it->second;
}

QLineEdit* CNADRHydViewDlg::Edit(int id) const { return qobject_cast<QLineEdit*>(HydControl(id)); }

void CNADRHydViewDlg::BuildHydraulicControls() {
  for (const auto& [first, last] : kHydHiddenRanges)
    for (int id = first; id <= last; ++id)
      if (QWidget* control = Control(id)) control->hide();
  const DIALOGUNITS du = DialogUnits(font());
  auto* panel = new QWidget(this);
  auto* panelGrid = new QGridLayout(panel);
  panelGrid->setContentsMargins(0, 0, 0, 0);
  panelGrid->setVerticalSpacing(2);
  panelGrid->setColumnStretch(4, 1);  // captions, edits and units stay together
  auto* live = new QWidget(this);
  auto* liveGrid = new QGridLayout(live);
  liveGrid->setContentsMargins(0, 0, 0, 0);
  QGridLayout* installation = nullptr;
  for (const HYDVIEWCONTROL& c : kHydViewControls) {
    QWidget* control = nullptr;
    switch (c.kind) {
      case HYDCTRL::Group: control = new QGroupBox(this); break;
      case HYDCTRL::Edit: control = new QLineEdit(this); break;
      case HYDCTRL::Label: control = new QLabel(this); break;
      case HYDCTRL::Button: control = new QPushButton(this); break;
      case HYDCTRL::Radio: control = new QRadioButton(this); break;
      case HYDCTRL::Live: control = new CColorStatic(QString(), this); break;
    }
    control->setObjectName(QStringLiteral("hyd%1").arg(c.id));
    if (c.width != 0) control->setFixedWidth(static_cast<int>(c.width * du.x));
    m_hydControls[c.id] = control;
    // The radios stand in the installation group, the rest in the panel's or the live grid.
    QGridLayout* grid = c.kind == HYDCTRL::Radio ? installation : c.live ? liveGrid : panelGrid;
    grid->addWidget(control, c.row, c.column, 1, c.columnSpan);
    if (c.kind == HYDCTRL::Group) {
      installation = new QGridLayout(control);
      installation->setContentsMargins(6, 2, 6, 4);
    }
  }
  LiftPanel()->insertWidget(0, panel);
  // The live pressure and the record button stay in sight beside the tabs on top.
  TopSide()->insertWidget(TopSide()->count() - 1, live);
  // The keyboard walks the hydraulic controls in the order of the table.
  std::vector<QWidget*> order;
  for (const HYDVIEWCONTROL& c : kHydViewControls) order.push_back(HydControl(c.id));
  ChainTabOrder(order);
  static_cast<QLabel*>(HydControl(IDC_STATIC_PRESSURE_LABEL))->setWordWrap(true);
  static_cast<QLabel*>(HydControl(IDC_AREA_LABEL))->setWordWrap(true);
  auto* note = static_cast<QLabel*>(HydControl(IDC_SENSOR_NOTE));
  note->setWordWrap(true);
  note->hide();

  // The live labels: the pressure large, the two factors beneath.
  struct LIVELOOK {
    int id;
    int points;
    QColor color;
  };
  for (const LIVELOOK& look : {LIVELOOK{IDC_LIVE_PRESSURE, 18, QColor(0, 0, 128)},
                               LIVELOOK{IDC_GIVEN_FACTOR, 11, QColor(153, 51, 0)},
                               LIVELOOK{IDC_MEASURED_FACTOR, 11, QColor(0, 176, 80)}}) {
    auto* label = static_cast<CColorStatic*>(HydControl(look.id));
    QFont font(QStringLiteral("Arial"), look.points);
    font.setBold(true);
    label->setFont(font);
    label->SetBackgroundColor(palette().color(QPalette::Button));
    label->SetTextColor(look.color);
  }
  // Enabled once the pressure thread reports a ready sensor.
  HydControl(IDC_RECORD)->setEnabled(false);
  connect(static_cast<QPushButton*>(HydControl(IDC_RECORD)), &QPushButton::clicked, this, [this] { OnRecord(); });

  for (int id : {int(IDC_RATED_LOAD), int(IDC_CAR_WEIGHT), int(IDC_STATIC_PRESSURE), int(IDC_PISTON_AREA),
                 int(IDC_SUSP_IN), int(IDC_SUSP_OUT)})
    connect(Edit(id), &QLineEdit::textChanged, this, [this, id] { OnValueEdit(id); });
  for (const HYDNUMBERFIELD& field : kHydNumberFields)
    connect(Edit(field.id), &QLineEdit::editingFinished, this, [this, id = field.id] { OnNumberFieldDone(id, true); });
  connect(Edit(IDC_USER_ID), &QLineEdit::textChanged, this, [this] { OnUserIdChanged(); });
  connect(static_cast<QRadioButton*>(HydControl(IDC_DIRECT)), &QRadioButton::clicked, this, [this] { OnElevatorType(1); });
  connect(static_cast<QRadioButton*>(HydControl(IDC_INDIRECT)), &QRadioButton::clicked, this, [this] { OnElevatorType(2); });
  connect(static_cast<QPushButton*>(HydControl(IDC_HYD_DETAILS)), &QPushButton::clicked, this, [this] { OnHydDetails(); });
}

void CNADRHydViewDlg::OnInitDialog() {
  SetHydraulicLabels();
  LoadHydraulicPanel();
  ScanHydraulicTests();
  m_bInitialised = true;
  StartLiveThreads();
}

void CNADRHydViewDlg::SetHydraulicLabels() {
  const std::pair<int, QString> texts[] = {
      {IDC_INSTALLATION_GROUP, UiTextOfId(154)},
      {IDC_DIRECT, UiTextOfId(572)},
      {IDC_INDIRECT, UiTextOfId(573)},
      {IDC_SUSP_LABEL, UiTextOfId(315)},
      {IDC_RATED_LOAD_LABEL, UiTextOfId(187)},
      {IDC_CAR_WEIGHT_LABEL, Control(IDC_CAR_WEIGHT_LABEL) != nullptr
                                 ? static_cast<QLabel*>(Control(IDC_CAR_WEIGHT_LABEL))->text()
                                 : QString()},
      {IDC_CAR_WEIGHT_UNIT, GetLoadUnitName(m_units.load)},
      {IDC_STATIC_PRESSURE_LABEL, QStringLiteral("%1\n(%2)").arg(UiTextOfId(574), UiTextOfId(1190))},
      {IDC_AREA_LABEL, UiTextOfId(890)},
      {IDC_RECORD, UiTextOfId(374)},
      {IDC_LOAD_UNIT, GetLoadUnitName(m_units.load)},
      {IDC_PRESSURE_UNIT, GetPressureUnitName(m_units.pressure)},
      {IDC_AREA_UNIT, GetAreaUnitName(m_units.area)},
      {IDC_GIVEN_LABEL, UiTextOfId(1028)},
      {IDC_FACTOR_LABEL, UiTextOfId(1027)},
      {IDC_MEASURED_LABEL, UiTextOfId(1029)},
      {IDC_HYD_DETAILS, QStringLiteral("...")},
      {IDC_SENSOR_NOTE, UiTextOfId(1872)},
  };
  for (const auto& [id, text] : texts) {
    QWidget* control = HydControl(id);
    if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  }
}

void CNADRHydViewDlg::SetEditText(int id, const QString& text) {
  const bool filling = m_bFilling;
  m_bFilling = true;
  Edit(id)->setText(text);
  m_bFilling = filling;
}

void CNADRHydViewDlg::LoadHydraulicPanel() {
  CTMLFileDOV file;
  if (!file.Load(NadrProjectFilePath(Measurement().path), kTMLAllRecords)) return;
  // The user ID as stored: its handler finds nothing to write.
  Edit(IDC_USER_ID)->setText(file.m_ProjectData.GetProjectName());
  const PROJECTRECORD& r = Project();
  const bool direct = r.Elevator_Type == 1;
  static_cast<QRadioButton*>(HydControl(IDC_DIRECT))->setChecked(direct);
  static_cast<QRadioButton*>(HydControl(IDC_INDIRECT))->setChecked(!direct);
  EnableSuspension(!direct);
  // The shown values are rounded: filling the edits must not store them back.
  for (const HYDNUMBERFIELD& field : kHydNumberFields) ShowNumberField(field.id);
  SetEditText(IDC_SUSP_IN, QString::number(r.SuspIn));
  SetEditText(IDC_SUSP_OUT, QString::number(r.SuspOut));
}

void CNADRHydViewDlg::EnableSuspension(bool enable) {
  HydControl(IDC_SUSP_IN)->setEnabled(enable);
  HydControl(IDC_SUSP_OUT)->setEnabled(enable);
}

PROJECTFIELDNUMBER CNADRHydViewDlg::ReadNumberField(int id) const {
  const QString text = Edit(id)->text();
  std::optional<double> value = ParseNadrHydNumber(text);
  if (value) {
    switch (id) {
      case IDC_RATED_LOAD:
      case IDC_CAR_WEIGHT:
        // Beyond single precision in kg it is no number that can be stored.
        value = HydStoredDouble(*value, m_units.loadFactor);
        if (!std::isfinite(*value)) value.reset();
        break;
      case IDC_STATIC_PRESSURE:
      case IDC_PISTON_AREA: {
        // Judged before the cut to a whole number, so that "-0.5" stays negative.
        const double base = *value / (id == IDC_STATIC_PRESSURE ? m_units.pressureFactor : m_units.areaFactor);
        if (NadrHydTruncated(base)) value = base;
        else value.reset();
        break;
      }
      default: value.reset(); break;
    }
  }
  PROJECTFIELDNUMBER judged = JudgeFieldNumber(text, value, false);
  if (!judged.refusal && (id == IDC_STATIC_PRESSURE || id == IDC_PISTON_AREA))
    judged.value = NadrHydTruncated(judged.value).value_or(0);
  return judged;
}

double CNADRHydViewDlg::StoredNumberField(int id) const {
  const PROJECTRECORD& r = Measurement().project;
  switch (id) {
    case IDC_RATED_LOAD: return r.ratedLoad;
    case IDC_CAR_WEIGHT: return r.weightCar;
    case IDC_STATIC_PRESSURE: return r.hyd_static_pressure;
    case IDC_PISTON_AREA: return r.hyd_eff_area_total;
    default: return 0.0;
  }
}

QString CNADRHydViewDlg::NumberFieldText(int id) const {
  const PROJECTRECORD& r = Measurement().project;
  switch (id) {
    case IDC_RATED_LOAD: return NadrHydNumberText(r.ratedLoad * m_units.loadFactor, m_units.loadDecimals);
    case IDC_CAR_WEIGHT: return NadrHydNumberText(r.weightCar * m_units.loadFactor, m_units.loadDecimals);
    case IDC_STATIC_PRESSURE:
      return NadrHydNumberText(r.hyd_static_pressure * m_units.pressureFactor, m_units.pressureDecimals);
    case IDC_PISTON_AREA: return NadrHydNumberText(r.hyd_eff_area_total * m_units.areaFactor, m_units.areaDecimals);
    default: return QString();
  }
}

void CNADRHydViewDlg::ShowNumberField(int id) {
  const QString text = NumberFieldText(id);
  SetEditText(id, text);
  m_shownNumbers.Show(id, StoredNumberField(id), text);
}

bool CNADRHydViewDlg::StoreNumberField(int id, double value) {
  auto store = [value](auto& field) { field = static_cast<std::remove_reference_t<decltype(field)>>(value); };
  const bool changed = !ChangeProject([&](PROJECTRECORD& r) {
                          switch (id) {
                            case IDC_RATED_LOAD: store(r.ratedLoad); break;
                            case IDC_CAR_WEIGHT: store(r.weightCar); break;
                            case IDC_STATIC_PRESSURE: store(r.hyd_static_pressure); break;
                            case IDC_PISTON_AREA: store(r.hyd_eff_area_total); break;
                            default: break;
                          }
                        }).isEmpty();
  if (changed && m_bInitialised) RestartSaveTimer();
  return changed;
}

void CNADRHydViewDlg::OnValueEdit(int id) {
  if (m_bFilling || m_bClosing) return;
  if (HydNumberFieldOf(id) != nullptr) {
    // Each text that reads is taken at once; one that does not waits, unstored, until the
    // user is done with the field. The text the field was given stands for the value behind it.
    if (const std::optional<double> kept = m_shownNumbers.Behind(id, Edit(id)->text())) {
      StoreNumberField(id, *kept);
      return;
    }
    const PROJECTFIELDNUMBER judged = ReadNumberField(id);
    if (!judged.refusal) StoreNumberField(id, judged.value);
    return;
  }
  if (id != IDC_SUSP_IN && id != IDC_SUSP_OUT) return;
  // A ratio of 0 or less means nothing; the evaluation would set it to 1 again.
  const std::optional<int> value = ParseNadrHydInteger(Edit(id)->text());
  if (!value || *value < 1) return;
  const bool changed = !ChangeProject([&](PROJECTRECORD& r) { (id == IDC_SUSP_IN ? r.SuspIn : r.SuspOut) = *value; }).isEmpty();
  if (changed && m_bInitialised) RestartSaveTimer();
}

void CNADRHydViewDlg::OnNumberFieldDone(int id, bool takeFocus) {
  const HYDNUMBERFIELD* field = HydNumberFieldOf(id);
  if (field == nullptr || m_bFilling || m_bRefusing) return;
  // A field that still shows the stored value, rounded for the display, is left alone: read
  // back, the rounded text would replace the stored value.
  if (const std::optional<double> kept = m_shownNumbers.Behind(id, Edit(id)->text())) {
    StoreNumberField(id, *kept);
    return;
  }
  const PROJECTFIELDNUMBER judged = ReadNumberField(id);
  if (!judged.refusal) {
    // The field shows what was stored, in the UI language's form.
    StoreNumberField(id, judged.value);
    ShowNumberField(id);
    return;
  }
  // Nothing of what was typed since is kept: the value from before goes back.
  const QString typed = Edit(id)->text();
  if (const std::optional<double> before = m_shownNumbers.Stored(id)) StoreNumberField(id, *before);
  ShowNumberField(id);
  m_bRefusing = true;
  ShowMessageBox(this, FieldRefusalText(*judged.refusal, UiTextOfId(field->captionId), typed), QString(),
                 MB_OK | MB_ICONWARNING);
  m_bRefusing = false;
  if (!takeFocus) return;
  Edit(id)->setFocus();
  Edit(id)->selectAll();
}

void CNADRHydViewDlg::OnElevatorType(int type) {
  if (m_bClosing) return;
  EnableSuspension(type != 1);
  const bool changed = !ChangeProject([type](PROJECTRECORD& r) { r.Elevator_Type = type; }).isEmpty();
  if (changed && m_bInitialised) RestartSaveTimer();
}

void CNADRHydViewDlg::RestartSaveTimer() {
  m_saveDue = SaveClockMs() + kSaveDelayMs;
  m_saveTimer.start(CClock::Get().RealMs(kSaveDelayMs));
}

std::int64_t CNADRHydViewDlg::SaveClockMs() const { return m_saveClock ? m_saveClock() : CClock::Get().TickMs(); }

bool CNADRHydViewDlg::SaveIfDue() {
  if (!m_saveTimer.isActive() && !m_saveDue) return false;
  const std::int64_t now = SaveClockMs();
  if (m_saveDue && now < *m_saveDue) {
    m_saveTimer.start(CClock::Get().RealMs(*m_saveDue - now));
    return false;
  }
  m_saveTimer.stop();
  m_saveDue.reset();
  OnTimer(kSaveTimer);
  return true;
}

void CNADRHydViewDlg::ShowProjectNumbers(const QStringList& columns) {
  // Another editor's change, in the fields it concerns; what was being typed there gives way.
  for (const HYDNUMBERFIELD& field : kHydNumberFields)
    if (columns.contains(QLatin1String(field.column))) ShowNumberField(field.id);
  const PROJECTRECORD& r = Project();
  if (columns.contains(QLatin1String("SuspIn"))) SetEditText(IDC_SUSP_IN, QString::number(r.SuspIn));
  if (columns.contains(QLatin1String("SuspOut"))) SetEditText(IDC_SUSP_OUT, QString::number(r.SuspOut));
  if (columns.contains(QLatin1String("Elevator_Type"))) {
    const bool direct = r.Elevator_Type == 1;
    static_cast<QRadioButton*>(HydControl(IDC_DIRECT))->setChecked(direct);
    static_cast<QRadioButton*>(HydControl(IDC_INDIRECT))->setChecked(!direct);
    EnableSuspension(!direct);
  }
  CNADRA17ViewDlg::ShowProjectNumbers(columns);
}

void CNADRHydViewDlg::OnTimer(int id) {
  if (id != kSaveTimer || m_bClosing) return;
  // Sent, not posted: saved before anything else happens, the program's close included.
  SaveChangedColumns(kHydTimerMask, false);
}

void CNADRHydViewDlg::OnUserIdChanged() {
  if (m_bClosing) return;
  const QString path = NadrProjectFilePath(Measurement().path);
  CTMLFileDOV file;
  if (!file.Load(path, kTMLAllRecords)) return;
  const QString userId = Edit(IDC_USER_ID)->text().left(static_cast<int>(kHydUserIdLength));
  // Showing the stored ID writes nothing.
  if (userId == file.m_ProjectData.GetProjectName()) return;
  QString reason;
  const NADRFILEWRITE written = WriteNadrUserId(Measurement().path, userId, &reason);
  if (written != NADRFILEWRITE::Written) {
    const QString why = written == NADRFILEWRITE::NotSaved    ? FileNotWrittenText(path, reason)
                        : written == NADRFILEWRITE::Ambiguous ? FileNotWrittenText(path, UiTextOfId(1705))
                                                              : UiTextOfId(1687).arg(QDir::toNativeSeparators(path));
    SetStatus(IDI_NEUTRAL, UiTextOfId(1688).arg(why), false, true);
    return;
  }
  QWidget* main = window();
  if (m_treeItem == 0 || main == nullptr || main == this) return;
  const QString text = QStringLiteral("%1 %2").arg(FormatCaptionDateTime(file.m_DateTime.GetDateTime().ToQDateTime()), userId);
  PostMessage(main, WM_TREE_SET_ITEM_TEXT, m_treeItem, 0, MakeMessagePayload(text));
}

void CNADRHydViewDlg::OnHydDetails() {
  CHydDetailsDlg dlg(this);
  dlg.m_strDiameterUnit = GetDiameterUnitName(m_units.diameter);
  dlg.m_strAreaUnit = GetAreaUnitName(m_units.area);
  dlg.m_nAreaDecimals = m_units.areaDecimals;
  dlg.m_dAreaFactor = m_units.areaFactor;
  dlg.m_dDiameterFactor = m_units.diameterFactor;
  const PROJECTRECORD& r = Project();
  dlg.m_nJacks = r.hyd_noof_pistons;
  dlg.m_dPistonArea = r.hyd_eff_area_piston * m_units.areaFactor;
  dlg.m_dPistonDiameter = r.hyd_dia_piston * m_units.diameterFactor;
  dlg.OnInitDialog();
  const int result = m_detailsRunner ? m_detailsRunner(dlg) : dlg.exec();
  if (result != QDialog::Accepted || m_bClosing) return;
  // The dialog refuses values beyond the int range.
  const int area = NadrHydTruncated(dlg.m_dPistonArea / m_units.areaFactor).value_or(r.hyd_eff_area_piston);
  const int diameter = NadrHydTruncated(dlg.m_dPistonDiameter / m_units.diameterFactor).value_or(r.hyd_dia_piston);
  const int total = NadrHydTruncated(dlg.m_dTotalArea / m_units.areaFactor).value_or(r.hyd_eff_area_total);
  const bool changed = !ChangeProject([&](PROJECTRECORD& edited) {
                          edited.hyd_noof_pistons = dlg.m_nJacks;
                          edited.hyd_eff_area_piston = area;
                          edited.hyd_dia_piston = diameter;
                          edited.hyd_eff_area_total = total;
                        }).isEmpty();
  // The edit shows the total rounded; the stored total is the computed one.
  const QString totalText = NadrHydNumberText(dlg.m_dTotalArea, m_units.areaDecimals);
  SetEditText(IDC_PISTON_AREA, totalText);
  m_shownNumbers.Show(IDC_PISTON_AREA, total, totalText);
  if (changed && m_bInitialised) RestartSaveTimer();
}

void CNADRHydViewDlg::StopRecording() {
  if (!m_live) return;
  // A running recording ends as a stop ends it and is stored; the threads post no more.
  m_live->StopRecording();
  m_live->run = false;
  m_live->SetReceiver(nullptr);
  const int threads = (m_pressureThread.joinable() ? 1 : 0) + (m_opticalThread.joinable() ? 1 : 0);
  const bool ended = m_live->WaitFinished(threads, kLiveJoinMs);
  // A thread held beyond the bound by its device keeps the shared flags alive on its own.
  for (std::thread* thread : {&m_pressureThread, &m_opticalThread}) {
    if (!thread->joinable()) continue;
    if (ended) thread->join();
    else thread->detach();
  }
  m_live.reset();
  // The private folder goes when nothing is left in it (a recording that could not be
  // stored stays).
  if (ended && !m_liveFolder.isEmpty()) QDir().rmdir(m_liveFolder);
}

LRESULT CNADRHydViewDlg::OnHydTabClose(WPARAM wParam, LPARAM lParam) {
  // A text still being typed is judged before the record is saved.
  for (const HYDNUMBERFIELD& field : kHydNumberFields) OnNumberFieldDone(field.id, false);
  m_bClosing = true;
  m_saveTimer.stop();
  m_saveDue.reset();
  StopRecording();
  m_pending.clear();
  return OnTabClose(wParam, lParam);
}
