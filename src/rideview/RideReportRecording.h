#pragma once
// What the ride reports print of the recording itself: its measurement id, date, comment and
// the recording device as the report's equipment (the sensor line). A print job reads it once
// from the file (the view keeps it until the job ends); each family of recordings has its own
// file class and its own sources for these values.
#include <QString>

#include <optional>

#include "platform/COleDateTime.h"

enum class RIDEREPORTFAMILY {
  VR3,               // acceleration devices (every kind code without a family of its own)
  Ostrel,            // wear monitor (17)
  Fenwyn,            // ride analyser (21)
  Lumora,            // ride monitor lift ride (22)
  BufferSimulation,  // buffer simulation (23)
};

// The family whose callbacks print a recording of this kind code; the ISO command has no
// buffer-simulation callbacks and prints those recordings as acceleration-device files.
RIDEREPORTFAMILY RideReportFamilyOf(int measKind, bool isoReport);

struct RIDEREPORTSENSOR {
  QString model;
  QString serial;
  std::optional<QString> lastCalib;  // none: the family defines no last calibration
  QString expired;                   // "Calibration expired" or empty
};

struct RIDEREPORTRECORDING {
  QString userId;
  COleDateTime recorded;
  QString comment;
  RIDEREPORTSENSOR sensor;
};

// Reads the recording at path with the family's file class; nothing when it does not load.
// now: the moment of printing (the wear monitor's calibration date).
std::optional<RIDEREPORTRECORDING> LoadRideReportRecording(RIDEREPORTFAMILY family, const QString& path,
                                                           const COleDateTime& now);

// The acceleration device's model by the device type of its parameter record; empty for any
// other type (an invalid record gives all bits set).
QString RideDeviceModelText(std::uint32_t deviceType);
