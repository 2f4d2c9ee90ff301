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

// One row of the input labels, in the order they are applied (a later row wins an input).
struct INPUTLABELROW {
  QVINIKEY port;
  const char* panelLabel;  // with panel monitoring
  const char* label;
};

constexpr INPUTLABELROW kDoorLabelRows[] = {
    {QVINI_DOOR1_CLOSE_SIGNAL_PORT, "(Door 1, left panel, close)", "(Door 1, close)"},
    {QVINI_DOOR1_OPEN_SIGNAL_PORT, "(Door 1, left panel, open)", "(Door 1, open)"},
    {QVINI_DOOR2_CLOSE_SIGNAL_PORT, "(Door 1, right panel, close)", "(Door 2, close)"},
    {QVINI_DOOR2_OPEN_SIGNAL_PORT, "(Door 1, right panel, open)", "(Door 2, open)"},
    {QVINI_DOOR3_CLOSE_SIGNAL_PORT, "(Door 2, left panel, close)", "(Door 3, close)"},
    {QVINI_DOOR3_OPEN_SIGNAL_PORT, "(Door 2, left panel, open)", "(Door 3, open)"},
    {QVINI_DOOR4_CLOSE_SIGNAL_PORT, "(Door 2, right panel, close)", "(Door 4, close)"},
    {QVINI_DOOR4_OPEN_SIGNAL_PORT, "(Door 2, right panel, open)", "(Door 4, open)"},
};

struct SIGNALLABELROW {
  QVINIKEY port;
  QVINIKEY active;
  const char* label;  // null: the external signal's
};

constexpr SIGNALLABELROW kSignalLabelRows[] = {
    {QVINI_REFERENCE_SIGNAL_PORT, QVINI_REFERENCE_SIGNAL_ACTIVE, "(Reference signal)"},
    {QVINI_LEVELLING_SIGNAL_PORT, QVINI_LEVELLING_SIGNAL_ACTIVE, "(Levelling signal)"},
    {QVINI_INTRUSION_SIGNAL_PORT, QVINI_INTRUSION_SIGNAL_ACTIVE, "(Intrusion signal)"},
    {QVINI_COLLECTIVEFAULT_SIGNAL_PORT, QVINI_COLLECTIVEFAULT_SIGNAL_ACTIVE, "(Collective fault signal)"},
    {QVINI_EXTERNAL_SIGNAL_PORT, QVINI_EXTERNAL_SIGNAL_ACTIVE, nullptr},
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
    if (applies) assign(r.port, QString::fromLatin1(panels ? r.panelLabel : r.label));
  }
  for (const SIGNALLABELROW& r : kSignalLabelRows)
    if (QvIniInt(ini, r.active) == 1) assign(r.port, r.label ? QString::fromLatin1(r.label) : ExternalSignalLabel());
  return labels;
}
}  // namespace

QString ExternalSignalLabel() { return QStringLiteral("(External signal)"); }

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
    line(id, caption.arg(ShownSensorValue(v)), SensorLook(v, notPresent));
  };
  sensor(1625, QStringLiteral("Acc. Sensor: %1"), "sens_acc", false);
  sensor(1627, QStringLiteral("Position system (APS): %1"), "sens_aps", QvIniFloat(ini, QVINI_APS_DISTANCE_CALC_FACTOR) == 0.0f);
  sensor(1629, QStringLiteral("Door 1: %1"), "sens_cur_door1", QvIniInt(ini, QVINI_DOOR1_CURRENT_SENSOR_PORT) == kSensorNotWired);
  sensor(1630, QStringLiteral("Door 2: %1"), "sens_cur_door2",
         QvIniInt(ini, QVINI_DOOR2_CURRENT_SENSOR_PORT) == kSensorNotWired || QvIniInt(ini, QVINI_NUMBER_OF_DOORS) == 1);
  sensor(1631, QStringLiteral("Drive: %1"), "sens_cur_motor", false);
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
