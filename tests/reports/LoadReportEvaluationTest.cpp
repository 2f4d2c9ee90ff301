// The results the load reports evaluate: the spread of single weights, the tensioning
// comparison with the service-life gain and its clamp rule, balancing and traction with their
// guarded divisions, and the calibration period.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "reports/BalancingText.h"
#include "reports/LoadReportEvaluation.h"

namespace {

LOADCHANNELS Channels(std::initializer_list<int> channels) {
  LOADCHANNELS active{};
  for (int c : channels) active[c - 1] = true;
  return active;
}

// A figure that must have a meaning; NaN (failing every comparison) when it has none.
template <class T>
double LoadEvalFigure(const std::optional<T>& value) {
  EXPECT_TRUE(value.has_value());
  return value ? static_cast<double>(*value) : std::nan("");
}

TEST(LoadReportEvaluation, RopeServiceLifeComesInQuarterStepsAndItsGainFollowsTheClampRule) {
  // L(q) = 170.75 e^(-2.151 q), rounded down to a multiple of 0.25.
  const std::pair<float, float> lives[] = {{0.0f, 170.75f}, {0.01f, 167.0f}, {0.02f, 163.5f},
                                           {0.05f, 153.25f}, {0.3f, 89.5f}};
  for (const auto& [q, life] : lives) EXPECT_FLOAT_EQ(RopeServiceLife(q), life) << q;

  struct Case {
    float before, after, gain;
  } const cases[] = {
      {0.02f, 0.01f, 3.5f},     // both below 0.05: used as they are
      {0.5f, 0.02f, 63.75f},    // clamped to 0.3 and 0.05
      {0.4f, 0.35f, RopeServiceLife(0.35f) - RopeServiceLife(0.4f)},  // both above 0.3: unclamped
      {0.01f, 0.02f, -3.5f},    // a tighter spread before: a loss
      {0.0209f, 0.0101f, 3.5f}, // cut to three decimals first
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(RopeServiceLifeGain(c.before, c.after), c.gain) << c.before;
}

TEST(LoadReportEvaluation, SingleWeightsGiveTotalAverageAndSpreadOfTheActiveRopes) {
  LOADWEIGHTS w{};
  w[1] = 500;  // channel 2
  w[4] = 520;  // channel 5
  w[8] = 480;  // channel 9
  w[11] = 7000;  // inactive: a weight no rope carries, in no figure
  w[0] = -300;   // inactive too
  const SINGLEWEIGHTSEVAL e = EvaluateSingleWeights(w, Channels({2, 5, 9}));
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.total), 1500);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.average), 500);
  // |500 - 500| + |520 - 500| + |480 - 500| = 40, over 3 ropes 13.33 kg: 2.67 % of 500.
  EXPECT_NEAR(LoadEvalFigure(e.avdevload), 40.0 / 3, 1e-9);
  EXPECT_NEAR(LoadEvalFigure(e.avdev), 40.0 / 3 / 500 * 100, 1e-9);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.maxdevload), 40);
  EXPECT_NEAR(LoadEvalFigure(e.maxdev), 40.0 / 520 * 100, 1e-9);

  // Unloaded ropes deviate by 0 kg, but by no percentage of an average of 0.
  const SINGLEWEIGHTSEVAL zero = EvaluateSingleWeights(LOADWEIGHTS{}, Channels({1, 2}));
  EXPECT_DOUBLE_EQ(LoadEvalFigure(zero.avdevload), 0);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(zero.maxdevload), 0);
  EXPECT_FALSE(zero.avdev.has_value());
  EXPECT_FALSE(zero.maxdev.has_value());
  // No active sensor: no figure at all, not a total or an average of 0.
  const SINGLEWEIGHTSEVAL none = EvaluateSingleWeights(w, LOADCHANNELS{});
  for (const std::optional<double>* figure : {&none.total, &none.average, &none.avdevload, &none.maxdevload, &none.avdev, &none.maxdev})
    EXPECT_FALSE(figure->has_value());
}

