/*
 * Tests how travel loads are gathered in histograms per direction, how the empty-car peak is found
 * in them and how the load figures follow from both peaks, and then the ranking of ropes by load.
 * The tests work on the one run state behind RideMonRun, which the fixture frees and initialises
 * before each test. Most fill histograms or counters first, call one evaluation and then check
 * both its answer and what it left in the run state. The running flag links the parts: while it is
 * set, new loads are dropped and a second evaluation is refused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonRuntime.h"

namespace {

class RideMonLoadTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Freeing first lets the table tests call SetUp again for each case without carrying
    // histograms or offsets over.
    RideMonFree();
    // 5 and 7 are offsets that no evaluation here produces, so finding them afterwards proves that
    // a failed run left them alone.
    config.loadOffsetUp = 5;
    config.loadOffsetDown = 7;
    for (int k = 1; k < RIDEMON_FLOORS; ++k) config.floorPositions[static_cast<std::size_t>(k)] = 3.0f;
    ASSERT_TRUE(RideMonInit(config));
  }
  void TearDown() override { RideMonFree(); }

  // Travels of one direction: (load in kg, number of travels).
  static void Feed(std::uint16_t* histogram, std::uint16_t& count, const std::vector<std::pair<double, int>>& travels) {
    // The travel count is raised here because RideMonAddLoadSample receives only the histogram,
    // not its counter. Both have to stay in step for the evaluation.
    for (const auto& [load, n] : travels) {
      for (int k = 0; k < n; ++k) {
        RideMonAddLoadSample(histogram, load, RideMonRun().binWidth);
        ++count;
      }
    }
  }

  // Empty car 600 kg up and 402 kg down (bins 200 and 134 at 3 kg), loaded travels above.
  static void FeedTwoPeaks() {
    // The shoulders beside each peak are symmetric, so only the three heavier loads pull the mean
    // above it: 81000 / 120 = 675 kg up and 58680 / 120 = 489 kg down.
    RIDEMONRUNSTATE& s = RideMonRun();
    Feed(s.loadHistUp, s.loadHistUpCount, {{597, 20}, {600, 50}, {603, 20}, {750, 10}, {900, 10}, {1050, 10}});
    Feed(s.loadHistDown, s.loadHistDownCount, {{399, 20}, {402, 50}, {405, 20}, {600, 10}, {750, 10}, {900, 10}});
  }

  RIDEMONCONFIG config;
};

TEST_F(RideMonLoadTest, LoadsLandInTheirBinsAndOddLoadsStayInside) {
  RIDEMONRUNSTATE& s = RideMonRun();
  ASSERT_FLOAT_EQ(s.binWidth, 3.0f);
  // The bin is the load divided by 3 and truncated: 1496.9 / 3 = 498.97 gives 498. Loads past the
  // end go into the last bin, 499, and negative ones into bin 0, while exactly 0 and non-finite
  // loads are not counted.
  const struct {
    double load;
    int bin;  // −1: nothing added
  } cases[] = {{1800.0, 499}, {1497.0, 499}, {1496.9, 498}, {5.9, 1}, {-40.0, 0}, {0.0, -1},
               {std::numeric_limits<double>::quiet_NaN(), -1}, {std::numeric_limits<double>::infinity(), -1}};
  for (const auto& c : cases) {
    std::vector<std::uint16_t> h(RIDEMON_LOAD_BINS, 0);
    RideMonAddLoadSample(h.data(), c.load, s.binWidth);
    int sum = 0;
    for (std::uint16_t v : h) sum += v;
    EXPECT_EQ(sum, c.bin < 0 ? 0 : 1) << c.load;
    if (c.bin >= 0) {
      EXPECT_EQ(h[static_cast<std::size_t>(c.bin)], 1) << c.load;
    }
  }
}

TEST_F(RideMonLoadTest, AFullBinHalvesTheHistogramAndARunningEvaluationSkipsLoads) {
  std::vector<std::uint16_t> h(RIDEMON_LOAD_BINS, 0);
  h[10] = 0xFFFE;
  h[20] = 11;
  // 31 / 3 falls in bin 10, which reaches 0xFFFF and triggers the halving. All bins are halved
  // with truncation, so 11 becomes 5 and the shape of the histogram is kept.
  RideMonAddLoadSample(h.data(), 31.0, 3.0f);
  EXPECT_EQ(h[10], 0x7FFF);
  EXPECT_EQ(h[20], 5);
  RideMonRun().loadKpiRunning = true;
  // 61 / 3 falls in bin 20, which would become 6 if the load were not skipped.
  RideMonAddLoadSample(h.data(), 61.0, 3.0f);
  EXPECT_EQ(h[20], 5);
}

TEST_F(RideMonLoadTest, PeakOfASingleHumpAndItsFailures) {
  std::vector<std::uint16_t> h(RIDEMON_LOAD_BINS, 0), smooth(RIDEMON_LOAD_BINS, 0);
  h[199] = 20;
  h[200] = 50;
  h[201] = 20;
  h[250] = h[300] = h[350] = 10;
  const RIDEMONLOADPEAK p = RideMonFindLoadPeak(h.data(), 1, 3.0f, smooth.data());
  EXPECT_EQ(p.code, 0);
  EXPECT_EQ(p.total, 120u);
  // The count up to the peak includes the peak bin itself: 20 + 50.
  EXPECT_EQ(p.beforePeak, 70u);
  EXPECT_DOUBLE_EQ(p.peakLoad, 600.0);
  EXPECT_DOUBLE_EQ(p.meanLoad, 675.0);  // (199·20 + 200·50 + 201·20 + 250·10 + 300·10 + 350·10) / 120 × 3
  EXPECT_EQ(smooth[200], 50);
  // Width 3: bin 200 holds (20 + 50 + 20) / 3 = 30 in the smoothed copy.
  RideMonFindLoadPeak(h.data(), 3, 3.0f, smooth.data());
  EXPECT_EQ(smooth[200], 30);
  // (0 + 20 + 50) / 3 = 23.3, truncated.
  EXPECT_EQ(smooth[199], 23);

  std::vector<std::uint16_t> empty(RIDEMON_LOAD_BINS, 0);
  EXPECT_EQ(RideMonFindLoadPeak(empty.data(), 1, 3.0f, nullptr).code, -5);
  EXPECT_EQ(RideMonFindLoadPeak(h.data(), 503, 3.0f, nullptr).code, -3);
  std::vector<std::uint16_t> rising(RIDEMON_LOAD_BINS, 0);
  // The counts grow up to the last bin, so there is no falling side that would make a peak.
  for (int j = 0; j < RIDEMON_LOAD_BINS; ++j) rising[static_cast<std::size_t>(j)] = static_cast<std::uint16_t>(j);
  EXPECT_EQ(RideMonFindLoadPeak(rising.data(), 1, 3.0f, nullptr).code, -1);
  std::vector<std::uint16_t> atZero(RIDEMON_LOAD_BINS, 0);
  atZero[0] = 40;
  atZero[5] = 10;
  EXPECT_EQ(RideMonFindLoadPeak(atZero.data(), 1, 3.0f, nullptr).code, -6);
  EXPECT_EQ(RideMonFindLoadPeak(atZero.data(), 3, 3.0f, nullptr).code, -2);
  std::vector<std::uint16_t> lighter(RIDEMON_LOAD_BINS, 0);
  lighter[197] = 5;
  lighter[198] = 10;
  lighter[199] = 20;
  lighter[200] = 50;
  lighter[201] = 2;  // mean 199.4 bins lies below the peak
  EXPECT_EQ(RideMonFindLoadPeak(lighter.data(), 1, 3.0f, nullptr).code, -4);
}

TEST_F(RideMonLoadTest, EmptyHistogramsAnswerMinus505AndKeepTheOffsets) {
  RIDEMONLOADKPI out;
  // The up code counts a hundredfold and the down code is added: −5 for each empty histogram gives
  // −505. With only the up side empty, a later test expects −500.
  EXPECT_EQ(RideMonEvaluateLoadKpi(out), -505);
  EXPECT_EQ(RideMonRun().loadOffsetUp, 5);
  EXPECT_EQ(RideMonRun().loadOffsetDown, 7);
  EXPECT_FLOAT_EQ(out.energy, -9999.0f);
  EXPECT_FALSE(RideMonRun().loadKpiRunning);
}

TEST_F(RideMonLoadTest, ASecondCallWhileOneRunsAnswersMinus9997) {
  FeedTwoPeaks();
  RideMonRun().loadKpiRunning = true;
  RIDEMONLOADKPI out;
  out.balance = 12.0f;
  EXPECT_EQ(RideMonEvaluateLoadKpi(out), RIDEMON_KPI_RUNNING);
  // A refused call still resets the caller's figures, so the 12 does not survive.
  EXPECT_FLOAT_EQ(out.balance, 0.0f);
  EXPECT_EQ(RideMonRun().loadOffsetUp, 5);
  // The flag belongs to the evaluation already under way; a refused call that cleared it would let
  // loads into histograms still being read.
  EXPECT_TRUE(RideMonRun().loadKpiRunning);
}

TEST_F(RideMonLoadTest, TwoPeaksGiveOffsetsBalanceFrictionPayloadAndEnergy) {
  FeedTwoPeaks();
  RIDEMONTIMESTATS& t = RideMonRun().timeStats;
  t.travels = 10;
  t.emptyTravels = 3;
  RIDEMONLOADKPI out;
  ASSERT_EQ(RideMonEvaluateLoadKpi(out), 0);
  const double e = 600.0, f = 402.0;
  // Offsets are the negated empty-car peaks, so adding one to a measured load leaves the payload.
  EXPECT_EQ(out.offsetUp, -600);
  EXPECT_EQ(out.offsetDown, -402);
  EXPECT_EQ(RideMonRun().loadOffsetUp, -600);
  EXPECT_EQ(RideMonRun().loadOffsetDown, -402);
  EXPECT_NEAR(out.balance, f / e * 100.0, 1e-4);
  // Up mean 675 kg, down mean 489 kg, 120 travels each.
  EXPECT_NEAR(out.payload, (675.0 - e) * 0.5 + (489.0 - f) * 0.5, 1e-4);
  EXPECT_EQ(out.friction, 971);  // (600 − 402) × 0.5 × 9.81 = 971.19
  // The mean of both peaks, (600 + 402) / 2.
  EXPECT_EQ(out.emptyLoad, 501);
  EXPECT_NEAR(out.emptyShare, 30.0, 1e-4);
  // Q = 1000 kg, m = 81 kg, l = 501 kg, A = 971 N, 3 m between floors.
  const double g = 9.80665;
  // The bracket is a force of about 5070 N; over 3 m that is 15210 J, and dividing by 3600 gives
  // about 4.23 Wh.
  EXPECT_NEAR(out.energy, (1000 * g - (501 * g - 971 + 81 * g)) * 3.0 / 3600.0, 1e-4);
  EXPECT_NEAR(out.frictionEnergy, 971 * 3.0 / 3600.0, 1e-5);
  EXPECT_FALSE(RideMonRun().loadKpiRunning);
  // The histograms stay for the next evaluation.
  EXPECT_EQ(RideMonRun().loadHistUpCount, 120);
}

TEST_F(RideMonLoadTest, TheEmptyShareComesFromTheCountingOrFromThePeaks) {
  // The last ratio is 0.9 in the cases that must not use it, so a share of 90 would reveal the
  // wrong source.
  const struct {
    bool counting;
    std::uint32_t travels, empty;
    float lastRatio;
    double share;
  } cases[] = {
      {true, 8, 2, 0.9f, 25.0},
      {true, 0, 0, 0.4f, 40.0},               // nothing counted yet: the last kept ratio
      {false, 8, 2, 0.9f, 140.0 / 240.0 * 100},  // travels up to both peaks, 70 of 120 each
  };
  for (const auto& c : cases) {
    SetUp();
    FeedTwoPeaks();
    RIDEMONTIMESTATS& t = RideMonRun().timeStats;
    t.emptyCounting = c.counting;
    t.travels = c.travels;
    t.emptyTravels = c.empty;
    t.lastRatio = c.lastRatio;
    RIDEMONLOADKPI out;
    ASSERT_EQ(RideMonEvaluateLoadKpi(out), 0);
    EXPECT_NEAR(out.emptyShare, c.share, 1e-4) << c.counting << c.travels;
  }
}

TEST_F(RideMonLoadTest, FailedPeaksKeepTheOffsets) {
  // This reference is used after every SetUp below, so RideMonRun has to return the same object
  // across RideMonFree and RideMonInit.
  RIDEMONRUNSTATE& s = RideMonRun();
  struct CASE {
    const char* name;
    std::vector<std::pair<double, int>> up, down;
    int code;
  };
  // In the first case the peaks are 300 kg up and 600 kg down, the wrong way round. In the second
  // the up mean is 52041 / 87 = 598.2 kg, just under its 600 kg peak.
  const CASE cases[] = {
      {"down above up", {{300, 50}, {303, 10}, {900, 10}}, {{600, 50}, {603, 10}, {900, 10}}, RIDEMON_KPI_NO_ORDER},
      {"up mean below peak", {{591, 5}, {594, 10}, {597, 20}, {600, 50}, {603, 2}}, {{402, 50}, {405, 10}, {900, 10}},
       RIDEMON_KPI_MEAN_BELOW_PEAK},
      {"no up travels", {}, {{402, 50}, {405, 10}, {900, 10}}, -500},
  };
  for (const CASE& c : cases) {
    SetUp();
    Feed(s.loadHistUp, s.loadHistUpCount, c.up);
    Feed(s.loadHistDown, s.loadHistDownCount, c.down);
    RIDEMONLOADKPI out;
    EXPECT_EQ(RideMonEvaluateLoadKpi(out), c.code) << c.name;
    EXPECT_EQ(s.loadOffsetUp, 5) << c.name;
    EXPECT_EQ(s.loadOffsetDown, 7) << c.name;
    // A failed evaluation must release the flag too, or later loads would be dropped and later
    // calls refused.
    EXPECT_FALSE(s.loadKpiRunning) << c.name;
  }
}

TEST_F(RideMonLoadTest, AFullTravelCountClearsTheHistogramsAfterTheFigures) {
  FeedTwoPeaks();
  RIDEMONRUNSTATE& s = RideMonRun();
  // Only the down counter is full, yet both directions are cleared, and only once the figures have
  // been taken.
  s.loadHistDownCount = 0xFFFF;
  RIDEMONLOADKPI out;
  ASSERT_EQ(RideMonEvaluateLoadKpi(out), 0);
  EXPECT_EQ(out.offsetUp, -600);
  EXPECT_EQ(s.loadHistUpCount, 0);
  EXPECT_EQ(s.loadHistDownCount, 0);
  EXPECT_EQ(s.loadHistUp[200], 0);
  EXPECT_EQ(s.loadSmoothDown[134], 0);
}

// Means per rope for a travel whose least loaded (up) or most loaded (down) rope is `rope`.
std::vector<double> RideMonRopeMeans(int rope, bool least) {
  // The base values all differ, so the opposite extreme is also unambiguous: with rope index 3 set
  // to 400, index 2 at 510 is the most loaded.
  std::vector<double> means = {500, 505, 510, 515};
  means[static_cast<std::size_t>(rope)] = least ? 400 : 600;
  return means;
}

TEST_F(RideMonLoadTest, ARopeLeastLoadedUpAndMostLoadedDownIsReportedAtTheInterval) {
  RIDEMONRUNSTATE& s = RideMonRun();
  s.ropeChannels = 4;
  s.kpiInterval = 100;
  struct CASE {
    int mostDown;  // travels out of 200 in which rope 2 is the most loaded going down
    int rope;
  };
  for (const CASE& c : {CASE{110, 2}, CASE{90, -1}}) {
    s.ropeStats[0] = s.ropeStats[1] = RIDEMONROPESTATS{};
    // Direction 1 is counted in ropeStats[0] and direction 2 in ropeStats[1]. Rope index 1 is
    // least loaded in 60 of the 100 up travels.
    for (int k = 0; k < 100; ++k) RideMonRankRopes(1, RideMonRopeMeans(k < 60 ? 1 : 3, true).data());
    for (int k = 0; k < 200; ++k) {
      // Cleared before each call, so the anomaly bit checked after the loop can only come from the
      // 300th travel.
      s.event.low = 0;
      RideMonRankRopes(2, RideMonRopeMeans(k < c.mostDown ? 1 : 0, false).data());
      if (k == 198) {
        EXPECT_EQ(s.anomalousRope, -1);  // 299 travels: not a multiple of 100
      }
    }
    EXPECT_EQ(s.ropeStats[0].least[1], 60);
    EXPECT_EQ(s.ropeStats[1].most[1], c.mostDown);
    // Ropes are reported counting from 1, so index 1 is rope 2. Being most loaded in 110 of 200
    // down travels is enough, 90 of 200 is not, and −1 means no rope.
    EXPECT_EQ(s.anomalousRope, c.rope);
    EXPECT_EQ((s.event.low & RIDEMON_EV_ROPE_ANOMALY) != 0, c.rope > 0);
  }
}

TEST_F(RideMonLoadTest, ACounterReaching2000HalvesItsDirection) {
  RIDEMONRUNSTATE& s = RideMonRun();
  s.ropeChannels = 4;
  s.ropeStats[0].travels = 3000;
  s.ropeStats[0].least[3] = 1999;
  s.ropeStats[0].most[0] = 801;
  s.ropeStats[1].travels = 77;
  RideMonRankRopes(1, RideMonRopeMeans(3, true).data());  // rope 4 least, rope 3 most
  // The travel is counted before the halving: 1999 + 1 = 2000 becomes 1000, 3001 becomes 1500, and
  // the single new count of rope 3 drops to 0. The other direction keeps its 77.
  EXPECT_EQ(s.ropeStats[0].travels, 1500u);
  EXPECT_EQ(s.ropeStats[0].least[3], 1000);
  EXPECT_EQ(s.ropeStats[0].most[0], 400);
  EXPECT_EQ(s.ropeStats[0].most[2], 0);
  EXPECT_EQ(s.ropeStats[1].travels, 77u);
}

}  // namespace
