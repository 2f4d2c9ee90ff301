// The stopping-distance and governor tables, the verdicts of a safeties result under the
// three standards, and the texts the panel and the report show of it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NadrViewDataFixture.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "core/UiTextsForTest.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrSafetiesTables.h"
#include "nadr/eval/NadrSafetiesTexts.h"
#include "tml/NadrCodes.h"

namespace {

// Any ordered comparison with NaN is false. The tests use it for a quantity that has no value, and
// whether it fails a check depends on whether that standard judges the quantity for the gear type.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One table lookup: a stopping distance in mm at a rated speed in m/s, and whether the row chosen
// by that speed accepts it.
struct DISTANCECASE {
  double mm;
  double speed;
  bool passes;
};

TEST(SafetiesTables, A17DistancesByRowOfTheSpeed) {
  // Both ends of a row belong to it, so each limit is paired with a value 0.1 mm outside. 25.4 and
  // 330.2 mm are 1 and 13 in; 50.8 and 406.4 mm are 2 and 16 in. 10.0584 m/s is exactly 1980
  // ft/min, while 10.06 m/s is about 1980.3 and finds no row.
  const DISTANCECASE cases[] = {
      // 0.7 m/s = 137.8 ft/min, beyond row 125's 137.5: row 150, 1 to 13 in.
      {25.4, 0.7, true},        {330.2, 0.7, true},   {25.3, 0.7, false},  {330.3, 0.7, false},
      // 1.0 m/s = 196.85 ft/min: row 200 (up to 220), 2 to 16 in.
      {50.8, 1.0, true},        {406.4, 1.0, true},   {50.7, 1.0, false},  {406.5, 1.0, false},
      // 1980 ft/min is the last limit; above it no row.
      {4242.0, 10.0584, true},  {4242.0, 10.06, false}, {kNaN, 1.0, false}, {100.0, kNaN, false},
  };
  for (const DISTANCECASE& c : cases)
    EXPECT_EQ(CheckStoppingDistanceA17(c.mm, c.speed), c.passes) << c.mm << " mm at " << c.speed << " m/s";
}

TEST(SafetiesTables, SS550DistancesByRowOfTheSpeed) {
  // A speed equal to a row's limit still uses that row: 1.1 m/s allows 100 to 560 mm, and 1.11 m/s
  // moves on to 130 to 610 mm. That is why 120 mm, inside the slower row, fails at 1.11. Past 11.0
  // m/s no distance passes.
  const DISTANCECASE cases[] = {
      {100.0, 1.1, true},   {560.0, 1.1, true},   {99.9, 1.1, false},   {560.1, 1.1, false},
      {130.0, 1.11, true},  {610.0, 1.11, true},  {120.0, 1.11, false}, {7570.0, 11.0, true},
      {7570.0, 11.01, false},
  };
  for (const DISTANCECASE& c : cases)
    EXPECT_EQ(CheckStoppingDistanceSS550(c.mm, c.speed), c.passes) << c.mm << " mm at " << c.speed << " m/s";
}

TEST(SafetiesTables, GovernorTrippingSpeeds) {
  // 1.1 m/s still takes the 1.4 m/s of its row and 1.11 takes the next. A speed beyond the table,
  // or one that is not a number, gets 999.9, so callers receive a very high limit and no error.
  const std::pair<double, double> cases[] = {{0.5, 0.9}, {1.0, 1.4}, {1.1, 1.4}, {1.11, 1.55}, {11.0, 12.0}, {12.0, 999.9}, {kNaN, 999.9}};
  for (const auto& [speed, tripping] : cases) EXPECT_DOUBLE_EQ(MaxGovernorTrippingSpeed(speed), tripping) << speed;
}

// An evaluation object at 1.0 m/s with a result that passes everything for gear `type`.
CNadrEval PassingSafeties(int type) {
  // The result is filled in by hand and no recording is evaluated. 131 mm lies within A17's 50.8
  // to 406.4 and SS 550's 100 to 560 at 1.0 m/s; 3.16 m/s² is above 0.2 g (1.96133) and 5.88 below
  // 1 g (9.80665). A test that changes one value gets no recalculation of the others:
  // stoppingDistanceA17Ok stays true whatever distance is set afterwards.
  CNadrEval eval;
  eval.numbers.weightCar = 3000.0;
  eval.numbers.ratedLoad = 630.0;
  eval.numbers.ratedSpeed = 1.0;
  eval.safetyGearType = type;
  eval.safeties.valid = true;
  eval.safeties.estDecelRopesIntact = 7.5;
  eval.safeties.estDecelFreeFall = 3.16;
  eval.safeties.measuredDeceleration = 5.88;
  eval.safeties.stoppingDistance = 131.0;
  eval.safeties.stoppingDistanceA17Ok = true;
  return eval;
}

// `change` spoils the passing result in place before it is judged. It is a plain function pointer,
// so the lambdas in the table cannot capture anything.
struct VERDICTCASE {
  const char* what;
  int type;
  void (*change)(NADRSAFETIESRESULT&);
  bool a17, en81, ss550;
};

TEST(SafetiesVerdicts, EachStandardJudgesItsOwnQuantities) {
  // The gear type decides which quantity counts. For type 0, A17 goes by the ropes-intact
  // estimate, so 561 mm fails SS 550 alone; for type 1 it goes by the distance, so 410 mm fails
  // A17 while SS 550 accepts it. Limits are inclusive: 1.96133 m/s², 30.0 mm/m and 13.0 mm still
  // pass. Type 2 is held to the rails value only, which is why 99 mm/m does no harm there.
  const VERDICTCASE cases[] = {
      {"all good, progressive", 0, [](NADRSAFETIESRESULT&) {}, true, true, true},
      {"free fall at 0.2 g passes", 0, [](NADRSAFETIESRESULT& r) { r.estDecelFreeFall = 1.96133; }, true, true, true},
      {"free fall just below 0.2 g", 0, [](NADRSAFETIESRESULT& r) { r.estDecelFreeFall = 1.9613; }, true, false, true},
      {"measured above 1 g", 0, [](NADRSAFETIESRESULT& r) { r.measuredDeceleration = 9.81; }, true, false, true},
      {"distance beyond SS 550", 0, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = 561.0; }, true, true, false},
      {"no ropes-intact estimate", 0, [](NADRSAFETIESRESULT& r) { r.estDecelRopesIntact = 0.0; }, false, true, true},
      {"instantaneous, estimate not a number", 1, [](NADRSAFETIESRESULT& r) { r.estDecelRopesIntact = kNaN; }, true, false, false},
      {"instantaneous, distance beyond A17", 1, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = 410.0; }, false, true, true},
      {"Type B, distance not a number", 4, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = kNaN; }, false, true, true},
      {"level beyond 30 mm/m", 0, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevel = 30.1; }, false, true, true},
      {"level of 30 mm/m", 3, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevel = 30.0; }, true, true, true},
      {"Type C: 13 mm at the rails", 2, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevel = 99.0; r.outOfLevelAtRails = 13.0; }, true, true, true},
      {"no type: only the rails limit", -1, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevelAtRails = 13.1; r.estDecelFreeFall = kNaN; r.stoppingDistance = kNaN; }, false, true, true},
  };
  for (const VERDICTCASE& c : cases) {
    // A new object for each case keeps one case's change from reaching the next.
    CNadrEval eval = PassingSafeties(c.type);
    c.change(eval.safeties);
    eval.UpdateSafetiesVerdicts();
    EXPECT_EQ(eval.verdictA17, c.a17) << c.what;
    EXPECT_EQ(eval.verdictEN81, c.en81) << c.what;
    EXPECT_EQ(eval.verdictSS550, c.ss550) << c.what;
  }
}

