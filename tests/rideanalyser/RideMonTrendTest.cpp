#include <gtest/gtest.h>

#include <cmath>

#include "RideMonTravelEvalFixture.h"
#include "rideanalyser/RideMonResult.h"
#include "rideanalyser/RideMonRuntime.h"

namespace {

class RideMonTrendTest : public ::testing::Test {
protected:
  void SetUp() override {
    RideMonFree();
    ASSERT_TRUE(RideMonInit(RIDEMONCONFIG{}));
  }
  void TearDown() override { RideMonFree(); }

  // Feeds `n` travels of `value`; the number of the travel that fired, or 0.
  static int FeedTrend(int monitor, double value, int n) {
    int fired = 0;
    for (int k = 1; k <= n; ++k) {
      if (RideMonUpdateTrend(monitor, value) && fired == 0) fired = k;
    }
    return fired;
  }
};

TEST_F(RideMonTrendTest, TheFirstAverageComesAfter100TravelsAndTheEarliestFiringAfter200) {
  const struct {
    double second;  // value of travels 101 .. 200 against 1.0 before
    float tolerance;
    bool fires;
  } cases[] = {{1.2, 10.0f, true}, {0.85, 10.0f, true}, {1.05, 10.0f, false}, {1.5, 0.0f, false}};
  for (const auto& c : cases) {
    SetUp();
    RideMonRun().trendTolerance = c.tolerance;
    EXPECT_EQ(FeedTrend(2, 1.0, 99), 0);
    EXPECT_FALSE(RideMonRun().trends[2].seen);
    EXPECT_FALSE(RideMonUpdateTrend(2, 1.0));  // travel 100: the first average
    EXPECT_TRUE(RideMonRun().trends[2].seen);
    EXPECT_DOUBLE_EQ(RideMonRun().trends[2].lastAverage, 1.0);
    EXPECT_EQ(RideMonRun().trends[2].count, 0);
    EXPECT_EQ(FeedTrend(2, c.second, 100), c.fires ? 100 : 0) << c.second;
    EXPECT_NEAR(RideMonRun().trends[2].lastAverage, c.second, 1e-12);
  }
}

TEST_F(RideMonTrendTest, ATravelCountOfZeroMeans100) {
  RideMonRun().trendTravels = 0;
  FeedTrend(0, 2.0, 99);
  EXPECT_EQ(RideMonRun().trends[0].count, 99);
  RideMonUpdateTrend(0, 2.0);
  EXPECT_EQ(RideMonRun().trends[0].count, 0);
  EXPECT_TRUE(RideMonRun().trends[0].seen);
}

// A generated up travel fed, evaluated and published in slot 0; the doors close 0.5 s before
// the motion, inside the evaluation window (one second before the motion) that the deviations
// cover.
class RideMonTravelResultTest : public RideMonTrendTest {
protected:
  void SetUp() override {
    RideMonTrendTest::SetUp();
    ride = ridemontest::MakeFedRide(ridemontest::Travel(1.0), 200);
    ASSERT_EQ(ride.Feed(200, 0.5), 0);
    ASSERT_TRUE(RideMonEvaluateSlot(0)) << "status " << RideMonStatus;
    ASSERT_TRUE(RideMonPublishResults(0));
  }
  ridemontest::FEDRIDE ride;
};

TEST_F(RideMonTravelResultTest, TheResultCarriesTheSlotsFigures) {
  RIDEMONRESULT r{};
  ASSERT_EQ(RideMonGetTravelResult(0, r), &r);
  const RIDEMONEVALSTATE& e = RideMonEval();
  const RIDEMONTRAVELEVAL& ev = e.travelEval[0];
  for (int k = 0; k < 6; ++k) EXPECT_EQ(r.phases[k], ev.phases[0][k]) << k;
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r.ranges[k], ev.speedRanges[0][k]) << k;
    EXPECT_EQ(r.marks[k], ev.floorMarks[0][k]) << k;
  }
  EXPECT_EQ(r.indexPair[1], ev.stopPoints[0][1]);
  EXPECT_EQ(r.decelEnd, ev.phases[0][4]);
  EXPECT_EQ(r.jerk, e.evalSlots[0].jerk10);
  EXPECT_DOUBLE_EQ(r.a95ZStart, ev.a95ZStart[0]);
  EXPECT_DOUBLE_EQ(r.a95YStop, ev.a95YStop[0]);
  EXPECT_DOUBLE_EQ(r.maxSpeed, ev.maxSpeed[0]);
  EXPECT_DOUBLE_EQ(r.distance, ev.travelDistance[0]);
  EXPECT_DOUBLE_EQ(r.runOutA95[1], ev.a95RunOut[1][0]);
  EXPECT_DOUBLE_EQ(r.cycles[4].maxPeakToPeak[0], ev.cycles[4].maxPeakToPeak[0]);
  for (int k = 0; k < RIDEMON_VECTORS; ++k) {
    EXPECT_EQ(r.valid[k], 1) << k;
    EXPECT_EQ(r.vectors[k], e.outputs[0].vectors[k]) << k;
  }
  // The generator's jerk is 1 m/s³ at the start of the acceleration and at the end of the stop.
  EXPECT_NEAR(r.peakJerkAccel, 1.0, 0.1);
  EXPECT_NEAR(r.peakJerkDecel, 1.0, 0.1);
  EXPECT_EQ(r.leadInNotEmpty, 1);
  EXPECT_EQ(r.runOutNotEmptyAgain, 1);
  EXPECT_EQ(r.accelRange, 1);
  EXPECT_EQ(r.constRange, 1);
  EXPECT_EQ(r.decelRange, 1);
  // At constant speed X holds only its noise (uniform ±0.004 m/s²: deviation 0.008 / √12);
  // the acceleration's ramps give Z a far larger deviation.
  EXPECT_NEAR(r.constDeviation[0], 0.008 / std::sqrt(12.0), 0.001);
  EXPECT_GT(r.accelDeviation[2], 3.0 * r.constDeviation[2]);
  EXPECT_GT(r.leadInDeviation[1], 0.0);
  EXPECT_GE(r.leadInMaxDeviation, r.leadInDeviation[1]);
  // The fourth channel is 12.34 throughout.
  EXPECT_DOUBLE_EQ(r.fourth[0], 12.34);
}

