#include "wearmonitor/SensorStatus.h"

#include <QFileInfo>

#include "core/CIniEx.h"
#include "core/LanguageStrings.h"
#include "platform/PathNoCase.h"
#include "wearmonitor/OstrelSettings.h"
#include "wearmonitor/QvIniKeys.h"

namespace {
constexpr int kSensorNotWired = 255;

// A value the status file does not hold (a missing key or an empty value) is unknown: it is
// shown as "-" with an unlit LED, not as a fault.
QString ShownSensorValue(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : value; }

LEDLOOK SensorLook(const QString& value, bool notPresent) {
  if (notPresent || value.isEmpty() || value == QLatin1String("NA")) return LEDLOOK::Unlit;
  return value == QLatin1String("OK") ? LEDLOOK::Green : LEDLOOK::Red;
}

// The device's serial: qv.ini's, else the one the project's connection settings beside it name
// (the device's ini file need not carry it).
QString SensorDeviceSerial(CIniEx& ini, const QString& iniPath) {
  QString serial = QvIniText(ini, QVINI_QV_SERIAL);
  if (serial.trimmed().isEmpty()) {
    OSTRELSETTINGS settings;
    const QString folder = QFileInfo(iniPath).absolutePath();
    if (ReadOstrelSettingsFile(JoinPathNoCase(folder, OstrelSettingsFileName()), settings)) serial = settings.strSerial;
  }
  serial.remove(QLatin1Char(' '));
  return serial;
}

// UI texts of the status lines and the input labels.
constexpr int kStatusTextAccSensor = 270;
constexpr int kStatusTextPositionSystem = 1160;
constexpr int kStatusTextDoor = 535;  // "Door %1"
constexpr int kStatusTextDrive = 536;
constexpr int kStatusTextDoorInput = 537;        // "(Door %1, %2)"
constexpr int kStatusTextDoorLeftPanel = 540;    // "(Door %1, left panel, %2)"
constexpr int kStatusTextDoorRightPanel = 541;  // "(Door %1, right panel, %2)"
constexpr int kStatusTextClose = 542;
constexpr int kStatusTextOpen = 543;
constexpr int kStatusTextExternalSignal = 626;

// One row of the input labels, in the order they are applied (a later row wins an input):
// the door signal's port and what it names, with panel monitoring (a door's left or right
// panel) and without (the door alone).
struct INPUTLABELROW {
  QVINIKEY port;
  int panelDoor;
  bool rightPanel;
  int door;
  bool open;
};

constexpr INPUTLABELROW kDoorLabelRows[] = {
    {QVINI_DOOR1_CLOSE_SIGNAL_PORT, 1, false, 1, false}, {QVINI_DOOR1_OPEN_SIGNAL_PORT, 1, false, 1, true},
    {QVINI_DOOR2_CLOSE_SIGNAL_PORT, 1, true, 2, false},  {QVINI_DOOR2_OPEN_SIGNAL_PORT, 1, true, 2, true},
    {QVINI_DOOR3_CLOSE_SIGNAL_PORT, 2, false, 3, false}, {QVINI_DOOR3_OPEN_SIGNAL_PORT, 2, false, 3, true},
    {QVINI_DOOR4_CLOSE_SIGNAL_PORT, 2, true, 4, false},  {QVINI_DOOR4_OPEN_SIGNAL_PORT, 2, true, 4, true},
};

QString SensorStatusDoorInputLabel(const INPUTLABELROW& row, bool panels) {
  const QString action = UiTextOfId(row.open ? kStatusTextOpen : kStatusTextClose);
  if (!panels) return UiTextOfId(kStatusTextDoorInput).arg(row.door).arg(action);
  return UiTextOfId(row.rightPanel ? kStatusTextDoorRightPanel : kStatusTextDoorLeftPanel).arg(row.panelDoor).arg(action);
}

struct SIGNALLABELROW {
  QVINIKEY port;
  QVINIKEY active;
  int textId;
};

constexpr SIGNALLABELROW kSignalLabelRows[] = {
    {QVINI_REFERENCE_SIGNAL_PORT, QVINI_REFERENCE_SIGNAL_ACTIVE, 622},
    {QVINI_LEVELLING_SIGNAL_PORT, QVINI_LEVELLING_SIGNAL_ACTIVE, 623},
    {QVINI_INTRUSION_SIGNAL_PORT, QVINI_INTRUSION_SIGNAL_ACTIVE, 624},
    {QVINI_COLLECTIVEFAULT_SIGNAL_PORT, QVINI_COLLECTIVEFAULT_SIGNAL_ACTIVE, 625},
    {QVINI_EXTERNAL_SIGNAL_PORT, QVINI_EXTERNAL_SIGNAL_ACTIVE, kStatusTextExternalSignal},
};

// The labels of inputs 1-8 (index 0-7); empty for an input no port names.
std::array<QString, 8> InputLabels(CIniEx& ini) {
  std::array<QString, 8> labels;
  const auto assign = [&](QVINIKEY port, const QString& label) {
    const int input = QvIniInt(ini, port);
    if (input >= 1 && input <= 8) labels[static_cast<size_t>(input - 1)] = label;
  };
  const int doors = QvIniInt(ini, QVINI_NUMBER_OF_DOORS);
  const bool panels = QvIniInt(ini, QVINI_PANELMONITORING) != 0;
  for (size_t row = 0; row < std::size(kDoorLabelRows); ++row) {
    const INPUTLABELROW& r = kDoorLabelRows[row];
    const size_t door = row / 2;  // 0-based door of the key
    const bool applies = door == 0 || (door == 1 && (doors > 1 || panels)) ||
                         (door == 2 && (doors > 2 || (panels && doors > 1))) ||
                         (door == 3 && (doors > 3 || (panels && doors > 1)));
    if (applies) assign(r.port, SensorStatusDoorInputLabel(r, panels));
  }
  for (const SIGNALLABELROW& r : kSignalLabelRows)
    if (QvIniInt(ini, r.active) == 1) assign(r.port, UiTextOfId(r.textId));
  return labels;
}
}  // namespace

