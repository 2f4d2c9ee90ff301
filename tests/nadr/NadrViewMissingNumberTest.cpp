// Project numbers nobody entered and weights that make a calculation impossible, in the
// inspection test view evaluated for real: a rated speed or a distance between the guide rails
// of 0 (a new project holds 0 in every number), and unintended-movement weights with which the
// loaded car would not move down, or that the recording contradicts. Every figure computed from the
// missing or impossible number reads "-" without a unit, a verdict that needs it is not given in
// the list, the panel or the report, a line names the number, and what was measured stays.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <vector>

#include "NadrSafetiesRecording.h"
#include "NadrViewKindFixture.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/report/NadrReportSections.h"
#include "sim/SimNadrKindScripts.h"

namespace {

using namespace nadrviewtest;

// The lines naming a missing number, and the reasons of a movement down not calculated.
constexpr int kTextNoRatedSpeed = 1810;
constexpr int kTextNoRailDistance = 1811;
constexpr int kTextNoRopeCount = 1812;
constexpr int kTextNotDownward = 1813;
constexpr int kTextContradicted = 1774;
constexpr int kTextNoLimit = 1776;
constexpr int kTextNoResult = 1692;
constexpr int kTextPassed = 423;
constexpr int kTextFailed = 424;

class NadrViewMissingNumber : public NadrViewKindReport {
protected:
  static bool German() { return LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")); }
  // A safeties test braked at 0.6 g on slack ropes, its platform tilted by `tilt` m/s² on the
  // lateral channels from the middle on.
  static SIMKINEMATICS Safeties(double tilt = 0.0) {
    SIMKINEMATICS script = nadrsafetiestest::SafetiesScript(0.6);
    script.carLoad = 0.0;
    script.loadDip = 0.0;
    script.tilt = tilt;
    return script;
  }
  // Writes `set` under `standard` with safety gear `gearType`, opens the view on the lift of
  // the worked examples (car 1000, counterweight 1500, rated load 1000 kg, 1 m/s, rails
  // 1500 mm apart) changed by `change`, and waits for the evaluation.
  void OpenEvaluated(CSimNadrTestSet set, int standard, int gearType, const std::function<void(PROJECTRECORD&)>& change) {
    QDir(m_folder).removeRecursively();
    set.SetStandard(static_cast<std::uint8_t>(standard));
    ASSERT_TRUE(Write(set));
    ASSERT_TRUE(SetProjectSafetyGear(m_folder, gearType));
    ASSERT_NE(Open([&](PROJECTRECORD& r) {
                NadrKindLift(r, 1000, 1500);
                r.stichmass = 1500;
                change(r);
              }),
              nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    ASSERT_EQ(m_view->Standard(), standard);
  }
  const CNadrEval& EvalOfRow(int row) const {
    return *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
  }
  QString PrintText(const testsupport::PDFCHECK& check = {}) { return NadrViewKindReport::PrintText("numbers.pdf", check); }
  static int Verdicts(const QString& text) { return text.count(UiTextOfId(kTextPassed)) + text.count(UiTextOfId(kTextFailed)); }
  static int Id(int line, int column) { return CNADRA17ViewDlg::ResultId(line, column); }
  QString Note() const { return Text(CNADRA17ViewDlg::IDC_RESULT_NOTE); }
  bool Hidden(int id) const { return m_view->Control(id)->isHidden(); }
};

// Rated speed 0: the traction's dynamic half, the brake's stopping distance with 125 % load and
// the safeties' estimate with intact ropes and stopping distance read "-"; a verdict that needs
// the speed is not given (the brake's needs none, nor EN 81's for a progressive gear); each of
// the three tests names the missing speed.
TEST_F(NadrViewMissingNumber, RatedSpeedZeroUnderEachStandard) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  struct CASE {
    int standard;
    int gearType;
    bool safetiesJudged;
    bool german;
  };
  const CASE cases[] = {
      {NADRSTANDARD_EN81, 1, false, false}, {NADRSTANDARD_A17, 1, false, false}, {NADRSTANDARD_SS550, 1, false, false},
      {NADRSTANDARD_A17, 0, false, false},  {NADRSTANDARD_EN81, 0, true, false}, {NADRSTANDARD_SS550, 0, false, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "standard " << c.standard << ", gear " << c.gearType << (c.german ? ", de" : ""));
    if (c.german) ASSERT_TRUE(German());
    CSimNadrTestSet set;
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    set.AddTest(NADRTEST_SAFETIES, Safeties());
    OpenEvaluated(set, c.standard, c.gearType, [](PROJECTRECORD& r) { r.ratedSpeed = 0.0; });
    const QString missing = UiTextOfId(kTextNoRatedSpeed);
    ASSERT_FALSE(missing.isEmpty());

    // The list: the brake is judged, the traction is not, the safeties only where its verdict
    // needs no speed.
    const int traction = RowOfCode(NADRTEST_TRACTION);
    const int brake = RowOfCode(NADRTEST_EMERGENCY_BRAKE);
    const int safeties = RowOfCode(NADRTEST_SAFETIES);
    for (int row : {traction, brake, safeties}) EXPECT_EQ(Cell(row, 2), "100 %") << row;
    EXPECT_EQ(Cell(traction, 3), "-");
    EXPECT_NE(Cell(brake, 3), "-");
    EXPECT_EQ(Cell(safeties, 3) != "-", c.safetiesJudged);
    EXPECT_EQ(NadrReportPassed(EvalOfRow(safeties), NADRTEST_SAFETIES, c.standard) >= 0, c.safetiesJudged);

    // The panels.
    m_view->OnTestActivate(traction);
    EXPECT_NE(Text(Id(2, 1)), "-");
    EXPECT_NE(Text(Id(3, 1)), "-");
    EXPECT_EQ(Text(Id(5, 1)), "-");
    EXPECT_EQ(Text(Id(6, 1)), "-");
    EXPECT_TRUE(Hidden(Id(6, 2)));
    EXPECT_EQ(Note(), missing);

    m_view->OnTestActivate(brake);
    EXPECT_NE(Text(Id(5, 1)), "-");
    EXPECT_FALSE(Hidden(Id(5, 2)));
    EXPECT_EQ(Text(Id(5, 3)), "-");
    EXPECT_TRUE(Hidden(Id(5, 4)));
    EXPECT_NE(Text(Id(4, 3)), "-");  // the measured braking upward
    EXPECT_EQ(Note(), missing);

    m_view->OnTestActivate(safeties);
    EXPECT_EQ(Text(Id(3, 1)), UiNumberText("0.60"));
    EXPECT_NE(Text(Id(5, 1)), "-");  // the free fall needs no speed
    EXPECT_EQ(Text(Id(4, 1)), "-");
    EXPECT_EQ(Text(Id(4, 3)), "-");
    for (int id : {Id(4, 2), Id(4, 4)}) EXPECT_TRUE(Hidden(id)) << id;
    EXPECT_NE(LabelColor(Id(4, 0)), CNADRA17ViewDlg::FailColor());
    EXPECT_TRUE(Note().startsWith(missing)) << Note().toStdString();
    if ((c.standard == NADRSTANDARD_A17 && c.gearType == 1) || c.german) PanelShot(c.german ? "speed-de" : "speed", safeties);

    // The report.
    const QString text = PrintText({.bGermanTexts = c.german});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(text.count(missing), 3) << text.toStdString();
    // (The German label wraps around its figures.)
    if (!c.german) EXPECT_TRUE(text.contains(UiTextOfId(1025) + " - -")) << text.toStdString();
    EXPECT_FALSE(text.contains(" - g")) << text.toStdString();
    const QRegularExpression brake125(QRegularExpression::escape(UiTextOfId(980)) + " \\S+ m/s² -");
    EXPECT_TRUE(brake125.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains(" 0" + QString(QLocale().decimalPoint()) + "00 m")) << text.toStdString();
    EXPECT_EQ(Verdicts(text), c.safetiesJudged ? 2 : 1) << text.toStdString();
    CloseTab();
  }
}

// Rails 0 mm apart and the platform tilted by 32 mm/m: the level stays, the level at the rails
// reads "-", A17's verdict on a type-C gear (judged at the rails) is not given, EN 81's and
// SS 550's (which do not judge it) are; the distance between the rails is named. With the rails
// 1500 mm apart the same test fails under A17: 48 mm.
TEST_F(NadrViewMissingNumber, RailDistanceZeroUnderEachStandard) {
  struct CASE {
    int standard;
    int gearType;
    double rails;
    int verdicts;
    bool german;
  };
  const CASE cases[] = {
      {NADRSTANDARD_A17, 2, 0.0, 0, false},   {NADRSTANDARD_EN81, 0, 0.0, 1, false},
      {NADRSTANDARD_SS550, 0, 0.0, 1, false}, {NADRSTANDARD_A17, 2, 1500.0, 1, false},
      {NADRSTANDARD_A17, 2, 0.0, 0, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "standard " << c.standard << ", rails " << c.rails << (c.german ? ", de" : ""));
    if (c.german) ASSERT_TRUE(German());
    CSimNadrTestSet set;
    set.AddTest(NADRTEST_SAFETIES, Safeties(0.1));
    OpenEvaluated(set, c.standard, c.gearType, [&](PROJECTRECORD& r) { r.stichmass = c.rails; });
    const bool missing = c.rails == 0.0;
    const QString named = UiTextOfId(kTextNoRailDistance);
    const int row = RowOfCode(NADRTEST_SAFETIES);
    const CNadrEval& eval = EvalOfRow(row);
    ASSERT_TRUE(eval.safeties.levelValid);
    ASSERT_NEAR(eval.safeties.outOfLevel, 32.0, 0.5);
    EXPECT_EQ(Cell(row, 3) == "-", c.verdicts == 0);
    if (c.standard == NADRSTANDARD_A17 && !missing) EXPECT_EQ(Cell(row, 3), UiTextOfId(kTextFailed));

    m_view->OnTestActivate(row);
    EXPECT_EQ(Text(Id(6, 1)), "32");
    EXPECT_EQ(Text(Id(6, 3)), missing ? "-" : "48");
    EXPECT_EQ(Hidden(Id(6, 4)), missing);
    EXPECT_EQ(LabelColor(Id(6, 0)) == CNADRA17ViewDlg::FailColor(), c.standard == NADRSTANDARD_A17 && !missing);
    EXPECT_EQ(Note().contains(named), missing) << Note().toStdString();
    if (missing && c.standard == NADRSTANDARD_A17) PanelShot(c.german ? "rails-de" : "rails", row);

    const QString text = PrintText({.bGermanTexts = c.german});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.contains(UiTextOfId(442) + (missing ? " 32 mm/m -" : " 32 mm/m 48 mm"))) << text.toStdString();
    EXPECT_EQ(text.count(named), missing ? 1 : 0) << text.toStdString();
    EXPECT_EQ(Verdicts(text), c.verdicts) << text.toStdString();
    CloseTab();
  }
}

// A load device with two sensors on four ropes (flag 0x20), its sensors reading 0 with the empty
// car so that the rows are scaled by the number of ropes alone, and a number of ropes of 0: the
// figures from the rope load (the rope force, the safeties forces and the estimates with rated
// load) read "-" and no label of them is red, the note names the number of ropes, and no
// standard judges the test for any gear type, in the list, the panel and the report alike
// (before, the test was judged: EN 81 failed, A17 and SS 550 passed, and under EN 81 a "-"
// line was red). With the four ropes entered the same test is judged.
TEST_F(NadrViewMissingNumber, RopeCountZeroWithRopeScaledRowsUnderEachStandard) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  struct CASE {
    int standard;
    int gearType;
    int ropes;
    bool printed;  // the report checked too
    bool german = false;
  };
  std::vector<CASE> cases;
  for (int standard : {NADRSTANDARD_EN81, NADRSTANDARD_A17, NADRSTANDARD_SS550})
    for (int gearType = 0; gearType <= 4; ++gearType) cases.push_back({standard, gearType, 0, gearType <= 1});
  cases.push_back({NADRSTANDARD_EN81, 0, 4, true});
  cases.push_back({NADRSTANDARD_EN81, 0, 0, true, true});
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << "standard " << c.standard << ", gear " << c.gearType << ", ropes " << c.ropes
                                    << (c.german ? ", de" : ""));
    if (c.german) ASSERT_TRUE(German());
    const QString named = UiTextOfId(kTextNoRopeCount);
    CSimNadrTestSet set;
    set.SetLoadSensors(2, true);
    set.AddTest(NADRTEST_SAFETIES, Safeties());
    OpenEvaluated(set, c.standard, c.gearType, [&](PROJECTRECORD& r) { r.ropeCount = c.ropes; });
    const bool missing = c.ropes == 0;
    const int row = RowOfCode(NADRTEST_SAFETIES);
    ASSERT_GE(row, 0);
    const CNadrEval& eval = EvalOfRow(row);
    ASSERT_EQ(eval.loadNumbers, unsigned{NADRNUMBER_ROPE_COUNT});
    ASSERT_TRUE(eval.safeties.valid);
    EXPECT_EQ(Cell(row, 2), "100 %");
    // A17 judges no type-3 gear in any case, EN 81 and SS 550 none of types 2 to 4.
    const bool limited = c.standard == NADRSTANDARD_A17 ? c.gearType != 3 : c.gearType <= 1;
    const bool judged = !missing && limited;
    EXPECT_EQ(Cell(row, 3) != "-", judged) << Cell(row, 3).toStdString();
    EXPECT_EQ(NadrReportPassed(eval, NADRTEST_SAFETIES, c.standard) >= 0, judged);

    m_view->OnTestActivate(row);
    EXPECT_EQ(Text(Id(3, 1)), UiNumberText("0.60"));  // the measured braking needs no number
    EXPECT_EQ(Text(1265) == "-", missing);
    for (int line : {1, 2, 4, 5}) EXPECT_EQ(Text(Id(line, 1)) == "-", missing) << line;
    if (missing) {
      EXPECT_EQ(Text(Id(4, 3)), "-");
      for (int line = 3; line <= 7; ++line)
        EXPECT_NE(LabelColor(Id(line, 0)), CNADRA17ViewDlg::FailColor()) << line;
      // Where no line is judged the note says so first.
      EXPECT_TRUE(Note().startsWith(limited ? named : UiTextOfId(kTextNoLimit) + "\n" + named)) << Note().toStdString();
    } else {
      EXPECT_FALSE(Note().contains(named)) << Note().toStdString();
    }
    if (!c.printed) {
      CloseTab();
      continue;
    }
    const QString text = PrintText({.bGermanTexts = c.german});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(Verdicts(text), judged ? 1 : 0) << text.toStdString();
    EXPECT_EQ(text.count(named), missing ? 1 : 0) << text.toStdString();
    EXPECT_EQ(text.contains(UiTextOfId(1022) + " -"), missing) << text.toStdString();
    if (missing && c.standard == NADRSTANDARD_EN81 && c.gearType == 0) PanelShot(c.german ? "ropes-de" : "ropes", row);
    CloseTab();
  }
}

