// Trend monitors: the mean of a travel figure over a block of travels against the block before.
#include <cmath>

#include "rideanalyser/RideMonResult.h"

namespace {

constexpr std::uint16_t kRideMonTrendDefaultTravels = 100;

}  // namespace

bool RideMonUpdateTrend(int monitor, double value) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (monitor < 0 || monitor >= RIDEMON_TRENDS || !std::isfinite(value)) return false;
  RIDEMONTREND& t = s.trends[monitor];
  if (t.count != 0xFFFF) {
    t.sum += value;
    ++t.count;
  }
  const std::uint16_t needed = s.trendTravels == 0 ? kRideMonTrendDefaultTravels : s.trendTravels;
  if (t.count < needed) return false;
  const double average = t.sum / t.count;
  bool fired = false;
  if (t.seen && t.lastAverage != 0.0) {
    fired = s.trendTolerance != 0.0f &&
            std::fabs(average - t.lastAverage) * 100.0 / std::fabs(t.lastAverage) > s.trendTolerance;
  }
  t.seen = true;
  t.lastAverage = average;
  t.sum = 0.0;
  t.count = 0;
  return fired;
}
