// The brake and unintended-movement results as the user sees them: the result lines in the
// profile's units and colours, the view's result panels after a real evaluation of generated
// recordings, and the printed report.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

#include "NadrViewKindFixture.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/report/NadrBrakeLines.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

constexpr double kBrakeViewG = 9.80665;
// The stopping distance of a car the brake would not stop.
constexpr double kNoDistance = std::numeric_limits<double>::quiet_NaN();

// The brake block of the worked example (car 1000, CW 1450, rated 1000 kg, 1 m/s, braked at
// 2 m/s²) with the deceleration and distance at 125 % given.
// An evaluation object of the worked example's lift.
CNadrEval WorkedExampleLift() {
  CNadrEval eval;
  eval.numbers.weightCar = 1000.0;
  eval.numbers.weightCW = 1450.0;
  eval.numbers.ratedLoad = 1000.0;
  eval.numbers.ratedSpeed = 1.0;
  return eval;
}

CNadrEval BrakeEval(double brakeForce, double deceleration, double decel125, double distance125) {
  CNadrEval eval = WorkedExampleLift();
  eval.brake.valid = true;
  eval.brake.brakeForce = {brakeForce};
  eval.brake.deceleration[0] = deceleration;
  eval.brake.stoppingDistance[0] = 0.25;
  eval.brake.deceleration125[0] = decel125;
  eval.brake.stoppingDistance125[0] = distance125;
  eval.brake.staticForceEmpty = 450.0 * kBrakeViewG;
  eval.brake.staticForceRated = 550.0 * kBrakeViewG;
  return eval;
}

// The unintended-movement block of the worked example, with the measured and the 125 %
// stopping distance given.
CNadrEval UimEval(double measured, double distance125) {
  CNadrEval eval = WorkedExampleLift();
  eval.uim.valid = true;
  eval.uim.brakeForceUsed = -9312.99;
  eval.uim.maxSpeed = 0.5;
  eval.uim.measuredStoppingDistance = measured;
  eval.uim.reactionTime = 0.452;
  eval.uim.speedRated = 0.535195;
  eval.uim.stoppingDistanceRated = 0.386974;
  eval.uim.speed125 = 0.693747;
  eval.uim.stoppingDistance125 = distance125;
  return eval;
}

