// Tests without a verdict stay in the list, the panel and the report, each saying why: a
// safeties test whose safety gear took no force (the ropes held more than the car's mass), a
// test whose evaluation gave no result, every test of a set whose project file holds no
// standard (none was chosen, or it could not be read), and a test the chosen standard sets no
// limit for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <vector>

#include "NadrSafetiesRecording.h"
#include "NadrViewKindFixture.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestFiles.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "sim/SimNadrKindScripts.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

// Catalogue texts of the reasons.
constexpr int kNoVerdictNoSafetiesForce = 1691;
constexpr int kNoVerdictNoResult = 1692;
constexpr int kNoVerdictStandardUnread = 1693;
constexpr int kNoVerdictNoStandard = 1694;
constexpr int kNoVerdictHeaderNoneChosen = 1815;
constexpr int kNoVerdictNoStandardChosen = 1775;
constexpr int kNoVerdictNoLimit = 1776;
constexpr int kNoVerdictPassed = 423;
constexpr int kNoVerdictFailed = 424;
// Line captions: average and max. safeties force, measured deceleration, the two estimates.
constexpr int kNoVerdictMeanForce = 1023;
constexpr int kNoVerdictMaxForce = 1024;
constexpr int kNoVerdictRopesIntact = 1025;

struct NOVERDICTLIFT {
  double car, counterweight, rated;
};

class NadrViewNoVerdict : public NadrViewKindReport {
protected:
  static bool German() { return LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")); }
  // The traction slip, an emergency-brake run and a safeties test braked at 0.6 g with the
  // ropes holding 800 kg (650 kg while braked).
  static CSimNadrTestSet ThreeKinds() {
    CSimNadrTestSet set;
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    set.AddTest(NADRTEST_SAFETIES, nadrsafetiestest::SafetiesScript(0.6));
    return set;
  }
  void OpenEvaluated(const NOVERDICTLIFT& lift) {
    ASSERT_NE(Open([lift](PROJECTRECORD& r) {
                NadrKindLift(r, lift.car, lift.counterweight);
                r.ratedLoad = lift.rated;
              }),
              nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  QString PrintText(const testsupport::PDFCHECK& check = {}) { return NadrViewKindReport::PrintText("noverdict.pdf", check); }
  // Every row checked (printed) and the verdict column as the report prints it.
  void ExpectEveryRowPrinted() const {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
      EXPECT_TRUE(m_view->TestList()->GetCheck(row)) << row;
      EXPECT_TRUE(m_view->IsReportableRow(row)) << row;
    }
  }
  // The parts in this order in `text`.
  static void ExpectInOrder(const QString& text, const QStringList& parts) {
    qsizetype at = 0;
    for (const QString& part : parts) {
      const qsizetype next = text.indexOf(part, at);
      ASSERT_GE(next, 0) << part.toStdString() << "\n" << text.toStdString();
      at = next + part.size();
    }
  }
  static QString Line(int textId, const QString& values) { return UiTextOfId(textId) + QLatin1Char(' ') + values; }
};

// Car 300 kg under ropes that hold 650 to 800 kg: the gear took no force. The measured braking
// and rope load stay, forces and estimates read "-", and the test has no verdict but the
// line saying why, in the list, the panel and the report alike.
TEST_F(NadrViewNoVerdict, ASafetiesTestWithoutForceKeepsItsMeasuredFiguresAndSaysWhy) {
  for (const NOVERDICTLIFT& lift : {NOVERDICTLIFT{300, 530, 400}, NOVERDICTLIFT{300, 550, 400}, NOVERDICTLIFT{301, 300, 400}}) {
    SCOPED_TRACE(lift.car);
    SCOPED_TRACE(lift.counterweight);
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(Write(ThreeKinds()));
    OpenEvaluated(lift);
    const int row = RowOfCode(NADRTEST_SAFETIES);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, 2), "100 %");
    EXPECT_EQ(Cell(row, 3), "-");
    ExpectEveryRowPrinted();
    const CNadrEval& eval = *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
    EXPECT_TRUE(eval.safeties.noSafetiesForce);
    for (int standard : {NADRSTANDARD_EN81, NADRSTANDARD_A17, NADRSTANDARD_SS550})
      EXPECT_EQ(NadrReportPassed(eval, NADRTEST_SAFETIES, standard), -1) << standard;

    m_view->OnTestActivate(row);
    const QString measured = Text(CNADRA17ViewDlg::ResultId(3, 1));
    EXPECT_EQ(measured, UiNumberText("0.60"));
    EXPECT_NE(Text(1265), "-");  // the rope load holds the car
    for (int line : {1, 2, 4, 5}) EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(line, 1)), "-") << line;
    EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(4, 3)), "-");
    EXPECT_TRUE(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).startsWith(UiTextOfId(kNoVerdictNoSafetiesForce)))
        << Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).toStdString();

    PanelShot("noforce", row);
    const QString text = PrintText();
    for (const char* header : {"Traction", "Emergency Brake", "Safeties"}) EXPECT_TRUE(text.contains(header)) << header;
    ExpectInOrder(text, {Line(kNoVerdictMeanForce, "-"), Line(kNoVerdictMaxForce, "-"), measured + " g",
                         Line(kNoVerdictRopesIntact, "- -"), UiTextOfId(kNoVerdictNoSafetiesForce)});
    CloseTab();
  }
}

