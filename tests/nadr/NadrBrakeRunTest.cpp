// The brake run analysis on generated upward brake runs with known braking.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrBrakeKernels.h"
#include "sim/CSimNadrTestSet.h"

namespace {

constexpr double kBrakeDt = 1.0 / 6000.0;

// With these defaults the counterweight outweighs the empty car by 450 kg, and car plus rated load
// outweighs the counterweight by 550 kg. The expected forces below follow from these two
// differences, so changing a default changes them too.
struct LIFTMASSES {
  double car = 1000.0, cw = 1450.0, tie = 0.0, rated = 1000.0, speed = 1.0, ratio = 1.0;
};

// The generator's run (1 m/s, braked at 2 m/s²) loaded into row 0 with its derived rows;
// `bias` is added to the accelerometer.
struct BrakeRunFixture {
  CNadrEval eval;
  int n = 0;

  explicit BrakeRunFixture(double speed = 1.0, double bias = 0.0, double deceleration = 2.0) {
    SIMKINEMATICS script;
    script.restBefore = 4.0;
    script.speed = speed;
    script.runTime = 3.0;
    script.deceleration = deceleration;
    script.restAfter = 10.0;
    script.noise = 0.01;
    std::vector<double> a = SimVerticalAcceleration(script, 1.0 / kBrakeDt, 7);
    // The bias goes in before the rows are derived, so the derived rows carry it as they would
    // with a real sensor.
    for (double& x : a) x += bias;
    n = static_cast<int>(a.size());
    EXPECT_TRUE(eval.AllocChannel(0, n, kBrakeDt));
    std::copy(a.begin(), a.end(), eval.Row(0));
    EXPECT_TRUE(eval.DeriveAccelRows(0));
    // Rows 12 and 13 are outputs of the analysis, velocity and distance, and need their storage
    // before Analyse passes their pointers.
    EXPECT_TRUE(eval.AllocChannel(12, n, kBrakeDt));
    EXPECT_TRUE(eval.AllocChannel(13, n, kBrakeDt));
  }

  // The return value says that the analysis ran, not that it gave a result: several tests get true
  // here and still find brake.valid false.
  bool Analyse(const LIFTMASSES& m = {}) {
    return eval.AnalyseBrakeRun(eval.Row(0), eval.Row(7), eval.Row(6), eval.Row(12), eval.Row(13), eval.Row(9),
                                eval.Row(8), n, eval.brake, kBrakeDt, m.car, m.cw, m.tie, m.rated, 0.0, m.speed,
                                1.25, m.ratio);
  }
};

// A series of tests/data/nadr/integration_drift.json (tests/tools/nadr_drift_reference.py).
std::vector<double> DriftReference(const char* name) {
  // Read once and shared by all calls. A file that can't be opened leaves an empty object, so
  // every series comes back empty and the size check in the reference test reports it.
  static const QJsonObject reference = [] {
    QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/nadr/integration_drift.json");
    if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
  }();
  std::vector<double> out;
  for (const QJsonValue& v : reference.value(name).toArray()) out.push_back(v.toDouble());
  return out;
}

}  // namespace

TEST(NadrBrakeRun, UpwardRunMeasuresTheBraking) {
  BrakeRunFixture f;
  ASSERT_TRUE(f.Analyse());
  const NADRBRAKERESULT& r = f.eval.brake;
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.runCount, 1);
  EXPECT_NEAR(r.deceleration[0], -2.0, 0.02);
  EXPECT_NEAR(r.stoppingDistance[0], 0.25, 0.0025);
  // Braking 1000 + 1450 kg at 2 m/s² takes 4900 N, and the 450 kg unbalance adds 4412.99 N,
  // together 9312.99 N. The tolerance is 1 %.
  EXPECT_NEAR(r.brakeForce[0], -9312.99, 93.0);
  // At 125 % load the unbalance is (1250 + 1000 - 1450) g = 7845.32 N. The remaining 1467.67 N act
  // on 3700 kg, which gives 0.39667 m/s².
  EXPECT_NEAR(r.deceleration125[0], 0.39667, 0.0039667);
  // v² / 2a with v = 1 m/s and a = 0.39667 m/s².
  EXPECT_NEAR(r.stoppingDistance125[0], 1.2605, 0.012605);
  EXPECT_DOUBLE_EQ(r.staticForceEmpty, 450.0 * 9.80665);
  EXPECT_DOUBLE_EQ(r.staticForceRated, 550.0 * 9.80665);
  EXPECT_NEAR(r.staticForceEmpty, 4412.99, 0.01);
  EXPECT_NEAR(r.staticForceRated, 5393.66, 0.01);
  EXPECT_TRUE(f.eval.verdictA17);
  EXPECT_TRUE(f.eval.verdictEN81);
  EXPECT_TRUE(f.eval.verdictSS550);
  // The car rests at the end, having travelled the trip of the script.
  EXPECT_NEAR(f.eval.Row(12)[f.n - 1], 0.0, 1e-9);
  // The last term is the braking distance, 1² / (2 × 2) = 0.25 m; the middle one is 3 s at 1 m/s.
  EXPECT_NEAR(f.eval.Row(13)[f.n - 1], 0.5 + 3.0 + 0.25, 0.05);
}

