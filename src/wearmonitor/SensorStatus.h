#pragma once
// What the sensor status dialog shows, worked out from the device's qv.ini and its status
// file: the serial line and one line per sensor and digital input with the look of its LED.
// A sensor is green when it reports "OK", unlit when it reports "NA" or is not present or
// wired, red for any other report. A value the status file does not hold (missing or empty)
// is unknown: "-" with an unlit LED. Blanks in the values are removed. The serial is qv.ini's,
// else that of the project's connection settings in the same folder.
#include <QString>

#include <array>

enum class LEDLOOK { Unlit, Green, Red };

struct SENSORSTATUSLINE {
  int id = 0;  // the dialog control of the line
  QString text;
  LEDLOOK look = LEDLOOK::Unlit;
};

inline constexpr int kSensorStatusLineCount = 25;

struct SENSORSTATUS {
  bool bRead = false;  // false: a file did not open and nothing else is filled
  QString strSerialLine;
  // Acceleration, positioning system, door 1 and 2 and drive currents, load channels 1-12,
  // inputs 1-8.
  std::array<SENSORSTATUSLINE, kSensorStatusLineCount> lines;
};

// The label of the input wired to the external signal.
QString ExternalSignalLabel();

SENSORSTATUS BuildSensorStatus(const QString& iniPath, const QString& statusPath);
