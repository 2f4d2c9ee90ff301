// A lift whose car weight was never entered: the traction, brake, safeties and unintended-
// movement tests evaluated by the view keep the figures measured without it, show "-" for
// every figure computed from the car's mass, give no verdict in the list, the panel and the
// report under any standard, and name the missing weight below their lines.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

#include "NadrSafetiesRecording.h"
#include "NadrViewKindFixture.h"
#include "charts/CChartCtrl.h"
#include "charts/CsvTextWriter.h"
#include "core/LanguageStrings.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/report/NadrReportSections.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "sim/SimNadrKindScripts.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

// "No verdict: the chosen standard sets no limit for this test".
constexpr int kWeightTextNoLimit = 1776;

class NadrViewMissingWeight : public NadrViewKindReport {
protected:
  // The traction slip, an emergency-brake run (1 m/s, braked at 2 m/s²), a safeties test
  // braked at 0.6 g and an unintended movement, of a lift with counterweight 1500 kg and rated
  // load 1000 kg and the car weight `car`, evaluated by the view.
  void OpenEvaluated(double car) {
    CSimNadrTestSet set;
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    set.AddTest(NADRTEST_EMERGENCY_BRAKE, NadrBrakeScript(1.0, 3.0));
    SIMKINEMATICS safeties = nadrsafetiestest::SafetiesScript(0.6);
    safeties.carLoad = 0.0;
    safeties.loadDip = 0.0;
    set.AddTest(NADRTEST_SAFETIES, safeties);
    set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open([car](PROJECTRECORD& r) { NadrKindLift(r, car, 1500); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  void Standard(int standard) {
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    m_view->SetStandard(static_cast<std::uint8_t>(standard));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    ASSERT_EQ(m_view->Standard(), standard);
  }
  const CNadrEval& EvalOfRow(int row) const {
    return *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
  }
  QString PrintText(const testsupport::PDFCHECK& check = {}) { return NadrViewKindReport::PrintText("weights.pdf", check); }
  static constexpr std::uint8_t kCodes[] = {NADRTEST_TRACTION, NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES, NADRTEST_UIM};
};

TEST_F(NadrViewMissingWeight, NoVerdictInTheListAndTheReportUnderAnyStandard) {
  OpenEvaluated(0.0);
  for (int standard : {NADRSTANDARD_EN81, NADRSTANDARD_A17, NADRSTANDARD_SS550}) {
    SCOPED_TRACE(standard);
    Standard(standard);
    for (std::uint8_t code : kCodes) {
      const int row = RowOfCode(code);
      ASSERT_GE(row, 0) << int(code);
      // Evaluated with a result, so the report keeps the test; but no verdict.
      EXPECT_EQ(Cell(row, 2), "100 %") << int(code);
      EXPECT_EQ(Cell(row, 3), "-") << int(code);
      EXPECT_TRUE(m_view->TestList()->GetCheck(row)) << int(code);
      EXPECT_EQ(NadrReportPassed(EvalOfRow(row), code, standard), -1) << int(code);
    }
    const QString text = PrintText();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("passed")) << text.toStdString();
    EXPECT_FALSE(text.contains("failed")) << text.toStdString();
    // Every test printed, each with the line naming the missing weight.
    for (const char* header : {"Traction", "Emergency Brake", "Safeties", "UIM"})
      EXPECT_TRUE(text.contains(header)) << header;
    EXPECT_EQ(text.count("Car weight missing in the project data"), 4) << text.toStdString();
  }
}

// With QUILLON_SHOT_KIND and QUILLON_SHOT set, the panel of that kind is saved as the user
// sees it at 1366 x 768; QUILLON_SHOT_LANG=de shows it in German.
TEST_F(NadrViewMissingWeight, FiguresOfTheCarsMassReadDashTheMeasuredOnesStay) {
  if (qEnvironmentVariable("QUILLON_SHOT_LANG") == "de")
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  m_main->show();
  OpenEvaluated(0.0);
  m_main->resize(1366, 768);
  const QString note = UiTextOfId(1630);
  EXPECT_FALSE(note.isEmpty());

  // Traction: the factors need the counterweight only; the payloads subtract the car.
  m_view->OnTestActivate(RowOfCode(NADRTEST_TRACTION));
  EXPECT_EQ(Text(1220), UiNumberText("1.60"));
  EXPECT_EQ(Text(1235), UiNumberText("1.53"));
  for (int id : {1225, 1240}) EXPECT_EQ(Text(id), "-") << id;
  for (int id : {1226, 1241}) EXPECT_TRUE(m_view->Control(id)->isHidden()) << id;
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), note);
  ShotOf("traction");

