// Floor ride statistics: binning, levelling, speed, distance, weekdays, A95 and the totals.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "wearmonitor/FloorStats.h"
#include "wearmonitor/QvrPeriodResults.h"

namespace {
// Rides are fed one at a time into per-floor statistics, and the tests check the arrays of each
// floor and the totals of the period. A test allocates first, adds rides, and calls Finish when it
// needs totals, weekday sums or A95 values; bin counts and levelling figures can be read straight
// after a ride. Levelling and load bins belong to the floor where the ride stops. kMiss marks a
// value nobody measured, which is different from zero.
constexpr double kMiss = kFloorStatsMissing;

// Six floors "0".."5", one period of `days` days starting on `weekday`.
class FloorStats : public ::testing::Test {
protected:
  // Weekdays run from 1 for Sunday to 7 for Saturday, so the default period is a week starting on
  // Sunday.
  void Alloc(int days = 7, int weekday = 1) {
    ASSERT_TRUE(AllocFloorStats(stats, 6, {"0", "1", "2", "3", "4", "5"}, days, weekday));
  }
  // This also runs after tests that have freed the array themselves; freeing sets the pointer to
  // null, and a second call on null is allowed.
  void TearDown() override { FreeFloorStats(stats, 6); }
  // A ride with the defaults of an ordinary stop; levelling limit 5 mm, rated speed 1.6 m/s.
  void Ride(int from, int to, double deviation, double load, double speed = 1.6, double distance = 9.0, int day = 0) {
    // The literal 2 is the ride's door cycles: three rides give 6 in the totals below.
    AddRideToFloorStats(6, from, to, deviation, distance, 2, load, speed, stats, day, 5.0f, 1.6f);
  }
  void Finish(int days = 7) { FinishFloorStats(stats, results, 6, days); }

