// The traction and buffer results as the user sees them: the result lines in the profile's
// units and colours, the view's result panel after a real evaluation of generated
// recordings, and the printed report.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "NadrViewKindFixture.h"
#include "controls/CColorStatic.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/report/NadrBufferLines.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/report/NadrTractionLines.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "sim/SimNadrKindScripts.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

// The deceleration cases are written as multiples of this value: 0.8 g is 7.845 m/s² and prints as
// 7.8, and exactly 1 g is the highest mean that is not coloured red.
constexpr double kKindViewG = 9.80665;

// The traction block of the worked example (car 1000, CW 1500, rated 1000 kg, 1 m/s) for a
// factor T.
CNadrEval TractionEval(double T) {
  // The payloads follow from T: 1.6 gives 1.6 * 1500 - 1000 = 1400 kg static, and 1.6^(1/1.1) =
  // 1.533 gives 1299.6 kg dynamic. The exponent below 1 puts the dynamic factor under the static
  // one for a T above 1, so T = 50 has a dynamic factor of 35.04 and can fail one check while
  // passing the other.
  CNadrEval eval;
  eval.numbers.weightCar = 1000.0;
  eval.numbers.weightCW = 1500.0;
  eval.numbers.ratedLoad = 1000.0;
  eval.numbers.ratedSpeed = 1.0;
  eval.traction.valid = true;
  eval.traction.staticTractionFactor = eval.traction.tractionFactor = T;
  eval.traction.dynamicTractionFactor = std::pow(T, 1.0 / 1.1);
  eval.traction.staticMaxPayload = static_cast<float>(T * 1500.0 - 1000.0);
  eval.traction.dynamicMaxPayload = static_cast<float>(eval.traction.dynamicTractionFactor * 1500.0 - 1000.0);
  return eval;
}

// Takes m/s, m/s² and seconds. The sign of the speed is kept here and dropped by the result lines,
// which show -1.0 as 1.00. The weights and loadNumbers stay at their defaults, with which no note
// appears.
CNadrEval BufferEval(double speed, double retardation, double peak) {
  CNadrEval eval;
  eval.buffer.valid = true;
  eval.buffer.impactSpeed = speed;
  eval.buffer.meanRetardation = retardation;
  eval.buffer.peakDuration = peak;
  return eval;
}