TEST(SafetiesVerdicts, CheckSafetiesJudgesTheReportedDistanceOnly) {
  CNadrEval eval = PassingSafeties(1);
  // stoppingDistanceA17Ok is still true from PassingSafeties, so the A17 failure has to come from
  // the distance itself. EN 81 sets no distance limit here, and an unknown standard such as 7 is
  // answered with false.
  eval.safeties.stoppingDistance = 450.0;  // beyond A17 (406.4) and within SS 550 (560)
  EXPECT_FALSE(eval.CheckSafeties(NADRSTANDARD_A17));
  EXPECT_TRUE(eval.CheckSafeties(NADRSTANDARD_EN81));
  EXPECT_TRUE(eval.CheckSafeties(NADRSTANDARD_SS550));
  EXPECT_FALSE(eval.CheckSafeties(7));
  // With type 0 the A17 check passes at 600 mm, although that is beyond 406.4, because the
  // distance is not judged for this gear. SS 550 does judge it and stops at 560.
  eval.safetyGearType = 0;
  eval.safeties.stoppingDistance = 600.0;
  EXPECT_TRUE(eval.CheckSafeties(NADRSTANDARD_A17));
  EXPECT_FALSE(eval.CheckSafeties(NADRSTANDARD_SS550));
  EXPECT_TRUE(eval.CheckSafeties(NADRSTANDARD_EN81));
}