  // Brake: the forces and the braking with 125 % load need the masses; the measured braking
  // upward does not (the worked example's 2.0 m/s² over 0.25 m).
  m_view->OnTestActivate(RowOfCode(NADRTEST_EMERGENCY_BRAKE));
  for (int id : {1215, 1220, 1225, 1235, 1237}) EXPECT_EQ(Text(id), "-") << id;
  for (int id : {1216, 1221, 1226, 1236, 1238}) EXPECT_TRUE(m_view->Control(id)->isHidden()) << id;
  EXPECT_EQ(Text(1230), UiNumberText("2.0"));
  EXPECT_EQ(Text(1232), UiNumberText("0.25"));
  for (int id : {1224, 1234}) EXPECT_EQ(LabelColor(id), m_view->palette().color(QPalette::WindowText)) << id;
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), note);
  ShotOf("brake");

  // Safeties: the measured deceleration and the rope load stay; forces and estimates "-".
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(3, 1)), UiNumberText("0.60"));
  for (int line : {1, 2, 4, 5}) EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(line, 1)), "-") << line;
  EXPECT_EQ(Text(CNADRA17ViewDlg::ResultId(4, 3)), "-");
  EXPECT_TRUE(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).startsWith(note)) << Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).toStdString();
  ShotOf("safeties");

  // Unintended movement: the measured movement stays, the force and the calculation "-"; EN 81,
  // the set's standard, sets no limit for it, which the note says first.
  m_view->OnTestActivate(RowOfCode(NADRTEST_UIM));
  EXPECT_EQ(Text(1265), "-");
  EXPECT_EQ(Text(1215), UiNumberText("0.50"));
  EXPECT_NE(Text(1220), "-");
  EXPECT_NE(Text(1225), "-");
  for (int id : {1230, 1235, 1240, 1245}) EXPECT_EQ(Text(id), "-") << id;
  EXPECT_EQ(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE), UiTextOfId(kWeightTextNoLimit) + "\n" + note);
  ShotOf("uim");
}

TEST_F(NadrViewMissingWeight, TheReportPrintsDashesAndTheMissingWeight) {
  OpenEvaluated(0.0);
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  const QString text = PrintText();
  ASSERT_FALSE(text.isEmpty());
  const QStringList expected = {
      "Static traction", "traction force factor", UiNumberText("1.60"), "max. payload -",
      "Dynamic traction", "traction force factor", UiNumberText("1.53"), "max. payload -",
      "Car weight missing in the project data",
      "req. static force for car empty -", "req. static force for rated load -", "meas. dynamic brake force -",
      "meas. deceleration up, car empty " + UiNumberText("2.0") + " m/s² " + UiNumberText("0.25") + " m",
      "est. deceleration down, 125% rated load - -",
      "Car weight missing in the project data",
  };
  qsizetype at = 0;
  for (const QString& part : expected) {
    const qsizetype next = text.indexOf(part, at);
    ASSERT_GE(next, 0) << part.toStdString() << "\n" << text.toStdString();
    at = next + part.size();
  }
  // No figure of a car of 0 kg: the static force of the empty car would be 1500 kg × g.
  EXPECT_FALSE(text.contains("14710")) << text.toStdString();
}

TEST_F(NadrViewMissingWeight, WithTheGermanTextsTheReportNamesTheWeightInGerman) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  OpenEvaluated(0.0);
  const QString text = PrintText({.bGermanTexts = true});
  ASSERT_FALSE(text.isEmpty());
  EXPECT_EQ(text.count("Kabinengewicht fehlt in den Projektdaten"), 4) << text.toStdString();
  EXPECT_FALSE(text.contains("bestanden")) << text.toStdString();
}

