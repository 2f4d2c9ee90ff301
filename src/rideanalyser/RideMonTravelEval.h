#pragma once
// The results of the ride monitor's travel evaluation for one evaluation slot. Cleared as a
// whole (value-initialised) before every evaluation, so every field starts at 0. A travel
// window holds up to ten motion phases; per-phase fields are arrays indexed by the phase.
// Sample indices count from the start of the evaluation window. SI units: m/s, m/s², m/s³, m.
#include <cstdint>

inline constexpr int RIDEMON_PHASES = 10;
inline constexpr int RIDEMON_CYCLE_BLOCKS = 12;

// One peak-to-peak analysis, per phase.
struct RIDEMONCYCLES {
  std::int32_t cycleCount[RIDEMON_PHASES];
  double maxPeakToPeak[RIDEMON_PHASES];
  std::int32_t minIndex[RIDEMON_PHASES];  // minimum and maximum of the largest cycle
  std::int32_t maxIndex[RIDEMON_PHASES];
  double maxAbs[RIDEMON_PHASES];  // largest magnitude in the segment
  std::int32_t maxAbsIndex[RIDEMON_PHASES];
  double a95PeakToPeak[RIDEMON_PHASES];
};

struct RIDEMONTRAVELEVAL {
  std::int32_t phaseCount;  // motion phases found (the last phase's index while detecting)
  double peakAccel[RIDEMON_PHASES];   // signed, over [P1, P4)
  double maxSpeed[RIDEMON_PHASES];    // signed, over [P0, P5)
  double a95Speed[RIDEMON_PHASES];    // constant speed trimmed at both ends; 0 when too short
  double meanAccel[RIDEMON_PHASES];   // over [P1, P2)
  double meanDecel[RIDEMON_PHASES];   // over [P3, P4)
  double meanSpeed[RIDEMON_PHASES];   // over [P1, P4)
  double peakJerk[RIDEMON_PHASES];    // over [P1, P4)
  double peakAccelStart[RIDEMON_PHASES];
  double peakJerkStart[RIDEMON_PHASES];
  double peakAccelStop[RIDEMON_PHASES];
  double peakJerkStop[RIDEMON_PHASES];
  double travelDistance[RIDEMON_PHASES];  // distance at P4 − distance at P1
  double peakZStart[RIDEMON_PHASES];      // 10 Hz Z over [R0, R1)
  double a95ZStart[RIDEMON_PHASES];
  double a95ZStop[RIDEMON_PHASES];
  double a95XStart[RIDEMON_PHASES];
  double a95XStop[RIDEMON_PHASES];
  double a95YStart[RIDEMON_PHASES];
  double a95YStop[RIDEMON_PHASES];
  double peakZStop[RIDEMON_PHASES];  // 10 Hz Z over [R2, R3)
  double runValley[RIDEMON_PHASES];  // phase detection: speed at each run's start
  double runPeak[RIDEMON_PHASES];    // phase detection: peak speed of each run
  std::int32_t runStart[RIDEMON_PHASES];
  std::int32_t runMid[RIDEMON_PHASES];
  // X, Y, Z over the door-closing and door-opening segments, each in entry 0 of its row.
  double a95LeadIn[3][RIDEMON_PHASES];
  double a95RunOut[3][RIDEMON_PHASES];
  // Fourth channel: maximum and mean over [M1, M2), [M0, M1), [M2, M3), [M0, M3).
  double channelStats[RIDEMON_PHASES][8];
  std::int32_t phases[RIDEMON_PHASES][6];       // P0 .. P5
  std::int32_t speedRanges[RIDEMON_PHASES][4];  // R0 .. R3
  std::int32_t floorMarks[RIDEMON_PHASES][4];   // M0 .. M3
  std::int32_t spare[RIDEMON_PHASES][2];
  // [0] sample of largest speed magnitude before the deceleration; [1] first sample in
  // [P3, P4 − 1) where the speed reaches or crosses 0.
  std::int32_t stopPoints[RIDEMON_PHASES][2];
  RIDEMONCYCLES cycles[RIDEMON_CYCLE_BLOCKS];
};
