/*
 * Shows the settings as number fields and takes them back once all of them are valid. The table in
 * VtFrames drives the work: the constructor creates one field per entry, and ShowValues and
 * ReadFields walk the same table to fill and check them. m_settings holds the accepted state,
 * while typed text stays in the controls until OnEvaluate has checked it. LoadFromIni replaces the
 * settings and the shown text together, and only when the file could be loaded.
 */
#include "rideanalyser/CVTSettingDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "core/PrintfNumber.h"

namespace {

// One entry of the dialog: its control, setting, label, unit and the range it accepts.
struct VTFIELD {
  // Also the key in m_fields and the object name of the field, so it must be unique across all
  // frames.
  int id;
  VTSETTING setting;
  int label;         // catalogue id
  const char* unit;  // a unit symbol, or kVtUnitSamples
  // Integers accept both ends. For floats with low <= high the lower end itself is refused and any
  // finite number above it passes; the upper end is not compared.
  double low, high;  // for integers; floats: low > high means any number
};

// The one unit that is a word: the debounce length counts samples.
constexpr const char* kVtUnitSamples = "samples";
constexpr int kVtTextSamples = 997;

// A unit as shown: its symbol, or the catalogue's word.
QString VtUnitText(const char* unit) {
  // Compares the pointers, not the characters, so a table entry has to use kVtUnitSamples itself
  // and not a literal of the same text.
  return unit == kVtUnitSamples ? UiTextOfId(kVtTextSamples) : QString::fromUtf8(unit);
}

// The largest 32-bit integer. -kVtAnyInt - 1 gives the smallest, -2147483648; a double holds both
// exactly.
constexpr double kVtAnyInt = 2147483647.0;
// Low above high is the mark for a float without a range: 1.0 <= 0.0 is false, so ReadFields skips
// its range test.
constexpr double kVtNoLimitLow = 1.0, kVtNoLimitHigh = 0.0;

struct VTFRAME {
  int title;  // catalogue id
  std::vector<VTFIELD> fields;
};

// Built on the first call and shared by all dialogs. The order matters: it decides the place of
// each frame and row and the order in which wrong entries are reported.
const std::vector<VTFRAME>& VtFrames() {
  static const std::vector<VTFRAME> frames = {
      {988,
       {{1374, VTS_SAMPLERATE, 994, "Hz", 1, kVtMaxSampleRate},
        {1375, VTS_MAX_TRAVEL_TIME, 995, "s", 0.0, INFINITY},
        {1376, VTS_DEBOUNCE_FRAME, 996, kVtUnitSamples, -kVtAnyInt - 1, kVtAnyInt}}},
      {989,
       {{1400, VTS_RATED_SPEED, 998, "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1402, VTS_INSPECTION_SPEED, 999, "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1401, VTS_APS_INC_IN_MM, 1000, "mm", kVtNoLimitLow, kVtNoLimitHigh}}},
      {990,
       {{1377, VTS_DOOR_SIGNAL_PORT, 1001, "", 0, 255},
        {1378, VTS_DOOR_SIGNAL_POLARITY, 1002, "", -kVtAnyInt - 1, kVtAnyInt},
        {1396, VTS_DOOR_OPEN_SIGNAL_PORT, 1003, "", -kVtAnyInt - 1, kVtAnyInt},
        {1397, VTS_DOOR_OPEN_SIGNAL_POLARITY, 1004, "", 0, 1},
        {1379, VTS_REFERENCE_SIGNAL_PORT, 1005, "", 0, 255},
        {1380, VTS_REFERENCE_SIGNAL_POLARITY, 1006, "", -kVtAnyInt - 1, kVtAnyInt},
        {1381, VTS_LEVEL_SIGNAL_PORT, 1007, "", 0, 255},
        {1382, VTS_LEVEL_SIGNAL_POLARITY, 1008, "", -kVtAnyInt - 1, kVtAnyInt},
        {1384, VTS_MAN_TRAP_TIME, 1009, "s", kVtNoLimitLow, kVtNoLimitHigh}}},
      {991,
       {{1385, VTS_DOOR_OPEN_TIME, 1010, "s", kVtNoLimitLow, kVtNoLimitHigh},
        {1386, VTS_DOOR_CLOSE_TIME, 1011, "s", kVtNoLimitLow, kVtNoLimitHigh},
        {1387, VTS_MAX_LEVEL_TIME, 1012, "s", kVtNoLimitLow, kVtNoLimitHigh}}},
      {992,
       {{1388, VTS_GRENZ_RUCK_AUF, 1013, "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1389, VTS_GRENZ_RUCK_AB, 1014, "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1390, VTS_GRENZ_BESCHL_AUF, 1015, "m/s\u00b2", kVtNoLimitLow, kVtNoLimitHigh},
        {1391, VTS_GRENZ_BESCHL_AB, 1043, "m/s\u00b2", kVtNoLimitLow, kVtNoLimitHigh},
        {1392, VTS_GRENZ_SCHLEICH_AUF, 1044, "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1393, VTS_GRENZ_SCHLEICH_AB, 1045, "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1394, VTS_GRENZ_GESCHW, 1046, "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1395, VTS_GRENZ_INT_KONST, 1047, "", kVtNoLimitLow, kVtNoLimitHigh}}},
      {993,
       {{1398, VTS_LOAD_OFFSET_UP, 1048, "kg", -kVtAnyInt - 1, kVtAnyInt},
        {1399, VTS_LOAD_OFFSET_DOWN, 1049, "kg", -kVtAnyInt - 1, kVtAnyInt}}},
  };
  return frames;
}

// A number typed in the user's locale, or in the C locale.
bool VtParse(const QString& text, double& value) {
  // value changes only when the text is a number; otherwise the caller's value stays.
  const std::optional<double> read = ReadUiNumber(text);
  if (read) value = *read;
  return read.has_value();
}

}  // namespace

CVTSettingDlg::CVTSettingDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(IDD));
  setWindowTitle(UiTextOfId(1136));
  auto* top = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  top->addLayout(columns);
  QVBoxLayout* column = nullptr;
  int frameNumber = 0;
  for (const VTFRAME& frame : VtFrames()) {
    // Starts a new column at frames 0, 3, 6 and so on, so the six frames fill two columns of
    // three. Frame 0 always does, which is why column is set before its first use.
    if (frameNumber++ % 3 == 0) {
      column = new QVBoxLayout;
      columns->addLayout(column);
    }
    auto* box = new QGroupBox(UiTextOfId(frame.title), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const VTFIELD& f : frame.fields) {
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QString::number(f.id));
      edit->setMaximumWidth(90);
      grid->addWidget(new QLabel(UiTextOfId(f.label), box), row, 0);
      grid->addWidget(edit, row, 1);
      grid->addWidget(new QLabel(VtUnitText(f.unit), box), row, 2);
      m_fields[f.id] = edit;
      ++row;
    }
    column->addWidget(box);
  }
  column->addStretch(1);
  // Exchanged with its setting although it is not shown.
  m_pDoorSensor = new QCheckBox(UiTextOfId(1134), this);
  m_pDoorSensor->setObjectName(QString::number(IDC_DOOR_SENSOR_INSTALLED));
  m_pDoorSensor->hide();
  auto* buttons = new QHBoxLayout;
  m_pLoadIni = new QPushButton(UiTextOfId(1137), this);
  m_pLoadIni->setObjectName(QString::number(IDC_LOAD_INI));
  m_pEvaluate = new QPushButton(UiTextOfId(1135), this);
  m_pEvaluate->setObjectName(QString::number(IDOK));
  m_pEvaluate->setDefault(true);
  m_pCancel = new QPushButton(UiTextOfId(262), this);
  m_pCancel->setObjectName(QString::number(IDCANCEL));
  buttons->addWidget(m_pLoadIni);
  buttons->addStretch(1);
  buttons->addWidget(m_pEvaluate);
  buttons->addWidget(m_pCancel);
  top->addLayout(buttons);
  connect(m_pLoadIni, &QPushButton::clicked, this, &CVTSettingDlg::LoadFromIni);
  connect(m_pEvaluate, &QPushButton::clicked, this, &CVTSettingDlg::OnEvaluate);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Has to come last, as it writes to every field and to the check box.
  ShowValues(m_settings);
}