class SafetiesTexts : public ::testing::Test {
protected:
  // The texts are loaded once and shared by the whole suite, so a test that switches the language
  // must load the English catalogue again before it ends.
  static void SetUpTestSuite() { ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS))); }
  // Runs even after a failed check, so the imperial setting written by the units test cannot leak
  // into later tests.
  void TearDown() override { WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Distance"), 0); }
  static QString N(const char* text) { return nadrviewtest::UiNumberText(QString::fromUtf8(text)); }
};

// A result with every remark's flag set and the A17 distance failed.
NADRSAFETIESRESULT EveryRemarkRaised() {
  NADRSAFETIESRESULT r;
  r.sensorOverflow = true;
  // The one flag with inverted sense: false raises the remark about other brakes.
  r.ropeLoadSteady = false;
  r.lowForceShare = true;
  r.lowTestSpeed = true;
  r.belowRecommendedOverspeed = true;
  r.stoppingDistanceA17Ok = false;
  return r;
}

TEST_F(SafetiesTexts, RemarksFollowTheFlagsOnlyWhenTheA17DistanceFailsForTypesOneAndFour) {
  NADRSAFETIESRESULT r = EveryRemarkRaised();
  // The remarks come in this fixed order, one per line, and the last one ends with a line break
  // too.
  const QString all = QString::fromUtf8(
      "Acceleration sensor exceeded its range!\n"
      "Other brakes were active during the safety gear test - repeat with brakes open\n"
      "Too much suspension support - repeat at higher level\n"
      "test speed << rated speed - repeat at higher speed\n"
      "Repeat safeties test at recommended overspeed!\n");
  EXPECT_EQ(NadrResultRemarks(r, 1), all);
  EXPECT_EQ(NadrResultRemarks(r, 4), all);
  for (int type : {-1, 0, 2, 3}) EXPECT_TRUE(NadrResultRemarks(r, type).isEmpty()) << type;
  // All five flags are still raised here; the passed A17 distance alone suppresses the text.
  r.stoppingDistanceA17Ok = true;
  EXPECT_TRUE(NadrResultRemarks(r, 1).isEmpty());
  NADRSAFETIESRESULT quiet;  // condition met, no flag: no text
  EXPECT_TRUE(NadrResultRemarks(quiet, 1).isEmpty());
}

TEST_F(SafetiesTexts, RemarksReadInTheUsersLanguage) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  const QString remarks = NadrResultRemarks(EveryRemarkRaised(), 1);
  // English is restored before the comparison, so a mismatch in the German text leaves the later
  // tests unaffected.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  EXPECT_EQ(remarks, QString::fromUtf8("Beschleunigungssensor hat seinen Messbereich überschritten!\n"
                                       "Während der Fangprüfung waren andere Bremsen aktiv - mit geöffneten Bremsen wiederholen\n"
                                       "Zu viel Unterstützung durch die Tragmittel - auf höherem Niveau wiederholen\n"
                                       "Prüfgeschwindigkeit << Nenngeschwindigkeit - mit höherer Geschwindigkeit wiederholen\n"
                                       "Fangprüfung mit empfohlener Übergeschwindigkeit wiederholen!\n"));
}