TEST(LoadReportEvaluation, TensioningCountsTheActiveChannelsOnly) {
  // The weights of the load-device file ADJUST.TML: 300, 350, ... 850 kg before and 560, 557,
  // ... 527 kg after on channels 1 to 12; active are channels 1, 2, 6 and 12.
  LOADWEIGHTS before{}, after{};
  for (int i = 0; i < 12; ++i) {
    before[i] = static_cast<std::int16_t>(300 + 50 * i);
    after[i] = static_cast<std::int16_t>(560 - 3 * i);
  }
  const TENSIONINGEVAL e = EvaluateTensioning(before, after, Channels({1, 2, 6, 12}));
  // Before: 300 350 550 850, mean 2050 / 4 = 512.5; |dev| 212.5 162.5 37.5 337.5, mean 187.5.
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.averageBefore), 512.5);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.avdevloadBefore), 187.5);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.maxdevloadBefore), 550);
  EXPECT_NEAR(LoadEvalFigure(e.avdevBefore), 187.5 / 512.5 * 100, 1e-9);  // 36.59 %
  EXPECT_NEAR(LoadEvalFigure(e.maxdevBefore), 550.0 / 850 * 100, 1e-9);  // 64.71 %
  // After: 560 557 545 527, mean 2189 / 4 = 547.25; |dev| 12.75 9.75 2.25 20.25, mean 11.25.
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.averageAfter), 547.25);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.avdevloadAfter), 11.25);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.maxdevloadAfter), 33);
  EXPECT_NEAR(LoadEvalFigure(e.avdevAfter), 11.25 / 547.25 * 100, 1e-9);  // 2.06 %
  // Spreads 550 / 512.5 = 1.073 -> clamped 0.3, and 33 / 547.25 = 0.0603 -> cut to 0.060:
  // L(0.060) = 150.0, L(0.3) = 89.5, a gain of 60.5 %.
  EXPECT_FLOAT_EQ(static_cast<float>(LoadEvalFigure(e.gain)), 60.5f);
}

TEST(LoadReportEvaluation, TensioningComparesBeforeAndAfter) {
  LOADWEIGHTS before{}, after{};
  // Spread before (600 - 400) / 500 = 0.4 -> clamped 0.3; after (505 - 495) / 500 = 0.02 -> 0.05.
  before[0] = 400, before[1] = 500, before[2] = 600;
  after[0] = 495, after[1] = 500, after[2] = 505;
  const TENSIONINGEVAL e = EvaluateTensioning(before, after, Channels({1, 2, 3}));
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.averageBefore), 500);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.maxdevloadBefore), 200);
  EXPECT_DOUBLE_EQ(LoadEvalFigure(e.maxdevloadAfter), 10);
  EXPECT_NEAR(LoadEvalFigure(e.avdevBefore), 200.0 / 3 / 500 * 100, 1e-9);
  EXPECT_NEAR(LoadEvalFigure(e.maxdevBefore), 200.0 / 600 * 100, 1e-9);
  EXPECT_FLOAT_EQ(static_cast<float>(LoadEvalFigure(e.gain)), 63.75f);

  // No active sensor: no figure and no gain, not 0 % or a percentage mark.
  const TENSIONINGEVAL none = EvaluateTensioning(before, after, LOADCHANNELS{});
  for (const std::optional<double>* figure :
       {&none.averageBefore, &none.averageAfter, &none.avdevloadBefore, &none.avdevloadAfter, &none.maxdevloadBefore,
        &none.maxdevloadAfter, &none.avdevBefore, &none.avdevAfter, &none.maxdevBefore, &none.maxdevAfter})
    EXPECT_FALSE(figure->has_value());
  EXPECT_FALSE(none.gain.has_value());
  // Unloaded ropes deviate by 0 kg, by no percentage, and their spread gains nothing to tell.
  const TENSIONINGEVAL unloaded = EvaluateTensioning(LOADWEIGHTS{}, LOADWEIGHTS{}, Channels({1, 2}));
  EXPECT_DOUBLE_EQ(LoadEvalFigure(unloaded.avdevloadAfter), 0);
  EXPECT_FALSE(unloaded.avdevAfter.has_value());
  EXPECT_FALSE(unloaded.maxdevAfter.has_value());
  EXPECT_FALSE(unloaded.gain.has_value());
}

