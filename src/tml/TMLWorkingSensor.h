#pragma once
// The sensor of a measurement file as Parse collects it from the file's records: serial
// and version texts and the three dates, which start as the zero date (valid) until the
// file gives them. At the end record the file adds it to its sensor list when complete.
#include <QString>

#include "core/SensorReportList.h"
#include "platform/COleDateTime.h"

struct TMLWORKINGSENSOR {
  QString serial;
  QString version;
  COleDateTime calibDate{0.0};
  COleDateTime prodDate{0.0};
  COleDateTime lastUseDate{0.0};

  // A serial number and a version were read and none of the dates is invalid.
  bool IsComplete() const noexcept {
    return !serial.isEmpty() && !version.isEmpty() && calibDate.IsValid() && prodDate.IsValid() &&
           lastUseDate.IsValid();
  }
  // Adds or updates the sensor in `list` when complete; false when it is not complete or
  // the list does not take its serial.
  bool AddTo(CSensorReportList& list, int calibPeriod) const;
};