TEST_F(SafetiesTexts, EmergencyStopTextWithTheDefaultSettings) {
  NADRSAFETIESRESULT r;
  // The peak is stored in m/s² and shown in g. The duration is printed as stored, even though 0.6
  // g never reaches the 2.50 g limit named beside it.
  r.estopPeak = 0.6 * 9.80665;
  r.estopPeakDuration = 12.34;
  EXPECT_EQ(NadrEStopText(r), "max. " + N("0.60") + " g, Max. peak duration " + N("12.3") + " ms (>" + N("2.50") +
                                  " g) [40 Hz LP filt.]");
}

TEST_F(SafetiesTexts, EmergencyStopTextWithTheGermanTexts) {
  NADRSAFETIESRESULT r;
  r.estopPeak = 0.6 * 9.80665;
  r.estopPeakDuration = 12.34;
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  const QString text = NadrEStopText(r);
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  // The decimal commas are written out instead of going through N(), so this also checks that
  // numbers follow the loaded language.
  EXPECT_EQ(text, QString::fromUtf8("max. 0,60 g, Max. Spitzendauer 12,3 ms (>2,50 g) [40 Hz TP-gefiltert]"));
}

TEST_F(SafetiesTexts, MetricAndImperialUnits) {
  NADRSAFETIESRESULT r;
  r.ropeForce = 1000.0;
  r.meanSafetiesForce = 47088.0;
  r.maxSafetiesForce = 50000.0;
  r.measuredDeceleration = 5.88399;
  r.estDecelRopesIntact = 7.4968;
  r.estDecelFreeFall = std::numeric_limits<double>::infinity();
  r.stoppingDistance = 130.73;
  r.outOfLevel = 32.046;
  r.outOfLevelAtRails = 48.069;
  NADRSAFETIESTEXTS t = NadrSafetiesTexts(r);
  EXPECT_EQ(t.label[0], QStringLiteral("supporting force from counterweight"));
  EXPECT_EQ(t.label[6], QStringLiteral("Platform out of level"));
  EXPECT_EQ(t.value1[1] + t.unit1[1], QStringLiteral("47088N"));
  EXPECT_EQ(t.value1[3] + t.unit1[3], N("0.60g"));
  EXPECT_EQ(t.value1[5], QStringLiteral("-"));  // not finite
  EXPECT_TRUE(t.unit1[5].isEmpty());            // and so without its unit
  EXPECT_EQ(t.value2[4] + t.unit2[4], QStringLiteral("131mm"));
  EXPECT_EQ(t.value1[6] + t.unit1[6] + t.value2[6] + t.unit2[6], QStringLiteral("32mm/m48mm"));

  // The unit is read when the texts are built, so the same result gives imperial texts on the next
  // call. Decelerations stay in g.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Distance"), DIST_FT);
  t = NadrSafetiesTexts(r);
  EXPECT_EQ(t.value1[1] + t.unit1[1], QStringLiteral("10586lbf"));  // 47088 × 0.224809
  EXPECT_EQ(t.value1[3] + t.unit1[3], N("0.60g"));
  EXPECT_EQ(t.value2[4] + t.unit2[4], N("5.1") + "in.");      // 130.73 / 25.4
  EXPECT_EQ(t.value1[6] + t.unit1[6], N("0.38") + "in./ft");   // 32.046 × 0.3048 / 25.4
  EXPECT_EQ(t.value2[6] + t.unit2[6], N("1.89") + "in.");      // 48.069 / 25.4
}

// line3 to line6 match the indices of NadrSafetiesTexts: measured deceleration, ropes-intact
// estimate with the distance, free-fall estimate, and level.
struct FAILCASE {
  const char* what;
  int standard;
  int type;
  void (*change)(NADRSAFETIESRESULT&);
  bool line3, line4, line5, line6;
};

