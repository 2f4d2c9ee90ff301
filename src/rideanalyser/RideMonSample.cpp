#include "rideanalyser/RideMonSample.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rideanalyser/RideMonTimeStatistics.h"
#include "rideanalyser/RideMonTravelDetector.h"

namespace {

constexpr float kRideMonOffFloorMm = 20.0f;   // distance that counts as off the floor
constexpr float kRideMonBackAtFloorMm = 10.0f;  // distance that counts as back at the floor

std::uint16_t RideMonSampleEvalIndex() {
  const RIDEMONRUNSTATE& s = RideMonRun();
  return RideMonRingOffset(s.detector.ringIndex, -static_cast<std::int64_t>(s.params.delay));
}

void RideMonCountDoorOpen() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if ((s.event.low & RIDEMON_EV_DOOR_NOT_CLOSED) == 0) {
    s.sample.doorOpenCounter = 0;
  } else if (s.sample.doorOpenCounter < std::numeric_limits<std::uint32_t>::max()) {
    ++s.sample.doorOpenCounter;
  }
}

// An open door with the car away from the floor for exactly the UCM time.
void RideMonCheckUnintendedMovement() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONSAMPLESTATE& st = s.sample;
  const bool doorOpen = (s.event.low & RIDEMON_EV_DOOR_NOT_CLOSED) != 0;
  const bool away = s.apsInstalled ? (s.event.low & RIDEMON_EV_OUTSIDE_FLOOR_ZONE) != 0
                                   : (s.event.low & RIDEMON_EV_LEVEL_ZONE) == 0;
  const bool watched = s.levelInput < RIDEMON_INPUTS || s.apsInstalled;
  if (!doorOpen || !away || !watched || s.ucmSamples == 0) {
    st.ucmCounter = 0;
    return;
  }
  if (st.ucmCounter < 0xFFFF) ++st.ucmCounter;
  if (st.ucmCounter == s.ucmSamples) s.event.high |= RIDEMON_EVH_UCM;
}

// The load the car carries after the last travel, with that direction's offset.
std::int32_t RideMonCorrectedLoad(std::int16_t load) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  if (s.lastDirection == 1) return load + s.loadOffsetUp;
  if (s.lastDirection == 2) return load + s.loadOffsetDown;
  return load - std::abs((s.loadOffsetUp + s.loadOffsetDown) / 2);
}

// A door open away from the floor (APS only), with or without a load change meanwhile, and
// the car's return to the floor.
void RideMonCheckDoorOpenOffFloor() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.apsInstalled) return;
  constexpr std::uint32_t kBoth = RIDEMON_EV_DOOR_OPEN_OFF_FLOOR | RIDEMON_EV_BACK_NEAR_FLOOR;
  if ((s.event.low & RIDEMON_EV_DOOR_NOT_CLOSED) == 0) {
    s.event.low &= ~kBoth;
    s.returnCounter = 0;
    s.offFloorLoadMax = RIDEMON_NO_LOAD;
    s.offFloorLoadMin = -RIDEMON_NO_LOAD;
    return;
  }
  const std::int16_t load = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data)[RideMonSampleEvalIndex()];
  if (load != RIDEMON_NO_LOAD) {
    const std::int16_t corrected = RideMonSaturate16(RideMonCorrectedLoad(load));
    s.offFloorLoadMax = std::max(s.offFloorLoadMax, corrected);
    s.offFloorLoadMin = std::min(s.offFloorLoadMin, corrected);
  }
  const bool known = s.floorDistance != -9999.0f;
  const float distance = std::fabs(s.floorDistance);
  if (known && (s.event.low & RIDEMON_EV_DOOR_OPEN_OFF_FLOOR) != 0 && distance < kRideMonOffFloorMm) {
    s.event.low |= RIDEMON_EV_BACK_NEAR_FLOOR;
  }
  if (known && (s.event.low & kBoth) == kBoth) {
    if (distance > kRideMonBackAtFloorMm) {
      if (s.returnCounter < std::numeric_limits<std::uint32_t>::max()) ++s.returnCounter;
      if (s.returnCounter == s.returnToZoneSamples) s.event.high |= RIDEMON_EVH_RETURN_TO_ZONE;
    } else {
      s.event.low &= ~kBoth;
      s.returnCounter = 0;
    }
  }
  if (s.sample.doorOpenCounter == s.doorOpenOffFloorSamples && known &&
      (s.event.low & RIDEMON_EV_DOOR_OPEN_OFF_FLOOR) == 0 && distance > kRideMonOffFloorMm) {
    const bool extremesKnown = s.offFloorLoadMax != RIDEMON_NO_LOAD && s.offFloorLoadMin != -RIDEMON_NO_LOAD;
    const bool changed = extremesKnown && s.offFloorLoadMax - s.offFloorLoadMin > s.loadChangeLimit;
    s.event.high |= changed ? RIDEMON_EVH_OFF_FLOOR_LOAD_CHANGE : RIDEMON_EVH_OFF_FLOOR;
    s.event.low |= RIDEMON_EV_DOOR_OPEN_OFF_FLOOR;
    s.returnCounter = 0;
  }
}

