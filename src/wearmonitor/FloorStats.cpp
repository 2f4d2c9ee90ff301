/*
 * Condenses single rides into one record per floor and then into period totals. AllocFloorStats
 * makes the records, AddRideToFloorStats gathers sums, counts and single loads, and
 * FinishFloorStats turns the sums into means. Loads, speeds, distances and door movements are
 * booked on the start floor, levelling on the stop floor. The means overwrite their own sums, so
 * finishing must run once, after the last ride.
 */
#include "wearmonitor/FloorStats.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "evaluation/TravelStatistics.h"
#include "wearmonitor/QvrPeriodResults.h"

namespace {
constexpr double kFloorStatsSpeedShare = 0.8;   // share of the rated speed a ride must reach
constexpr double kFloorStatsMaxDeviation = 250.0;
constexpr double kFloorStatsMaxDistance = 300.0;

// Sum and count take in every load, but the list stops growing at kFloorStatsMaxBinValues. The
// mean therefore covers all loads of the bin, the A95 only the first 10000.
void AddBinValue(std::array<double, kFloorStatsBins>& sums, std::array<std::int32_t, kFloorStatsBins>& counts,
                 std::array<std::vector<double>, kFloorStatsBins>& values, int bin, double load) {
  sums[bin] += load;
  ++counts[bin];
  if (values[bin].size() < static_cast<size_t>(kFloorStatsMaxBinValues)) values[bin].push_back(load);
}

// A95 of the loads of one bin: with fewer than three loads the larger one, 0 for none.
double BinA95(const std::vector<double>& values) {
  const int n = static_cast<int>(values.size());
  if (n == 0) return 0.0;
  if (n == 1) return values[0];
  if (n == 2) return std::max(values[0], values[1]);
  double a95 = 0.0;
  double peak = 0.0;
  ComputeA95(values.data(), n, a95, peak);
  return a95;
}

// A day without values becomes -9999, which keeps it apart from a day whose mean really is 0.
double DailyMean(double sum, std::int32_t count) { return count > 0 ? sum / count : kFloorStatsMissing; }
}  // namespace

bool AllocFloorStats(QVR_FLOORSTATS*& array, int floorCount, const QStringList& floorLabels, int days, int startWeekday) {
  if (array != nullptr || floorCount < 0 || floorCount > kFloorStatsMaxFloors || floorLabels.size() < floorCount ||
      days < 1 || days > 65535 || startWeekday < 1 || startWeekday > 7)
    return false;
  QVR_FLOORSTATS* records = new (std::nothrow) QVR_FLOORSTATS[static_cast<size_t>(floorCount)];
  if (records == nullptr) return false;
  try {
    for (int f = 0; f < floorCount; ++f) {
      QVR_FLOORSTATS& r = records[f];
      r.days = static_cast<std::uint16_t>(days);
      r.startWeekday = static_cast<std::uint8_t>(startWeekday);
      for (auto* perDay : {&r.ridesPerDay, &r.loadCount, &r.speedCount, &r.levelCount, &r.misCount})
        perDay->assign(days, 0);
      for (auto* perDay : {&r.loadAvg, &r.speedAvg, &r.levelAvg, &r.misLoadAvg, &r.distancePerDay})
        perDay->assign(days, 0.0);
      r.ridesTo.assign(floorCount, 0);
      r.label = floorLabels[f];
    }
  } catch (const std::bad_alloc&) {
    delete[] records;
    return false;
  }
  // The caller's pointer is set only once every record is filled, so running out of memory half
  // way leaves it null.
  array = records;
  return true;
}

void FreeFloorStats(QVR_FLOORSTATS*& array, int /*floorCount*/) {
  delete[] array;
  array = nullptr;
}

