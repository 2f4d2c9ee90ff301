// The load smoothing, the rope tensioning and the axis tick rule.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <numeric>

#include "ChartTestFiles.h"
#include "UiTextsForTest.h"
#include "charts/CLoadSmoother.h"
#include "charts/ChartTickStep.h"
#include "charts/RopeTensioning.h"
#include "core/AppGlobals.h"
#include "support/FiguresForUser.h"

namespace {

// One smoother takes the whole curve, because each result depends on the values given before it. A
// new one for each call keeps curves from running into each other.
std::vector<double> Smooth(const std::vector<double>& v) {
  CLoadSmoother smoother;
  std::vector<double> y;
  for (double x : v) y.push_back(smoother.Next(x));
  return y;
}

}  // namespace

// The weights add up to 25 at both checked stages: 1 + 24 for the third value, 23 + 2 once the
// window is full. Samples 3 to 45 are not checked here.
TEST(LoadSmoothing, StartsWithTheFirstValuesAndThenCountsTheNewestTwice) {
  std::vector<double> v(80);
  // The jumps of the remainder on top of a steady rise make neighbouring values differ, so a
  // window shifted by one sample or a wrong weight shows up in the result. The first three values
  // are 0, 4.25 and 8.5.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>((i * 37) % 11) + 0.25 * static_cast<double>(i);
  const std::vector<double> y = Smooth(v);
  EXPECT_DOUBLE_EQ(y[0], v[0]);
  EXPECT_DOUBLE_EQ(y[1], v[1]);
  // With these values (4.25 + 24 × 8.5) / 25 = 8.33.
  EXPECT_NEAR(y[2], (v[1] + 24.0 * v[2]) / 25.0, 1e-12);
  for (std::size_t i = 46; i < v.size(); ++i) {
    // The range ends before v[i], so it holds the 23 values before the newest one: for i = 46
    // these are samples 23 to 45. The start value 0.0 keeps the sum in double.
    const double expected = (std::accumulate(v.begin() + static_cast<long>(i) - 23, v.begin() + static_cast<long>(i), 0.0) + 2.0 * v[i]) / 25.0;
    EXPECT_NEAR(y[i], expected, 1e-9) << "sample " << i;
  }
}

// One inner vector of curves is one rope, with its samples in order; expected has one percentage
// for each rope. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct DEVIATIONCASE {
  const char* name;
  std::vector<std::vector<double>> curves;
  std::vector<double> expected;
};

class TensioningCases : public testing::TestWithParam<DEVIATIONCASE> {};