// After a completed travel: hands the travel over, moves the ring index back to where the
// travel's window ended and replays the detector up to the current sample, so that a travel
// starting during the run-out is found. Returns the word for the caller.
RIDEMONEVENT RideMonFinishTravel() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  RIDEMONEVENT kept = s.event;
  // While the caller still holds the last copy the travel stays pending for the next sample.
  if (!RideMonCompleteTravel()) return s.event;
  kept.low |= RIDEMON_EV_TRAVEL_COPIED;
  std::uint16_t reference = s.anyOpenSignal ? d.marks[15] : s.anyClosedSignal ? d.marks[14] : d.marks[13];
  if (reference == RIDEMON_NO_MARK) reference = d.evalIndex;
  const std::uint16_t current = d.ringIndex;
  const std::int64_t since = RideMonRingOffset(current, -static_cast<std::int64_t>(reference));
  d.ringIndex = RideMonRingOffset(reference, std::min<std::int64_t>(since, std::int64_t{s.params.delay} + 1));
  RideMonResetTravelState();
  while (d.ringIndex != current) RideMonDetectTravelPhases();
  constexpr std::uint32_t kStandLow = 0xF0000000u, kStandHigh = 0x3u;
  RIDEMONEVENT out{(kept.low & ~kStandLow) | (s.event.low & kStandLow), (kept.high & ~kStandHigh) | (s.event.high & kStandHigh)};
  const std::uint32_t up = s.loadHistUpCount, down = s.loadHistDownCount;
  if (up != 0 && down != 0 && s.kpiInterval != 0 && (up + down) % s.kpiInterval == 0) {
    out.low |= RIDEMON_EV_EVALUATE_LOAD_KPI;
  }
  return out;
}

// Removes edge bits already passed on; a bit that is not set forgets that it was.
std::uint32_t RideMonEdgeFilter(std::uint32_t word, std::uint32_t edges, std::uint32_t& reported) {
  const std::uint32_t set = word & edges;
  const std::uint32_t out = word & ~(set & reported);
  reported = set;
  return out;
}

}  // namespace

std::int16_t RideMonSaturate16(double counts) {
  if (std::isnan(counts)) return 0;
  return static_cast<std::int16_t>(std::clamp(std::trunc(counts), -32768.0, 32767.0));
}

std::uint64_t RideMonProcessSample(RIDEMONSAMPLEIN& in) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.ready) return 0;
  // 1. Sensor axes into car axes.
  const float* m = &s.orientation[0][0];
  const float x = in.x, y = in.y, z = in.z;
  const std::int16_t rotated[3] = {RideMonSaturate16(m[0] * x + m[1] * y + m[2] * z),
                                   RideMonSaturate16(m[3] * x + m[4] * y + m[5] * z),
                                   RideMonSaturate16(m[6] * x + m[7] * y + m[8] * z)};
  in.x = rotated[0];
  in.y = rotated[1];
  // 2. Sample bits start cleared.
  s.event.low &= ~RIDEMON_SAMPLE_BITS_LOW;
  s.event.high &= ~RIDEMON_SAMPLE_BITS_HIGH;
  // 3. Standstill score.
  if (s.standstillScoreLimit > 0.0f && RideMonStandstillScore() >= s.standstillScoreLimit) {
    s.event.low |= RIDEMON_EV_SAFETY;
  }
  // 4..7. Inputs and the door, movement and relevel checks.
  RideMonUpdateInputs(in, rotated);
  RideMonCountDoorOpen();
  RideMonCheckUnintendedMovement();
  RideMonCheckDoorOpenOffFloor();
  RideMonDetectRelevel();
  // 8. Travel detector.
  RideMonDetectTravelPhases();
  RideMonTrackZeroOffsets();
  // 9. A completed travel and the replay.
  RIDEMONEVENT out = s.detector.complete ? RideMonFinishTravel() : s.event;
  // 10. Edge filter; once bits leave the unit's word with this call.
  out.low = RideMonEdgeFilter(out.low, RIDEMON_EDGE_BITS_LOW, s.sample.reported.low);
  out.high = RideMonEdgeFilter(out.high, RIDEMON_EDGE_BITS_HIGH, s.sample.reported.high);
  s.event.low &= ~RIDEMON_ONCE_BITS_LOW;
  s.event.high &= ~RIDEMON_ONCE_BITS_HIGH;
  return std::uint64_t{out.low} | (std::uint64_t{out.high} << 32);
}