TEST(NadrKindLines, BrakeLinesInTheirUnitsAndColours) {
  struct CASE {
    const char* name;
    CNadrEval eval;
    int standard, load, acceleration, distance;
    const char* forces[3];
    const char* forceUnit;
    const char* decelerations[2];
    const char* accelerationUnit;
    const char* distances[2];
    const char* distanceUnit;
    bool line3Red, line5Red;
  };
  const double held = -550.0 * kBrakeViewG / 1.15;  // 1.15 × |F| equal to the static force rated
  const CASE cases[] = {
      {"the example", BrakeEval(-9312.99, -2.0, 0.39667, 1.2605), NADRSTANDARD_EN81, LOAD_KG, ACC_MS2, DIST_M,
       {"4413", "5394", "9313"}, "N", {"2.0", "0.4"}, "m/s²", {"0.25", "1.26"}, "m", false, false},
      // Load in kN: lines 2 and 3 with two decimals, line 1 without. 1260.5 mm is an exact tie,
      // which printf rounds to the even 1260.
      {"kN", BrakeEval(-9312.99, -1.2, 0.39667, 1.2605), NADRSTANDARD_A17, LOAD_KN, ACC_GAL, DIST_MM,
       {"4413", "5393.66", "9312.99"}, "N", {"1.2", "0.4"}, "m/s²", {"250", "1260"}, "mm", false, false},
      // Equality fails A17's force test; the same force passes EN 81 and SS 550.
      {"A17 at equality", BrakeEval(held, -2.0, 0.1, 4.0), NADRSTANDARD_A17, LOAD_KG, ACC_MS2, DIST_M,
       {"4413", "5394", "4690"}, "N", {"2.0", "0.1"}, "m/s²", {"0.25", "4.00"}, "m", true, false},
      {"SS 550 weak force", BrakeEval(held, -2.0, 0.1, 4.0), NADRSTANDARD_SS550, LOAD_KG, ACC_MS2, DIST_M,
       {"4413", "5394", "4690"}, "N", {"2.0", "0.1"}, "m/s²", {"0.25", "4.00"}, "m", false, false},
      // Cannot hold 125 %: line 5 red, and no stopping distance ("-" without a unit).
      {"no stop at 125 %", BrakeEval(-9312.99, -2.0, -0.3, kNoDistance), NADRSTANDARD_EN81, LOAD_KG, ACC_MS2, DIST_M,
       {"4413", "5394", "9313"}, "N", {"2.0", "-0.3"}, "m/s²", {"0.25", "-"}, "m", false, true},
      // ft: forces in lbf; the accelerations stay in m/s².
      {"ft", BrakeEval(-9312.99, -2.0, 0.39667, 1.2605), NADRSTANDARD_EN81, LOAD_KG, ACC_MS2, DIST_FT,
       {"992", "1213", "2094"}, "lbf", {"2.0", "0.4"}, "m/s²", {"0.8", "4.1"}, "ft", false, false},
      // ft/s² shows decelerations in g with two decimals.
      {"ft/s²", BrakeEval(-9312.99, -2.0, 0.39667, 1.2605), NADRSTANDARD_EN81, LOAD_KG, ACC_FTS2, DIST_IN,
       {"992", "1213", "2094"}, "lbf", {"0.20", "0.04"}, "g", {"9.8", "49.6"}, "in.", false, false},
      // No standard: nothing judged, nothing red, even a brake that cannot hold 125 %.
      {"no standard", BrakeEval(-9312.99, -2.0, -0.39667, 1.2605), NADRSTANDARD_NONE, LOAD_KG, ACC_MS2, DIST_M,
       {"4413", "5394", "9313"}, "N", {"2.0", "-0.4"}, "m/s²", {"0.25", "1.26"}, "m", false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CUnitsForTest units(c.load, 0, c.acceleration, c.distance);
    const NADRREPORTLINES lines = NadrBrakeLines(c.eval, c.standard);
    const std::array<int, 9> show = {0, 1, 1, 1, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < kNadrReportLines; ++i) EXPECT_EQ(lines.show[i], show[i]) << i;
    EXPECT_EQ(lines.text[1], "req. static force for car empty");
    EXPECT_EQ(lines.text[2], "req. static force for rated load");
    EXPECT_EQ(lines.text[3], "meas. dynamic brake force");
    EXPECT_EQ(lines.text[4], "meas. deceleration up, car empty");
    EXPECT_EQ(lines.text[5], "est. deceleration down, 125% rated load");
    for (std::size_t i = 1; i <= 3; ++i) {
      EXPECT_EQ(lines.val1Value[i], UiNumberText(c.forces[i - 1])) << i;
      EXPECT_EQ(lines.val1Unit[i], c.forceUnit) << i;
      EXPECT_TRUE(lines.val2Value[i].isEmpty() && lines.val2Unit[i].isEmpty()) << i;
    }
    for (std::size_t i = 4; i <= 5; ++i) {
      EXPECT_EQ(lines.val1Value[i], UiNumberText(c.decelerations[i - 4])) << i;
      EXPECT_EQ(lines.val1Unit[i], QString::fromUtf8(c.accelerationUnit)) << i;
      EXPECT_EQ(lines.val2Value[i], UiNumberText(c.distances[i - 4])) << i;
      EXPECT_EQ(lines.val2Unit[i], c.distances[i - 4] == std::string_view("-") ? "" : c.distanceUnit) << i;
    }
    for (std::size_t i = 0; i < kNadrReportLines; ++i) {
      const bool red = (i == 3 && c.line3Red) || (i == 5 && c.line5Red);
      EXPECT_EQ(lines.color[i], red ? kNadrReportRed : 0) << i;
    }
  }
}

// Only the figures that need the weight the lift lacks read "-", without a unit and never
// red; the note below the lines names that weight.
TEST(NadrKindLines, ALineNeedingAMissingWeightReadsDash) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  // Without the rated load: the static force with empty car and the brake force stand; the
  // force check of line 3 and the braking with 125 % load are not judged.
  CNadrEval brake = BrakeEval(-4000.0, -2.0, -0.5, 9999.0);
  brake.numbers.ratedLoad.reset();
  const NADRREPORTLINES lines = NadrBrakeLines(brake, NADRSTANDARD_A17);
  EXPECT_EQ(lines.val1Value[1], "4413");
  EXPECT_EQ(lines.val1Value[3], "4000");
  EXPECT_EQ(lines.val1Value[4], UiNumberText("2.0"));
  for (std::size_t i : {2u, 5u}) {
    EXPECT_EQ(lines.val1Value[i], "-") << i;
    EXPECT_TRUE(lines.val1Unit[i].isEmpty()) << i;
  }
  EXPECT_EQ(lines.val2Value[5], "-");
  EXPECT_TRUE(lines.val2Unit[5].isEmpty());
  for (std::size_t i = 0; i < kNadrReportLines; ++i) EXPECT_EQ(lines.color[i], 0) << i;
  EXPECT_EQ(lines.note, "Rated load missing in the project data");
  // With every weight: no note.
  EXPECT_TRUE(NadrBrakeLines(BrakeEval(-4000.0, -2.0, -0.5, 9999.0), NADRSTANDARD_A17).note.isEmpty());

  // Without car and counterweight the movement's force and calculations go, the measured
  // movement stays.
  CNadrEval movement = UimEval(0.313, 0.915724);
  movement.numbers.weightCar.reset();
  movement.numbers.weightCW.reset();
  const NADRREPORTLINES uim = NadrUimLines(movement, NADRSTANDARD_A17);
  for (std::size_t i : {0u, 4u, 5u, 6u, 7u}) EXPECT_EQ(uim.val1Value[i], "-") << i;
  for (std::size_t i : {1u, 2u, 3u}) EXPECT_NE(uim.val1Value[i], "-") << i;
  EXPECT_EQ(uim.note, "Car weight missing in the project data\nCounterweight missing in the project data");
}

