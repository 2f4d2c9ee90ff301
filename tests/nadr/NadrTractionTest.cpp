// The traction test: the lowest rope load before the load rises again, the factors, payloads
// and verdicts, on generated recordings and on constructed load rows. Expected values are
// worked by hand (factor = CW / lowest load, dynamic = factor ^ (1 / (v / 10 + 1))).
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"
#include "sim/SimNadrKindScripts.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lift of the worked example: car 1000 kg, counterweight 1500 kg, rated load 1000 kg,
// 1 m/s; required traction G = (1.25 × 1000 + 1000) / 1500 = 1.5.
void SetTractionLift(CNadrEval& eval, double ratedLoad = 1000.0) {
  eval.numbers.weightCar = 1000.0;
  eval.numbers.weightCW = 1500.0;
  eval.numbers.ratedLoad = NadrEnteredNumber(ratedLoad);
  eval.numbers.ratedSpeed = 1.0;
  eval.numbers.ropeCount = 4.0;
  eval.suspensionRatio = 1.0;
  eval.testLoadFactor = 1.25;
  eval.paramsSet = true;
}

// Levels held for a number of samples each.
std::vector<double> Steps(std::initializer_list<std::pair<double, int>> steps) {
  std::vector<double> row;
  for (const auto& [level, count] : steps) row.insert(row.end(), static_cast<std::size_t>(count), level);
  return row;
}

bool EvaluateRows(CNadrEval& eval, const std::vector<double>& s, const std::vector<double>& r, double dt) {
  return eval.EvaluateTraction(s.data(), r.data(), static_cast<int>(r.size()), eval.traction, dt,
                               eval.numbers.weightCar, eval.numbers.weightCW, eval.numbers.ratedLoad,
                               eval.numbers.ratedSpeed);
}

TEST(NadrTraction, AGeneratedSlipGivesTheWorkedExample) {
  QTemporaryDir dir;
  const QString path = dir.filePath("LOAD0000.TML");
  SIMLOADFILE file;
  file.load = SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3);  // minimum 937.5 kg, back to 1000 kg
  file.ropes = 4;
  ASSERT_TRUE(SimWriteLoadFile(path, file));

  CNadrEval eval;
  SetTractionLift(eval);
  ASSERT_TRUE(eval.LoadLoadFile(path, 1));
  eval.verdictEN81 = eval.verdictA17 = eval.verdictSS550 = false;
  ASSERT_TRUE(eval.Evaluate(NADRTEST_TRACTION));
  const NADRTRACTIONRESULT& t = eval.traction;
  EXPECT_TRUE(t.valid);
  EXPECT_EQ(t.riseIndex, eval.channels.rowCount[1]);  // the load only returns to its start
  EXPECT_NEAR(t.minLoad, 937.5, 0.5);
  EXPECT_NEAR(t.tractionFactor, 1.6, 0.001);
  EXPECT_NEAR(t.loadDifference, 1500.0 - 937.5, 0.5);
  EXPECT_EQ(t.staticTractionFactor, t.tractionFactor);
  EXPECT_NEAR(t.dynamicTractionFactor, 1.53308, 0.001);
  EXPECT_NEAR(t.staticMaxPayload, 1400.0, 1.5);
  EXPECT_NEAR(t.dynamicMaxPayload, 1299.61, 1.5);
  EXPECT_NEAR(t.staticPayloadRatio, 1.40, 0.002);
  EXPECT_NEAR(t.dynamicPayloadRatio, 1.30, 0.002);
  // Payloads and ratios are held in single precision.
  EXPECT_EQ(t.staticMaxPayload, static_cast<double>(static_cast<float>(t.staticMaxPayload)));
  EXPECT_EQ(t.dynamicPayloadRatio, static_cast<double>(static_cast<float>(t.dynamicPayloadRatio)));
  EXPECT_TRUE(eval.verdictEN81 && eval.verdictA17 && eval.verdictSS550);
  for (int standard : {NADRSTANDARD_EN81, NADRSTANDARD_A17, NADRSTANDARD_SS550}) {
    EXPECT_TRUE(eval.CheckStaticTraction(standard)) << standard;
    EXPECT_TRUE(eval.CheckDynamicTraction(standard)) << standard;
  }
  EXPECT_FALSE(eval.CheckStaticTraction(NADRSTANDARD_NONE));
  EXPECT_FALSE(eval.CheckDynamicTraction(NADRSTANDARD_NONE));

  // Without the lift's parameters there is no evaluation.
  CNadrEval bare;
  ASSERT_TRUE(bare.LoadLoadFile(path, 1));
  EXPECT_FALSE(bare.Evaluate(NADRTEST_TRACTION));
}