// Unintended movements with weights that allow no calculation down. Car 301, counterweight 300
// kg: the empty car could not have moved up as recorded, so the recording contradicts the
// weights and nothing is calculated from them, the brake force used included (before, a
// negative rotating mass gave speeds down faster than free fall). Rated load 1.26 kg under a
// counterweight 630 kg above the car: the loaded car would not move down. The measured speed,
// distance and reaction time print as with the worked weights, the calculated figures "-", no
// verdict, and the note names the weights.
TEST_F(NadrViewMissingNumber, UimWeightsThatAllowNoMovementDownKeepTheMeasuredFigures) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  struct LIFT {
    double car, counterweight, rated;
    int reason;         // 0: the worked weights
    bool forceKnown;    // the brake force used
    bool german;
    const char* shot;   // the panel's picture (QUILLON_SHOT_KIND), or none
  };
  const LIFT lifts[] = {
      {1000, 1450, 1000, 0, true, false, nullptr},
      {301, 300, 400, kTextContradicted, false, false, "uim-contradicted"},
      {301, 300, 500, kTextContradicted, false, false, nullptr},
      {1600, 2230, 1.26, kTextNotDownward, true, false, "uim"},
      {1000, 1450, 1000, 0, true, true, nullptr},
      {301, 300, 400, kTextContradicted, false, true, "uim-contradicted-de"},
      {1600, 2230, 1.26, kTextNotDownward, true, true, "uim-de"},
  };
  QStringList measured;  // the measured lines printed with the worked weights
  for (const LIFT& lift : lifts) {
    SCOPED_TRACE(testing::Message() << lift.car << " / " << lift.counterweight << " / " << lift.rated
                                    << (lift.german ? ", de" : ""));
    if (lift.german && lift.reason == 0) {
      ASSERT_TRUE(German());
      measured.clear();
    }
    CSimNadrTestSet set;
    set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
    OpenEvaluated(set, NADRSTANDARD_A17, 0, [&](PROJECTRECORD& r) {
      r.weightCar = lift.car;
      r.weightCW = lift.counterweight;
      r.ratedLoad = lift.rated;
    });
    const int row = RowOfCode(NADRTEST_UIM);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, 2), "100 %");
    EXPECT_EQ(Cell(row, 3) == "-", lift.reason != 0);
    EXPECT_EQ(NadrReportPassed(EvalOfRow(row), NADRTEST_UIM, NADRSTANDARD_A17) < 0, lift.reason != 0);

    m_view->OnTestActivate(row);
    const QRegularExpression number(QStringLiteral("^\\d+([.,]\\d+)?$"));
    for (int id : {Id(1, 1), Id(2, 1), Id(3, 1)}) EXPECT_TRUE(number.match(Text(id)).hasMatch()) << id << " " << Text(id).toStdString();
    EXPECT_EQ(number.match(Text(1265)).hasMatch(), lift.forceKnown) << Text(1265).toStdString();
    EXPECT_EQ(Text(1266).isEmpty(), !lift.forceKnown);
    EXPECT_EQ(Text(Id(1, 1)), UiNumberText("0.50"));
    for (int line : {4, 5, 6, 7}) {
      EXPECT_EQ(Text(Id(line, 1)) == "-", lift.reason != 0) << line;
      EXPECT_EQ(Hidden(Id(line, 2)), lift.reason != 0) << line;
      EXPECT_NE(LabelColor(Id(line, 0)), CNADRA17ViewDlg::FailColor()) << line;
    }
    if (lift.reason != 0) EXPECT_EQ(Note(), UiTextOfId(lift.reason));
    else EXPECT_TRUE(Hidden(CNADRA17ViewDlg::IDC_RESULT_NOTE));
    if (lift.shot != nullptr) PanelShot(lift.shot, row);

    const QString text = PrintText({.bGermanTexts = lift.german});
    ASSERT_FALSE(text.isEmpty());
    // Lines 1 to 3, the measured movement, as printed with the worked weights.
    QStringList lines;
    for (int line = 1; line <= 3; ++line)
      lines << UiTextOfId(981 + line - 1) + " " + Text(Id(line, 1)) + " " + Text(Id(line, 2));
    for (const QString& line : lines) EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    if (lift.reason == 0) measured = lines;
    else EXPECT_EQ(lines, measured);
    const QRegularExpression force(QRegularExpression::escape(UiTextOfId(978)) + QStringLiteral(" \\d+ N"));
    EXPECT_EQ(force.match(text).hasMatch(), lift.forceKnown) << text.toStdString();
    if (!lift.forceKnown) EXPECT_TRUE(text.contains(UiTextOfId(978) + " -")) << text.toStdString();
    EXPECT_EQ(Verdicts(text), lift.reason == 0 ? 1 : 0) << text.toStdString();
    EXPECT_FALSE(text.contains(UiTextOfId(kTextNoResult))) << text.toStdString();
    if (lift.reason != 0) {
      EXPECT_EQ(text.count(UiTextOfId(lift.reason)), 1) << text.toStdString();
      for (int line : {984, 985, 986, 987}) EXPECT_TRUE(text.contains(UiTextOfId(line) + " -")) << line << text.toStdString();
    }
    CloseTab();
  }
}

}  // namespace
