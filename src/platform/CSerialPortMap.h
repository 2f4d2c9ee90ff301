#pragma once
// The program stores serial ports by number ("COM n"). The profile section "SerialPorts"
// holds one key "COM<n>" per number whose value is the device path (/dev/ttyUSB0,
// /dev/rfcomm0, ...). Numbers once given stay with their path, also while the device is
// unplugged, so that a remembered port finds its device again.
#include <QString>

#include <map>

class CSerialPortMap {
public:
  // The device path of port `number`, or an empty text when the number is not mapped.
  static QString PathOf(int number);
  // The number mapped to `path`, or -1.
  static int NumberOf(const QString& path);
  // The number of `path`; a path not yet mapped gets the lowest free number from 1 up.
  static int Assign(const QString& path);
  // Points `number` at `path` (replacing what it pointed at); numbers below 1 are refused.
  static bool SetPath(int number, const QString& path);
  // Removes the entry of `number`.
  static void Remove(int number);
  // Every entry, by number.
  static std::map<int, QString> Entries();
};