TEST_F(NadrViewNoVerdict, InGermanTheReportSaysWhyInGerman) {
  ASSERT_TRUE(German());
  ASSERT_TRUE(Write(ThreeKinds()));
  OpenEvaluated({300, 530, 400});
  const int row = RowOfCode(NADRTEST_SAFETIES);
  EXPECT_EQ(Cell(row, 3), "-");
  EXPECT_TRUE(m_view->TestList()->GetCheck(row));
  PanelShot("noforce-de", row);
  const QString text = PrintText({.bGermanTexts = true});
  EXPECT_EQ(text.count(UiTextOfId(kNoVerdictNoSafetiesForce)), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(Line(kNoVerdictMeanForce, "-"))) << text.toStdString();
}

// A test whose evaluation gives no result is printed with its kind's lines, every figure "-",
// no verdict and the reason; its row stays checked, its panel shows the same lines.
TEST_F(NadrViewNoVerdict, ATestWithoutResultStaysWithItsLinesAndTheReason) {
  for (const bool german : {false, true}) {
    SCOPED_TRACE(german);
    if (german) ASSERT_TRUE(German());
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(Write(ThreeKinds()));
    ASSERT_NE(Open(), nullptr);
    m_view->Runner().SetEvaluator(KindDoubles(true, true, {NADRTEST_EMERGENCY_BRAKE}));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    const int row = RowOfCode(NADRTEST_EMERGENCY_BRAKE);
    EXPECT_EQ(Cell(row, 2), UiTextOfId(292));  // "Error"
    EXPECT_EQ(Cell(row, 3), "-");
    ExpectEveryRowPrinted();

    m_view->OnTestActivate(row);
    for (int line = 1; line <= 5; ++line) {
      EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(line, 1)), "-") << line;
      EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::ResultId(line, 2))->isHidden()) << line;
      EXPECT_EQ(LabelColor(CNADRA17ViewDlg::ResultId(line, 0)), m_view->palette().color(QPalette::WindowText)) << line;
    }
    EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(kNoVerdictNoResult));
    PanelShot(german ? "noresult-de" : "noresult", row);

    const QString text = PrintText({.bGermanTexts = german});
    // The other two tests pass; the brake test is printed without a verdict.
    EXPECT_EQ(text.count(UiTextOfId(423)), 2) << text.toStdString();
    EXPECT_EQ(text.count(UiTextOfId(424)), 0) << text.toStdString();
    ExpectInOrder(text, {UiTextOfId(976) + " -", UiTextOfId(977) + " -", UiTextOfId(978) + " -",
                         UiTextOfId(979) + " - -", UiTextOfId(980) + " - -", UiTextOfId(kNoVerdictNoResult)});
    CloseTab();
  }
}

