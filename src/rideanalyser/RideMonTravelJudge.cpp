// The judgement of a completed travel: emergency stop and its speed class, rollback, the
// position sensor's health and the car load class.
#include <cmath>
#include <cstdlib>

#include "rideanalyser/RideMonSample.h"
#include "rideanalyser/RideMonTravelEnd.h"

namespace {

// Judges a finished travel directly in the ring buffers and reports through event bits, status
// bits and the summary. RideMonJudgeTravel runs the motion check first, because it leaves the
// integrated reverse speed that the rollback check uses when there is no position sensor. The
// marks are ring indices, so distances between them go through RideMonJudgeSpan and samples are
// reached through RideMonRingOffset, never by plain subtraction or increment. The load class works
// on the mean load without changing it.
constexpr double kRideMonApsJumpMm = 10000.0;   // a jump of 10 m between two samples
// Exclusive upper bound in counts: a step this large or larger is not reported as a jump.
constexpr std::int64_t kRideMonApsJumpLimit = 0x59FFF;

template <class T>
const T* RideMonJudgeRing(int channel) {
  // The cast is unchecked, so T must match the element type of the channel.
  return static_cast<const T*>(RideMonRun().channels[channel].data);
}

// Samples from `from` to `to` in ring order.
std::int64_t RideMonJudgeSpan(std::uint16_t from, std::uint16_t to) { return RideMonRingOffset(to, -std::int64_t{from}); }

// Floor, signed distance in mm and corrected load at a ring index.
void RideMonJudgePlace(std::uint16_t index, int direction, std::int16_t& floor, float& distance, float& load) {
  const std::uint16_t f = RideMonNearestFloor(RideMonJudgeRing<std::uint32_t>(RIDEMON_CH_APS)[index], distance);
  floor = f == 0xFFFF ? -1 : static_cast<std::int16_t>(f);
  load = static_cast<float>(RideMonLoadWithOffset(RideMonJudgeRing<std::int16_t>(RIDEMON_CH_LOAD)[index], direction));
}

// Speed class of an emergency stop: nearer the rated speed than the inspection speed.
bool RideMonAtRatedSpeed(double v) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  // The term is the relative distance from a reference. With 2.0 rated and 0.5 inspection, a speed
  // of 1.6 gives 0.2 and 2.2, so it is classed as rated; -0.6 gives 0.7 and 0.2, so it is classed
  // as inspection. A reference of 0 skips the division.
  const auto term = [&](double reference) { return reference == 0.0 ? 0.0 : std::fabs(1.0 - std::fabs(v / reference)); };
  return term(s.inspectionSpeed) >= term(s.ratedSpeed);
}