TEST_F(RideMonTravelResultTest, ResultsFeedTheTrendsAndZeroFiguresAreNotCounted) {
  RIDEMONRESULT r{};
  RideMonGetTravelResult(0, r);
  for (int k = 0; k < RIDEMON_TRENDS; ++k) EXPECT_EQ(RideMonRun().trends[k].count, 1) << k;
  EXPECT_NEAR(RideMonRun().trends[1].sum, std::fabs(r.peakJerkAccel), 1e-12);
  EXPECT_NEAR(RideMonRun().trends[5].sum, std::fabs(r.a95ZStop), 1e-12);
  // Slot 1 was never fed: every figure is 0 and no monitor counts it.
  RIDEMONRESULT none{};
  ASSERT_NE(RideMonGetTravelResult(1, none), nullptr);
  for (int k = 0; k < RIDEMON_TRENDS; ++k) EXPECT_EQ(RideMonRun().trends[k].count, 1) << k;
  EXPECT_EQ(none.fourth[3], -9999.0);
  EXPECT_EQ(RideMonGetTravelResult(2, none), nullptr);
}

TEST_F(RideMonTravelResultTest, AFiringMonitorSetsItsMaskAndStatus) {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONRESULT r{};
  RideMonGetTravelResult(0, r);
  // Monitor 4 has seen an average of half this travel's stop jerk over 99 travels before.
  s.trends[4] = RIDEMONTREND{16, 0, 182, true, std::fabs(r.peakJerkDecel) / 2.0, 0.0, 0};
  for (int k = 0; k < 99; ++k) RideMonUpdateTrend(4, std::fabs(r.peakJerkDecel));
  s.trends[4].status = 0;
  RideMonGetTravelResult(0, r);
  EXPECT_EQ(s.firedTrends, 16u);
  EXPECT_EQ(s.trends[4].status, 255);
  RideMonGetTravelResult(0, r);
  EXPECT_EQ(s.firedTrends, 0u);
}

}  // namespace