// Without a standard no test is judged in the list, the panel or the report, nothing is red,
// and the equipment lists the test-control unit as its block names it. Why there is none follows the project
// file: with one byte of its parameter block damaged the standard could not be read; without a
// parameter block, or with one naming none, no standard was chosen. The header and every
// test's note say the same (before, every test said "could not be read").
TEST_F(NadrViewNoVerdict, WithoutAStandardNoTestIsJudgedAndEachSaysWhy) {
  enum BLOCK { DAMAGED, NO_BLOCK, NAMING_NONE };
  struct CASE {
    BLOCK block;
    bool german;
    const char* shot;
  };
  const CASE cases[] = {
      {DAMAGED, false, "nostandard"},    {NO_BLOCK, false, nullptr},          {NAMING_NONE, false, "nonechosen"},
      {DAMAGED, true, "nostandard-de"}, {NAMING_NONE, true, "nonechosen-de"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.block << (c.german ? ", de" : ""));
    if (c.german) ASSERT_TRUE(German());
    QDir(m_folder).removeRecursively();
    CSimNadrTestSet set = ThreeKinds();
    if (c.block == NAMING_NONE) set.SetStandard(NADRSTANDARD_NONE);
    ASSERT_TRUE(Write(set));
    const QString project = NadrProjectFilePath(m_folder);
    if (c.block == NO_BLOCK) ASSERT_TRUE(SimRemoveRecord(project, "Parameters"));
    if (c.block == DAMAGED) {
      QFile file(project);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      const qsizetype block = bytes.indexOf("Parameters>") + 11;
      ASSERT_GT(block, 11);
      bytes[block + 223] = static_cast<char>(bytes[block + 223] ^ 0x01);  // the standard byte
      ASSERT_TRUE(file.seek(0));
      ASSERT_EQ(file.write(bytes), bytes.size());
      file.close();
    }
    const int note = c.block == DAMAGED ? kNoVerdictNoStandard : kNoVerdictNoStandardChosen;
    const int header = c.block == DAMAGED ? kNoVerdictStandardUnread : kNoVerdictHeaderNoneChosen;

    ASSERT_NE(Open(), nullptr);
    m_view->Runner().SetEvaluator(KindDoubles(true, true));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    ASSERT_EQ(m_view->Standard(), NADRSTANDARD_NONE);
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
      EXPECT_EQ(Cell(row, 2), "100 %") << row;
      EXPECT_EQ(Cell(row, 3), "-") << row;
    }
    ExpectEveryRowPrinted();
    for (std::uint8_t code : {NADRTEST_TRACTION, NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES}) {
      SCOPED_TRACE(int(code));
      m_view->OnTestActivate(RowOfCode(code));
      EXPECT_TRUE(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).startsWith(UiTextOfId(note)))
          << Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).toStdString();
      for (int line = 1; line <= 7; ++line)
        EXPECT_NE(LabelColor(CNADRA17ViewDlg::ResultId(line, 0)), CNADRA17ViewDlg::FailColor()) << line;
    }
    if (c.shot != nullptr) PanelShot(c.shot, RowOfCode(NADRTEST_EMERGENCY_BRAKE));

    const QString text = PrintText({.bGermanTexts = c.german});
    EXPECT_FALSE(text.contains(UiTextOfId(423))) << text.toStdString();
    EXPECT_FALSE(text.contains(UiTextOfId(424))) << text.toStdString();
    EXPECT_TRUE(text.contains(UiTextOfId(450) + " " + UiTextOfId(header))) << text.toStdString();
    EXPECT_EQ(text.count(UiTextOfId(note)), 3) << text.toStdString();
    const int other = c.block == DAMAGED ? kNoVerdictNoStandardChosen : kNoVerdictNoStandard;
    EXPECT_EQ(text.count(UiTextOfId(other)), 0) << text.toStdString();
    // A damaged block names no unit; a block naming no standard does.
    if (c.block != NO_BLOCK) EXPECT_TRUE(text.contains(c.block == DAMAGED ? "DOV -" : "DOV 0")) << text.toStdString();
    CloseTab();
  }
}

