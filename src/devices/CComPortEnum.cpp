/*
 * Turns the terminals the system lists into numbered COM port entries. EnumDevices has SystemPorts
 * gather the ports, passes each through BuildComPortInfo, which keeps only the properties asked
 * for, and hands the result to the callback. SystemPorts gets its numbers from CSerialPortMap and
 * its properties from DescribePort. The class holds no data; what lasts between calls is the map,
 * and listing can add to it. ParseComPortNumber stands apart and shares only LeadingNumber.
 */
#include "devices/CComPortEnum.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSerialPortInfo>

#include <map>

#include "platform/CSerialPortMap.h"

Q_LOGGING_CATEGORY(lcComPortEnum, "quillon.devices.comports", QtWarningMsg)

namespace {
const char kClassName[] = "Ports";
const char kClassGuid[] = "{4D36E978-E325-11CE-BFC1-08002BE10318}";

// The decimal number at the start of `text`: 0 when no digit follows, -1 when it is too large.
int LeadingNumber(QStringView text) {
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') break;
    value = value * 10 + (c.unicode() - u'0');
    // Checked after every digit, so a long run of digits cannot overflow: 65535 passes, 65536
    // gives -1.
    if (value > 0xFFFF) return -1;
  }
  return static_cast<int>(value);
}

QString ComName(int number) { return QStringLiteral("COM") + QLocale::c().toString(number); }

// The kernel driver behind a terminal ("ftdi_sio", "cp210x", "cdc_acm"), or nothing.
std::optional<QString> DriverOf(const QString& path) {
  // For /dev/ttyUSB0 this is /sys/class/tty/ttyUSB0/device/driver, a link whose target ends in the
  // driver's name.
  const QString link = QStringLiteral("/sys/class/tty/%1/device/driver").arg(QFileInfo(path).fileName());
  const QString target = QFileInfo(link).symLinkTarget();
  if (target.isEmpty()) return std::nullopt;
  return QFileInfo(target).fileName();
}
}  // namespace

int ParseComPortNumber(const QString& name) {
  // Must come before the empty test, since a null QString is empty too.
  if (name.isNull()) return -1;
  if (name.isEmpty()) return 0;
  QStringView rest(name);
  if (rest.startsWith(QLatin1String("\\\\.\\"))) rest = rest.mid(4);
  if (rest.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0) {
    const int number = LeadingNumber(rest.mid(3));
    // "COM", "COM0" and "COM70000" fall through to -1; text after the digits is ignored, so
    // "COM12x" gives 12.
    if (number >= 1) return number;
  }
  qCDebug(lcComPortEnum, "Invalid COM port file name %s", qUtf8Printable(name));
  return -1;
}

COMPORTINFO CComPortEnum::BuildComPortInfo(const COMPORTPROPS& props, uint32_t flags) {
  COMPORTINFO info;
  // Sets a bit in nFlags only when the property was both asked for and present, so nFlags tells
  // what was read, not what was requested.
  const auto take = [&](int bit, const std::optional<QString>& value, QString& field) {
    if (!(flags & static_cast<uint32_t>(bit))) return;
    if (!value) {
      qCDebug(lcComPortEnum, " Property %#X not readable", bit);
      return;
    }
    field = *value;
    info.nFlags |= bit;
    qCDebug(lcComPortEnum, " Property %#X = %s", bit, qUtf8Printable(field));
  };
  take(COMPORT_FRIENDLYNAME, props.friendlyName, info.strFriendlyName);
  take(COMPORT_SERVICE, props.service, info.strService);
  take(COMPORT_MANUFACTURER, props.manufacturer, info.strManufacturer);
  take(COMPORT_DEVICEDESC, props.deviceDesc, info.strDeviceDesc);
  take(COMPORT_CLASS, props.className, info.strClass);
  take(COMPORT_CLASSGUID, props.classGuid, info.strClass);
  take(COMPORT_ENUMERATOR, props.enumeratorName, info.strEnumeratorName);
  take(COMPORT_PORTNAME, props.portName, info.strPortName);

  // A port name not read comes from "(COMn)" in the friendly name.
  if ((info.nFlags & COMPORT_FRIENDLYNAME) && !(info.nFlags & COMPORT_PORTNAME)) {
    // "USB Serial (COM5)" has its brackets at 11 and 16, so four characters from 12 give "COM5".
    // Without a closing bracket the rest of the text is taken, but the port name bit stays clear.
    const qsizetype open = info.strFriendlyName.indexOf(QLatin1String("(COM"));
    if (open >= 0) {
      const qsizetype close = info.strFriendlyName.indexOf(u')', open + 1);
      info.strPortName = info.strFriendlyName.mid(open + 1, close < 0 ? -1 : close - open - 1);
      if (close >= 0) info.nFlags |= COMPORT_PORTNAME;
    }
  }

  if (!info.strPortName.isEmpty() && info.strPortName.startsWith(QLatin1String("COM"))) {
    info.nPortNumber = std::max(LeadingNumber(QStringView(info.strPortName).mid(3)), 0);
    // With "ftdi_sio" as the service, COM5 becomes 5 with COMPORT_NOT_SERIAL set, so the field is
    // not always the bare number. Number 0 stays unmarked.
    if (!(info.nFlags & COMPORT_SERVICE))
      info.strService = QStringLiteral("Serial");
    else if (info.nPortNumber != 0 && info.strService.compare(QLatin1String("Serial"), Qt::CaseInsensitive) != 0)
      info.nPortNumber |= COMPORT_NOT_SERIAL;
  }
  return info;
}