TEST_F(SafetiesTexts, RedLinesFollowTheStandardsChecks) {
  const FAILCASE cases[] = {
      {"all good", NADRSTANDARD_EN81, 0, [](NADRSAFETIESRESULT&) {}, false, false, false, false},
      {"no standard, nothing judged", 9, 0, [](NADRSAFETIESRESULT& r) { r.measuredDeceleration = 1.47; r.estDecelFreeFall = -0.49; }, false, false, false, false},
      {"EN 81, weak gear", NADRSTANDARD_EN81, 0, [](NADRSAFETIESRESULT& r) { r.measuredDeceleration = 1.47; r.estDecelFreeFall = -0.49; }, true, false, true, false},
      {"A17 Type B beyond the table", NADRSTANDARD_A17, 4, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = 410.0; }, false, true, false, false},
      // Gear types a standard does not judge: nothing is red.
      {"A17 Tiller, not judged", NADRSTANDARD_A17, 3, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = 410.0; r.levelValid = true; r.outOfLevel = 31.0; }, false, false, false, false},
      {"EN 81 type 2, not judged", NADRSTANDARD_EN81, 2, [](NADRSAFETIESRESULT& r) { r.measuredDeceleration = 1.47; r.estDecelRopesIntact = 0.0; }, false, false, false, false},
      {"SS 550 type 4, not judged", NADRSTANDARD_SS550, 4, [](NADRSAFETIESRESULT& r) { r.stoppingDistance = 4100.0; r.estDecelRopesIntact = 0.0; }, false, false, false, false},
      {"A17 Type A without estimate", NADRSTANDARD_A17, 0, [](NADRSAFETIESRESULT& r) { r.estDecelRopesIntact = kNaN; }, false, true, false, false},
      {"SS 550 instantaneous without estimate", NADRSTANDARD_SS550, 1, [](NADRSAFETIESRESULT& r) { r.estDecelRopesIntact = 0.0; }, false, true, false, false},
      {"A17 out of level", NADRSTANDARD_A17, 1, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevel = 31.0; }, false, false, false, true},
      {"EN 81 ignores the level", NADRSTANDARD_EN81, 1, [](NADRSAFETIESRESULT& r) { r.levelValid = true; r.outOfLevel = 31.0; }, false, false, false, false},
  };
  for (const FAILCASE& c : cases) {
    CNadrEval eval = PassingSafeties(c.type);
    c.change(eval.safeties);
    // Takes the whole evaluation object because the gear type, the rated speed and the inputs that
    // were entered decide, along with the result, what is judged.
    const NADRSAFETIESFAILS f = NadrSafetiesFailedLines(eval, c.standard);
    EXPECT_EQ(f.line3, c.line3) << c.what;
    EXPECT_EQ(f.line4, c.line4) << c.what;
    EXPECT_EQ(f.line5, c.line5) << c.what;
    EXPECT_EQ(f.line6, c.line6) << c.what;
  }
  // Without the car's weight, without the number of ropes the load rows were scaled with, or
  // without a safeties force, the estimates are not judged: the weak gear's measured
  // deceleration stays red, its estimates do not.
  enum WITHOUT { CAR, ROPES, FORCE };
  for (const WITHOUT without : {CAR, ROPES, FORCE}) {
    CNadrEval eval = PassingSafeties(0);
    if (without == FORCE) eval.safeties.noSafetiesForce = true;
    if (without == CAR) eval.numbers.weightCar.reset();
    // PassingSafeties enters no rope count, so marking the load rows as dependent on it makes that
    // number a missing one.
    if (without == ROPES) eval.loadNumbers = NADRNUMBER_ROPE_COUNT;
    eval.safeties.measuredDeceleration = 1.47;
    eval.safeties.estDecelFreeFall = -0.49;
    eval.safeties.estDecelRopesIntact = 0.0;
    const NADRSAFETIESFAILS f = NadrSafetiesFailedLines(eval, NADRSTANDARD_EN81);
    EXPECT_TRUE(f.line3) << without;
    EXPECT_FALSE(f.line4) << without;
    EXPECT_FALSE(f.line5) << without;
  }
}

}  // namespace
