#pragma once
// Lists the serial ports: those the system reports (QSerialPortInfo; rfcomm ports are the
// Bluetooth serial ports, service "BTHMODEM") and those the serial-port map remembers.
// Every port gets a number in the map the first time it is seen.
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "devices/COMPORTINFO.h"

// The properties of one port as the system gives them; an empty field was not readable.
struct COMPORTPROPS {
  std::optional<QString> portName;  // "COM5"
  std::optional<QString> friendlyName;
  std::optional<QString> service;
  std::optional<QString> manufacturer;
  std::optional<QString> enumeratorName;
  std::optional<QString> deviceDesc;
  std::optional<QString> className;
  std::optional<QString> classGuid;
};

class CComPortEnum {
public:
  // Hands every port to `addComPort`, reading the properties selected by `flags`
  // (COMPORT_... bits; COMPORT_INCLUDE_ABSENT lists unplugged ports too). True when the
  // listing ran to its end.
  bool EnumDevices(uint32_t flags, const std::function<void(const COMPORTINFO&)>& addComPort) const;

  // The entry for a port with these properties, reading those selected by `flags`: the port
  // name is taken from "(COMn)" in the friendly name when it was not read; the number
  // follows "COM" in the port name and has COMPORT_NOT_SERIAL set when the service is
  // known and not "Serial"; an unread service of a COM port is "Serial".
  static COMPORTINFO BuildComPortInfo(const COMPORTPROPS& props, uint32_t flags);

  // The properties of the port at `path` mapped to `number`, from what the system tells
  // about it (empty texts: not known).
  static COMPORTPROPS DescribePort(const QString& path, int number, const QString& description,
                                   const QString& manufacturer, bool isUsb);

  // Gives every port the system reports a number in the serial-port map.
  static void AssignPortNumbers();

  // Every port with its properties, by number.
  static std::vector<COMPORTPROPS> SystemPorts(bool includeAbsent);
};

// The number of a port file name: "\\.\COM12" -> 12, "com3" -> 3; -1 for a name that is no
// COM port name (or COM0) and for a null text; 0 for an empty text.
int ParseComPortNumber(const QString& name);