// Steps 2 to 4: the largest slope, mean Z, the speed and an emergency stop.
void RideMonJudgeMotion(const std::uint16_t* m, std::uint16_t start, std::uint32_t count) {
  RIDEMONRUNSTATE& s = RideMonRun();
  const RIDEMONDETECTOR& d = s.detector;
  const auto* z = RideMonJudgeRing<std::int16_t>(RIDEMON_CH_Z);
  const auto* status = RideMonJudgeRing<std::uint8_t>(RIDEMON_CH_STATUS);
  std::int32_t largest = 0;
  std::uint16_t largestAt = start;
  double zSum = 0.0;
  bool imbalance = false;
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint16_t i = RideMonRingOffset(start, k);
    // The strict comparison keeps the first of several equal slopes as the place of the stop.
    if (std::abs(d.slopeRing[i]) > std::abs(largest)) {
      largest = d.slopeRing[i];
      largestAt = i;
    }
    zSum += z[i];
    imbalance = imbalance || (status[i] & 0x20) != 0;
  }
  if (imbalance) s.event.high |= RIDEMON_EVH_ROPE_IMBALANCE_TRAVEL;
  // The mean serves as the zero offset of the integration below, so the integrated speed ends near
  // 0. The count must be at least 1.
  const double mean = zSum / count / RIDEMON_DETECT_COUNTS_PER_MS2;
  // A slope limit of 0 or less turns the detection off.
  const bool emergency = s.params.emergencyStopSlope > 0 && std::abs(largest) >= s.params.emergencyStopSlope;
  // Reset before the early return so that no value from an earlier travel survives.
  s.rollbackSpeed = 0.0;
  // With a position sensor the rollback check uses positions, so the integration is only needed to
  // class an emergency stop.
  if (!emergency && s.apsInstalled) return;
  const int sign = d.direction == 2 ? -1 : 1;
  const std::int64_t accelEnd = RideMonJudgeSpan(start, m[5]);
  double v = 0.0, largestSpeed = 0.0;
  for (std::uint32_t k = 0; k < count; ++k) {
    // Each sample adds its acceleration divided by the sample rate: 1 m/s² at 100 samples per
    // second adds 0.01 m/s.
    v += (z[RideMonRingOffset(start, k)] / RIDEMON_DETECT_COUNTS_PER_MS2 - mean) / s.sampleRate;
    if (std::fabs(v) > std::fabs(largestSpeed)) largestSpeed = v;
    // Only speed against the travel counts, and only before mark 5: -0.05 going up and 0.05 going
    // down both give 0.05.
    if (static_cast<std::int64_t>(k) < accelEnd && -sign * v > s.rollbackSpeed) s.rollbackSpeed = -sign * v;
  }
  if (!emergency) return;
  s.event.high |= RideMonAtRatedSpeed(largestSpeed) ? RIDEMON_EVH_ESTOP_RATED : RIDEMON_EVH_ESTOP_INSPECTION;
  if (!s.apsInstalled) return;
  RIDEMONSUMMARY& summary = s.summary;
  RideMonJudgePlace(largestAt, d.direction, summary.emergencyFloor, summary.emergencyDistance, summary.emergencyLoad);
}

// Step 11: movement against the travel direction before the acceleration ended.
void RideMonJudgeRollback(const std::uint16_t* m) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.anyClosedSignal) return;
  const int direction = s.detector.direction;
  const int sign = direction == 2 ? -1 : 1;
  if (!s.apsInstalled) {
    // Without positions the same limit is compared with the reverse speed in mm/s, so 0.05 m/s
    // counts as 50.
    if (s.rollbackMm > 0.0f && s.rollbackSpeed * 1000.0 >= s.rollbackMm) s.event.high |= RIDEMON_EVH_ROLLBACK;
    return;
  }
  if (s.rollbackMm <= 0.0f) return;
  const auto* aps = RideMonJudgeRing<std::uint32_t>(RIDEMON_CH_APS);
  const std::uint32_t origin = aps[m[2]];
  // Every movement is measured from mark 2, so without a position there no rollback can be judged.
  if (!RideMonApsPositionKnown(origin)) return;
  std::int64_t worst = 0;
  std::uint16_t worstAt = m[2];
  const std::int64_t span = RideMonJudgeSpan(m[2], m[5]);
  for (std::int64_t k = 0; k <= span; ++k) {
    const std::uint16_t i = RideMonRingOffset(m[2], k);
    if (!RideMonApsPositionKnown(aps[i])) continue;
    // Positive means against the travel: going down from 5000, a position of 5030 gives 30, as
    // does 4970 going up.
    const std::int64_t against = -sign * RideMonApsMovement(origin, aps[i]);
    if (against > worst) {
      worst = against;
      worstAt = i;
    }
  }
  // The limit is positive here, so a travel without reverse movement also leaves at this point.
  if (worst * static_cast<double>(s.apsIncInMm) < s.rollbackMm) return;
  s.event.high |= RIDEMON_EVH_ROLLBACK;
  RIDEMONSUMMARY& summary = s.summary;
  RideMonJudgePlace(worstAt, direction, summary.rollbackFloor, summary.rollbackDistance, summary.rollbackLoad);
  // Milliseconds from the worst point to mark 15: 250 samples at 100 per second give 2500.
  summary.rollbackTime = static_cast<std::int32_t>(RideMonJudgeSpan(worstAt, m[15]) * 1000 / s.sampleRate);
}