// A constant load level is its own lowest level: the factor is CW / level exactly.
TEST(NadrTraction, FactorsPayloadsAndVerdictsFollowTheLowestLoad) {
  struct CASE {
    double level;  // kg
    double rated;
    bool valid;
    double dynamic;
    double staticPayload, dynamicPayload, staticRatio, dynamicRatio;
    bool staticPasses, dynamicPasses;
  };
  const CASE cases[] = {
      // T = 1.6: the worked example.
      {937.5, 1000, true, 1.5330758, 1400.0, 1299.6137, 1.4, 1.2996137, true, true},
      // T = 2 at 1 m/s: 2^(1/1.1).
      {750.0, 1000, true, 1.8778618, 2000.0, 1816.7927, 2.0, 1.8167927, true, true},
      // T = 50 is above G but not below 50; the dynamic factor 50^(1/1.1) = 35.04 passes.
      {30.0, 1000, true, 35.036296, 74000.0, 51554.44, 74.0, 51.55444, false, true},
      // Without a rated load (never entered) there are no ratios, and no check holds: the
      // factor needed to hold 125 % of it is not known.
      {937.5, 0, true, 1.5330758, 1400.0, 1299.6137, kNaN, kNaN, false, false},
      // T = 1.4 is below G = 1.5; 1.4^(1/1.1) = 1.3578 is below 1500 / 1000.
      {1500.0 / 1.4, 1000, true, 1.3578246, 1100.0, 1036.7369, 1.1, 1.0367369, false, false},
      // T = 100.5: no result.
      {1500.0 / 100.5, 1000, false, 0, 0, 0, 0, 0, false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.level);
    CNadrEval eval;
    SetTractionLift(eval, c.rated);
    eval.verdictEN81 = eval.verdictA17 = eval.verdictSS550 = true;
    const std::vector<double> load(3000, c.level);
    ASSERT_EQ(EvaluateRows(eval, load, load, 0.001), c.valid);
    const NADRTRACTIONRESULT& t = eval.traction;
    EXPECT_EQ(t.valid, c.valid);
    EXPECT_EQ(t.riseIndex, 3000);
    EXPECT_NEAR(t.minLoad, c.level, 1e-9);
    EXPECT_NEAR(t.tractionFactor, 1500.0 / c.level, 1e-9);
    if (!c.valid) {
      EXPECT_TRUE(eval.verdictEN81 && eval.verdictA17 && eval.verdictSS550);  // unchanged
      continue;
    }
    EXPECT_NEAR(t.dynamicTractionFactor, c.dynamic, 2e-4 * c.dynamic);
    EXPECT_NEAR(t.staticMaxPayload, c.staticPayload, 1e-3 * c.staticPayload);
    EXPECT_NEAR(t.dynamicMaxPayload, c.dynamicPayload, 2e-4 * c.dynamicPayload);
    if (std::isnan(c.staticRatio)) {
      EXPECT_TRUE(std::isnan(t.staticPayloadRatio));
      EXPECT_TRUE(std::isnan(t.dynamicPayloadRatio));
    } else {
      EXPECT_NEAR(t.staticPayloadRatio, c.staticRatio, 1e-4 * (c.staticRatio + 1));
      EXPECT_NEAR(t.dynamicPayloadRatio, c.dynamicRatio, 2e-4 * (c.dynamicRatio + 1));
    }
    EXPECT_EQ(eval.CheckStaticTraction(NADRSTANDARD_A17), c.staticPasses);
    EXPECT_EQ(eval.CheckDynamicTraction(NADRSTANDARD_EN81), c.dynamicPasses);
    const bool verdict = c.staticPasses && c.dynamicPasses;
    EXPECT_EQ(eval.verdictEN81, verdict);
    EXPECT_EQ(eval.verdictA17, verdict);
    EXPECT_EQ(eval.verdictSS550, verdict);
  }
}

// Where the rise is found and how wide the average of the lowest load is, on load rows of
// steps (smoothed row = load row); positions worked from the windows by hand.
TEST(NadrTraction, TheRiseEndsTheSearchAndSetsTheWidth) {
  struct CASE {
    const char* name;
    std::vector<double> load;
    double dt;
    bool valid;
    int riseIndex;
    double minLoad;
  };
  const CASE cases[] = {
      // Above 1.25 × the start level at the step: rise 3000, average over 1.25 s.
      {"first rise", Steps({{1000, 1500}, {900, 1500}, {1300, 1500}}), 0.001, true, 3000, 900},
      // 1100 is below 1250 but the half-second mean passes 1.2 × 900 once more than 450 of
      // its 500 samples are at 1100: from position 3201.
      {"second rise", Steps({{1000, 1500}, {900, 1500}, {1100, 1500}}), 0.001, true, 3201, 900},
      // No rise and 0.35 s from the lowest point (2250) to the end: the average spans the
      // 0.35 s; a second-long one would not fit into the dip (940.1).
      {"no rise, short rest", Steps({{1000, 2000}, {900, 600}}), 0.001, true, 2600, 900},
      // 100 samples at 100/s: no rise searched although the load rises at 80. Lowest
      // half-second mean at 55 (samples 30..79), width 45: samples 35..79 = 41000 / 45.
      {"100 samples", Steps({{1000, 40}, {900, 40}, {1300, 20}}), 0.01, true, 100, 41000.0 / 45.0},
      // A negative load rises at its lowest point itself (-100 > 1.25 × -100): nothing to
      // average, no result.
      {"rise at the lowest point", std::vector<double>(3000, -100.0), 0.001, false, 251, 1e10},
      // Too short for one half-second mean.
      {"too short", std::vector<double>(400, 1000.0), 0.001, false, 400, 1e10},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CNadrEval eval;
    SetTractionLift(eval);
    EXPECT_EQ(EvaluateRows(eval, c.load, c.load, c.dt), c.valid);
    EXPECT_EQ(eval.traction.valid, c.valid);
    EXPECT_EQ(eval.traction.riseIndex, c.riseIndex);
    EXPECT_NEAR(eval.traction.minLoad, c.minLoad, 1e-6);
  }
}

}  // namespace