QString ExternalSignalLabel() { return UiTextOfId(kStatusTextExternalSignal); }

SENSORSTATUS BuildSensorStatus(const QString& iniPath, const QString& statusPath) {
  SENSORSTATUS status;
  CIniEx ini, health;
  if (!ini.Open(iniPath) || !health.Open(statusPath)) return status;
  status.bRead = true;
  status.strSerialLine = UiTextOfId(1288).arg(SensorDeviceSerial(ini, iniPath));

  size_t n = 0;
  const auto line = [&](int id, const QString& text, LEDLOOK look) { status.lines[n++] = {id, text, look}; };
  const auto value = [&](const char* key) { return SensorHealthValue(health, QLatin1String(key)); };
  const auto sensor = [&](int id, const QString& caption, const char* key, bool notPresent) {
    const QString v = value(key);
    line(id, QStringLiteral("%1: %2").arg(caption, ShownSensorValue(v)), SensorLook(v, notPresent));
  };
  sensor(1625, UiTextOfId(kStatusTextAccSensor), "sens_acc", false);
  sensor(1627, UiTextOfId(kStatusTextPositionSystem), "sens_aps", QvIniFloat(ini, QVINI_APS_DISTANCE_CALC_FACTOR) == 0.0f);
  sensor(1629, UiTextOfId(kStatusTextDoor).arg(1), "sens_cur_door1", QvIniInt(ini, QVINI_DOOR1_CURRENT_SENSOR_PORT) == kSensorNotWired);
  sensor(1630, UiTextOfId(kStatusTextDoor).arg(2), "sens_cur_door2",
         QvIniInt(ini, QVINI_DOOR2_CURRENT_SENSOR_PORT) == kSensorNotWired || QvIniInt(ini, QVINI_NUMBER_OF_DOORS) == 1);
  sensor(1631, UiTextOfId(kStatusTextDrive), "sens_cur_motor", false);
  for (int ch = 1; ch <= 12; ++ch) {
    const QString v = SensorHealthValue(health, QStringLiteral("sens_ls%1").arg(ch));
    line(1632 + ch, QStringLiteral("CH%1: %2").arg(ch, 2, 10, QLatin1Char('0')).arg(ShownSensorValue(v)),
         SensorLook(v, false));
  }
  const std::array<QString, 8> labels = InputLabels(ini);
  for (int input = 1; input <= 8; ++input) {
    const QString v = SensorHealthValue(health, QStringLiteral("switch_%1").arg(input));
    const QString& label = labels[static_cast<size_t>(input - 1)];
    line(1645 + input, QStringLiteral("CH%1: %2 %3").arg(input, 2, 10, QLatin1Char('0')).arg(ShownSensorValue(v), label),
         SensorLook(v, label.isEmpty()));
  }
  return status;
}
