/*
 * Looks up a result's address by slot number; the pointer is into the caller's record and lasts no
 * longer than it.
 */
#include "wearmonitor/QvrPeriodResults.h"

float* PeriodResultFloatSlot(QVR_PERIODRESULTS& r, int slot) {
  // The nulls at 2 and 4 stand for the integer counts and keep later positions right.
  float* const slotPointers[kQvrPeriodResultSlots] = {
      &r.avgSpeed, &r.emptyCarWeight, nullptr, &r.milage, nullptr, &r.dutyCycle, &r.avgTripsPerDay,
      &r.avgLoadPerTrip, &r.emptyCarTrips, &r.ratedAlarms, &r.overloadAlarms, &r.hoistwayEfficiency,
      &r.ropeTensioningDifferencePercent, &r.energyLossThroughFrictionPerAvgFloor, &r.rideQuality,
      &r.avgDoorCyclesPerTrip, &r.avgDoorCycleTime, &r.missedLeveling, &r.tensioningAlarms,
      &r.energyReqForAvgLoadedCarPerAvgFloor, &r.traction};
  return slot >= 0 && slot < kQvrPeriodResultSlots ? slotPointers[slot] : nullptr;
}