void AddRideToFloorStats(int floorCount, std::uint8_t startFloor, std::uint8_t stopFloor, double levelDeviation,
                         double distance, std::uint16_t doorMovements, double load, double speed,
                         QVR_FLOORSTATS* array, std::uint16_t day, float levelLimit, float ratedSpeed) {
  if (array == nullptr || startFloor >= floorCount || stopFloor >= floorCount) return;
  QVR_FLOORSTATS& s = array[startFloor];
  QVR_FLOORSTATS& t = array[stopFloor];
  if (day >= s.days) return;
  ++s.ridesPerDay[day];
  if (load != kFloorStatsMissing) {
    s.loadAvg[day] += load;
    ++s.loadCount[day];
  }
  // With a rated speed of 1.0 a ride enters the speed mean from 0.8 on; a slower one still counts
  // as a ride.
  if (speed != kFloorStatsMissing && speed >= kFloorStatsSpeedShare * ratedSpeed) {
    s.speedAvg[day] += speed;
    ++s.speedCount[day];
  }
  const double deviation = std::fabs(levelDeviation);
  if (levelDeviation != kFloorStatsMissing && deviation < kFloorStatsMaxDeviation) {
    t.levelAvg[day] += deviation;
    ++t.levelCount[day];
    // A stop without a known load counts for levelAvg only. This keeps misCount the right divisor
    // for misLoadAvg.
    if (load != kFloorStatsMissing) {
      if (deviation >= levelLimit) {
        ++t.misCount[day];
        t.misLoadAvg[day] += load;
      }
      // A ride that ends where it began has no direction, so it fits neither the up nor the down
      // bins.
      if (startFloor != stopFloor) {
        const bool up = startFloor < stopFloor;
        auto addTo = [&](int bin) {
          if (up)
            AddBinValue(t.upLoad, t.upCount, t.upValues, bin, load);
          else
            AddBinValue(t.downLoad, t.downCount, t.downValues, bin, load);
        };
        if (levelDeviation > -11.0 && levelDeviation < 11.0) {
          for (int k = 0; k < kFloorStatsBins; ++k) {
            // A load goes into every bin less than 1 mm away: a deviation of 2.4 adds it to bins
            // 12 and 13, a deviation of exactly 2.0 to bin 12 alone.
            if (std::fabs(levelDeviation - (k - 10)) < 1.0) addTo(k);
          }
        } else {
          // Deviations of 11 mm and more gather in bin 20, those of -11 mm and less in bin 0.
          addTo(levelDeviation > 10.0 ? kFloorStatsBins - 1 : 0);
        }
      }
    }
  }
  ++s.ridesTo[stopFloor];
  s.doorMovements += doorMovements;
  if (distance != kFloorStatsMissing && distance < kFloorStatsMaxDistance) s.distancePerDay[day] += distance;
}

void FinishFloorStats(QVR_FLOORSTATS* array, QVR_PERIODRESULTS& results, int floorCount, int days) {
  std::int64_t rides = 0;
  std::int64_t doorCycles = 0;
  double speedSum = 0.0;
  std::int64_t speedCount = 0;
  double milage = 0.0;
  for (int f = 0; array != nullptr && f < floorCount; ++f) {
    QVR_FLOORSTATS& r = array[f];
    const int n = std::min<int>(days, r.days);
    for (int d = 0; d < n; ++d) {
      rides += r.ridesPerDay[d];
      // Read before speedAvg turns into the daily mean below. The period speed thus weighs each
      // counted ride equally, not each day.
      speedSum += r.speedAvg[d];
      speedCount += r.speedCount[d];
      milage += r.distancePerDay[d];
      // With startWeekday 7 (Saturday), day 0 gives index 6 and day 1 gives (6 + 1) % 7 = 0,
      // Sunday.
      const int w = (r.startWeekday - 1 + d) % 7;
      r.weekdayRides[w] += r.ridesPerDay[d];
      r.weekdayDistance[w] += r.distancePerDay[d];
      r.loadAvg[d] = DailyMean(r.loadAvg[d], r.loadCount[d]);
      r.speedAvg[d] = DailyMean(r.speedAvg[d], r.speedCount[d]);
      r.levelAvg[d] = DailyMean(r.levelAvg[d], r.levelCount[d]);
      r.misLoadAvg[d] = DailyMean(r.misLoadAvg[d], r.misCount[d]);
    }
    doorCycles += r.doorMovements;
    for (int k = 0; k < kFloorStatsBins; ++k) {
      r.upLoad[k] = r.upCount[k] > 0 ? r.upLoad[k] / r.upCount[k] : 0.0;
      r.downLoad[k] = r.downCount[k] > 0 ? r.downLoad[k] / r.downCount[k] : 0.0;
      r.upA95[k] = BinA95(r.upValues[k]);
      r.downA95[k] = BinA95(r.downValues[k]);
    }
  }
  results.avgSpeed = speedCount > 0 && floorCount > 0 ? static_cast<float>(speedSum / speedCount) : kQvrMissing;
  results.trips = static_cast<std::int32_t>(rides);
  results.milage = static_cast<float>(milage);
  results.doorCycles = static_cast<std::int32_t>(doorCycles);
}