TEST(NadrKindLines, UimLinesInTheirUnitsAndColours) {
  struct CASE {
    const char* name;
    CNadrEval eval;
    int standard, speed, distance;
    const char* force;
    const char* forceUnit;
    const char* speeds[3];
    const char* speedUnit;
    const char* distances[3];
    const char* distanceUnit;
    bool red;  // lines 2 and 7
  };
  const CASE cases[] = {
      {"the example", UimEval(0.313, 0.915724), NADRSTANDARD_A17, SPEED_MS, DIST_M, "9313", "N",
       {"0.50", "0.54", "0.69"}, "m/s", {"0.31", "0.39", "0.92"}, "m", false},
      // ft and in. both show inches with one decimal; the force in lbf.
      {"ft", UimEval(0.313, 0.915724), NADRSTANDARD_A17, SPEED_FPS, DIST_FT, "2094", "lbf", {"1.6", "1.8", "2.3"},
       "fps", {"12.3", "15.2", "36.1"}, "in.", false},
      {"in.", UimEval(0.313, 0.915724), NADRSTANDARD_EN81, SPEED_KMH, DIST_IN, "2094", "lbf",
       {"1.800", "1.927", "2.497"}, "km/h", {"12.3", "15.2", "36.1"}, "in.", false},
      // Outside 0 .. 1.22 m: red under A17 only, never without a standard.
      {"A17 outside", UimEval(-0.01, 1.5), NADRSTANDARD_A17, SPEED_MS, DIST_MM, "9313", "N", {"0.50", "0.54", "0.69"},
       "m/s", {"-10", "387", "1500"}, "mm", true},
      {"EN 81 outside", UimEval(-0.01, 1.5), NADRSTANDARD_EN81, SPEED_MS, DIST_MM, "9313", "N",
       {"0.50", "0.54", "0.69"}, "m/s", {"-10", "387", "1500"}, "mm", false},
      {"SS 550 outside", UimEval(-0.01, 1.5), NADRSTANDARD_SS550, SPEED_MS, DIST_M, "9313", "N",
       {"0.50", "0.54", "0.69"}, "m/s", {"-0.01", "0.39", "1.50"}, "m", false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CUnitsForTest units(LOAD_KN, c.speed, ACC_MS2, c.distance);
    const NADRREPORTLINES lines = NadrUimLines(c.eval, c.standard);
    const char* const texts[] = {"meas. dynamic brake force",
                                 "Max. speed empty car up",
                                 "Stopping distance with empty car up",
                                 "UIM reaction time (3in/75mm <-> decel start)",
                                 "Calc. speed with rated load down",
                                 "Calc. stopping distance with rated load down",
                                 "Calc. speed with 125% load down",
                                 "Calc. stopping distance with 125% load down"};
    for (std::size_t i = 0; i < 8; ++i) {
      EXPECT_EQ(lines.show[i], 1) << i;
      EXPECT_EQ(lines.text[i], texts[i]) << i;
      EXPECT_TRUE(lines.val2Value[i].isEmpty() && lines.val2Unit[i].isEmpty()) << i;
    }
    EXPECT_EQ(lines.show[8], 0);
    EXPECT_EQ(lines.val1Value[0], UiNumberText(c.force));
    EXPECT_EQ(lines.val1Unit[0], c.forceUnit);
    EXPECT_EQ(lines.val1Value[3], "452");
    EXPECT_EQ(lines.val1Unit[3], "ms");
    const std::size_t speedLines[] = {1, 4, 6};
    const std::size_t distanceLines[] = {2, 5, 7};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(lines.val1Value[speedLines[i]], UiNumberText(c.speeds[i])) << speedLines[i];
      EXPECT_EQ(lines.val1Unit[speedLines[i]], c.speedUnit);
      EXPECT_EQ(lines.val1Value[distanceLines[i]], UiNumberText(c.distances[i])) << distanceLines[i];
      EXPECT_EQ(lines.val1Unit[distanceLines[i]], c.distanceUnit);
    }
    for (std::size_t i = 0; i < kNadrReportLines; ++i)
      EXPECT_EQ(lines.color[i], c.red && (i == 2 || i == 7) ? kNadrReportRed : 0) << i;
  }
  // Without a standard nothing is judged: no distance line is red, whatever its value.
  const NADRREPORTLINES none = NadrUimLines(UimEval(0.313, 0.915724), NADRSTANDARD_NONE);
  for (std::size_t i = 0; i < kNadrReportLines; ++i) EXPECT_EQ(none.color[i], 0) << i;
}

