#pragma once
// The summary of the last completed travel, written by RideMonCompleteTravel and completed by
// RideMonTravelEnd. −9999 marks a figure that could not be computed.
#include <cstdint>

inline constexpr int RIDEMON_SUMMARY_DOORS = 5;  // four doors and the maxima record
inline constexpr int RIDEMON_SUMMARY_INPUTS = 32;
inline constexpr int RIDEMON_SUMMARY_MARKS = 16;

struct RIDEMONDOORFIGURES {
  std::int16_t closeCount, closingReversals, openingReversals;
  float cycleTime, openingTime, closingTime;  // s
  // Times the door's force scale.
  float openingForce, cycleForce, openingPeak, closingPeak;
};

struct RIDEMONDOORMAXIMA {
  std::uint16_t closeCount, closingReversals, openingReversals;
  float cycleTime, openingTime, closingTime;
  float openingForce, cycleForce, openingPeak, closingPeak;
};

struct RIDEMONSUMMARY {
  std::uint8_t direction;  // 1 up, 2 down, 0 none
  std::uint16_t marks[RIDEMON_SUMMARY_MARKS];  // as the published travel marks
  std::int16_t meanLoad;   // kg between marks 3 and 13; the direction's offset added at the end
  std::uint8_t levelled;   // 1, 0, or 255 when it cannot be told
  std::uint8_t within10mm;
  std::uint8_t referencePassed;
  RIDEMONDOORFIGURES doors[RIDEMON_SUMMARY_DOORS];
  RIDEMONDOORMAXIMA doorMaxima;
  std::int16_t ropeImbalancePercent, ropeImbalanceKg;
  std::int16_t stopFloor;          // −1 none
  float levellingDeviation;        // mm
  float travelDistance;            // m
  float driveCountsPerMetre, driveRatioFigure, driveIntegral;
  float driveMax, driveMaxPosition;  // the larger tracked drive value and its distance from floor 1 in m
  std::int16_t emergencyFloor;
  float emergencyDistance, emergencyLoad;
  std::int16_t rollbackFloor;
  float rollbackDistance, rollbackLoad;
  std::int32_t rollbackTime;       // ms from the rollback point to the travel's end
  std::int32_t travelTime;         // ms
  std::int16_t inputDurations[RIDEMON_SUMMARY_INPUTS];
  std::int16_t inputChanges[RIDEMON_SUMMARY_INPUTS];
  std::uint8_t debouncedInputs[RIDEMON_SUMMARY_INPUTS];
};
