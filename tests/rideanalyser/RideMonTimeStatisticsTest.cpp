/*
 * Feeds travel times and loads to the time statistics and checks the hour slots of the week, the
 * empty-car ratio and the standstill score. An hour collects the intervals between its travels,
 * and the first travel in a later hour closes it and writes its slot. The statistics live in the
 * shared runtime, so the fixture frees and initialises it before each test, and within a test the
 * order of the travels matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonTimeStatistics.h"

namespace {

// Midnight on a Sunday makes offsets readable as weekday and hour, with weekday 0 being Sunday.
constexpr std::int64_t kSunday = 1797120000;  // 2026-12-13 00:00 UTC, a Sunday
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 24 * kHour;

class RideMonTimeStatisticsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RideMonFree();
    ASSERT_TRUE(RideMonInit(RIDEMONCONFIG{}));
  }
  void TearDown() override { RideMonFree(); }

  // Returns a reference into the live statistics, so a slot held by a test shows later updates
  // too. The index runs from 0 (Sunday 00 h) to 167 (Saturday 23 h).
  static const RIDEMONHOURSTAT& Slot(int weekday, int hour) { return RideMonRun().timeStats.hours[weekday * 24 + hour]; }
  static void Travels(std::initializer_list<std::int64_t> times) {
    // A load of 300 lies well above the empty-car limit, so these travels do not count as empty.
    for (std::int64_t t : times) RideMonUpdateTimeStatistics(t, 300.0);
  }
};

TEST_F(RideMonTimeStatisticsTest, TravelsInOneHourAddIntervalsUntilTheNextHourClosesIt) {
  const std::int64_t monday10 = kSunday + kDay + 10 * kHour;
  Travels({monday10, monday10 + 600});
  const RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  EXPECT_EQ(t.count, 1u);
  EXPECT_DOUBLE_EQ(t.sum, 600.0);
  EXPECT_EQ(Slot(1, 10).valid, 0);
  // The travel at 10:30 adds 1200 s. The one at 11:01 closes the hour, but its own interval of
  // 1860 s does not enter it, as the mean and the longest show.
  Travels({monday10 + 1800, monday10 + kHour + 60});
  EXPECT_EQ(t.count, 0u);
  const RIDEMONHOURSTAT& h = Slot(1, 10);
  EXPECT_EQ(h.valid, 1);
  EXPECT_FLOAT_EQ(h.mean, 900.0f);      // (600 + 1200) / 2
  EXPECT_FLOAT_EQ(h.longest, 1200.0f);
  EXPECT_FLOAT_EQ(h.weeks[3][0], 900.0f);
  EXPECT_FLOAT_EQ(h.weeks[2][0], -1.0f);
  // Spread into the same hour of the next five days, which have no values yet.
  for (int day = 2; day <= 6; ++day) {
    EXPECT_FLOAT_EQ(Slot(day, 10).mean, 900.0f) << day;
    EXPECT_EQ(Slot(day, 10).valid, 0) << day;
  }
  // Five days after Monday end on Saturday; the spread does not go on to Sunday, whose slot keeps
  // -1, the mark for no value.
  EXPECT_FLOAT_EQ(Slot(0, 10).mean, -1.0f);
  EXPECT_EQ(Slot(1, 11).valid, 0);
}

TEST_F(RideMonTimeStatisticsTest, ALoneTravelsHourTakesTheIntervalToTheNextTravel) {
  const std::int64_t tuesday8 = kSunday + 2 * kDay + 8 * kHour;
  // From 08:01:40 to 09:02:10 is 3630 s. Without an interval of its own, the hour would otherwise
  // have nothing to average.
  Travels({tuesday8 + 100, tuesday8 + kHour + 130});
  EXPECT_FLOAT_EQ(Slot(2, 8).mean, 3630.0f);
  EXPECT_FLOAT_EQ(Slot(2, 8).longest, 3630.0f);
  // A week later the same hour averages both weeks.
  Travels({tuesday8 + 7 * kDay, tuesday8 + 7 * kDay + 200, tuesday8 + 7 * kDay + kHour});
  // Index 3 holds the newest week, so closing the hour again moves the older value down to 2.
  EXPECT_FLOAT_EQ(Slot(2, 8).weeks[2][0], 3630.0f);
  EXPECT_FLOAT_EQ(Slot(2, 8).weeks[3][0], 200.0f);
  EXPECT_FLOAT_EQ(Slot(2, 8).mean, (3630.0f + 200.0f) / 2.0f);
}

TEST_F(RideMonTimeStatisticsTest, TheWeeksEndWrapsFromSlot167ToSlot0) {
  const std::int64_t saturday2230 = kSunday + 6 * kDay + 22 * kHour + 1800;
  Travels({saturday2230, saturday2230 + 3 * kHour});  // Sunday 01:30 of the next week
  const double interval = 3 * kHour;
  // Slot 166 is Saturday 22 h. The two hours after it saw no travel and take the same 10800 s,
  // while slot 1 stays open as the hour of the latest travel.
  for (int slot : {166, 167, 0}) {
    EXPECT_EQ(RideMonRun().timeStats.hours[slot].valid, 1) << slot;
    EXPECT_FLOAT_EQ(RideMonRun().timeStats.hours[slot].mean, interval) << slot;
  }
  EXPECT_EQ(RideMonRun().timeStats.hours[1].valid, 0);
  EXPECT_EQ(RideMonRun().timeStats.hours[165].valid, 0);
  EXPECT_EQ(RideMonRun().timeStats.weekday, 0);
  EXPECT_EQ(RideMonRun().timeStats.hour, 1);
}

TEST_F(RideMonTimeStatisticsTest, TimesOutsideTheCalendarAndAHeldFlagChangeNothing) {
  // The two limits of the type are included because calendar arithmetic on them could overflow.
  const std::int64_t bad[] = {-1, -86400LL * 365, std::numeric_limits<std::int64_t>::max(),
                              std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t t : bad) {
    RideMonUpdateTimeStatistics(t, 0.0);
    EXPECT_FALSE(RideMonRun().timeStats.started) << t;
    EXPECT_EQ(RideMonRun().timeStats.travels, 0u) << t;
  }
  RideMonRun().timeStats.busy = true;  // nobody else can clear it: the call gives up
  RideMonUpdateTimeStatistics(kSunday, 0.0);
  EXPECT_FALSE(RideMonRun().timeStats.started);
  EXPECT_EQ(RideMonRun().timeStats.travels, 0u);
}

TEST_F(RideMonTimeStatisticsTest, AnEarlierTravelOnlyMovesTheHour) {
  const std::int64_t monday10 = kSunday + kDay + 10 * kHour;
  // The second travel is 1200 s earlier than the first. No negative interval is added, and the
  // last time stays at the later travel.
  Travels({monday10 + 1800, monday10 + 600});
  const RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  EXPECT_EQ(t.count, 0u);
  EXPECT_EQ(t.lastTime, monday10 + 1800);
  Travels({monday10 - 2 * kHour});
  EXPECT_EQ(t.hour, 8);
  // Going back to 08 h does not close the 10 h slot either.
  EXPECT_EQ(Slot(1, 10).valid, 0);
}

TEST_F(RideMonTimeStatisticsTest, EmptyCarsAreCountedAndTheRatioKeptAtARestart) {
  RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  RideMonUpdateTimeStatistics(kSunday, 10.0);
  RideMonUpdateTimeStatistics(kSunday + 60, 19.9);
  // The limit itself is not empty: 19.9 counts, 20.0 does not.
  RideMonUpdateTimeStatistics(kSunday + 120, 20.0);
  EXPECT_EQ(t.travels, 3u);
  EXPECT_EQ(t.emptyTravels, 2u);
  EXPECT_EQ(t.countStart, kSunday);  // the count starts with its first travel
  // Thirty days after the start the ratio is kept and the counts restart.
  RideMonUpdateTimeStatistics(kSunday + 30 * kDay, 500.0);
  // The travel that triggers the restart still belongs to the old count: 2 empty of 4, not 2 of 3.
  // Its time becomes the new start.
  EXPECT_FLOAT_EQ(t.lastRatio, 0.5f);
  EXPECT_EQ(t.travels, 0u);
  EXPECT_EQ(t.countStart, kSunday + 30 * kDay);
  // 900 travels restart too: 300 empty of 900.
  for (int k = 0; k < 900; ++k) RideMonUpdateTimeStatistics(kSunday + 30 * kDay + k, k % 3 == 0 ? 0.0 : 80.0);
  EXPECT_NEAR(t.lastRatio, 1.0 / 3.0, 1e-6);
  EXPECT_EQ(t.travels, 0u);
}

TEST_F(RideMonTimeStatisticsTest, TheStandstillScoreIsOneWhileSwitchedOff) {
  EXPECT_FALSE(RideMonRun().standstillScoreOn);
  EXPECT_FLOAT_EQ(RideMonStandstillScore(), 1.0f);
}

}  // namespace