COMPORTPROPS CComPortEnum::DescribePort(const QString& path, int number, const QString& description,
                                        const QString& manufacturer, bool isUsb) {
  COMPORTPROPS props;
  const QString base = QFileInfo(path).fileName();
  const bool bluetooth = base.startsWith(QLatin1String("rfcomm"));
  props.portName = ComName(number);
  // The "(COMn)" ending is what BuildComPortInfo searches for when the port name was not read.
  // Both texts go into one arg call, so a "%2" inside a description is not replaced.
  props.friendlyName = QStringLiteral("%1 (%2)").arg(description.isEmpty() ? base : description, *props.portName);
  if (bluetooth)
    props.service = QStringLiteral("BTHMODEM");
  else if (base.startsWith(QLatin1String("ttyS")))
    props.service = QStringLiteral("Serial");
  else
    props.service = DriverOf(path);
  if (!manufacturer.isEmpty()) props.manufacturer = manufacturer;
  if (bluetooth)
    props.enumeratorName = QStringLiteral("BTHENUM");
  else if (isUsb)
    props.enumeratorName = QStringLiteral("USB");
  if (!description.isEmpty()) props.deviceDesc = description;
  props.className = QString::fromLatin1(kClassName);
  props.classGuid = QString::fromLatin1(kClassGuid);
  return props;
}

void CComPortEnum::AssignPortNumbers() {
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) CSerialPortMap::Assign(port.systemLocation());
}

std::vector<COMPORTPROPS> CComPortEnum::SystemPorts(bool includeAbsent) {
  // Keyed by number, which sorts the list and allows one entry per number.
  std::map<int, COMPORTPROPS> ports;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    const int number = CSerialPortMap::Assign(port.systemLocation());
    if (number >= 1)
      ports[number] = DescribePort(port.systemLocation(), number, port.description(), port.manufacturer(),
                                   port.hasVendorIdentifier());
  }
  // Ports the map remembers that the system does not list: present when the path exists
  // (a Bluetooth link or a terminal the system does not class as a serial port).
  for (const auto& [number, path] : CSerialPortMap::Entries()) {
    // A port the system listed keeps its fuller entry; the map knows only a path, without
    // description or manufacturer.
    if (ports.count(number)) continue;
    if (includeAbsent || QFileInfo::exists(path)) ports[number] = DescribePort(path, number, {}, {}, false);
  }
  std::vector<COMPORTPROPS> list;
  for (auto& [number, props] : ports) list.push_back(std::move(props));
  return list;
}

bool CComPortEnum::EnumDevices(uint32_t flags, const std::function<void(const COMPORTINFO&)>& addComPort) const {
  qCDebug(lcComPortEnum, "EnumDevices(%#X)", flags);
  const auto ports = SystemPorts((flags & COMPORT_INCLUDE_ABSENT) != 0);
  // The list is complete before the first callback. With an empty callback the ports are still
  // numbered and the result is true.
  for (const COMPORTPROPS& props : ports)
    if (addComPort) addComPort(BuildComPortInfo(props, flags));
  qCDebug(lcComPortEnum, " %d devices found", static_cast<int>(ports.size()));
  return true;
}