CVTSettingDlg::~CVTSettingDlg() = default;

// Null for an id that is not in the table; the hidden check box is not found here either.
QLineEdit* CVTSettingDlg::Field(int id) const {
  const auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second;
}

// Replaces whatever the user has typed so far.
void CVTSettingDlg::SetSettings(const VTSETTINGS& settings) {
  m_settings = settings;
  ShowValues(settings);
}

void CVTSettingDlg::ShowValues(const VTSETTINGS& settings) {
  // Numbers as typed: the user's decimal point, no group separators.
  QLocale locale = UiLanguageLocale();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  for (const VTFRAME& frame : VtFrames())
    for (const VTFIELD& f : frame.fields) {
      // Floats get six significant digits, so 1234.567 appears as 1234.57; integers are shown in
      // full.
      m_fields[f.id]->setText(VtSettingIsFloat(f.setting) ? locale.toString(settings[f.setting], 'g', 6)
                                                           : locale.toString(settings.Int(f.setting)));
    }
  m_pDoorSensor->setChecked(settings.Int(VTS_DOOR_SENSOR_INSTALLED) != 0);
}

// Stops at the first wrong entry, explains it and selects its text for retyping. By then out may
// already hold the entries before it, so callers pass a copy and drop it on false.
bool CVTSettingDlg::ReadFields(VTSETTINGS& out) {
  for (const VTFRAME& frame : VtFrames())
    for (const VTFIELD& f : frame.fields) {
      QLineEdit* edit = m_fields[f.id];
      double v = 0.0;
      const bool isFloat = VtSettingIsFloat(f.setting);
      QString problem;
      if (!VtParse(edit->text(), v)) {
        problem = isFloat ? UiTextOfId(1112) : UiTextOfId(1066);
      } else if (isFloat) {
        // Rounded to single precision before the test, so the number checked is the number stored:
        // 1e-50 is above a limit of 0 as a double but becomes 0 as a float and is refused.
        v = static_cast<float>(v);
        if (f.low <= f.high && !(v > f.low && std::isfinite(v)))
          problem = UiTextOfId(1050).arg(f.low);
      } else if (v != std::trunc(v) || v < f.low || v > f.high) {
        // Reached for fractions as well as for numbers out of range: in a field of 0 to 255 both
        // 2.5 and 256 give this message.
        problem = UiTextOfId(1067)
                      .arg(static_cast<long long>(f.low))
                      .arg(static_cast<long long>(f.high));
      }
      if (!problem.isEmpty()) {
        ShowMessageBox(this, problem, windowTitle(), MB_OK | MB_ICONWARNING);
        edit->setFocus();
        edit->selectAll();
        return false;
      }
      out[f.setting] = v;
    }
  out[VTS_DOOR_SENSOR_INSTALLED] = m_pDoorSensor->isChecked() ? 1 : 0;
  return true;
}

void CVTSettingDlg::OnEvaluate() {
  // Starts from the current settings, so any setting without a field keeps its value.
  VTSETTINGS values = m_settings;
  if (!ReadFields(values)) return;
  m_settings = values;
  accept();
}

void CVTSettingDlg::LoadFromIni() {
  // The file holds every setting but "Door sensor installed", which keeps its check.
  VTSETTINGS values = m_settings;
  values[VTS_DOOR_SENSOR_INSTALLED] = m_pDoorSensor->isChecked() ? 1 : 0;
  // On failure the copy is dropped, and both the settings and the typed text stay as they were.
  if (!LoadVtSettingsFromIni(m_strIniPath, values)) return;
  m_settings = values;
  ShowValues(values);
}