// A test the chosen standard holds against no limit -- an unintended movement under EN 81 and
// SS 550, a safety gear of types 2 to 4 under them, a type-3 gear under A17 -- has no verdict
// in the list, the panel or the report, no red line, keeps its measured figures and says why
// below them (before, EN 81 and SS 550 printed "passed" for them with nothing compared); every
// other test keeps its verdict. The lift of the worked examples, so that every number is there.
class NadrViewNoLimit : public NadrViewNoVerdict {
protected:
  // Every lift kind, or the safeties and the movement, or the safeties alone.
  enum SET { ALL_KINDS, SAFETIES_AND_MOVEMENT, SAFETIES };
  static CSimNadrTestSet Set(SET kinds, int standard) {
    CSimNadrTestSet set;
    set.SetStandard(static_cast<std::uint8_t>(standard));
    if (kinds == ALL_KINDS) {
      set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
      set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
      set.AddTest(NADRTEST_MACHINE_BRAKE, NadrBrakeScript(1.0, 3.0));
      SIMBUFFERRUN buffer;
      buffer.retardation = {{30.0, 0.002, 0.028872}, {0.1, 0.002, 0.0853}, {0.8 * 9.80665, 0.002, 1.0}};
      set.AddRecordedTest(NADRTEST_BUFFER, SimBufferAcceleration(buffer, 6000.0, 5), {});
    }
    // Braked at 0.6 g on slack ropes: the gear takes the force.
    SIMKINEMATICS safeties = nadrsafetiestest::SafetiesScript(0.6);
    safeties.carLoad = 0.0;
    safeties.loadDip = 0.0;
    set.AddTest(NADRTEST_SAFETIES, safeties);
    if (kinds != SAFETIES) set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
    return set;
  }
  void OpenSet(SET kinds, int standard, int gearType) {
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(Write(Set(kinds, standard)));
    ASSERT_TRUE(SetProjectSafetyGear(m_folder, gearType));
    OpenEvaluated({1000, 1500, 1000});
    ASSERT_EQ(m_view->Standard(), standard);
    ASSERT_EQ(m_view->SafetyGearType(), gearType);
  }
  // Chooses `standard` in the view and waits for the evaluation under it.
  void ChooseStandard(int standard) {
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    m_view->SetStandard(static_cast<std::uint8_t>(standard));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    ASSERT_EQ(m_view->Standard(), standard);
  }
  QString Note() const {
    return m_view->Control(CNADRA17ViewDlg::IDC_RESULT_NOTE)->isHidden() ? QString() : Text(CNADRA17ViewDlg::IDC_RESULT_NOTE);
  }
  // A figure the test measured, which stays: the safeties' deceleration, the movement's speed.
  static std::pair<int, QString> Measured(std::uint8_t code) {
    return code == NADRTEST_SAFETIES ? std::pair{3, UiNumberText("0.60")} : std::pair{1, UiNumberText("0.50")};
  }
  // Every row in the list and its panel: no verdict, the reason first in the note, no red
  // line and the measured figure for the tests of `limitless`; a verdict and no such reason
  // for every other.
  void ExpectVerdicts(const std::vector<std::uint8_t>& limitless) {
    const QString noLimit = UiTextOfId(kNoVerdictNoLimit);
    ExpectEveryRowPrinted();
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
      const std::uint8_t code = m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))].type;
      SCOPED_TRACE(int(code));
      const bool judged = std::find(limitless.begin(), limitless.end(), code) == limitless.end();
      EXPECT_EQ(Cell(row, 2), "100 %");
      EXPECT_EQ(Cell(row, 3) != "-", judged) << Cell(row, 3).toStdString();
      m_view->OnTestActivate(row);
      if (judged) {
        EXPECT_FALSE(Note().contains(noLimit)) << Note().toStdString();
        continue;
      }
      EXPECT_TRUE(Note().startsWith(noLimit)) << Note().toStdString();
      EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(Measured(code).first, 1)), Measured(code).second);
      for (int line = 1; line <= 7; ++line)
        EXPECT_NE(LabelColor(CNADRA17ViewDlg::ResultId(line, 0)), CNADRA17ViewDlg::FailColor()) << line;
    }
  }
  // The report of the `tests` tests: a verdict for each judged one, none but the reason below
  // the measured figure for each of `limitless`.
  void ExpectPrinted(const std::vector<std::uint8_t>& limitless, int tests, bool german = false) {
    const QString text = PrintText({.bGermanTexts = german});
    ASSERT_FALSE(text.isEmpty());
    const QString passed = UiTextOfId(kNoVerdictPassed);
    const QString failed = UiTextOfId(kNoVerdictFailed);
    // (German "nicht bestanden" holds "bestanden".)
    const qsizetype failures = text.count(failed);
    const qsizetype verdicts = text.count(passed) + (failed.contains(passed) ? 0 : failures);
    const QString noLimit = UiTextOfId(kNoVerdictNoLimit);
    EXPECT_EQ(verdicts, tests - static_cast<qsizetype>(limitless.size())) << text.toStdString();
    EXPECT_EQ(text.count(noLimit), static_cast<qsizetype>(limitless.size())) << text.toStdString();
    for (std::uint8_t code : limitless) {
      const QStringList caption = {code == NADRTEST_SAFETIES ? UiTextOfId(1022) : UiTextOfId(978),
                                   UiTextOfId(code == NADRTEST_SAFETIES ? 1020 : 981)};
      ExpectInOrder(text, caption + QStringList{Measured(code).second, noLimit});
    }
  }
};

