// The brake tests' evaluation entry and verdicts, and the unintended-movement analysis on
// analytic movements (reference: tests/tools/nadr_uim_reference.py) and on a generated run.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrUimTiming.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/NadrCodes.h"

namespace {

constexpr double kUimTestG = 9.80665;

// An analytic movement as the reference script builds it: at rest for `rest` samples, up at
// `accel` for `up` s, braked at `brake` to rest; x = dt × running sum of v.
struct UIMMOVE {
  int rest = 200;
  double accel = 0.5, up = 1.0, brake = 2.0;
  int n = 2000;
};
struct UimRows {
  std::vector<double> v, x;
  explicit UimRows(const UIMMOVE& m, double dt = 0.001) : v(static_cast<std::size_t>(m.n)), x(v.size()) {
    for (int k = 0; k < m.n; ++k) {
      const double t = (k - m.rest) * dt;
      v[k] = t <= 0.0 ? 0.0 : t <= m.up ? m.accel * t : std::max(m.accel * m.up - m.brake * (t - m.up), 0.0);
      x[k] = k == 0 ? 0.0 : x[k - 1] + v[k] * dt;
    }
  }
};

// The lift of the worked example: car 1000, counterweight 1450, rated 1000 kg, k 1.25, ρ 1.
struct UIMLIFT {
  double car = 1000.0, cw = 1450.0, tie = 0.0, rated = 1000.0, k = 1.25, ratio = 1.0;
};

bool RunUim(CNadrEval& eval, const UimRows& rows, const UIMLIFT& lift, double forceUsed, double ownForce,
            double dt = 0.001) {
  eval.brake.brakeForce = {ownForce};
  eval.uim.brakeForceUsed = forceUsed;
  // A weight of 0 was never entered.
  return eval.AnalyseUimRun(rows.v.data(), rows.x.data(), static_cast<int>(rows.v.size()), eval.uim, dt,
                            NadrEnteredNumber(lift.car), NadrEnteredNumber(lift.cw), lift.tie,
                            NadrEnteredNumber(lift.rated), 0.0, 0.0, lift.k, lift.ratio);
}

QJsonArray UimReferenceCases() {
  QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/nadr/uim_reference.json");
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray();
}

// The generator's brake run loaded as the loader does, with the lift parameters set.
struct GeneratedTest {
  CNadrEval eval;
  explicit GeneratedTest(const SIMKINEMATICS& script) {
    const std::vector<double> a = SimVerticalAcceleration(script, 6000.0, 7);
    const int n = static_cast<int>(a.size());
    EXPECT_TRUE(eval.AllocChannel(0, n, 1.0 / 6000.0));
    std::copy(a.begin(), a.end(), eval.Row(0));
    EXPECT_TRUE(eval.DeriveAccelRows(0));
    eval.numbers.weightCar = 1000.0;
    eval.numbers.weightCW = 1450.0;
    eval.numbers.ratedLoad = 1000.0;
    eval.numbers.ratedSpeed = 1.0;
    eval.testLoadFactor = 1.25;
    eval.suspensionRatio = 1.0;
    eval.paramsSet = true;
  }
};

SIMKINEMATICS BrakeScript(double speed, double runTime, double rest = 4.0) {
  SIMKINEMATICS script;
  script.restBefore = rest;
  script.speed = speed;
  script.runTime = runTime;
  script.deceleration = 2.0;
  script.restAfter = 2.5 * rest;
  script.noise = 0.01;
  return script;
}

}  // namespace