// The unintended movement's brake force needs car and counterweight only: without the rated
// load it is the force the same recordings give with it, its own braking (2 m/s²) alone and
// after an emergency-brake test that braked more weakly (1 m/s²).
TEST_F(NadrViewMissingWeight, TheMovementsBrakeForceNeedsNoRatedLoad) {
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  for (const bool afterBrake : {false, true}) {
    SCOPED_TRACE(afterBrake);
    ASSERT_TRUE(QDir(m_folder).removeRecursively());
    CSimNadrTestSet set;
    SIMKINEMATICS weaker = NadrBrakeScript(1.0, 3.0);
    weaker.deceleration = 1.0;
    if (afterBrake) set.AddTest(NADRTEST_EMERGENCY_BRAKE, weaker);
    set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
    ASSERT_TRUE(Write(set));
    QStringList printed;
    for (const double rated : {1000.0, 0.0}) {
      SCOPED_TRACE(rated);
      ASSERT_NE(Open([rated](PROJECTRECORD& r) {
                  NadrKindLift(r, 1000, 1500);
                  r.ratedLoad = rated;
                }),
                nullptr);
      ASSERT_TRUE(WaitForState(NADREVAL_DONE));
      const int row = RowOfCode(NADRTEST_UIM);
      ASSERT_GE(row, 0);
      const double own = EvalOfRow(row).brake.brakeForce.at(0);
      ASSERT_LT(own, -9000.0);  // (1000 + 1500) kg × -2 m/s² + (1000 - 1500) kg × g
      if (afterBrake) ASSERT_GT(EvalOfRow(RowOfCode(NADRTEST_EMERGENCY_BRAKE)).brake.brakeForce.at(0), own + 2000.0);
      const QString text = PrintText();
      // The movement's record comes last; its first line is the brake force used.
      const QRegularExpression force(QStringLiteral("UIM.* meas\\. dynamic brake force (\\S+) N"));
      const QRegularExpressionMatch match = force.match(text);
      ASSERT_TRUE(match.hasMatch()) << text.toStdString();
      EXPECT_EQ(match.captured(1), QString::number(std::fabs(own), 'f', 0));
      printed << match.captured(1);
      EXPECT_EQ(text.contains("Rated load missing in the project data"), rated == 0.0) << text.toStdString();
      CloseTab();
    }
    EXPECT_EQ(printed[0], printed[1]);
  }
}