// Every kind under each standard: SS 550 with a safety gear of type 2 judges neither the
// safeties nor the movement; A17, the gear now its type A, judges every test; EN 81, the gear
// now instantaneous, the safeties but not the movement.
TEST_F(NadrViewNoLimit, EveryKindUnderEachStandard) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  OpenSet(ALL_KINDS, NADRSTANDARD_SS550, 2);
  ASSERT_EQ(m_view->TestList()->GetItemCount(), 6);
  ExpectVerdicts({NADRTEST_SAFETIES, NADRTEST_UIM});
  PanelShot("nolimit", RowOfCode(NADRTEST_SAFETIES));
  ExpectPrinted({NADRTEST_SAFETIES, NADRTEST_UIM}, 6);

  ChooseStandard(NADRSTANDARD_A17);
  ASSERT_EQ(m_view->SafetyGearType(), 0);
  ExpectVerdicts({});
  ExpectPrinted({}, 6);

  ChooseStandard(NADRSTANDARD_EN81);
  ASSERT_EQ(m_view->SafetyGearType(), 1);
  ExpectVerdicts({NADRTEST_UIM});
  PanelShot("nolimit-uim", RowOfCode(NADRTEST_UIM));
  ExpectPrinted({NADRTEST_UIM}, 6);
}

// The safeties test with each gear type under each standard.
TEST_F(NadrViewNoLimit, EverySafetyGearTypeUnderEachStandard) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  for (int gearType = 0; gearType <= 4; ++gearType) {
    SCOPED_TRACE(gearType);
    const auto safetiesIf = [](bool limitless) { return limitless ? std::vector<std::uint8_t>{NADRTEST_SAFETIES} : std::vector<std::uint8_t>{}; };
    const std::vector<std::uint8_t> european = safetiesIf(gearType >= 2);
    const std::vector<std::uint8_t> a17 = safetiesIf(gearType == 3);
    OpenSet(SAFETIES, NADRSTANDARD_A17, gearType);
    ExpectVerdicts(a17);
    ExpectPrinted(a17, 1);
    CloseTab();
    OpenSet(SAFETIES, NADRSTANDARD_EN81, gearType);
    ExpectVerdicts(european);
    ExpectPrinted(european, 1);
    ChooseStandard(NADRSTANDARD_SS550);
    ASSERT_EQ(m_view->SafetyGearType(), gearType);
    ExpectVerdicts(european);
    ExpectPrinted(european, 1);
    CloseTab();
  }
}

TEST_F(NadrViewNoLimit, InGermanTheTestsSayWhyInGerman) {
  ASSERT_TRUE(German());
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  OpenSet(SAFETIES_AND_MOVEMENT, NADRSTANDARD_A17, 3);
  ExpectVerdicts({NADRTEST_SAFETIES});
  ExpectPrinted({NADRTEST_SAFETIES}, 2, true);
  CloseTab();
  OpenSet(SAFETIES_AND_MOVEMENT, NADRSTANDARD_EN81, 2);
  ExpectVerdicts({NADRTEST_SAFETIES, NADRTEST_UIM});
  PanelShot("nolimit-de", RowOfCode(NADRTEST_SAFETIES));
  PanelShot("nolimit-uim-de", RowOfCode(NADRTEST_UIM));
  ExpectPrinted({NADRTEST_SAFETIES, NADRTEST_UIM}, 2, true);
}

}  // namespace