TEST(NadrUimRun, AnalyticMovementsMatchTheReference) {
  const QJsonArray cases = UimReferenceCases();
  ASSERT_EQ(cases.size(), 9) << "tests/data/nadr/uim_reference.json missing";
  const char* const fields[] = {"maxSpeed", "reactionTime", "measuredStoppingDistance", "speedRated", "speed125",
                                "stoppingDistanceRated", "stoppingDistance125", "brakeForceUsed"};
  for (const QJsonValue& item : cases) {
    const QJsonObject in = item["input"].toObject();
    const QJsonObject expected = item["expected"].toObject();
    SCOPED_TRACE(item["name"].toString().toStdString());
    UIMMOVE move;
    move.rest = in["rest"].toInt();
    move.accel = in["accel"].toDouble();
    move.up = in["up"].toDouble();
    move.brake = in["brake"].toDouble();
    move.n = in["n"].toInt();
    UIMLIFT lift;
    lift.car = in["car"].toDouble();
    lift.cw = in["cw"].toDouble();
    lift.tie = in["tie"].toDouble();
    lift.rated = in["rated"].toDouble();
    lift.k = in["k"].toDouble();
    lift.ratio = in["ratio"].toDouble();
    CNadrEval eval;
    eval.verdictA17 = eval.verdictEN81 = eval.verdictSS550 = false;
    const bool valid = expected["valid"].toBool();
    const bool judged = expected["judged"].toBool();
    EXPECT_EQ(RunUim(eval, UimRows(move), lift, in["forceUsed"].toDouble(), in["ownForce"].toDouble()), valid);
    EXPECT_EQ(eval.uim.valid, valid);
    EXPECT_EQ((eval.uim.blocked & NADRUIM_WEIGHTS_CONTRADICTED) != 0, expected["contradicted"].toBool());
    if (valid) EXPECT_EQ(eval.uim.blocked == 0, judged);
    for (const char* field : fields) {
      if (!expected.contains(field)) continue;
      const double value = field == std::string_view("maxSpeed") ? eval.uim.maxSpeed
                           : field == std::string_view("reactionTime") ? eval.uim.reactionTime
                           : field == std::string_view("measuredStoppingDistance") ? eval.uim.measuredStoppingDistance
                           : field == std::string_view("speedRated") ? eval.uim.speedRated
                           : field == std::string_view("speed125") ? eval.uim.speed125
                           : field == std::string_view("stoppingDistanceRated") ? eval.uim.stoppingDistanceRated
                           : field == std::string_view("stoppingDistance125") ? eval.uim.stoppingDistance125
                                                                              : eval.uim.brakeForceUsed;
      EXPECT_NEAR(value, expected[field].toDouble(), 1e-9) << field;
    }
    const QJsonArray notCalculated = expected["notCalculated"].toArray();
    for (const QJsonValue& field : notCalculated) {
      const QString name = field.toString();
      const double value = name == "speedRated" ? eval.uim.speedRated
                           : name == "speed125" ? eval.uim.speed125
                           : name == "stoppingDistanceRated" ? eval.uim.stoppingDistanceRated
                                                             : eval.uim.stoppingDistance125;
      EXPECT_TRUE(std::isnan(value)) << name.toStdString();
    }
    EXPECT_EQ(eval.verdictA17, judged && expected["verdictA17"].toBool());
    EXPECT_EQ(eval.verdictEN81, judged);
    EXPECT_EQ(eval.verdictSS550, judged);
  }
}

TEST(NadrUimRun, WorkedExampleByHand) {
  // 0.5 m/s² for 1 s: 75 mm at 0.548 s, so t_r = 0.452 s; α = 0.5 gives J = 450 g / 0.5 - 2450
  // = 6375.98 kg, α_Q = 550 g / 9825.98 = 0.548918, α_125 = 800 g / 10075.98 = 0.778616.
  CNadrEval eval;
  ASSERT_TRUE(RunUim(eval, UimRows({}), {}, -9312.99, -9312.99));
  EXPECT_NEAR(eval.uim.reactionTime, 0.452, 1e-12);
  EXPECT_NEAR(eval.uim.speedRated, (0.452 + 0.523) * 0.548918, 1e-6);
  EXPECT_NEAR(eval.uim.speed125, (0.452 + 0.439) * 0.778616, 1e-6);
  EXPECT_NEAR(eval.uim.speedRated, 0.5352, 5e-5);
  EXPECT_NEAR(eval.uim.speed125, 0.6937, 5e-5);
  EXPECT_NEAR(eval.uim.stoppingDistanceRated, 0.3870, 5e-5);
  EXPECT_NEAR(eval.uim.stoppingDistance125, 0.9157, 5e-5);
  EXPECT_TRUE(eval.verdictA17);
}

