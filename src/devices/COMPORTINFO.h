#pragma once
// One serial port found by the port enumeration.
#include <QString>

#include <cstdint>

// Which properties were read (and, in the flag word given to EnumDevices, which to read).
inline constexpr int COMPORT_PORTNAME = 0x01;
inline constexpr int COMPORT_FRIENDLYNAME = 0x02;
inline constexpr int COMPORT_SERVICE = 0x04;
inline constexpr int COMPORT_MANUFACTURER = 0x08;
inline constexpr int COMPORT_ENUMERATOR = 0x10;
inline constexpr int COMPORT_DEVICEDESC = 0x20;
inline constexpr int COMPORT_CLASS = 0x40;
inline constexpr int COMPORT_CLASSGUID = 0x80;
// In the flag word: list the ports of devices that are not plugged in too.
inline constexpr uint32_t COMPORT_INCLUDE_ABSENT = 0x80000000u;
// In the port number: the port's service is known and is not "Serial".
inline constexpr int COMPORT_NOT_SERIAL = 0x10000;

struct COMPORTINFO {
  int nFlags = 0;
  int nPortNumber = -1;       // the number after "COM", plus COMPORT_NOT_SERIAL; -1 until known
  QString strPortName;        // "COM5"
  QString strFriendlyName;    // "USB serial adapter (COM5)"
  QString strService;         // "Serial"; "BTHMODEM" for a Bluetooth serial port
  QString strManufacturer;
  QString strEnumeratorName;  // "USB", "BTHENUM"
  QString strDeviceDesc;
  QString strClass;           // "Ports", or the class GUID when that was asked for too
  QString strSpare;
};
