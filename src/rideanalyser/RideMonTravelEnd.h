#pragma once
// The end of a travel: RideMonCompleteTravel (RideMonSample.h) judges the travel and copies
// it into the linear buffers; RideMonTravelEnd holds the copy for the caller and computes the
// end-of-travel figures of the summary.
#include <cstdint>

#include "rideanalyser/RideMonRuntime.h"

// true: holds the copied travel (RideMonCompleteTravel then leaves the next travel pending)
// and, once per completed travel, computes its load histogram entry, rope, floor, levelling
// and drive figures; false: releases it.
void RideMonTravelEnd(bool request);

// Signed, wrap-corrected APS movement from a to b in counts.
inline std::int64_t RideMonApsMovement(std::uint32_t a, std::uint32_t b) {
  std::int64_t delta = static_cast<std::int64_t>(b) - a;
  if (delta > RIDEMON_APS_WRAP / 2) delta -= RIDEMON_APS_WRAP;
  if (delta < -static_cast<std::int64_t>(RIDEMON_APS_WRAP / 2)) delta += RIDEMON_APS_WRAP;
  return delta;
}

// A stored APS position that is not missing.
inline bool RideMonApsPositionKnown(std::uint32_t p) { return p != RIDEMON_NO_POSITION && p < RIDEMON_APS_WRAP; }

// The judgement of a completed travel over its ring window [start, start + count): slope
// scan and mean Z, speed, emergency stop, rollback, APS health and the car load class. The
// marks are the detector's ring indices.
void RideMonJudgeTravel(const std::uint16_t* marks, std::uint16_t start, std::uint32_t count);

// The car load with the offset of a direction (1 up, 2 down; −9999 stays).
double RideMonLoadWithOffset(std::int16_t load, int direction);
