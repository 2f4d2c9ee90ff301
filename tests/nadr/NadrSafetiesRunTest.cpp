// The safeties analysis on generated safeties tests, against values worked out from the
// scripts' physics: car P = 3000 kg, rated load Q = 630 kg, rated speed 1.0 m/s, slack
// ropes, a downward trip at 1.2 m/s braked at a.
//   measured deceleration = a; safeties force F = P (1 + a/g)
//   free-fall estimate = (F - (P + Q)) / (P + Q) g          (a = 0.6 g: 3.1608 m/s²)
//   stopping distance sF = (P vR² / 2) / ((F - (P + Q)) g)  (a = 0.6 g: 130.73 mm)
// The force enters smoothed over 50 ms, which lowers its mean over a braking of 204 ms;
// tests/tools/nadr_safeties_reference.py gives the ranges the smoothed force leads to.
#include <gtest/gtest.h>

#include <cmath>

#include "NadrSafetiesRecording.h"
#include "core/Profile.h"
#include "nadr/files/NadrTestTypes.h"

namespace {

using namespace nadrsafetiestest;

constexpr double kG = 9.80665;

struct SafetiesRun : ::testing::Test {
  // Evaluates a recording; the evaluation object stays for the checks.
  bool Evaluate(const SAFETIESRECORDING& recording, int gearType = 0) {
    return LoadSafeties(eval, recording, gearType) && eval.Evaluate(NADRTEST_SAFETIES);
  }
  double TripSpeed() const { return -eval.Row(12)[eval.safeties.tripIndex]; }
  double StopTime() const { return eval.safeties.stopIndex / kAccelRate; }
  CNadrEval eval;
};

TEST_F(SafetiesRun, AProgressiveGearAtSixTenthsOfGMeetsTheGroundTruthAndPassesEveryStandard) {
  const SIMKINEMATICS script = SafetiesScript(0.6);
  ASSERT_TRUE(Evaluate(SafetiesRecording(script)));
  const NADRSAFETIESRESULT& r = eval.safeties;
  ASSERT_TRUE(r.valid);
  const SIMGROUNDTRUTH truth = SimGroundTruth(NADRTEST_SAFETIES, script);
  EXPECT_NEAR(TripSpeed(), 1.2, 0.02 * 1.2);
  EXPECT_NEAR(StopTime(), truth.stopTime, 0.010);
  EXPECT_NEAR(r.measuredDeceleration, 5.88399, 0.03 * 5.88399);
  // Smoothed force: 2.7416 .. 2.8646 m/s² and 144.25 .. 150.72 mm (unsmoothed 3.16 and 131).
  EXPECT_GE(r.estDecelFreeFall, 2.7416 * 0.99);
  EXPECT_LE(r.estDecelFreeFall, 2.8646 * 1.01);
  EXPECT_GE(r.stoppingDistance, 144.25 * 0.99);
  EXPECT_LE(r.stoppingDistance, 150.72 * 1.01);
  // The force-balance distance passes A17 at 1.0 m/s: the ropes-intact estimate uses the
  // governor's 1.4 m/s.
  EXPECT_NEAR(r.estDecelRopesIntact, 1.4 * 1.4 / (2.0 * r.stoppingDistance / 1000.0), 1e-9);
  EXPECT_NEAR(r.meanSafetiesForce, 3000.0 * 1.6 * kG, 0.04 * 3000.0 * 1.6 * kG);
  EXPECT_DOUBLE_EQ(r.ropeForce, 0.0);
  EXPECT_TRUE(r.ropeLoadSteady);
  EXPECT_TRUE(r.stoppingDistanceA17Ok);
  EXPECT_FALSE(r.levelValid);
  EXPECT_TRUE(eval.verdictEN81);
  EXPECT_TRUE(eval.verdictA17);
  EXPECT_TRUE(eval.verdictSS550);
  // The default limit of 2.5 g is never reached at 0.6 g; the filtered peak is the braking.
  EXPECT_NEAR(r.estopPeak, 5.88399, 0.05 * 5.88399);
  EXPECT_DOUBLE_EQ(r.estopPeakDuration, 0.0);
}

// Without the car's mass (never entered) the run still has a result: the measured braking,
// the rope load and the emergency-stop peak as with it; no safeties force, no estimate with
// rated load, and the verdict bytes stay as they were.
TEST_F(SafetiesRun, WithoutTheCarWeightTheMeasuredBrakingStandsAlone) {
  const SAFETIESRECORDING recording = SafetiesRecording(SafetiesScript(0.6));
  ASSERT_TRUE(Evaluate(recording));
  const NADRSAFETIESRESULT weighed = eval.safeties;
  CNadrEval unweighed;
  ASSERT_TRUE(LoadSafeties(unweighed, recording));
  unweighed.numbers.weightCar.reset();
  unweighed.verdictEN81 = true;
  unweighed.verdictA17 = false;
  ASSERT_TRUE(unweighed.Evaluate(NADRTEST_SAFETIES));
  const NADRSAFETIESRESULT& r = unweighed.safeties;
  ASSERT_TRUE(r.valid);
  EXPECT_EQ(r.measuredDeceleration, weighed.measuredDeceleration);
  EXPECT_EQ(r.ropeForce, weighed.ropeForce);
  EXPECT_EQ(r.tripIndex, weighed.tripIndex);
  EXPECT_EQ(r.stopIndex, weighed.stopIndex);
  EXPECT_EQ(r.estopPeak, weighed.estopPeak);
  EXPECT_EQ(r.estopPeakDuration, weighed.estopPeakDuration);
  for (double value : {r.meanSafetiesForce, r.maxSafetiesForce, r.estDecelRopesIntact, r.estDecelFreeFall,
                       r.stoppingDistance})
    EXPECT_TRUE(std::isnan(value));
  EXPECT_FALSE(r.lowForceShare);
  EXPECT_TRUE(unweighed.verdictEN81);
  EXPECT_FALSE(unweighed.verdictA17);
}

TEST_F(SafetiesRun, AWeakGearFailsEN81OnItsDecelerations) {
  ASSERT_TRUE(Evaluate(SafetiesRecording(SafetiesScript(0.15))));
  const NADRSAFETIESRESULT& r = eval.safeties;
  ASSERT_TRUE(r.valid);
  EXPECT_NEAR(r.measuredDeceleration, 0.15 * kG, 0.03 * 0.15 * kG);
  // F = 3450 kg holds less than P + Q = 3630 kg.
  EXPECT_NEAR(r.estDecelFreeFall, (3450.0 - 3630.0) / 3630.0 * kG, 0.05);
  EXPECT_FALSE(eval.verdictEN81);
}

TEST_F(SafetiesRun, RopeLoadRisingWhileBrakingIsNotSteady) {
  const SIMKINEMATICS script = SafetiesScript(0.6);
  SAFETIESRECORDING recording = SafetiesRecording(script);
  // 800 kg, rising by 5 % within 10 ms, 10 ms after the gear grips.
  const double brake = script.restBefore + 1.2 / 1.0 + script.runTime;
  for (std::size_t i = 0; i < recording.load.size(); ++i) {
    const double t = static_cast<double>(i) / kLoadRate;
    recording.load[i] = 800.0 * (1.0 + 0.05 * std::clamp((t - brake - 0.01) / 0.01, 0.0, 1.0));
  }
  ASSERT_TRUE(Evaluate(recording));
  EXPECT_FALSE(eval.safeties.ropeLoadSteady);
}

TEST_F(SafetiesRun, ARunSlowerThanTwoTenthsOfAMetrePerSecondHasNoResult) {
  eval.verdictEN81 = true;
  ASSERT_TRUE(Evaluate(SafetiesRecording(SafetiesScript(0.6, -0.15))));
  EXPECT_FALSE(eval.safeties.valid);
  EXPECT_TRUE(eval.verdictEN81);  // verdicts untouched
}

TEST_F(SafetiesRun, OnlyTheFirstFortySecondsAreAnalysed) {
  SIMKINEMATICS script = SafetiesScript(0.6);
  script.restAfter = 45.0 - 1.0 - 1.2 - 0.5 - 1.2 / (0.6 * kG);
  SAFETIESRECORDING recording = SafetiesRecording(script);
  ASSERT_GE(recording.accel.size(), static_cast<std::size_t>(44.9 * kAccelRate));
  // A knock at 42 s, stronger than the gear, would take the peak if it were read.
  for (std::size_t i = static_cast<std::size_t>(42.0 * kAccelRate); i < static_cast<std::size_t>(42.05 * kAccelRate); ++i)
    recording.accel[i] = 30.0;
  ASSERT_TRUE(Evaluate(recording));
  ASSERT_TRUE(eval.safeties.valid);
  EXPECT_NEAR(eval.safeties.measuredDeceleration, 5.88399, 0.03 * 5.88399);
  const int n40 = static_cast<int>(40.0 * kAccelRate);
  EXPECT_DOUBLE_EQ(eval.Row(12)[n40 + 10], 0.0);  // velocity stays 0 past 40 s
}

// The correction factor k brings the velocity back to 0 at the end of the window.
TEST_F(SafetiesRun, ClippedDecelerationIsScaledAndKeepsTheOverflowFlag) {
  const SIMKINEMATICS script = SafetiesScript(0.6);
  SAFETIESRECORDING recording = SafetiesRecording(script);
  // The sensor clips at 4 m/s²; the car still stops within the same time, so the recording
  // ends with the velocity at -1.2 + 4 × 0.204 m/s and k = 1.2 / (4 × 0.204) ≈ 1.47.
  for (double& a : recording.accel) a = std::min(a, 4.0);
  eval.safeties.sensorOverflow = true;
  ASSERT_TRUE(Evaluate(recording));
  EXPECT_TRUE(eval.safeties.sensorOverflow);
  ASSERT_TRUE(eval.safeties.valid);
  EXPECT_NEAR(eval.safeties.measuredDeceleration, 5.88399, 0.03 * 5.88399);

  // A standard change evaluates again from the rows as loaded: the same factor, the same flag.
  ASSERT_TRUE(eval.Evaluate(NADRTEST_SAFETIES));
  EXPECT_TRUE(eval.safeties.sensorOverflow);
  EXPECT_NEAR(eval.safeties.measuredDeceleration, 5.88399, 0.03 * 5.88399);
}

TEST_F(SafetiesRun, BelowOneMetrePerSecondSquaredNothingIsScaledAndTheOverflowFlagGoes) {
  // 0.09 g brakes 1.2 m/s in 1.36 s; the filtered peak stays below 1.0 m/s².
  eval.safeties.sensorOverflow = true;
  ASSERT_TRUE(Evaluate(SafetiesRecording(SafetiesScript(0.09))));
  EXPECT_FALSE(eval.safeties.sensorOverflow);
}

TEST_F(SafetiesRun, TheEmergencyStopRunLastingToTheStopIsNotCounted) {
  // With a limit of 0.5 g the braking at 0.6 g stays above it up to the stop sample.
  WriteProfileInt(QStringLiteral("EStopAnalysis"), QStringLiteral("PeakLimit"), 500);
  ASSERT_TRUE(Evaluate(SafetiesRecording(SafetiesScript(0.6))));
  WriteProfileInt(QStringLiteral("EStopAnalysis"), QStringLiteral("PeakLimit"), 2500);
  ASSERT_TRUE(eval.safeties.valid);
  EXPECT_DOUBLE_EQ(eval.safeties.estopPeakDuration, 0.0);
}

TEST_F(SafetiesRun, AShortKnockAboveTheLimitIsTimed) {
  const SIMKINEMATICS script = SafetiesScript(0.6);
  SAFETIESRECORDING recording = SafetiesRecording(script);
  // A knock early in the braking that leaves the speed as it was: +25 m/s² for 10 ms, then
  // -25 m/s² for 10 ms. Its first half lifts 0.6 g above 2.5 g for about its 10 ms; the
  // second half stays above -2.5 g.
  const double brake = script.restBefore + 1.2 + script.runTime;
  const auto at = [](double t) { return static_cast<std::size_t>(t * kAccelRate); };
  for (std::size_t i = at(brake + 0.01); i < at(brake + 0.02); ++i) recording.accel[i] += 25.0;
  for (std::size_t i = at(brake + 0.02); i < at(brake + 0.03); ++i) recording.accel[i] -= 25.0;
  ASSERT_TRUE(Evaluate(recording));
  ASSERT_TRUE(eval.safeties.valid);
  EXPECT_GT(eval.safeties.estopPeak, 2.5 * kG);
  EXPECT_GT(eval.safeties.estopPeakDuration, 2.0);
  EXPECT_LT(eval.safeties.estopPeakDuration, 15.0);
}

TEST_F(SafetiesRun, PlatformTiltOnChannelOneGivesTheOutOfLevelValues) {
  SAFETIESRECORDING recording = SafetiesRecording(SafetiesScript(0.6));
  // Channel 1 reads 0 before and 0.1 m/s² after: 0.1 × 180 / g = 1.83549°, tan = 32.046 mm/m.
  recording.tilt.assign(recording.accel.size() / 6, 0.0);
  for (std::size_t i = recording.tilt.size() / 2; i < recording.tilt.size(); ++i) recording.tilt[i] = 0.1;
  ASSERT_TRUE(Evaluate(recording));
  const NADRSAFETIESRESULT& r = eval.safeties;
  ASSERT_TRUE(r.levelValid);
  EXPECT_NEAR(r.outOfLevel, 32.046, 0.01);
  EXPECT_NEAR(r.outOfLevelAtRails, 32.046 * 1.5, 0.02);
  EXPECT_FALSE(eval.verdictA17);  // above 30 mm/m
  EXPECT_TRUE(eval.verdictEN81);
}

TEST_F(SafetiesRun, MissingRowsOrParametersChangeNothing) {
  SAFETIESRECORDING recording = SafetiesRecording(SafetiesScript(0.6));
  ASSERT_TRUE(LoadSafeties(eval, recording));
  eval.paramsSet = false;
  EXPECT_FALSE(eval.Evaluate(NADRTEST_SAFETIES));
  EXPECT_EQ(eval.channels.rowCount[12], 0);
  eval.paramsSet = true;
  eval.AllocChannel(3, 0, 0.001);
  EXPECT_FALSE(eval.Evaluate(NADRTEST_SAFETIES));
  EXPECT_EQ(eval.channels.rowCount[10], 0);
}

TEST_F(SafetiesRun, LoadThatEndsBeforeTheTripHasNoResult) {
  SAFETIESRECORDING recording = SafetiesRecording(SafetiesScript(0.6));
  recording.load.resize(1000);  // the first second only
  EXPECT_FALSE(Evaluate(recording));
  EXPECT_FALSE(eval.safeties.valid);
}

}  // namespace