TEST(NadrBrakeRun, AccelerometerBiasBarelyMovesTheDeceleration) {
  // Left in, this bias would add 0.08 m/s to the integrated velocity during the 4 s of rest before
  // the run alone.
  BrakeRunFixture f(1.0, 0.02);
  ASSERT_TRUE(f.Analyse());
  EXPECT_NEAR(f.eval.brake.deceleration[0], -2.0, 2.0 * 0.02);
}

TEST(NadrBrakeRun, DownwardFirstRunIsNoResultAndKeepsTheVerdicts) {
  BrakeRunFixture f(-1.0);
  // The verdicts start out mixed, so that a write of either true or false would show in the checks
  // below.
  f.eval.verdictA17 = f.eval.verdictEN81 = false;
  f.eval.verdictSS550 = true;
  ASSERT_TRUE(f.Analyse());
  EXPECT_FALSE(f.eval.brake.valid);
  // The start speed is filled in even without a result, and its sign shows that the run was found
  // and was downward.
  EXPECT_LT(f.eval.brake.brakeStartSpeed[0], 0.0);
  EXPECT_FALSE(f.eval.verdictA17);
  EXPECT_FALSE(f.eval.verdictEN81);
  EXPECT_TRUE(f.eval.verdictSS550);
  EXPECT_EQ(f.eval.brake.staticForceEmpty, 0.0);
}

TEST(NadrBrakeRun, BrakingTooShortToMeasureIsNoResult) {
  // Stopped from 1 m/s within 5 ms: no braking phase of 0.01 s, nothing measured, and no
  // verdict passed on it.
  BrakeRunFixture f(1.0, 0.0, 200.0);
  f.eval.verdictA17 = f.eval.verdictEN81 = f.eval.verdictSS550 = false;
  ASSERT_TRUE(f.Analyse());
  EXPECT_LT(f.eval.brake.stopTime[0] - f.eval.brake.brakeStartTime[0], 0.01);
  EXPECT_EQ(f.eval.brake.deceleration[0], 0.0);
  EXPECT_EQ(f.eval.brake.brakeForce[0], 0.0);
  EXPECT_FALSE(f.eval.brake.valid);
  EXPECT_FALSE(f.eval.verdictEN81);
  EXPECT_FALSE(f.eval.verdictSS550);
}

TEST(NadrBrakeRun, WeakBrakeGivesNoStoppingDistanceAt125Percent) {
  // A heavy rated load makes the 125 % unbalance larger than the brake force.
  BrakeRunFixture f;
  LIFTMASSES m;
  m.rated = 2000.0;  // (2500 + 1000 - 1450) g = 20103.6 N > 9312.99 N
  ASSERT_TRUE(f.Analyse(m));
  // The brake force falls 10790.6 N short on 4950 kg, about -2.18 m/s²: the car would speed up, so
  // no distance to a stop exists.
  EXPECT_LT(f.eval.brake.deceleration125[0], 0.0);
  EXPECT_TRUE(std::isnan(f.eval.brake.stoppingDistance125[0]));
}

TEST(NadrBrakeRun, BalancedRatedLoadPassesTheForceTest) {
  BrakeRunFixture f;
  LIFTMASSES m;
  m.rated = 450.0;  // car + rated = counterweight
  ASSERT_TRUE(f.Analyse(m));
  // 1000 + 450 - 1450 is exactly 0, so the comparison needs no tolerance. A required force of zero
  // must still count as passed.
  EXPECT_EQ(f.eval.brake.staticForceRated, 0.0);
  EXPECT_TRUE(f.eval.verdictA17);
}

TEST(NadrBrakeRun, ZeroSuspensionRatioIsNoResult) {
  BrakeRunFixture f;
  LIFTMASSES m;
  m.ratio = 0.0;
  ASSERT_TRUE(f.Analyse(m));
  EXPECT_FALSE(f.eval.brake.valid);
  EXPECT_EQ(f.eval.brake.staticForceEmpty, 0.0);
  EXPECT_EQ(f.eval.brake.staticForceRated, 0.0);
}

TEST(NadrBrakeRun, RecordingsTooShortOrWithoutRunAreRefused) {
  CNadrEval eval;
  for (int n : {5, 199}) {
    // The seven rows lie one after another in a single block, in the order of the parameters. The
    // analysis works on the pointers it is given, so this object needs no channels allocated.
    std::vector<double> rows(static_cast<std::size_t>(n) * 7, 0.0);
    double* r = rows.data();
    EXPECT_FALSE(eval.AnalyseBrakeRun(r, r + n, r + 2 * n, r + 3 * n, r + 4 * n, r + 5 * n, r + 6 * n, n, eval.brake,
                                      kBrakeDt, 1000, 1450, 0, 1000, 0, 1, 1.25, 1))
        << n;
    EXPECT_FALSE(eval.brake.valid);
  }
  // At rest throughout: no drift to scale, no run.
  const int n = 30000;
  std::vector<double> rows(static_cast<std::size_t>(n) * 7, 0.0);
  double* r = rows.data();
  // The sixth row is the time; the other rows stay zero.
  for (int k = 0; k < n; ++k) r[5 * n + k] = k * kBrakeDt;
  EXPECT_FALSE(eval.AnalyseBrakeRun(r, r + n, r + 2 * n, r + 3 * n, r + 4 * n, r + 5 * n, r + 6 * n, n, eval.brake,
                                    kBrakeDt, 1000, 1450, 0, 1000, 0, 1, 1.25, 1));
}

