// A safeties test in the inspection test view: its result panel and its report section,
// from a generated safeties test evaluated by the view.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include "NadrSafetiesRecording.h"
#include "NadrViewFixture.h"
#include "controls/CColorStatic.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportDocument.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportTemplates.h"
#include "support/PdfText.h"

namespace {

using namespace nadrviewtest;

class NadrViewSafeties : public NadrView {
protected:
  void SetUp() override {
    NadrView::SetUp();
    SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  }
  void TearDown() override {
    SetReportTemplateFolder({});
    NadrView::TearDown();
  }
  // A safeties test braked at 0.6 g and a traction test under `standard`, safety gear
  // `gearType`, evaluated by the view; the rails 1500 mm apart.
  void OpenEvaluated(int standard, int gearType, int ratedLoad = 630) {
    CSimNadrTestSet set;
    set.SetStandard(static_cast<std::uint8_t>(standard));
    SIMKINEMATICS script = nadrsafetiestest::SafetiesScript(0.6);
    script.carLoad = 0.0;  // slack ropes
    script.loadDip = 0.0;
    set.AddTest(NADRTEST_SAFETIES, script);
    set.AddTest(NADRTEST_TRACTION, ShortRun());
    ASSERT_TRUE(Write(set));
    ASSERT_TRUE(SetProjectSafetyGear(m_folder, gearType));
    ASSERT_NE(Open([ratedLoad](PROJECTRECORD& r) {
                r.weightCar = 3000;
                r.ratedLoad = ratedLoad;
                r.ratedSpeed = 1.0;
                r.stichmass = 1500;
              }),
              nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    for (std::size_t i = 0; i < m_view->Runner().Tests().size(); ++i)
      if (m_view->Runner().Tests()[i].type == NADRTEST_SAFETIES) m_index = static_cast<int>(i);
    ASSERT_GE(m_index, 0);
    m_eval = m_view->Runner().Eval(m_index);
    ASSERT_NE(m_eval, nullptr);
  }
  QString Text(int id) const {
    QWidget* control = m_view->Control(id);
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
    return {};
  }
  bool Shown(int id) const { return m_view->Control(id)->isVisibleTo(m_view); }
  QColor LabelColor(int id) const { return static_cast<CColorStatic*>(m_view->Control(id))->TextColor(); }
  static int Id(int line, int column) { return CNADRA17ViewDlg::ResultId(line, column); }

  int m_index = -1;
  CNadrEval* m_eval = nullptr;
};

TEST_F(NadrViewSafeties, ThePanelShowsTheEvaluatedSafetiesTest) {
  OpenEvaluated(NADRSTANDARD_EN81, 0);
  ASSERT_TRUE(m_eval->safeties.valid);
  m_view->ShowSafetiesResult(m_index);
  EXPECT_EQ(Text(1264), "supporting force from counterweight");
  EXPECT_EQ(Text(Id(3, 0)), "measured deceleration with car empty");
  EXPECT_EQ(Text(Id(3, 1)), UiNumberText("0.60"));
  EXPECT_EQ(Text(Id(3, 2)), "g");
  EXPECT_EQ(Text(Id(5, 1)), UiNumberText("0.29"));  // 2.80 m/s² with the smoothed force
  EXPECT_NEAR(Text(Id(4, 3)).toDouble(), 147.5, 5.0);
  EXPECT_EQ(Text(Id(4, 4)), "mm");
  EXPECT_TRUE(Shown(Id(4, 3)));
  // The sensor unit's channel 1 stayed level: 0 mm/m, 0 mm at rails 1500 mm apart.
  EXPECT_EQ(Text(Id(6, 0)), "Platform out of level");
  EXPECT_EQ(Text(Id(6, 1)) + Text(Id(6, 2)) + Text(Id(6, 3)) + Text(Id(6, 4)), "0mm/m0mm");
  // No remarks; the braking's peak as the note.
  EXPECT_FALSE(Shown(Id(7, 0)));
  ASSERT_TRUE(Shown(CNADRA17ViewDlg::IDC_RESULT_NOTE));
  EXPECT_TRUE(Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).endsWith("(>" + UiNumberText("2.50") + " g) [40 Hz LP filt.]"))
      << Text(CNADRA17ViewDlg::IDC_RESULT_NOTE).toStdString();
  for (int line = 3; line <= 5; ++line) EXPECT_EQ(LabelColor(Id(line, 0)), m_view->palette().color(QPalette::WindowText)) << line;
}

TEST_F(NadrViewSafeties, FailedChecksRemarksLevelAndNegativePeaksInThePanel) {
  OpenEvaluated(NADRSTANDARD_A17, 1);
  ASSERT_TRUE(m_eval->safeties.valid);
  NADRSAFETIESRESULT& r = m_eval->safeties;
  r.stoppingDistance = 450.0;  // beyond A17's 406.4 mm at 1.0 m/s
  r.stoppingDistanceA17Ok = false;
  r.lowTestSpeed = true;
  r.levelValid = true;
  r.outOfLevel = 31.0;
  r.outOfLevelAtRails = 46.5;
  r.estopPeak = -30.0;
  m_view->ShowSafetiesResult(m_index);
  EXPECT_EQ(LabelColor(Id(4, 0)), CNADRA17ViewDlg::FailColor());
  EXPECT_EQ(LabelColor(Id(6, 0)), CNADRA17ViewDlg::FailColor());
  EXPECT_NE(LabelColor(Id(3, 0)), CNADRA17ViewDlg::FailColor());
  EXPECT_EQ(Text(Id(6, 0)), "Platform out of level");
  // 46.5 mm is an exact tie: printf's "%.0f" rounds it to the even 46.
  EXPECT_EQ(Text(Id(6, 1)) + Text(Id(6, 2)) + Text(Id(6, 3)) + Text(Id(6, 4)), "31mm/m46mm");
  EXPECT_EQ(Text(Id(7, 0)), "test speed << rated speed - repeat at higher speed\n");
  EXPECT_EQ(LabelColor(Id(7, 0)), CNADRA17ViewDlg::RemarkColor());
  EXPECT_FALSE(Shown(CNADRA17ViewDlg::IDC_RESULT_NOTE));

  // In feet: forces in lbf, the distance in inches with one decimal, decelerations in g.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Distance"), DIST_FT);
  m_view->ShowSafetiesResult(m_index);
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Distance"), 0);
  EXPECT_EQ(Text(Id(1, 2)), "lbf");
  EXPECT_EQ(Text(Id(4, 3)) + Text(Id(4, 4)), UiNumberText("17.7") + "in.");
  EXPECT_EQ(Text(Id(3, 2)), "g");
}

// The report section's nine lines as the record defines them.
class NadrSafetiesSection : public NadrViewSafeties {
protected:
  QString Field(const QString& name) const {
    const REPORTVALUE* v = CReportJob::Find(m_job)->Fields().Find(name);
    return v != nullptr ? v->strContents : QStringLiteral("<none>");
  }
  void Define(int standard, int viewGearType) {
    if (m_job > 0) CReportJob::Close(m_job);
    m_job = CReportJob::Open();
    ASSERT_GT(m_job, 0);
    NADRREPORTSECTIONARGS args;
    args.eval = m_eval;
    args.standard = standard;
    args.safetyGearType = viewGearType;
    ASSERT_TRUE(DefineNadrReportLines(m_job, NadrReportSafetiesSection(args)));
  }
  void TearDown() override {
    if (m_job > 0) CReportJob::Close(m_job);
    NadrViewSafeties::TearDown();
  }
  int m_job = 0;
};

TEST_F(NadrSafetiesSection, LinesColoursAndTheSharedLineSeven) {
  OpenEvaluated(NADRSTANDARD_A17, 3);
  NADRSAFETIESRESULT& r = m_eval->safeties;
  ASSERT_TRUE(r.valid);
  r.stoppingDistance = 450.0;
  r.stoppingDistanceA17Ok = false;
  r.lowTestSpeed = true;
  r.levelValid = false;

  // A17 with a Tiller gear: no red at all, the remark (view's type 1) in line 7 in orange.
  Define(NADRSTANDARD_A17, 1);
  EXPECT_EQ(Field("results.text4.color"), "0");
  EXPECT_EQ(Field("results.text4.val2.value"), "450");
  EXPECT_EQ(Field("results.text4.val2.unit"), "mm");
  EXPECT_EQ(Field("results.text6.show"), "0");  // no level values
  EXPECT_EQ(Field("results.text7.text"), "test speed << rated speed - repeat at higher speed\n");
  EXPECT_EQ(Field("results.text7.color"), QString::number(0x0080ff));
  EXPECT_EQ(Field("results.text8.show"), "1");
  EXPECT_EQ(Field("results.text8.text"), "");

  // Type 1 under A17: line 4 red; no remark for a gear of type 0 in the view: the estop text.
  m_eval->safetyGearType = 1;
  Define(NADRSTANDARD_A17, 0);
  EXPECT_EQ(Field("results.text4.color"), QString::number(kNadrReportRed));
  EXPECT_TRUE(Field("results.text7.text").startsWith("max. ")) << Field("results.text7.text").toStdString();
  EXPECT_EQ(Field("results.text7.color"), "0");

  // A negative peak and no remark: line 7 left out. Level values with a rails distance.
  r.estopPeak = -3.0;
  r.levelValid = true;
  r.outOfLevel = 12.0;
  r.outOfLevelAtRails = 18.0;
  Define(NADRSTANDARD_EN81, 0);
  EXPECT_EQ(Field("results.text7.show"), "0");
  EXPECT_EQ(Field("results.text6.show"), "1");
  EXPECT_EQ(Field("results.text6.val1.value") + Field("results.text6.val1.unit"), "12mm/m");
  EXPECT_EQ(Field("results.text6.val2.value") + Field("results.text6.val2.unit"), "18mm");
}

// After every change of standard the list shows, for every test, the verdict the report
// prints, "-" included: A17 with a safety gear of type 3 has none for the safeties test, and
// the way back from EN 81 to A17 translates the gear type, which then has one.
TEST_F(NadrViewSafeties, TheListShowsTheReportsVerdictAfterEveryChangeOfStandard) {
  OpenEvaluated(NADRSTANDARD_A17, 3);
  const auto expectAgreement = [&](const char* step) {
    CListCtrl_Category_Groups* list = m_view->TestList();
    ASSERT_GT(list->GetItemCount(), 0) << step;
    for (int row = 0; row < list->GetItemCount(); ++row) {
      const int index = static_cast<int>(list->GetItemData(row));
      const std::uint8_t code = m_view->Runner().Tests()[static_cast<size_t>(index)].type;
      const CNadrEval* eval = m_view->Runner().Eval(index);
      ASSERT_NE(eval, nullptr) << step;
      const int printed = NadrReportPassed(*eval, code, m_view->Standard());
      const QString expected = printed < 0 ? QString("-") : printed > 0 ? QString("passed") : QString("failed");
      EXPECT_EQ(list->GetItemText(row, 3), expected) << step << ", test kind " << int(code);
    }
  };
  expectAgreement("A17 with gear type 3");
  EXPECT_EQ(NadrReportPassed(*m_eval, NADRTEST_SAFETIES, NADRSTANDARD_A17), -1);
  const std::pair<int, const char*> steps[] = {{NADRSTANDARD_EN81, "EN 81"}, {NADRSTANDARD_A17, "back to A17"}};
  for (const auto& [standard, step] : steps) {
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    m_view->SetStandard(static_cast<std::uint8_t>(standard));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE)) << step;
    ASSERT_EQ(m_view->Standard(), standard) << step;
    expectAgreement(step);
  }
  // Back under A17 the translated gear has a verdict of its own.
  EXPECT_NE(NadrReportPassed(*m_eval, NADRTEST_SAFETIES, NADRSTANDARD_A17), -1);
}