TEST_F(NadrViewMissingWeight, WithTheGermanTextsTheMovementsBrakeForceNeedsNoRatedLoad) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  CUnitsForTest units(LOAD_KG, SPEED_MS, ACC_MS2);
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_UIM, NadrBrakeScript(0.5, 0.0));
  ASSERT_TRUE(Write(set));
  ASSERT_NE(Open([](PROJECTRECORD& r) { NadrKindLift(r, 1000, 1500, 0); }), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  const double own = EvalOfRow(RowOfCode(NADRTEST_UIM)).brake.brakeForce.at(0);
  const QString text = PrintText({.bGermanTexts = true});
  EXPECT_TRUE(text.contains("gem. dynamische Bremskraft " + QString::number(std::fabs(own), 'f', 0) + " N"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Nennlast fehlt in den Projektdaten")) << text.toStdString();
  EXPECT_FALSE(text.contains("bestanden")) << text.toStdString();
}

// A load device with two sensors on the lift's four ropes, its recordings scaled so that
// their first half second reads the empty car (flag 0x20): the load in kg rests on the car's
// weight, and without it no figure, curve or exported value comes from the load.
class NadrViewLoadOfTheCar : public NadrViewMissingWeight {
protected:
  void OpenScaled(double car) {
    CSimNadrTestSet set;
    set.SetLoadSensors(2, true);
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    set.AddTest(NADRTEST_SAFETIES, nadrsafetiestest::SafetiesScript(0.6));
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open([car](PROJECTRECORD& r) { NadrKindLift(r, car, 1500); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  QStringList SeriesNames() const {
    QStringList names;
    for (int i = 0; i < m_view->TestChart()->GetSeriesCount(); ++i) names << m_view->TestChart()->GetSeries(i)->name();
    return names;
  }
  // The lines of the test's exported text (UTF-16LE, without the last line feed).
  QStringList ExportedLines(std::uint8_t code) {
    const QString target = QDir(m_folder).filePath("../load.csv");
    QString error;
    EXPECT_TRUE(m_view->ExportTestCsv(target, static_cast<int>(m_view->TestList()->GetItemData(RowOfCode(code))), 0, 1,
                                      19, error))
        << error.toStdString();
    QFile file(target);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QStringDecoder(QStringConverter::Utf16LE)(file.readAll());
    text.chop(1);
    return text.split(QLatin1Char('\n'));
  }
};

TEST_F(NadrViewLoadOfTheCar, WithoutTheCarWeightTheLoadFiguresReadDash) {
  OpenScaled(0.0);
  for (std::uint8_t code : {NADRTEST_TRACTION, NADRTEST_SAFETIES}) {
    const int row = RowOfCode(code);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Cell(row, 2), "100 %") << int(code);
    EXPECT_EQ(Cell(row, 3), "-") << int(code);
  }
  const QString text = PrintText();
  ASSERT_FALSE(text.isEmpty());
  for (const char* part : {"supporting force from counterweight -", "traction force factor -"})
    EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
  EXPECT_FALSE(text.contains("supporting force from counterweight 0")) << text.toStdString();
  EXPECT_FALSE(text.contains("passed") || text.contains("failed")) << text.toStdString();
  EXPECT_EQ(text.count("Car weight missing in the project data"), 2) << text.toStdString();

  // Neither the chart nor the export shows a load of 0 kg.
  const QString load = UiTextOfId(172);
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  EXPECT_FALSE(SeriesNames().contains(load)) << SeriesNames().join(", ").toStdString();
  EXPECT_FALSE(SeriesNames().isEmpty());
  const CSVSEPARATORS s = CsvSeparatorsFor(QLocale::system());
  const QStringList lines = ExportedLines(NADRTEST_SAFETIES);
  ASSERT_GT(lines.size(), 1000);
  EXPECT_EQ(lines[0], QStringLiteral("Time [s]%1Z [m/s²]%1Load [kg]%1").arg(s.strList));
  for (const qsizetype i : {qsizetype(1), qsizetype(6000), lines.size() / 2})
    EXPECT_TRUE(lines[i].endsWith(s.strList + QStringLiteral("-") + s.strList)) << lines[i].toStdString();
}

TEST_F(NadrViewLoadOfTheCar, WithTheGermanTextsTheLoadFiguresReadDash) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", ".de.txt")));
  OpenScaled(0.0);
  const QString text = PrintText({.bGermanTexts = true});
  ASSERT_FALSE(text.isEmpty());
  EXPECT_TRUE(text.contains("Stützkraft durch das Gegengewicht -")) << text.toStdString();
  EXPECT_TRUE(text.contains("Treibfähigkeitsfaktor -")) << text.toStdString();
  EXPECT_EQ(text.count("Kabinengewicht fehlt in den Projektdaten"), 2) << text.toStdString();
}

// With the car's weight the same recordings read kilograms: the first half second is the car.
TEST_F(NadrViewLoadOfTheCar, WithTheCarWeightTheLoadIsScaledToIt) {
  OpenScaled(1000.0);
  const CNadrEval& safeties = EvalOfRow(RowOfCode(NADRTEST_SAFETIES));
  ASSERT_GT(safeties.channels.rowCount[1], 500);
  EXPECT_NEAR(safeties.Row(1)[100], 1000.0, 1.0);
  const QString text = PrintText();
  const QRegularExpression supporting(QStringLiteral("supporting force from counterweight (\\d+) N"));
  const QRegularExpressionMatch match = supporting.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  EXPECT_NEAR(match.captured(1).toDouble(), safeties.safeties.ropeForce, 0.5);
  EXPECT_GT(safeties.safeties.ropeForce, 5000.0);
  EXPECT_FALSE(text.contains("missing in the project data")) << text.toStdString();
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  EXPECT_TRUE(SeriesNames().contains(UiTextOfId(172))) << SeriesNames().join(", ").toStdString();
  const QStringList lines = ExportedLines(NADRTEST_SAFETIES);
  ASSERT_GT(lines.size(), 1000);
  const CSVSEPARATORS s = CsvSeparatorsFor(QLocale::system());
  const QStringList fields = lines[1].split(s.strList);
  ASSERT_EQ(fields.size(), 4) << lines[1].toStdString();
  EXPECT_NE(fields[2], "-");
  EXPECT_FALSE(fields[2].isEmpty());
}

// With the car weight entered the same tests are judged and nothing is missing: every test
// under A17, all but the unintended movement under EN 81, which sets no limit for it.
TEST_F(NadrViewMissingWeight, WithTheCarWeightEveryTestIsJudged) {
  OpenEvaluated(1000.0);
  for (int standard : {NADRSTANDARD_EN81, NADRSTANDARD_A17}) {
    SCOPED_TRACE(standard);
    Standard(standard);
    for (std::uint8_t code : kCodes) {
      const int row = RowOfCode(code);
      ASSERT_GE(row, 0);
      EXPECT_EQ(Cell(row, 3) == "-", code == NADRTEST_UIM && standard == NADRSTANDARD_EN81) << int(code);
    }
    const QString text = PrintText();
    EXPECT_FALSE(text.contains("missing in the project data")) << text.toStdString();
  }
}

}  // namespace