TEST(NadrBrakeKernels, StandstillLongerThanASecondIsZeroed) {
  const int second = 6000;
  // The limit is strict: 6000 samples of zero jerk leave the values alone, and 6001 are zeroed.
  for (int length : {second, second + 1}) {
    const int n = 3 * second;
    std::vector<double> c(n, 0.01), out(n), jerk(n, 1.0);
    std::fill(jerk.begin() + 1000, jerk.begin() + 1000 + length, 0.0);
    ASSERT_TRUE(ZeroStandstill(c.data(), out.data(), jerk.data(), n, kBrakeDt));
    const double expected = length > second ? 0.0 : 0.01;
    EXPECT_EQ(out[1000], expected) << length;
    EXPECT_EQ(out[1000 + length - 1], expected) << length;
    // The samples on both sides of the stretch have jerk and must keep their value.
    EXPECT_EQ(out[999], 0.01);
    EXPECT_EQ(out[1000 + length], 0.01);
  }
}

TEST(NadrBrakeKernels, DriftRemovalTakesOutTheBias) {
  // A bias of 0.01 m/s², alone and with one movement up and back: the velocity integrated
  // from the output ends (nearly) at rest, the bias's 0.1 m/s being gone.
  const int n = 60000;
  for (bool moving : {false, true}) {
    std::vector<double> a(n, 0.01), t(n), out(n), v(n);
    for (int k = 0; k < n; ++k) t[k] = k * kBrakeDt;
    if (moving) {
      for (int k = 12000; k < 18000; ++k) a[k] += 1.0;
      // Equal and opposite pulses of 1 s cancel, so the true velocity ends at zero and whatever is
      // left at the end comes from the bias.
      for (int k = 30000; k < 36000; ++k) a[k] -= 1.0;
    }
    ASSERT_TRUE(RemoveIntegrationDrift(a.data(), out.data(), v.data(), t.data(), n, kBrakeDt));
    // The third argument receives the velocity before the correction, so it still holds the full
    // drift of about 0.1 m/s.
    EXPECT_NEAR(v[n - 1], 0.01 * t[n - 1], 1e-6);
    double end = 0.0;
    for (int k = 1; k < n; ++k) end += out[k] * kBrakeDt;
    EXPECT_NEAR(end, 0.0, moving ? 0.01 : 1e-3) << moving;
  }
}

TEST(NadrBrakeKernels, DriftRemovalMatchesTheReference) {
  const std::vector<double> a = DriftReference("input");
  const std::vector<double> t = DriftReference("time");
  const std::vector<double> velocity = DriftReference("velocity");
  const std::vector<double> expected = DriftReference("output");
  ASSERT_EQ(a.size(), 3000u) << "tests/data/nadr/integration_drift.json missing";
  const int n = static_cast<int>(a.size());
  std::vector<double> out(a.size()), v(a.size());
  ASSERT_TRUE(RemoveIntegrationDrift(a.data(), out.data(), v.data(), t.data(), n, kBrakeDt));
  for (int k = 0; k < n; ++k) {
    // ASSERT stops at the first differing sample, so a mismatch doesn't print thousands of
    // failures.
    ASSERT_NEAR(v[k], velocity[k], 1e-12) << k;
    ASSERT_NEAR(out[k], expected[k], 1e-9) << k;
  }
}

TEST(NadrBrakeKernels, SmoothVelocityHoldsTheLineForAQuarterSecond) {
  const int n = 30000;
  std::vector<double> v(n), t(n), out(n);
  // The inner assignment fills the time first. The velocity is an exact line, so a line fitted to
  // it should give back the input values.
  for (int k = 0; k < n; ++k) v[k] = 2.0 * (t[k] = k * kBrakeDt);
  ASSERT_TRUE(SmoothVelocity(v.data(), t.data(), n, out.data(), kBrakeDt));
  // The output is still zero at 0.5 s; the first value appears one sample later.
  EXPECT_EQ(out[3000], 0.0);
  EXPECT_NEAR(out[3001], v[3001], 1e-9);
  EXPECT_NEAR(out[3001 + 1500], v[3001 + 1500], 1e-9);
  // The value set at 3001 is held for 1500 samples, up to 4500, where it is still about 1.0003
  // m/s. The next one, about 1.5003 m/s, starts at 4501.
  EXPECT_NEAR(out[3001 + 1499], v[3001], 1e-9);
  // With all times equal no slope can be determined, and the function must report this by
  // returning false.
  std::vector<double> still(n, 0.0);
  EXPECT_FALSE(SmoothVelocity(v.data(), still.data(), n, out.data(), kBrakeDt));
}
