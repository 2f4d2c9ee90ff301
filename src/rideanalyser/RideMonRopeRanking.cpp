// Rope ranking over many travels: which rope carries the least on the way up and the most on
// the way down.
#include "rideanalyser/RideMonLoad.h"

namespace {

constexpr std::uint16_t kRideMonRopeCounterLimit = 2000;
constexpr std::uint32_t kRideMonRopeDecisionTravels = 200;

}  // namespace

// Halves the travels together with the counters, so each rope's share stays nearly the same while
// older travels lose weight. For example, 1200 of 2000 becomes 600 of 1000.
void RideMonHalveRopeCounters(int direction) {
  if (direction != 1 && direction != 2) return;
  RIDEMONROPESTATS& r = RideMonRun().ropeStats[direction - 1];
  r.travels /= 2;
  for (int k = 0; k < RIDEMON_ROPES; ++k) {
    r.least[k] = static_cast<std::uint16_t>(r.least[k] / 2);
    r.most[k] = static_cast<std::uint16_t>(r.most[k] / 2);
  }
}

void RideMonRankRopes(int direction, const double* ropeMeans) {
  RIDEMONRUNSTATE& s = RideMonRun();
  s.anomalousRope = -1;
  if ((direction != 1 && direction != 2) || ropeMeans == nullptr) return;
  int least = -1, most = -1;
  for (int k = 0; k < s.ropeChannels; ++k) {
    // Ropes without a load take no part. The strict comparisons below give a tie to the lower
    // index.
    if (ropeMeans[k] == RIDEMON_NO_LOAD) continue;
    if (least < 0 || ropeMeans[k] < ropeMeans[least]) least = k;
    if (most < 0 || ropeMeans[k] > ropeMeans[most]) most = k;
  }
  // Without a single valid mean the travel is not counted at all.
  if (least < 0) return;
  RIDEMONROPESTATS& r = s.ropeStats[direction - 1];
  ++r.travels;
  ++r.least[least];
  ++r.most[most];
  if (r.least[least] >= kRideMonRopeCounterLimit || r.most[most] >= kRideMonRopeCounterLimit) {
    RideMonHalveRopeCounters(direction);
  }
  const RIDEMONROPESTATS& upStats = s.ropeStats[0];
  const RIDEMONROPESTATS& downStats = s.ropeStats[1];
  const std::uint64_t sum = std::uint64_t{upStats.travels} + downStats.travels;
  // A decision needs more than 200 travels in both directions together and a multiple of the
  // interval: with interval 100, the first sum that qualifies is 300.
  if (sum <= kRideMonRopeDecisionTravels || s.kpiInterval == 0 || sum % s.kpiInterval != 0) return;
  for (int k = 0; k < s.ropeChannels; ++k) {
    // The rope must hold the place in at least half of the travels, so 75 of 150 is enough.
    const bool leastUp = upStats.travels != 0 && 2.0 * upStats.least[k] >= upStats.travels;
    const bool mostDown = downStats.travels != 0 && 2.0 * downStats.most[k] >= downStats.travels;
    if (leastUp && mostDown) {
      // Stored as a 1-based number, as -1 means none; the first rope that meets both conditions
      // ends the search.
      s.anomalousRope = static_cast<std::int16_t>(k + 1);
      s.event.low |= RIDEMON_EV_ROPE_ANOMALY;
      return;
    }
  }
}