// The generated measurement under A17: an emergency-brake and a machine-brake test (1 m/s
// upward, braked at 2 m/s²) and an unintended movement (1 m/s² up to 0.5 m/s, braked at
// 2 m/s² at once), evaluated by the view with the lift of the worked example.
class NadrViewBrakes : public NadrViewKindPanel {
protected:
  void OpenEvaluated() {
    CSimNadrTestSet set;
    set.SetStandard(NADRSTANDARD_A17);
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    set.AddTest(NADRTEST_MACHINE_BRAKE, NadrBrakeScript(1.0, 3.0));
    set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open([](PROJECTRECORD& r) { NadrKindLift(r, 1000, 1450); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  const CNadrEval& EvalOfRow(int row) const {
    return *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
  }
};

TEST_F(NadrViewBrakes, TheEvaluatedTestsFillTheirPanels) {
  m_main->resize(1600, 1000);
  m_main->show();
  OpenEvaluated();
  ASSERT_EQ(m_view->Standard(), NADRSTANDARD_A17);
  const QColor normal = m_view->palette().color(QPalette::WindowText);

  for (std::uint8_t code : {std::uint8_t(NADRTEST_EMERGENCY_BRAKE), std::uint8_t(NADRTEST_MACHINE_BRAKE)}) {
    SCOPED_TRACE(int(code));
    const int row = RowOfCode(code);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, 3), "passed");
    m_view->OnTestActivate(row);
    EXPECT_EQ(Shown(), std::vector<int>({1214, 1215, 1216, 1219, 1220, 1221, 1224, 1225, 1226, 1229, 1230, 1231, 1232,
                                         1233, 1234, 1235, 1236, 1237, 1238}));
    EXPECT_EQ(Text(1214), "req. static force for car empty");
    EXPECT_EQ(Text(1215), "4413");
    EXPECT_EQ(Text(1216), "N");
    EXPECT_EQ(Text(1220), "5394");
    EXPECT_EQ(Text(1224), "meas. dynamic brake force");
    const double force = EvalOfRow(row).brake.brakeForce[0];
    EXPECT_NEAR(force, -9312.99, 93.0);
    EXPECT_EQ(Text(1225), QString::number(std::fabs(force), 'f', 0));
    EXPECT_EQ(Text(1230), UiNumberText("2.0"));
    EXPECT_EQ(Text(1231), "m/s²");
    EXPECT_EQ(Text(1232), UiNumberText("0.25"));
    EXPECT_EQ(Text(1233), "m");
    EXPECT_EQ(Text(1235), UiNumberText("0.4"));
    EXPECT_EQ(Text(1237), UiNumberText(QString::number(EvalOfRow(row).brake.stoppingDistance125[0], 'f', 2)));
    EXPECT_NEAR(EvalOfRow(row).brake.stoppingDistance125[0], 1.2605, 0.013);
    for (int id : {1214, 1219, 1224, 1229, 1234}) EXPECT_EQ(LabelColor(id), normal) << id;
    if (code == NADRTEST_EMERGENCY_BRAKE) ShotOf("brake");
  }

  const int uim = RowOfCode(NADRTEST_UIM);
  ASSERT_GE(uim, 0);
  EXPECT_EQ(Cell(uim, 3), "passed");
  m_view->OnTestActivate(uim);
  EXPECT_EQ(Shown(), std::vector<int>({1214, 1215, 1216, 1219, 1220, 1221, 1224, 1225, 1226, 1229, 1230, 1231, 1234,
                                       1235, 1236, 1239, 1240, 1241, 1244, 1245, 1246, 1264, 1265, 1266}));
  // The emergency-brake test's force is the stronger one and brakes the calculation.
  const CNadrEval& movement = EvalOfRow(uim);
  const CNadrEval& brake = EvalOfRow(RowOfCode(NADRTEST_EMERGENCY_BRAKE));
  EXPECT_EQ(movement.uim.brakeForceUsed, brake.brake.brakeForce[0]);
  EXPECT_EQ(Text(1264), "meas. dynamic brake force");
  EXPECT_EQ(Text(1265), QString::number(std::fabs(brake.brake.brakeForce[0]), 'f', 0));
  EXPECT_EQ(Text(1266), "N");
  EXPECT_EQ(Text(1214), "Max. speed empty car up");
  EXPECT_EQ(Text(1215), UiNumberText("0.50"));
  EXPECT_EQ(Text(1216), "m/s");
  EXPECT_EQ(Text(1224), "UIM reaction time (3in/75mm <-> decel start)");
  EXPECT_NEAR(Text(1225).toInt(), 113, 20);  // 0.5 s - √0.15 s
  EXPECT_EQ(Text(1226), "ms");
  EXPECT_EQ(Text(1221), "m");
  EXPECT_EQ(Text(1246), "m");
  for (int id : {1264, 1214, 1219, 1224, 1229, 1234, 1239, 1244}) EXPECT_EQ(LabelColor(id), normal) << id;
  ShotOf("uim");

  // Back to a brake test: the title row goes again.
  m_view->OnTestActivate(RowOfCode(NADRTEST_MACHINE_BRAKE));
  EXPECT_TRUE(m_view->Control(1264)->isHidden());
}

TEST_F(NadrViewBrakes, TheReportPrintsTheResultLines) {
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  OpenEvaluated();
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2, DIST_FT);
  const QString pdf = QDir(m_folder).filePath("../brakes.pdf");
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  m_view->OnPrintReport();
  if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
    QFile::remove(keep);
    QFile::copy(pdf, keep);
  }
  SetReportTemplateFolder({});
  const QString text = testsupport::PdfText(pdf);
  ASSERT_FALSE(text.isEmpty());
  // Each record's header, verdict and lines in order; forces in lbf and distances in ft, the
  // unintended movement's in inches.
  const QStringList expected = {
      "Emergency Brake", "passed",
      "req. static force for car empty", "992", "lbf",
      "req. static force for rated load", "1213", "lbf",
      "meas. dynamic brake force", "lbf",
      "meas. deceleration up, car empty", UiNumberText("2.0"), "m/s²", UiNumberText("0.8"), "ft",
      "est. deceleration down, 125% rated load", UiNumberText("0.4"), "m/s²", UiNumberText("4.1"), "ft",
      "Machine Brake", "passed",
      "req. static force for car empty", "992", "lbf",
      "UIM", "passed",
      "meas. dynamic brake force", "lbf",
      "Max. speed empty car up", UiNumberText("0.50"), "m/s",
      "Stopping distance with empty car up", "in.",
      "UIM reaction time (3in/75mm <-> decel start)", "ms",
      "Calc. speed with rated load down", "m/s",
      "Calc. stopping distance with rated load down", "in.",
      "Calc. speed with 125% load down", "m/s",
      "Calc. stopping distance with 125% load down", "in.",
  };
  qsizetype at = 0;
  for (const QString& part : expected) {
    const qsizetype next = text.indexOf(part, at);
    ASSERT_GE(next, 0) << part.toStdString() << "\n" << text.toStdString();
    at = next + part.size();
  }
  EXPECT_EQ(text.count("req. static force for car empty"), 2);
  // The movement test's heading names its kind once.
  EXPECT_FALSE(text.contains("UIM - UIM")) << text.toStdString();
}