TEST_F(NadrViewSafeties, TheReportPrintsTheSectionBesideItsLabels) {
  OpenEvaluated(NADRSTANDARD_EN81, 0);
  ASSERT_TRUE(m_eval->safeties.valid);
  const QString pdf = QDir(m_folder).filePath("../report.pdf");
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  m_view->OnPrintReport();
  if (const QString keep = qEnvironmentVariable("QUILLON_REPORT_PDF"); !keep.isEmpty()) {
    QFile::remove(keep);
    QFile::copy(pdf, keep);
  }
  const QString text = testsupport::PdfText(pdf).simplified();
  EXPECT_TRUE(text.contains("measured deceleration with car empty " + UiNumberText("0.60") + " g")) << text.toStdString();
  // The long label wraps; its value follows.
  EXPECT_TRUE(text.contains("est. deceleration with rated load and freely falling")) << text.toStdString();
  EXPECT_TRUE(text.contains(UiNumberText("0.29") + " g")) << text.toStdString();
  EXPECT_TRUE(text.contains("Platform out of level 0 mm/m")) << text.toStdString();
  EXPECT_TRUE(text.contains("(>" + UiNumberText("2.50") + " g)")) << text.toStdString();
  EXPECT_TRUE(text.contains("[40 Hz LP filt.]")) << text.toStdString();
}