TEST(NadrUimRun, DetectionTimeIsTheMillisecondStepThatPasses75mm) {
  // The closed form gives the step of the 1 ms loop for ordinary accelerations.
  for (int i = 0; i <= 3000; ++i) {
    const double alpha = 0.01 * std::pow(10.0, i / 750.0);  // 0.01 .. 100 m/s²
    double tau = 0.0;
    while (!(0.5 * alpha * tau * tau > 0.075)) tau += 0.001;
    ASSERT_NEAR(NadrUimDetectionTime(alpha), tau, 1e-9) << alpha;
  }
  // A tiny acceleration, where the loop would take some 10^8 turns per 1e-10 m/s².
  const double tiny = 1e-12;
  const double tau = NadrUimDetectionTime(tiny);
  EXPECT_GT(0.5 * tiny * tau * tau, 0.075);
  EXPECT_NEAR(tau, std::sqrt(0.15 / tiny), 0.002);
  EXPECT_FALSE(std::isfinite(NadrUimDetectionTime(1e-320)));
}

TEST(NadrUimRun, ANearlyBalancedLoadEndsQuickly) {
  // Rated load one microgram above balance: α_Q of about 1e-12 m/s².
  UIMLIFT lift;
  lift.rated = 450.000000001;
  CNadrEval eval;
  ASSERT_TRUE(RunUim(eval, UimRows({}), lift, -9312.99, -9312.99));
  EXPECT_TRUE(std::isfinite(eval.uim.speedRated));
  EXPECT_TRUE(std::isfinite(eval.uim.stoppingDistanceRated));
  EXPECT_GT(eval.uim.speedRated, 0.0);
}

