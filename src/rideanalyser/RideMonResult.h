#pragma once
// The ride monitor's travel result: the figures of an evaluated and published slot gathered
// into one record, and the six trend monitors that watch the start and stop of many travels.
#include <cstdint>

#include "rideanalyser/RideMonEval.h"
#include "rideanalyser/RideMonRuntime.h"

// The result of one evaluated slot. Indices count from the start of the slot's evaluation
// window; segment figures over an empty or reversed range are 0.
struct RIDEMONRESULT {
  std::int32_t phases[6];      // P0 .. P5 of the first motion phase
  std::int32_t ranges[4];      // R0 .. R3
  std::int32_t marks[4];       // M0 .. M3
  std::int32_t reserved[2];    // cleared by the evaluation
  std::int32_t indexPair[2];   // largest speed before the deceleration, speed reaching 0
  std::int32_t decelEnd;       // P4 again
  const double* jerk;          // the slot's 10 Hz jerk series
  double peakJerkAccel;        // largest jerk over [P1, P2)
  double peakJerkDecel;        // largest jerk over [P3, P4)
  double a95XStart, a95XStop, a95YStart, a95YStop, a95ZStart, a95ZStop;
  double maxSpeed;
  double a95Speed;             // the largest speed when the 95 % speed is 0
  double distance;
  double leadInA95[3];         // X, Y, Z over the lead-in segment
  double runOutA95[3];         // X, Y, Z over the run-out segment
  std::uint8_t leadInNotEmpty, runOutNotEmpty;
  std::uint8_t accelRange, constRange, decelRange;  // P2 > P1, P3 > P2, P4 > P3
  std::uint8_t leadInNotEmptyAgain, runOutNotEmptyAgain;
  double leadInMaxDeviation;   // largest X+Y+Z deviation over the lead-in segment
  double leadInDeviation[3];   // mean X, Y, Z deviation
  double runOutMaxDeviation;
  double runOutDeviation[3];
  double accelDeviation[3];    // mean X, Y, Z deviation over [P1, P2)
  double constDeviation[3];    // over [P2, P3)
  double decelDeviation[3];    // over [P3, P4)
  std::uint8_t valid[RIDEMON_VECTORS];
  const double* vectors[RIDEMON_VECTORS];
  RIDEMONCYCLES cycles[RIDEMON_CYCLE_BLOCKS];
  double fourth[8];            // fourth-channel figures of the first phase, −9999 when not positive
};

// Fills `buffer` with the result of an evaluated and published slot and runs the trend
// monitors (their fired masks go to RideMonRun().firedTrends). Returns &buffer, or nullptr
// for a slot number outside the slots.
RIDEMONRESULT* RideMonGetTravelResult(int slot, RIDEMONRESULT& buffer);

// Adds one travel's value to a trend monitor; true when the monitor fired: every trend count
// of travels (100 when the count is 0) the mean of the values is compared with the previous
// mean and fires when it differs by more than the trend tolerance in %.
bool RideMonUpdateTrend(int monitor, double value);