// By hand: car 1000 kg, counterweight 1450 kg, rated load 1000 kg give the balance 0.45 and the
// static traction 1450 / 1000 = 1.45 with 1.45 x 1450 - 1000 = 1102.5 kg; at 1 m/s the dynamic
// traction 1.45^(1 / 1.1) = 1.40184 with 1.40184 x 1450 - 1000 = 1032.67 kg. A traction ratio 2/1
// doubles the car: 1450 / 2000 = 0.725, 0.725 x 1450 - 1000 = 51.25 kg. A figure without
// meaning (no car, a ratio over 0, a counterweight of 0, no rated speed) is empty; the balance
// has none without any one of the three weights.
TEST(LoadReportEvaluation, BalanceAndTractionGuardTheirDivisions) {
  using OPT = std::optional<double>;
  struct Case {
    const char* name;
    double car, cw, rated;
    bool ratio;
    double num, den, speed;
    OPT balance;
    OPT staticTraction, dynamicTraction, staticMaxLoad, dynamicMaxLoad;
  } const cases[] = {
      {"plain", 1000, 1450, 1000, false, 0, 0, 1.0, 0.45, 1.45, 1.40184, 1102.5, 1032.67},
      {"rated 0", 1000, 1450, 0, false, 0, 0, 1.0, {}, 1.45, 1.40184, 1102.5, 1032.67},
      {"ratio 2/1", 1000, 1450, 1000, true, 2, 1, 0.0, 0.45, 0.725, {}, 51.25, {}},
      {"ratio over 0", 1000, 1450, 1000, true, 2, 0, 1.0, 0.45, {}, {}, {}, {}},
      {"no car", 0, 1450, 1000, false, 0, 0, 1.0, {}, {}, {}, {}, {}},
      {"no counterweight", 1000, 0, 1000, false, 0, 0, 1.0, {}, {}, {}, {}, {}},
  };
  const auto expectNear = [](const OPT& value, const OPT& expected, double tolerance, const char* what) {
    ASSERT_EQ(value.has_value(), expected.has_value()) << what;
    if (expected) EXPECT_NEAR(*value, *expected, tolerance) << what;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TRACTIONEVAL e = EvaluateTraction(c.car, c.cw, c.rated, c.ratio, c.num, c.den, c.speed);
    expectNear(e.balance, c.balance, 1e-12, "balance");
    expectNear(e.staticTraction, c.staticTraction, 1e-12, "static traction");
    expectNear(e.dynamicTraction, c.dynamicTraction, 1e-5, "dynamic traction");
    expectNear(e.staticMaxLoad, c.staticMaxLoad, 1e-9, "static maximum load");
    expectNear(e.dynamicMaxLoad, c.dynamicMaxLoad, 0.01, "dynamic maximum load");
  }
}

TEST(LoadReportEvaluation, ATwoYearDeviceIsCalibratedFor730DaysUnlessTheDefaultIsLonger) {
  EXPECT_EQ(CalibrationLimitDays(365, false), 365);
  EXPECT_EQ(CalibrationLimitDays(365, true), 730);
  EXPECT_EQ(CalibrationLimitDays(1000, true), 1000);
}

}  // namespace

// The text both reports print. By hand: (530 - 300) / 400 = 0.575, which in double is a hair
// below 0.575, so 57.499... % prints "57" (in single precision it would be 57.5 and "58");
// (500 - 501) / 400 = -0.25 % rounds to zero and prints "0", not "-0"; without any one of the
// three weights the factor means nothing.
TEST(BalancingPercentText, OneFactorOneRoundingOneText) {
  const struct {
    double car, cw, rated;
    const char* text;
  } cases[] = {
      {300, 530, 400, "57"},  {1000, 1450, 1000, "45"}, {501, 500, 400, "0"},  {501, 500, 1000, "0"},
      {500, 501, 400, "0"},   {1500, 1000, 1000, "-50"}, {1006, 1000, 1000, "-1"}, {0, 530, 400, "-"},
      {300, 0, 400, "-"},     {300, 530, 0, "-"},       {0, 0, 0, "-"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BalancingPercentText(c.car, c.cw, c.rated).toStdString(), c.text) << c.car << " " << c.cw << " " << c.rated;
}