  QVR_FLOORSTATS* stats = nullptr;
  QVR_PERIODRESULTS results;
};

// Bin k stands for a deviation of k - 10 mm. A whole value takes one bin (3.0 gives 13), a
// fraction takes both neighbours (3.4 gives 13 and 14). Values past the ends go into bin 0 or 20,
// but 250 mm is dropped altogether, from the levelling count too.
TEST_F(FloorStats, DeviationsGoIntoTheirLevellingBins) {
  struct Case {
    double deviation;
    std::vector<int> bins;
  };
  const Case cases[] = {
      {3.0, {13}}, {3.4, {13, 14}}, {-12.0, {0}}, {30.0, {20}}, {10.5, {20}}, {-0.5, {9, 10}}, {250.0, {}},
  };
  for (const Case& c : cases) {
    Alloc();
    Ride(2, 5, c.deviation, 400.0);
    for (int k = 0; k < kFloorStatsBins; ++k) {
      const bool in = std::find(c.bins.begin(), c.bins.end(), k) != c.bins.end();
      EXPECT_EQ(stats[5].upCount[k], in ? 1 : 0) << c.deviation << " bin " << k;
      EXPECT_EQ(stats[5].upLoad[k], in ? 400.0 : 0.0) << c.deviation << " bin " << k;
    }
    for (int f = 0; f < 5; ++f) EXPECT_EQ(stats[f].upCount[13], 0);
    EXPECT_EQ(stats[5].levelCount[0], c.bins.empty() ? 0 : 1) << c.deviation;
    // Each case needs fresh counters, so the array is freed before the next Alloc.
    FreeFloorStats(stats, 6);
  }
}

// Both rides miss the floor by 8 mm, beyond the 5 mm limit. Without a load the first counts in the
// levelling mean but neither as a mislevelling nor in a bin; the second counts in all three, in
// bin 18 (8 + 10).
TEST_F(FloorStats, MissingLoadCountsInTheLevellingOnly) {
  Alloc();
  Ride(1, 3, 8.0, kMiss);
  Ride(3, 1, 8.0, 500.0);
  EXPECT_EQ(stats[3].levelCount[0], 1);
  EXPECT_EQ(stats[3].levelAvg[0], 8.0);
  EXPECT_EQ(stats[3].misCount[0], 0);
  for (int k = 0; k < kFloorStatsBins; ++k) EXPECT_EQ(stats[3].upCount[k] + stats[3].downCount[k], 0);
  EXPECT_EQ(stats[1].misCount[0], 1);
  EXPECT_EQ(stats[1].misLoadAvg[0], 500.0);
  EXPECT_EQ(stats[1].downCount[18], 1);
}

// Each ride is a trip, but speed and distance have limits of their own. Exactly 70 % of the rated
// speed (1.12 m/s) is still too slow for the mean, leaving 1.5 and 1.6, and the 300 m ride adds
// nothing to the 9 m.
TEST_F(FloorStats, SlowRidesFarRidesAndEqualFloorsCountAsTrips) {
  Alloc();
  Ride(0, 4, 1.0, 300.0, 0.7 * 1.6);         // 70 % of the rated speed
  Ride(4, 0, 1.0, 300.0, 1.5, 300.0);        // 300 m or more: no milage
  Ride(2, 2, 2.0, 300.0, 1.6, 0.0);          // equal floors: diagonal and levelling, no bin
  Finish();
  EXPECT_EQ(results.trips, 3);
  EXPECT_FLOAT_EQ(results.avgSpeed, (1.5f + 1.6f) / 2);
  EXPECT_FLOAT_EQ(results.milage, 9.0f);
  EXPECT_EQ(results.doorCycles, 6);
  EXPECT_EQ(stats[2].ridesTo[2], 1);
  EXPECT_EQ(stats[2].levelAvg[0], 2.0);
  for (int k = 0; k < kFloorStatsBins; ++k) EXPECT_EQ(stats[2].upCount[k] + stats[2].downCount[k], 0);
  // Floor 0 started only the slow ride, so its mean stays missing although the 1.5 m/s ride ended
  // there.
  EXPECT_EQ(stats[0].speedAvg[0], kMiss);
}

// With no ride above 1.12 m/s the mean is reported as missing, not as 0.
TEST_F(FloorStats, NoFastRideLeavesTheAverageSpeedMissing) {
  Alloc();
  Ride(0, 4, 1.0, 300.0, 1.0);
  Finish();
  EXPECT_EQ(results.avgSpeed, kQvrMissing);
  EXPECT_EQ(results.trips, 1);
}

// Day 0 is a Wednesday, index 3; day 4 is a Sunday, index 0, where 4 m and 5 m add up to 9.
// loadAvg is indexed by the day of the period instead, so day 1 without rides is missing.
TEST_F(FloorStats, DaysFallOnTheirWeekdays) {
  Alloc(7, 4);  // Wednesday
  Ride(0, 1, 1.0, 100.0, 1.6, 3.0, 0);
  Ride(0, 1, 1.0, 100.0, 1.6, 4.0, 4);
  Ride(0, 1, 1.0, 100.0, 1.6, 5.0, 4);
  Finish();
  EXPECT_EQ(stats[0].weekdayRides[3], 1);
  EXPECT_EQ(stats[0].weekdayRides[0], 2);
  EXPECT_EQ(stats[0].weekdayDistance[0], 9.0);
  EXPECT_EQ(stats[0].loadAvg[4], 100.0);
  EXPECT_EQ(stats[0].loadAvg[1], kMiss);
}

// A95 is a value from the ordered list, not an interpolation: 95 % of 20 loads is the 19th, 190.
// Two loads give the larger one, and a floor without rides gives 0, not kMiss.
TEST_F(FloorStats, A95OfFewLoadsIsTheLargest) {
  Alloc();
  Ride(0, 3, 0.0, 300.0);
  Ride(0, 3, 0.0, 500.0);
  Ride(0, 2, 0.0, 300.0);
  for (int i = 1; i <= 20; ++i) Ride(0, 1, 0.0, 10.0 * i);
  Finish();
  EXPECT_EQ(stats[3].upA95[10], 500.0);
  EXPECT_EQ(stats[3].upLoad[10], 400.0);
  EXPECT_EQ(stats[2].upA95[10], 300.0);
  EXPECT_EQ(stats[4].upA95[10], 0.0);
  EXPECT_EQ(stats[1].upA95[10], 190.0);  // the 19th of 20 ordered loads
}

// Valid floors are 0 to 5 and valid days here 0 and 1. A ride outside is left out of the totals,
// not moved to the nearest valid place.
TEST_F(FloorStats, OutOfRangeRidesAreDropped) {
  Alloc(2);
  Ride(0, 6, 1.0, 100.0);         // stop floor = floor count
  Ride(0, 1, 1.0, 100.0, 1.6, 9.0, 2);  // day beyond the period
  Finish(2);
  EXPECT_EQ(results.trips, 0);
}

// Only the stored load values are capped; the count goes on, so upCount may exceed the size of
// upValues.
TEST_F(FloorStats, BinValueListsStopAtTheirCap) {
  Alloc();
  for (int i = 0; i < kFloorStatsMaxBinValues + 5; ++i) Ride(0, 1, 0.0, 100.0);
  EXPECT_EQ(stats[1].upValues[10].size(), static_cast<size_t>(kFloorStatsMaxBinValues));
  EXPECT_EQ(stats[1].upCount[10], kFloorStatsMaxBinValues + 5);
}

// Refused are 256 floors (with 256 labels, so only the count is at fault), fewer labels than
// floors, a period of 0 days and weekday 8. A refusal leaves the pointer null.
TEST(FloorStatsAlloc, RefusesCountsOutsideItsRange) {
  QVR_FLOORSTATS* stats = nullptr;
  EXPECT_FALSE(AllocFloorStats(stats, 256, QStringList(256, "x"), 7, 1));
  EXPECT_FALSE(AllocFloorStats(stats, 3, {"a", "b"}, 7, 1));
  EXPECT_FALSE(AllocFloorStats(stats, 3, {"a", "b", "c"}, 0, 1));
  EXPECT_FALSE(AllocFloorStats(stats, 3, {"a", "b", "c"}, 7, 8));
  EXPECT_EQ(stats, nullptr);
  ASSERT_TRUE(AllocFloorStats(stats, 3, {"a", "b", "c"}, 7, 1));
  EXPECT_EQ(stats[2].label, "c");
  FreeFloorStats(stats, 3);
  EXPECT_EQ(stats, nullptr);
  FreeFloorStats(stats, 3);
}
}  // namespace