// A brake too weak for 125 % load (car 1000 kg, counterweight 1500 kg, rated load 1260 kg,
// braked at 2 m/s² from 1 m/s upward): with the test load the car would speed up downward.
// The estimated deceleration is printed as negative and fails the test; the stopping
// distance it would give does not exist and reads "-" with the reason, in list, panel and
// report alike.
class NadrViewWeakBrake : public NadrViewKindReport {
protected:
  void OpenEvaluated() {
    CSimNadrTestSet set;
    set.SetStandard(NADRSTANDARD_EN81);
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open([](PROJECTRECORD& r) { NadrKindLift(r, 1000, 1500, 1260); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  // The estimate with 125 % load and the note below the lines in the printed report.
  void ExpectPrinted(const QString& text, const QString& line5, const QString& failed) {
    const QString note = UiTextOfId(1697);
    ASSERT_FALSE(note.isEmpty());
    const QStringList expected = {failed, line5 + " " + WithUiDecimalSeparator("-0.2") + " m/s² -", note};
    qsizetype at = 0;
    for (const QString& part : expected) {
      const qsizetype next = text.indexOf(part, at);
      ASSERT_GE(next, 0) << part.toStdString() << "\n" << text.toStdString();
      at = next + part.size();
    }
    for (const char* sentinel : {"9999", "-0,00 m", "-0.00 m"}) EXPECT_FALSE(text.contains(sentinel)) << sentinel;
  }
};

TEST_F(NadrViewWeakBrake, TheStoppingDistanceThatDoesNotExistReadsDash) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  m_main->show();
  OpenEvaluated();
  m_main->resize(1366, 768);
  const int row = RowOfCode(NADRTEST_EMERGENCY_BRAKE);
  ASSERT_GE(row, 0);
  const CNadrEval& eval = *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
  // (1575 + 1000 - 1500) kg × g is more than the brake's 2500 kg × 2 m/s² + 500 kg × g.
  EXPECT_NEAR(eval.brake.deceleration125[0], -0.157, 0.05);
  EXPECT_FALSE(std::isfinite(eval.brake.stoppingDistance125[0]));
  EXPECT_EQ(Cell(row, 3), "failed");

  m_view->OnTestActivate(row);
  EXPECT_EQ(Text(1235), WithUiDecimalSeparator("-0.2"));
  EXPECT_EQ(Text(1236), "m/s²");
  EXPECT_EQ(Text(1237), "-");
  EXPECT_TRUE(m_view->Control(1238)->isHidden());
  EXPECT_EQ(LabelColor(1234), NadrReportLineColor(kNadrReportRed));
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(1697));
  ShotOf("weakbrake");

  ExpectPrinted(PrintText("weakbrake.pdf"), "est. deceleration down, 125% rated load", "failed");
}

TEST_F(NadrViewWeakBrake, WithTheGermanTextsTheStoppingDistanceReadsDash) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  m_main->show();
  OpenEvaluated();
  m_main->resize(1366, 768);
  m_view->OnTestActivate(RowOfCode(NADRTEST_EMERGENCY_BRAKE));
  EXPECT_EQ(Text(1235), "-0,2");
  EXPECT_EQ(Text(1237), "-");
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(1697));
  ShotOf("weakbrake-de");
  ExpectPrinted(PrintText("weakbrake.pdf", {.bGermanTexts = true}), "gesch. Verzögerung abwärts, 125% Nennlast",
                "nicht bestanden");
}

}  // namespace
