#pragma once
// The results of one report period: 21 four-byte values. The ride totals (slots 0, 2, 3, 4)
// come from the floor ride statistics, the others are the means of the cloud's KPI series.
// -9999 marks a value that is missing.
#include <cstdint>

inline constexpr float kQvrMissing = -9999.0f;
inline constexpr int kQvrPeriodResultSlots = 21;

struct QVR_PERIODRESULTS {
  float avgSpeed = kQvrMissing;                              // 0
  float emptyCarWeight = kQvrMissing;                        // 1
  std::int32_t trips = 0;                                    // 2
  float milage = kQvrMissing;                                // 3
  std::int32_t doorCycles = 0;                               // 4
  float dutyCycle = kQvrMissing;                             // 5
  float avgTripsPerDay = kQvrMissing;                        // 6
  float avgLoadPerTrip = kQvrMissing;                        // 7
  float emptyCarTrips = kQvrMissing;                         // 8
  float ratedAlarms = kQvrMissing;                           // 9
  float overloadAlarms = kQvrMissing;                        // 10
  float hoistwayEfficiency = kQvrMissing;                    // 11
  float ropeTensioningDifferencePercent = kQvrMissing;       // 12
  float energyLossThroughFrictionPerAvgFloor = kQvrMissing;  // 13
  float rideQuality = kQvrMissing;                           // 14
  float avgDoorCyclesPerTrip = kQvrMissing;                  // 15
  float avgDoorCycleTime = kQvrMissing;                      // 16
  float missedLeveling = kQvrMissing;                        // 17
  float tensioningAlarms = kQvrMissing;                      // 18
  float energyReqForAvgLoadedCarPerAvgFloor = kQvrMissing;   // 19
  float traction = kQvrMissing;                              // 20
};

// Every slot -9999 but the two counts (slots 2 and 4), which are 0.
inline void ResetPeriodResults(QVR_PERIODRESULTS& results) { results = QVR_PERIODRESULTS{}; }

// The float slot `slot` (0..20); null for the two counts and outside the record.
float* PeriodResultFloatSlot(QVR_PERIODRESULTS& results, int slot);
