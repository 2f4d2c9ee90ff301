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

namespace {

// One entry of the dialog: its control, setting, label, unit and the range it accepts.
struct VTFIELD {
  int id;
  VTSETTING setting;
  const char* label;
  const char* unit;
  double low, high;  // for integers; floats: low > high means any number
};

constexpr double kVtAnyInt = 2147483647.0;
constexpr double kVtNoLimitLow = 1.0, kVtNoLimitHigh = 0.0;

struct VTFRAME {
  const char* title;
  std::vector<VTFIELD> fields;
};

const std::vector<VTFRAME>& VtFrames() {
  static const std::vector<VTFRAME> frames = {
      {"General settings",
       {{1374, VTS_SAMPLERATE, "Samplerate", "Hz", 1, kVtMaxSampleRate},
        {1375, VTS_MAX_TRAVEL_TIME, "Max. travel time", "s", 0.0, INFINITY},
        {1376, VTS_DEBOUNCE_FRAME, "Debounce Frame", "Samples", -kVtAnyInt - 1, kVtAnyInt}}},
      {"Speed /APS",
       {{1400, VTS_RATED_SPEED, "rated speed", "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1402, VTS_INSPECTION_SPEED, "inspection speed", "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1401, VTS_APS_INC_IN_MM, "APS 1 increment = ", "mm", kVtNoLimitLow, kVtNoLimitHigh}}},
      {"Inputs",
       {{1377, VTS_DOOR_SIGNAL_PORT, "door close signal port", "", 0, 255},
        {1378, VTS_DOOR_SIGNAL_POLARITY, "door close signal polarity", "", -kVtAnyInt - 1, kVtAnyInt},
        {1396, VTS_DOOR_OPEN_SIGNAL_PORT, "door open signal port", "", -kVtAnyInt - 1, kVtAnyInt},
        {1397, VTS_DOOR_OPEN_SIGNAL_POLARITY, "door open signal polarity", "", 0, 1},
        {1379, VTS_REFERENCE_SIGNAL_PORT, "reference signal port", "", 0, 255},
        {1380, VTS_REFERENCE_SIGNAL_POLARITY, "reference signal polarity", "", -kVtAnyInt - 1, kVtAnyInt},
        {1381, VTS_LEVEL_SIGNAL_PORT, "levelling signal port", "", 0, 255},
        {1382, VTS_LEVEL_SIGNAL_POLARITY, "levelling signal polarity", "", -kVtAnyInt - 1, kVtAnyInt},
        {1384, VTS_MAN_TRAP_TIME, "mantrap detection time", "s", kVtNoLimitLow, kVtNoLimitHigh}}},
      {"Doors and Levelling",
       {{1385, VTS_DOOR_OPEN_TIME, "Door open time", "s", kVtNoLimitLow, kVtNoLimitHigh},
        {1386, VTS_DOOR_CLOSE_TIME, "Door close time", "s", kVtNoLimitLow, kVtNoLimitHigh},
        {1387, VTS_MAX_LEVEL_TIME, "Max. levelling time", "s", kVtNoLimitLow, kVtNoLimitHigh}}},
      {"Thresholds travel detection",
       {{1388, VTS_GRENZ_RUCK_AUF, "Jerk upwards", "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1389, VTS_GRENZ_RUCK_AB, "Jerk downwards", "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1390, VTS_GRENZ_BESCHL_AUF, "Accel. upwards", "m/s\u00b2", kVtNoLimitLow, kVtNoLimitHigh},
        {1391, VTS_GRENZ_BESCHL_AB, "Accel. downwards", "m/s\u00b2", kVtNoLimitLow, kVtNoLimitHigh},
        {1392, VTS_GRENZ_SCHLEICH_AUF, "Levelling jerk upwards", "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1393, VTS_GRENZ_SCHLEICH_AB, "Levelling jerk downwards", "m/s\u00b3", kVtNoLimitLow, kVtNoLimitHigh},
        {1394, VTS_GRENZ_GESCHW, "Start speed", "m/s", kVtNoLimitLow, kVtNoLimitHigh},
        {1395, VTS_GRENZ_INT_KONST, "Integration constant", "", kVtNoLimitLow, kVtNoLimitHigh}}},
      {"Weightoffsets",
       {{1398, VTS_LOAD_OFFSET_UP, "Weightoffset upwards", "kg", -kVtAnyInt - 1, kVtAnyInt},
        {1399, VTS_LOAD_OFFSET_DOWN, "Weightoffset downwards", "kg", -kVtAnyInt - 1, kVtAnyInt}}},
  };
  return frames;
}

// A number typed in the user's locale, or in the C locale.
bool VtParse(const QString& text, double& value) {
  bool ok = false;
  value = QLocale::system().toDouble(text.trimmed(), &ok);
  if (!ok) value = QLocale::c().toDouble(text.trimmed(), &ok);
  return ok && std::isfinite(value);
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
    if (frameNumber++ % 3 == 0) {
      column = new QVBoxLayout;
      columns->addLayout(column);
    }
    auto* box = new QGroupBox(QString::fromUtf8(frame.title), this);
    auto* grid = new QGridLayout(box);
    int row = 0;
    for (const VTFIELD& f : frame.fields) {
      auto* edit = new QLineEdit(box);
      edit->setObjectName(QString::number(f.id));
      edit->setMaximumWidth(90);
      grid->addWidget(new QLabel(QString::fromUtf8(f.label), box), row, 0);
      grid->addWidget(edit, row, 1);
      grid->addWidget(new QLabel(QString::fromUtf8(f.unit), box), row, 2);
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
  ShowValues(m_settings);
}

CVTSettingDlg::~CVTSettingDlg() = default;

QLineEdit* CVTSettingDlg::Field(int id) const {
  const auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second;
}

void CVTSettingDlg::SetSettings(const VTSETTINGS& settings) {
  m_settings = settings;
  ShowValues(settings);
}

void CVTSettingDlg::ShowValues(const VTSETTINGS& settings) {
  // Numbers as typed: the user's decimal point, no group separators.
  QLocale locale = QLocale::system();
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  for (const VTFRAME& frame : VtFrames())
    for (const VTFIELD& f : frame.fields) {
      m_fields[f.id]->setText(VtSettingIsFloat(f.setting) ? locale.toString(settings[f.setting], 'g', 6)
                                                           : locale.toString(settings.Int(f.setting)));
    }
  m_pDoorSensor->setChecked(settings.Int(VTS_DOOR_SENSOR_INSTALLED) != 0);
}

bool CVTSettingDlg::ReadFields(VTSETTINGS& out) {
  for (const VTFRAME& frame : VtFrames())
    for (const VTFIELD& f : frame.fields) {
      QLineEdit* edit = m_fields[f.id];
      double v = 0.0;
      const bool isFloat = VtSettingIsFloat(f.setting);
      QString problem;
      if (!VtParse(edit->text(), v)) {
        problem = isFloat ? UiTextOfId(1112) : QStringLiteral("Please enter an integer.");
      } else if (isFloat) {
        v = static_cast<float>(v);
        if (f.low <= f.high && !(v > f.low && std::isfinite(v)))
          problem = QStringLiteral("Please enter a number greater than %1.").arg(f.low);
      } else if (v != std::trunc(v) || v < f.low || v > f.high) {
        problem = QStringLiteral("Please enter an integer between %1 and %2.")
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
  VTSETTINGS values = m_settings;
  if (!ReadFields(values)) return;
  m_settings = values;
  accept();
}

void CVTSettingDlg::LoadFromIni() {
  // The file holds every setting but "Door sensor installed", which keeps its check.
  VTSETTINGS values = m_settings;
  values[VTS_DOOR_SENSOR_INSTALLED] = m_pDoorSensor->isChecked() ? 1 : 0;
  if (!LoadVtSettingsFromIni(m_strIniPath, values)) return;
  m_settings = values;
  ShowValues(values);
}