TEST(NadrUimRun, EndsWithoutResultWhereItCannotGoOn) {
  struct CASE {
    const char* name;
    UIMMOVE move;
    UIMLIFT lift;
    double ownForce;
  };
  UIMMOVE still;
  still.accel = 0.0;  // no velocity above 0: the maximum is its own start
  UIMLIFT noRatio;
  noRatio.ratio = 0.0;
  const CASE cases[] = {
      {"suspension ratio 0", {}, noRatio, -9312.99},
      {"no upward movement", still, {}, -9312.99},
      {"no brake force", {}, {}, 500.0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CNadrEval eval;
    eval.verdictA17 = true;
    eval.verdictEN81 = false;
    EXPECT_FALSE(RunUim(eval, UimRows(c.move), c.lift, 0.0, c.ownForce));
    EXPECT_FALSE(eval.uim.valid);
    EXPECT_TRUE(eval.verdictA17);
    EXPECT_FALSE(eval.verdictEN81);
    for (double value : {eval.uim.speedRated, eval.uim.speed125, eval.uim.stoppingDistanceRated,
                         eval.uim.stoppingDistance125, eval.uim.measuredStoppingDistance})
      EXPECT_TRUE(std::isfinite(value));
  }
}

// Weights with which the loaded car would not move down, or its brake would not stop it, or
// that the recording contradicts: the measured movement and the brake force used stand, each
// movement down the weights allow is calculated, the others are not a number and say why, and
// the verdict bytes stay as they were.
TEST(NadrUimRun, WeightsThatAllowNoMovementDownKeepTheMeasuredFigures) {
  CNadrEval weighed;
  ASSERT_TRUE(RunUim(weighed, UimRows({}), {}, 0.0, -9312.99));
  struct CASE {
    const char* name;
    UIMLIFT lift;
    double ownForce;
    unsigned blocked;
    bool ratedKnown, testKnown;  // speed down with rated / 125 % load calculated
    bool ratedStops, testStops;  // and its stopping distance
  };
  // The own brake force the recording gives with the weights: (m_c + m_w) × -2 m/s² + (m_c - m_w) × g.
  const auto own = [](double car, double cw) { return (car + cw) * -2.0 + (car - cw) * kUimTestG; };
  UIMLIFT pulledUp;  // the counterweight outweighs car and 125 % load
  pulledUp.cw = 3000.0;
  UIMLIFT balanced;  // the counterweight balances car and rated load: only 125 % moves down
  balanced.cw = balanced.car + balanced.rated;
  UIMLIFT nearlyEven;  // car 301, counterweight 300, rated 400 kg: the empty car could not move up
  nearlyEven.car = 301.0;
  nearlyEven.cw = 300.0;
  nearlyEven.rated = 400.0;
  UIMLIFT tinyRated;  // rated load 1.26 kg under a counterweight 630 kg above the car
  tinyRated.car = 1600.0;
  tinyRated.cw = 2230.0;
  tinyRated.rated = 1.26;
  const CASE cases[] = {
      {"counterweight pulls the loaded car up", pulledUp, -9312.99, NADRUIM_NOT_DOWNWARD, false, false, false, false},
      {"rated load balanced", balanced, -9312.99, NADRUIM_NOT_DOWNWARD, false, true, false, true},
      {"brake too weak for rated and 125 %", {}, -1000.0, NADRUIM_NOT_STOPPED, true, true, false, false},
      {"car 301, counterweight 300, rated 400", nearlyEven, own(301.0, 300.0), NADRUIM_WEIGHTS_CONTRADICTED, false,
       false, false, false},
      {"car 1600, counterweight 2230, rated 1.26", tinyRated, own(1600.0, 2230.0), NADRUIM_NOT_DOWNWARD, false, false,
       false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CNadrEval eval;
    eval.verdictA17 = true;
    eval.verdictEN81 = false;
    EXPECT_TRUE(RunUim(eval, UimRows({}), c.lift, 0.0, c.ownForce));
    const NADRUIMRESULT& r = eval.uim;
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.blocked, c.blocked);
    EXPECT_EQ(r.maxSpeed, weighed.uim.maxSpeed);
    EXPECT_EQ(r.reactionTime, weighed.uim.reactionTime);
    EXPECT_EQ(r.measuredStoppingDistance, weighed.uim.measuredStoppingDistance);
    EXPECT_EQ(r.brakeForceUsed, std::min(0.0, c.ownForce));
    EXPECT_EQ(std::isfinite(r.speedRated), c.ratedKnown);
    EXPECT_EQ(std::isfinite(r.speed125), c.testKnown);
    EXPECT_EQ(std::isfinite(r.stoppingDistanceRated), c.ratedStops);
    EXPECT_EQ(std::isfinite(r.stoppingDistance125), c.testStops);
    EXPECT_TRUE(eval.verdictA17);
    EXPECT_FALSE(eval.verdictEN81);
  }
}

// A lift weight never entered (0 kg): the measured movement stands, the movements downward
// are not calculated (not a number), and the verdict bytes stay as they were.
TEST(NadrUimRun, AMissingWeightKeepsTheMeasuredMovementWithoutAVerdict) {
  CNadrEval weighed;
  ASSERT_TRUE(RunUim(weighed, UimRows({}), {}, 0.0, -9312.99));
  UIMLIFT noCar, noCounterweight, noRatedLoad, none;
  noCar.car = 0.0;
  noCounterweight.cw = 0.0;
  noRatedLoad.rated = 0.0;
  none.car = none.cw = none.rated = 0.0;
  for (const UIMLIFT& lift : {noCar, noCounterweight, noRatedLoad, none}) {
    SCOPED_TRACE(testing::Message() << lift.car << " " << lift.cw << " " << lift.rated);
    CNadrEval eval;
    eval.verdictA17 = true;
    eval.verdictEN81 = false;
    EXPECT_TRUE(RunUim(eval, UimRows({}), lift, 0.0, -9312.99));
    EXPECT_TRUE(eval.uim.valid);
    EXPECT_EQ(eval.uim.maxSpeed, weighed.uim.maxSpeed);
    EXPECT_EQ(eval.uim.reactionTime, weighed.uim.reactionTime);
    EXPECT_EQ(eval.uim.measuredStoppingDistance, weighed.uim.measuredStoppingDistance);
    for (double value : {eval.uim.speedRated, eval.uim.speed125, eval.uim.stoppingDistanceRated,
                         eval.uim.stoppingDistance125})
      EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(eval.uim.blocked, 0u);
    EXPECT_TRUE(eval.verdictA17);
    EXPECT_FALSE(eval.verdictEN81);
    EXPECT_EQ(eval.uim.brakeForceUsed, weighed.uim.brakeForceUsed);
  }
  // The brake force used is the signed minimum of the one known and its own, as with every weight.
  for (const double known : {0.0, -7408.0, -11000.0}) {
    CNadrEval eval;
    EXPECT_TRUE(RunUim(eval, UimRows({}), noRatedLoad, known, -9312.99));
    EXPECT_EQ(eval.uim.brakeForceUsed, std::min(known, -9312.99)) << known;
  }
}

TEST(NadrUimRun, A17AllowsStoppingDistancesFrom0To122m) {
  // The measured distance set through the distance row at the stop.
  struct CASE {
    double measured;
    bool a17;
  };
  const double limit = static_cast<double>(1.22f);
  const CASE cases[] = {{limit, true}, {std::nextafter(limit, 2.0), false}, {0.0, true}, {-0.001, false}};
  for (const CASE& c : cases) {
    UimRows rows({});
    const auto stop = static_cast<std::size_t>(std::find(rows.v.begin() + 1300, rows.v.end(), 0.0) - rows.v.begin());
    rows.x[stop] = c.measured;
    CNadrEval eval;
    ASSERT_TRUE(RunUim(eval, rows, {}, -9312.99, -9312.99)) << c.measured;
    EXPECT_EQ(eval.uim.measuredStoppingDistance, c.measured);
    EXPECT_EQ(eval.verdictA17, c.a17) << c.measured;
    EXPECT_TRUE(eval.verdictEN81);
    EXPECT_TRUE(eval.verdictSS550);
  }
}

TEST(NadrBrakeVerdicts, TheForceTestIsStrictUnderA17Only) {
  struct CASE {
    double force, decel125;
    bool a17, en81;
  };
  const double rated = 550.0 * kUimTestG;
  const CASE cases[] = {
      {-9312.99, 0.4, true, true},
      {-rated / 1.15, 0.4, false, true},  // equal: fails
      {std::nextafter(-rated / 1.15, -1e9), 0.4, true, true},
      {-9312.99, -0.1, false, false},  // cannot hold 125 %
      {-9312.99, 0.0, true, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.force << " " << c.decel125);
    CNadrEval eval;
    eval.brake.brakeForce = {c.force};
    eval.brake.staticForceRated = rated;
    eval.brake.deceleration125[0] = c.decel125;
    EXPECT_EQ(eval.CheckBrake(NADRSTANDARD_A17), 1.15 * std::fabs(c.force) > rated);
    EXPECT_TRUE(eval.CheckBrake(NADRSTANDARD_EN81));
    EXPECT_TRUE(eval.CheckBrake(NADRSTANDARD_SS550));
    EXPECT_FALSE(eval.CheckBrake(255));
    EXPECT_FALSE(eval.CheckBrake(3));
    eval.UpdateBrakeVerdicts();
    EXPECT_EQ(eval.verdictA17, c.a17);
    EXPECT_EQ(eval.verdictEN81, c.en81);
    EXPECT_EQ(eval.verdictSS550, c.en81);
  }
}

TEST(NadrBrakeEvaluate, BothBrakeCodesMeasureTheGeneratedRun) {
  // 1 m/s upward, braked at 2 m/s²: F = 2450 × (-2) + (1000 - 1450) g = -9312.99 N.
  for (std::uint8_t code : {std::uint8_t(NADRTEST_EMERGENCY_BRAKE), std::uint8_t(NADRTEST_MACHINE_BRAKE)}) {
    GeneratedTest test(BrakeScript(1.0, 3.0));
    ASSERT_TRUE(test.eval.Evaluate(code)) << int(code);
    ASSERT_TRUE(test.eval.brake.valid);
    EXPECT_NEAR(test.eval.brake.brakeForce[0], -9312.99, 93.0);
    EXPECT_EQ(test.eval.channels.rowCount[12], test.eval.channels.rowCount[0]);
    EXPECT_TRUE(test.eval.verdictA17 && test.eval.verdictEN81 && test.eval.verdictSS550);
  }
}

TEST(NadrBrakeEvaluate, RefusedWithoutParametersOrRows) {
  for (std::uint8_t code : {std::uint8_t(NADRTEST_EMERGENCY_BRAKE), std::uint8_t(NADRTEST_MACHINE_BRAKE),
                            std::uint8_t(NADRTEST_UIM)}) {
    GeneratedTest unset(BrakeScript(1.0, 0.5, 1.0));
    unset.eval.paramsSet = false;
    EXPECT_FALSE(unset.eval.Evaluate(code)) << int(code);
    CNadrEval empty;
    empty.paramsSet = true;
    EXPECT_FALSE(empty.Evaluate(code)) << int(code);
    // A derived row shorter than the recording is not read.
    GeneratedTest shortRow(BrakeScript(1.0, 0.5, 1.0));
    shortRow.eval.channels.rowCount[8] -= 1;
    EXPECT_FALSE(shortRow.eval.Evaluate(code)) << int(code);
  }
}

TEST(NadrUimEvaluate, AGeneratedMovementIsMeasuredAndExtrapolated) {
  // From rest at 1 m/s² to 0.5 m/s and braked at once at 2 m/s²: 75 mm after 0.387 s, the
  // maximum at 0.5 s (t_r 0.113 s), 0.125 + 0.0625 m travelled.
  GeneratedTest test(BrakeScript(0.5, 0.0));
  test.eval.uim.brakeForceUsed = -11000.0;  // from the emergency-brake tests
  ASSERT_TRUE(test.eval.Evaluate(NADRTEST_UIM));
  const NADRUIMRESULT& r = test.eval.uim;
  ASSERT_TRUE(r.valid);
  EXPECT_NEAR(r.maxSpeed, 0.5, 0.01);
  EXPECT_NEAR(r.reactionTime, 0.5 - std::sqrt(0.15), 0.02);
  EXPECT_NEAR(r.measuredStoppingDistance, 0.1875, 0.01);
  EXPECT_EQ(r.brakeForceUsed, -11000.0);  // its own, near -5.9 kN, is weaker
  EXPECT_GT(test.eval.brake.brakeForce[0], -11000.0);
  // The extrapolation itself is checked on analytic movements above; here it has to give a
  // speed and a stopping distance that A17 allows.
  EXPECT_GT(r.speedRated, 0.0);
  EXPECT_GT(r.speed125, r.speedRated);
  EXPECT_GT(r.stoppingDistance125, r.stoppingDistanceRated);
  EXPECT_TRUE(test.eval.verdictA17);
  EXPECT_TRUE(test.eval.verdictEN81);
}
