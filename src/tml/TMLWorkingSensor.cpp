/*
 * Passes a completely read sensor on to a report list, turning its COleDateTime dates into
 * QDateTime first.
 */
#include "tml/TMLWorkingSensor.h"

#include "core/SensorRegistry.h"

bool TMLWORKINGSENSOR::AddTo(CSensorReportList& list, int calibPeriod) const {
  if (!IsComplete()) return false;
  return AddSensorReportItem(list, serial, calibDate.ToQDateTime(), prodDate.ToQDateTime(),
                             lastUseDate.ToQDateTime(), version, calibPeriod);
}