TEST(NadrKindLines, TractionLinesInTheLoadUnitWithHeadingsAndFailingHalves) {
  struct CASE {
    double T;
    int standard;
    int loadUnit;
    const char* staticPayload;
    const char* dynamicPayload;
    const char* unit;
    bool staticRed, dynamicRed;
  };
  // The lbs row shows that the conversion starts from the unrounded payload: 1299.6 kg is 2865
  // lbs, while 1300 kg would be 2866.
  const CASE cases[] = {
      {1.6, NADRSTANDARD_EN81, LOAD_KG, "1400", "1300", "kg", false, false},
      {1.6, NADRSTANDARD_A17, LOAD_KN, "13.73", "12.75", "kN", false, false},
      {1.6, NADRSTANDARD_SS550, LOAD_LBS, "3086", "2865", "lbs", false, false},
      // No standard: nothing judged, no line red, whatever the factors.
      {1.6, NADRSTANDARD_NONE, LOAD_KG, "1400", "1300", "kg", false, false},
      {50.0, NADRSTANDARD_NONE, LOAD_KG, "74000", "51554", "kg", false, false},
      // T = 50 fails the static check only.
      {50.0, NADRSTANDARD_EN81, LOAD_KG, "74000", "51554", "kg", true, false},
  };
  // The captions are compared as English text, so the catalogue has to be loaded before any lines
  // are made.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.T << " " << c.standard << " " << c.loadUnit);
    CUnitsForTest units(c.loadUnit, 0, 0);
    const NADRREPORTLINES lines = NadrTractionLines(TractionEval(c.T), c.standard);
    const std::array<int, 9> show = {0, 1, 1, 1, 1, 1, 1, 0, 0};
    for (int i = 0; i < kNadrReportLines; ++i) EXPECT_EQ(lines.show[static_cast<std::size_t>(i)], show[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(lines.text[1], "Static traction");
    EXPECT_EQ(lines.text[4], "Dynamic traction");
    EXPECT_EQ(lines.color[1], kNadrReportBlue);
    EXPECT_EQ(lines.color[4], kNadrReportBlue);
    EXPECT_EQ(lines.text[2], "traction force factor");
    EXPECT_EQ(lines.text[5], "traction force factor");
    EXPECT_EQ(lines.text[3], "max. payload");
    EXPECT_EQ(lines.val1Value[2], UiNumberText(QString::number(c.T, 'f', 2)));
    EXPECT_EQ(lines.val1Value[3], UiNumberText(c.staticPayload));
    EXPECT_EQ(lines.val1Value[6], UiNumberText(c.dynamicPayload));
    EXPECT_EQ(lines.val1Unit[3], c.unit);
    EXPECT_EQ(lines.val1Unit[6], c.unit);
    // The factor is a ratio, so its line has no unit.
    EXPECT_TRUE(lines.val1Unit[2].isEmpty());
    // Factor and payload of a half turn red together while the heading above them stays blue.
    // Colour 0 marks a line with no colour of its own.
    for (int i : {2, 3}) EXPECT_EQ(lines.color[static_cast<std::size_t>(i)], c.staticRed ? kNadrReportRed : 0) << i;
    for (int i : {5, 6}) EXPECT_EQ(lines.color[static_cast<std::size_t>(i)], c.dynamicRed ? kNadrReportRed : 0) << i;
    for (int i = 0; i < kNadrReportLines; ++i) {
      EXPECT_TRUE(lines.val2Value[static_cast<std::size_t>(i)].isEmpty());
      EXPECT_TRUE(lines.val2Unit[static_cast<std::size_t>(i)].isEmpty());
    }
  }
  // The case table has no column for the dynamic factor, so it is checked here once: 1.5331 is
  // shown as 1.53.
  CUnitsForTest units(0, 0, 0);
  EXPECT_EQ(NadrTractionLines(TractionEval(1.6), NADRSTANDARD_EN81).val1Value[5], UiNumberText("1.53"));
}

TEST(NadrKindLines, BufferLinesInTheSpeedAndAccelerationUnits) {
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
  struct CASE {
    const char* name;
    CNadrEval eval;
    int standard, speedUnit, accelerationUnit;
    const char* speed;
    const char* speedUnitText;
    const char* retardation;
    const char* retardationUnit;
    const char* peak;
    bool retardationRed, peakRed;
  };
  // The speeds are 1.25 * 3.6 = 4.500 km/h, 1.0 / 0.3048 = 3.3 fps and 2.0 * 60 = 120 m/min. Both
  // 9.80665 and 9.81 print as 9.8 but only the second is red under a standard, so the limit has to
  // be tested on the unrounded value.
  const CASE cases[] = {
      {"the example", BufferEval(-1.0, 0.8 * kKindViewG, 0.030), NADRSTANDARD_EN81, 0, 0, "1.00", "m/s", "7.8", "m/s²",
       "30.0", false, false},
      // Both limits are inclusive.
      {"at the limits", BufferEval(-1.0, 9.80665, 0.04), NADRSTANDARD_A17, 0, 0, "1.00", "m/s", "9.8", "m/s²", "40.0",
       false, false},
      {"over the limits", BufferEval(-1.0, 9.81, 0.0401), NADRSTANDARD_SS550, 0, 0, "1.00", "m/s", "9.8", "m/s²",
       "40.1", true, true},
      // Without a standard nothing is judged: nothing red, even over the limits.
      {"no standard", BufferEval(-1.0, 9.81, 0.0401), NADRSTANDARD_NONE, 0, 0, "1.00", "m/s", "9.8", "m/s²", "40.1",
       false, false},
      // Gal shows m/s² with one decimal; mg, g and ft/s² show g with two.
      {"Gal", BufferEval(1.25, 7.0, 0.01), NADRSTANDARD_EN81, 4, 3, "4.500", "km/h", "7.0", "m/s²", "10.0", false,
       false},
      {"mg", BufferEval(-1.0, 0.8 * kKindViewG, 0.01), NADRSTANDARD_EN81, 1, 1, "3.3", "fps", "0.80", "g", "10.0",
       false, false},
      {"ft/s²", BufferEval(-2.0, 0.5 * kKindViewG, 0.01), NADRSTANDARD_EN81, 2, 5, "120", "m/min", "0.50", "g", "10.0",
       false, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    CUnitsForTest units(0, c.speedUnit, c.accelerationUnit);
    const NADRREPORTLINES lines = NadrBufferLines(c.eval, c.standard);
    const std::array<int, 9> show = {0, 1, 1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < kNadrReportLines; ++i) EXPECT_EQ(lines.show[static_cast<std::size_t>(i)], show[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(lines.text[1], "measured at");
    EXPECT_EQ(lines.text[2], "measured deceleration with car empty");
    EXPECT_EQ(lines.text[3], "peak duration (peaks > 2.5 g)");
    EXPECT_EQ(lines.val1Value[1], UiNumberText(c.speed));
    EXPECT_EQ(lines.val1Unit[1], c.speedUnitText);
    EXPECT_EQ(lines.val1Value[2], UiNumberText(c.retardation));
    EXPECT_EQ(lines.val1Unit[2], QString::fromUtf8(c.retardationUnit));
    EXPECT_EQ(lines.val1Value[3], UiNumberText(c.peak));
    EXPECT_EQ(lines.val1Unit[3], "ms");
    // The impact speed is not judged: its line keeps the default colour even where the other two
    // are red.
    EXPECT_EQ(lines.color[1], 0);
    EXPECT_EQ(lines.color[2], c.retardationRed ? kNadrReportRed : 0);
    EXPECT_EQ(lines.color[3], c.peakRed ? kNadrReportRed : 0);
    EXPECT_TRUE(lines.note.isEmpty());
  }
  // Its load scaled to a car whose weight was never entered is not drawn; the note says why.
  CNadrEval scaled = BufferEval(-1.0, 0.8 * kKindViewG, 0.030);
  scaled.loadNumbers = NADRWEIGHT_CAR;
  EXPECT_EQ(NadrBufferLines(scaled, NADRSTANDARD_EN81).note, "Car weight missing in the project data");
  // The weight alone clears the note; loadNumbers still names the car.
  scaled.numbers.weightCar = 1000.0;
  EXPECT_TRUE(NadrBufferLines(scaled, NADRSTANDARD_EN81).note.isEmpty());
}

// The generated measurement: the traction slip of the worked example and the buffer run of
// 1.0 m/s with a mean of 0.8 g and one 30 ms stretch above 2.5 g, evaluated by the view.
class NadrViewKinds : public NadrViewKindPanel {
protected:
  // Returns void because the ASSERT_ macros leave the function with a plain return. The recordings
  // must be written before the view opens them, and results may be read only once the state is
  // NADREVAL_DONE.
  void OpenEvaluated() {
    CSimNadrTestSet set;
    // The traction test is recorded with a load signal only, the buffer test below with an
    // acceleration signal only; the other channel is left empty.
    set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(SIMTRACTIONPULL{}, 1000.0, 3));
    SIMBUFFERRUN run;
    // 30 m/s² is about 3.06 g, so only the first stretch lies above the 2.5 g that counts as a
    // peak. The near-zero stretch after it offsets the peak, which keeps the overall mean close to
    // the 0.8 g of the long last stretch.
    run.retardation = {{30.0, 0.002, 0.028872}, {0.1, 0.002, 0.0853}, {0.8 * kKindViewG, 0.002, 1.0}};
    set.AddRecordedTest(NADRTEST_BUFFER, SimBufferAcceleration(run, 6000.0, 5), {});
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open([](PROJECTRECORD& r) { NadrKindLift(r, 1000, 1500); }), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
};

TEST_F(NadrViewKinds, TheEvaluatedTestsFillTheirPanels) {
  // Qt reports a child widget as visible only when its window is shown, so the window comes up
  // before the panel's labels are examined.
  m_main->resize(1600, 1000);
  m_main->show();
  OpenEvaluated();
  // The baseline for lines that are neither headings nor failed, taken from the view's own palette
  // so that the test holds under any desktop theme.
  const QColor normal = m_view->palette().color(QPalette::WindowText);

  const int traction = RowOfCode(NADRTEST_TRACTION);
  ASSERT_GE(traction, 0);
  EXPECT_EQ(Cell(traction, 2), "100 %");
  EXPECT_EQ(Cell(traction, 3), "passed");
  m_view->OnTestActivate(traction);
  EXPECT_EQ(Shown(), std::vector<int>({1214, 1219, 1220, 1224, 1225, 1226, 1229, 1234, 1235, 1239, 1240, 1241}));
  EXPECT_EQ(Text(1214), "Static traction");
  EXPECT_EQ(Text(1219), "traction force factor");
  EXPECT_EQ(Text(1220), UiNumberText("1.60"));
  EXPECT_EQ(Text(1224), "max. payload");
  EXPECT_EQ(Text(1225), "1400");
  EXPECT_EQ(Text(1226), "kg");
  EXPECT_EQ(Text(1229), "Dynamic traction");
  EXPECT_EQ(Text(1235), UiNumberText("1.53"));
  EXPECT_EQ(Text(1240), "1300");
  EXPECT_EQ(Text(1241), "kg");
  EXPECT_EQ(LabelColor(1214), CNADRA17ViewDlg::HeadingColor());
  EXPECT_EQ(LabelColor(1229), CNADRA17ViewDlg::HeadingColor());
  for (int id : {1219, 1224, 1234, 1239}) EXPECT_EQ(LabelColor(id), normal) << id;
  ShotOf("traction");

  const int buffer = RowOfCode(NADRTEST_BUFFER);
  ASSERT_GE(buffer, 0);
  EXPECT_EQ(Cell(buffer, 3), "passed");
  // The same labels are reused for the next test, so this also checks that the second traction
  // half, 1229 to 1241, is hidden again.
  m_view->OnTestActivate(buffer);
  EXPECT_EQ(Shown(), std::vector<int>({1214, 1215, 1216, 1219, 1220, 1221, 1224, 1225, 1226}));
  EXPECT_EQ(Text(1214), "measured at");
  EXPECT_EQ(Text(1215), UiNumberText("1.00"));
  EXPECT_EQ(Text(1216), "m/s");
  EXPECT_EQ(Text(1221), "m/s²");
  EXPECT_EQ(Text(1226), "ms");
  // The heading colour of the traction panel does not carry over.
  EXPECT_EQ(LabelColor(1214), normal);
  EXPECT_EQ(LabelColor(1219), normal);
  EXPECT_EQ(LabelColor(1224), normal);
  // The row's item data, not the row number, is the key under which the runner keeps the
  // evaluation.
  const CNadrEval* eval = m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(buffer)));
  ASSERT_NE(eval, nullptr);
  // The signal is simulated, so the mean may differ by 3 % (about 0.24 m/s²) and the peak by 2 ms.
  // The texts below are therefore compared with the evaluated numbers, not with fixed strings.
  EXPECT_NEAR(eval->buffer.meanRetardation, 0.8 * kKindViewG, 0.03 * 0.8 * kKindViewG);
  EXPECT_NEAR(eval->buffer.peakDuration, 0.030, 0.002);
  EXPECT_EQ(Text(1220), UiNumberText(QString::number(eval->buffer.meanRetardation, 'f', 1)));
  EXPECT_EQ(Text(1225), UiNumberText(QString::number(eval->buffer.peakDuration * 1000.0, 'f', 1)));
  ShotOf("buffer");
}

TEST_F(NadrViewKinds, TheReportPrintsTheResultLines) {
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  OpenEvaluated();
  // The unit changes after the evaluation has finished, so the report must convert when it prints:
  // the 1400 kg of the panel becomes 13.73 kN.
  CUnitsForTest units(LOAD_KN, 0, 0);
  const QString pdf = QDir(m_folder).filePath("../kinds.pdf");
  // Takes the place of the preview window and writes the document to a file, whose text is then
  // searched.
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  m_view->OnPrintReport();
  if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
    // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
    QFile::remove(keep);
    QFile::copy(pdf, keep);
  }
  // Reset before the first assertion in this body that could return early, so a failure below does
  // not leave the folder set for later tests.
  SetReportTemplateFolder({});
  const QString text = testsupport::PdfText(pdf);
  ASSERT_FALSE(text.isEmpty());
  // Each line's caption with its value and unit, in order; nothing for the empty lines.
  const QStringList expected = {
      "Static traction",
      "traction force factor", UiNumberText("1.60"),
      "max. payload", UiNumberText("13.73"), "kN",
      "Dynamic traction",
      "traction force factor", UiNumberText("1.53"),
      "max. payload", UiNumberText("12.75"), "kN",
      "measured at", UiNumberText("1.00"), "m/s",
      "measured deceleration with car empty", "m/s²",
      "peak duration (peaks > 2.5 g)", "ms",
  };
  // Each search starts behind the previous match, which enforces the order and makes the repeated
  // captions match twice. The measured deceleration and peak values are left out because they
  // depend on the simulated signal.
  qsizetype at = 0;
  for (const QString& part : expected) {
    const qsizetype next = text.indexOf(part, at);
    ASSERT_GE(next, 0) << part.toStdString() << "\n" << text.toStdString();
    at = next + part.size();
  }
  // The ordered search would accept extra copies; the counts rule them out.
  EXPECT_EQ(text.count("traction force factor"), 2);
  EXPECT_EQ(text.count("measured at"), 1);
}

}  // namespace