// A type-3 gear under A17 gets no verdict: the panel paints no line red, as list and report.
TEST_F(NadrViewSafeties, ATypeThreeGearUnderA17HasNoRedLineInThePanel) {
  OpenEvaluated(NADRSTANDARD_A17, 3);
  ASSERT_TRUE(m_eval->safeties.valid);
  m_eval->safeties.stoppingDistance = 450.0;  // beyond A17's 406.4 mm at 1.0 m/s
  m_eval->safeties.outOfLevel = 31.0;
  m_eval->safeties.levelValid = true;
  m_view->ShowSafetiesResult(m_index);
  EXPECT_EQ(NadrReportPassed(*m_eval, NADRTEST_SAFETIES, NADRSTANDARD_A17), -1);
  for (int line = 3; line <= 6; ++line) EXPECT_EQ(LabelColor(Id(line, 0)), m_view->palette().color(QPalette::WindowText)) << line;
}

// A rated load heavier than the safety gear's force could stop: the estimated deceleration is
// negative, as the formula gives it, and there is no stopping distance to print.
TEST_F(NadrViewSafeties, ARatedLoadTheGearCouldNotStopHasNoStoppingDistance) {
  OpenEvaluated(NADRSTANDARD_A17, 1, 5000);
  ASSERT_TRUE(m_eval->safeties.valid);
  m_view->ShowSafetiesResult(m_index);
  EXPECT_TRUE(Text(Id(4, 1)).startsWith("-0")) << Text(Id(4, 1)).toStdString();
  EXPECT_EQ(Text(Id(4, 3)), "-");
  EXPECT_EQ(Text(Id(4, 4)), "");
  EXPECT_FALSE(m_eval->CheckSafeties(NADRSTANDARD_A17));
  const QString pdf = QDir(m_folder).filePath("../report.pdf");
  m_view->SetReportPreview([&](const CReportDocument& document, QWidget*) { ASSERT_TRUE(document.WritePdf(pdf, "Report")); });
  m_view->OnPrintReport();
  const QString text = testsupport::PdfText(pdf).simplified();
  EXPECT_TRUE(text.contains("est. deceleration with rated load and ropes intact")) << text.toStdString();
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("-\\d+ mm")))) << text.toStdString();
}

// With QUILLON_SHOT set, the view with the safeties test's chart and result panel.
TEST_F(NadrViewSafeties, ShotOfTheSafetiesPanel) {
  m_main->resize(1600, 1000);
  m_main->show();
  OpenEvaluated(NADRSTANDARD_EN81, 0);
  ASSERT_TRUE(m_eval->safeties.valid);
  ResizeView(1300, 820);
  for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row)
    if (m_view->TestList()->GetItemData(row) == m_index) m_view->OnTestActivate(row);
  Shot(m_view);
}

}  // namespace