// A rope's deviation is (mean − rope) / mean in percent, taken at each sample against the mean of
// all ropes and then averaged over the samples. A rope below the mean is therefore positive: 90
// against a mean of 100 gives 10.
TEST_P(TensioningCases, FollowTheMeanOfTheRopes) {
  const DEVIATIONCASE& c = GetParam();
  const std::vector<double> d = TensioningDeviations(c.curves);
  ASSERT_EQ(d.size(), c.expected.size());
  for (std::size_t k = 0; k < d.size(); ++k) EXPECT_NEAR(d[k], c.expected[k], 1e-9) << "rope " << k;
  // At each sample the distances from the mean cancel out, so the averages over the samples must
  // do so too.
  EXPECT_NEAR(std::accumulate(d.begin(), d.end(), 0.0), 0.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TensioningCases,
    testing::Values(
        DEVIATIONCASE{"TwoRopes100And300", {{100, 100, 100}, {300, 300, 300}}, {50.0, -50.0}},
        DEVIATIONCASE{"ThreeEqualRopes", {{80, 90}, {80, 90}, {80, 90}}, {0.0, 0.0, 0.0}},
        // mean 200 → (200−100)/200 = 50 %, mean 100 → (100−150)/100 = −50 %; average 0 % / 0 %
        DEVIATIONCASE{"PerSampleAverage", {{100, 150}, {300, 50}}, {0.0, 0.0}},
        DEVIATIONCASE{"UnevenFour", {{90, 90}, {110, 110}, {100, 100}, {100, 100}}, {10.0, -10.0, 0.0, 0.0}},
        // Samples whose mean is 0 have no percentage and are left out.
        DEVIATIONCASE{"ZeroMeanSamplesSkipped", {{0, 100, 0}, {0, 300, 0}}, {50.0, -50.0}},
        DEVIATIONCASE{"OnlyZeroMeans", {{0, 0}, {0, 0}}, {0.0, 0.0}},
        DEVIATIONCASE{"NoSamples", {{}, {}}, {0.0, 0.0}}),
    [](const testing::TestParamInfo<DEVIATIONCASE>& info) { return info.param.name; });

TEST(OptimalTensioning, ReadsTheRecordingSmoothsItInTheDisplayUnitAndNamesTheSeries) {
  SetUiText(200, QStringLiteral("optimal"));
  QTemporaryDir dir;
  const QString path = dir.filePath("load.TML");
  // Channels 2 and 5 (0-based) at 100 and 300, a third channel without a sensor at 999.
  ASSERT_TRUE(charttest::WriteLoadFile(path, {2, 5}, 60, [](int ch, unsigned) { return ch == 2 ? 100 : ch == 5 ? 300 : 999; }));
  // The factor turns 100 and 300 into 50 and 150, mean 100, which still gives 50 and −50 %: the
  // unit cancels out. Constant curves also pass the smoothing unchanged, so the figures stay
  // exact. The third channel's 999 would shift the mean if it were counted.
  const TENSIONINGRESULT result = ComputeOptimalTensioning(path, 0.5);
  ASSERT_TRUE(result.bLoaded);
  EXPECT_FALSE(result.bStopped);
  // Channels stay 0-based in the result; only the series name counts from 1, so channel 2 is shown
  // as CH 03.
  EXPECT_EQ(result.channels, (std::vector<int>{2, 5}));
  ASSERT_EQ(result.deviations.size(), 2u);
  EXPECT_NEAR(result.deviations[0], 50.0, 1e-9);
  EXPECT_NEAR(result.deviations[1], -50.0, 1e-9);
  EXPECT_EQ(TensioningSeriesName(2, result.deviations[0]), testsupport::FiguresForUser("CH 03 (optimal: 50.0 %)"));
  EXPECT_EQ(TensioningSeriesName(5, result.deviations[1]), testsupport::FiguresForUser("CH 06 (optimal: -50.0 %)"));

  EXPECT_FALSE(ComputeOptimalTensioning(dir.filePath("missing.TML"), 1.0).bLoaded);
  std::stop_source stop;
  // The stop is requested before the call, so the result does not depend on timing.
  stop.request_stop();
  EXPECT_TRUE(ComputeOptimalTensioning(path, 1.0, stop.get_token()).bStopped);
}

// start and end are the pixels of min and max. On a vertical axis start is the larger one, since
// pixels count downwards.
struct TICKCASE {
  double min, max;
  int start, end;
  bool horizontal;
  double scale;
  double increment;
  int decimals;
};

class TickStep : public testing::TestWithParam<TICKCASE> {};

TEST_P(TickStep, GrowsWithTheDisplayScale) {
  const TICKCASE& c = GetParam();
  // The last argument is the step held so far. Its odd values 7.0 and 7 show in the result what
  // the rule left untouched: both on an axis that is too short, only the decimals when the ends
  // are equal.
  const CHARTTICKSTEP step = ChartTickStep(c.min, c.max, c.start, c.end, c.horizontal, c.scale, {7.0, 7});
  // The tolerance is relative to the increment, so an expected 0 has to be met exactly.
  EXPECT_NEAR(step.dIncrement, c.increment, c.increment * 1e-12);
  EXPECT_EQ(step.nDecimals, c.decimals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickStep,
    testing::Values(
        TICKCASE{0, 1, 0, 300, true, 1.0, 0.1, 1},        // 10 ticks of 0.1
        TICKCASE{0, 1, 0, 300, true, 1.5, 0.2, 1},        // 45 px spacing: 6 ticks, raw 0.1667
        TICKCASE{0, 30, 100, 400, true, 1.0, 5.0, 0},     // raw 3 → 5
        TICKCASE{0, 0.9, 0, 300, true, 1.0, 0.1, 1},      // raw 0.09 → z −2, 10 × base with one decimal less
        TICKCASE{-50, 50, 300, 100, false, 1.0, 10.0, 0}, // vertical, 20 px: 10 ticks of 10
        TICKCASE{0, 0.012, 0, 200, false, 1.0, 0.002, 3}, // raw 0.0012 → 2 × 0.001
        TICKCASE{5, 5, 0, 300, true, 1.0, 0.0, 7},        // equal ends: no increment
        TICKCASE{0, 1, 0, 20, true, 1.0, 7.0, 7}));       // shorter than one spacing: unchanged

TEST(TickSpacing, ScaleOneAndAHalfSpacesHorizontalTicksFor45Pixels) {
  // 450 px at 45 px per tick: 10 ticks.
  EXPECT_DOUBLE_EQ(ChartTickStep(0, 10, 0, 450, true, 1.5, {}).dIncrement, 1.0);
  // One pixel less leaves room for only 9 spacings: the raw step 10 / 9 = 1.11 goes up to 2.
  EXPECT_DOUBLE_EQ(ChartTickStep(0, 10, 0, 449, true, 1.5, {}).dIncrement, 2.0);
}