// Step 12: jumps of the position before the acceleration ended, or no movement at all.
void RideMonJudgeApsHealth(const std::uint16_t* m) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.apsInstalled || !s.anyClosedSignal) return;
  const auto* aps = RideMonJudgeRing<std::uint32_t>(RIDEMON_CH_APS);
  // The limit in counts: 10000 mm at 0.5 mm per count is 20000. The comparison below takes its
  // magnitude, so the sign of the increment does not matter.
  const double jump = kRideMonApsJumpMm / s.apsIncInMm;
  std::int32_t state = 1;
  const std::int64_t span = RideMonJudgeSpan(m[2], m[5]);
  // Each pass compares a sample with its successor, so the last pair ends exactly on mark 5. The
  // first jump ends the scan.
  for (std::int64_t k = 0; k < span && state == 1; ++k) {
    const std::uint32_t a = aps[RideMonRingOffset(m[2], k)], b = aps[RideMonRingOffset(m[2], k + 1)];
    if (!RideMonApsPositionKnown(a) || !RideMonApsPositionKnown(b)) continue;
    const std::int64_t step = std::llabs(RideMonApsMovement(a, b));
    if (step >= std::fabs(jump) && step < kRideMonApsJumpLimit) state = 4;
  }
  // State 5 needs identical counts at marks 2 and 14, and a jump found earlier takes precedence.
  if (state == 1 && RideMonApsPositionKnown(aps[m[2]]) && aps[m[2]] == aps[m[14]]) state = 5;
  s.apsHealth = state;
  // The event reports a change of state, so a lasting fault is signalled once and a return to
  // state 1 is signalled too.
  if (state != s.apsPreviousHealth) s.event.high |= RIDEMON_EVH_APS_HEALTH;
  s.apsPreviousHealth = state;
}

// Step 13: full load and overload from the mean load with the direction's offset.
void RideMonJudgeLoadClass(const std::uint16_t* m) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (s.summary.meanLoad == RIDEMON_NO_LOAD) return;
  // The corrected load stays local, because RideMonEndLoad later needs the uncorrected mean for
  // its histogram and adds the offset itself.
  const double load = RideMonLoadWithOffset(s.summary.meanLoad, s.detector.direction);
  auto* status = static_cast<std::uint8_t*>(s.channels[RIDEMON_CH_STATUS].data);
  // Overload is tested first and excludes full load: with limits of 800 and 1000, a load of 1050
  // sets only overload and 850 only full load. A limit of 0 disables its class.
  if (s.overload != 0 && load >= s.overload) {
    s.event.low |= RIDEMON_EV_OVERLOAD;
    status[m[13]] |= 0x08;
  } else if (s.fullLoad != 0 && load >= s.fullLoad) {
    s.event.low |= RIDEMON_EV_FULL_LOAD;
    status[m[13]] |= 0x04;
  }
}

}  // namespace

double RideMonLoadWithOffset(std::int16_t load, int direction) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  // Adding an offset to the marker would make a missing load look like a real one.
  if (load == RIDEMON_NO_LOAD) return RIDEMON_NO_LOAD;
  // Any direction other than 2 takes the up offset.
  return static_cast<double>(load) + (direction == 2 ? s.loadOffsetDown : s.loadOffsetUp);
}

void RideMonJudgeTravel(const std::uint16_t* marks, std::uint16_t start, std::uint32_t count) {
  RideMonJudgeMotion(marks, start, count);
  RideMonJudgeRollback(marks);
  RideMonJudgeApsHealth(marks);
  RideMonJudgeLoadClass(marks);
}
