// The load figures: empty-car load per direction from the histogram peaks, new load offsets,
// balance, mean payload, friction, the empty-travel share and the energy per floor.
#include <cmath>

#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonSample.h"

namespace {

constexpr double kRideMonLoadGravity = 9.80665;  // m/s²
constexpr double kRideMonFrictionGravity = 9.81;
constexpr int kRideMonWidestPeak = 21;

// Mean distance between neighbouring floors in m.
double RideMonMeanFloorDistance() {
  const RIDEMONRUNSTATE& s = RideMonRun();
  if (s.floors == nullptr) return 0.0;
  double distance = 0.0;
  // With APS the span between two absolute positions is converted from increments to metres;
  // otherwise the entries from 2 on are summed as distances.
  if (s.apsInstalled) {
    distance = RideMonApsDifference(static_cast<std::uint32_t>(s.floors->positions[1]),
                                    static_cast<std::uint32_t>(s.floors->positions[13])) *
               static_cast<double>(s.apsIncInMm) / 1000.0;
  } else {
    for (int k = 2; k <= RIDEMON_FLOORS; ++k) distance += s.floors->positions[k];
  }
  return distance / (RIDEMON_FLOORS - 1);
}

// Uses the travel counters while they are active, with the last ratio standing in when no travel
// is counted. Otherwise the travels up to each peak count as empty: 40 of 100 up and 20 of 100
// down give 30 %.
double RideMonEmptyShare(const RIDEMONLOADPEAK& up, const RIDEMONLOADPEAK& down) {
  const RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  if (t.emptyCounting) {
    const double ratio = t.travels == 0 ? t.lastRatio : static_cast<double>(t.emptyTravels) / t.travels;
    return ratio * 100.0;
  }
  const double totals = static_cast<double>(up.total) + down.total;
  return totals == 0.0 ? 0.0 : (static_cast<double>(up.beforePeak) + down.beforePeak) / totals * 100.0;
}

void RideMonClearLoadHistograms() {
  RIDEMONRUNSTATE& s = RideMonRun();
  for (int k = 0; k < RIDEMON_LOAD_BINS; ++k) {
    s.loadHistUp[k] = s.loadHistDown[k] = 0;
    s.loadSmoothUp[k] = s.loadSmoothDown[k] = 0;
  }
  s.loadHistUpCount = s.loadHistDownCount = 0;
}

int RideMonLoadKpiCode(const RIDEMONLOADPEAK& up, const RIDEMONLOADPEAK& down) {
  if (up.code == -4 || down.code == -4) return RIDEMON_KPI_MEAN_BELOW_PEAK;
  // Both codes are zero or negative, so the sum can't cancel to 0: up −1 with down −2 gives −102.
  if (up.code != 0 || down.code != 0) return 100 * up.code + down.code;
  if (down.peakLoad > up.peakLoad) return RIDEMON_KPI_NO_ORDER;
  return 0;
}

}  // namespace

int RideMonEvaluateLoadKpi(RIDEMONLOADKPI& out) {
  RIDEMONRUNSTATE& s = RideMonRun();
  out = RIDEMONLOADKPI{};
  if (s.loadKpiRunning) return RIDEMON_KPI_RUNNING;
  // While this flag is set RideMonAddLoadSample drops its samples, so the histograms hold still;
  // every return after this point has to clear it.
  s.loadKpiRunning = true;
  RIDEMONLOADPEAK up, down;
  // Widening stops as soon as the peaks are in order, whatever their codes. Two empty histograms
  // both give peak 0, stop at width 1 and end as −505.
  for (int width = 1; width <= kRideMonWidestPeak; width += 2) {
    up = RideMonFindLoadPeak(s.loadHistUp, width, s.binWidth, s.loadSmoothUp);
    down = RideMonFindLoadPeak(s.loadHistDown, width, s.binWidth, s.loadSmoothDown);
    if (down.peakLoad <= up.peakLoad) break;
  }
  const int code = RideMonLoadKpiCode(up, down);
  if (code != 0) {
    s.loadKpiRunning = false;
    return code;
  }
  const double e = up.peakLoad, f = down.peakLoad;
  out.offsetUp = RideMonSaturate16(-e);
  out.offsetDown = RideMonSaturate16(-f);
  s.loadOffsetUp = out.offsetUp;
  s.loadOffsetDown = out.offsetDown;
  out.balance = e == 0.0 ? -9999.0f : static_cast<float>(f / e * 100.0);
  const double all = static_cast<double>(up.total) + down.total;
  // The mean load above each empty-car peak, weighted by travels: 80 kg over 100 travels up and 60
  // kg over 300 down give 65 kg. The total can't be 0 here, since an empty histogram has already
  // returned.
  out.payload = static_cast<float>((up.meanLoad - e) * up.total / all + (down.meanLoad - f) * down.total / all);
  // The down peak is not above the up peak here, so the value is not negative: peaks of 120 and 90
  // kg give 147 N, and an empty load of 105 kg.
  out.friction = static_cast<std::uint16_t>((e - f) * 0.5 * kRideMonFrictionGravity);
  out.emptyLoad = static_cast<std::uint16_t>((e + f) * 0.5);
  out.emptyShare = static_cast<float>(RideMonEmptyShare(up, down));
  if (s.loadHistUpCount == 0xFFFF || s.loadHistDownCount == 0xFFFF) RideMonClearLoadHistograms();

  const double distance = RideMonMeanFloorDistance();
  // Friction is already a force in N while the other three are masses in kg, so it alone is not
  // multiplied by g below.
  const double q = s.ratedLoad, m = out.payload, l = out.emptyLoad, a = out.friction;
  const double g = kRideMonLoadGravity;
  // Both cases add friction to the size of the imbalance, and 3600 turns joules into Wh. Rated
  // 630, payload 65 and empty load 105 kg with 147 N over 3 m give about 3.9 Wh.
  out.energy = static_cast<float>(q > m + l ? (q * g - (l * g - a + m * g)) * distance / 3600.0
                                            : (a + l * g + m * g - q * g) * distance / 3600.0);
  out.frictionEnergy = static_cast<float>(a * distance / 3600.0);
  s.loadKpiRunning = false;
  return 0;
}
