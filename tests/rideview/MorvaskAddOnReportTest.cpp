// The ride view's add-on evaluations: the emergency stop (its charts, its window and REPORT
// 258) and the vibration run (REPORT 238 after stage 11) on the synthetic ride recorded by an
// acceleration device; the PDFs are read back as text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <map>

#include "RideReportViewFixture.h"
#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/report/CReportDocument.h"
#include "projects/MeasKind.h"
#include "reports/ReportTemplates.h"
#include "reports/ReportValueFormat.h"
#include "core/UnitSystem.h"
#include "rideview/RideReportAddOns.h"
#include "rideview/RideReportCallbacks.h"
#include "support/PdfText.h"
#include "support/WaitUntil.h"

namespace {

// A number as the reports print it: the user's decimal separator.
QString Localised(const char* text) {
  QString s = QString::fromUtf8(text);
  // Replaces every point, so only the number goes in here. A unit such as "in./ft" is appended
  // afterwards, or its point would change too.
  return s.replace(QLatin1Char('.'), ReportDecimalSeparator());
}

TEST(AddOnReportTexts, PlatformDurationAndFilterLabel) {
  // The slope is given in mm per m: 10 mm/m is 0.01, and times 12 inches per foot that makes 0.12
  // in./ft. The angle is rounded from 0.57 to 0.6.
  EXPECT_EQ(RideEStopPlatformText(0.57, 10.0, true), Localised("0.6° / 0.12") + " in./ft");
  EXPECT_EQ(RideEStopPlatformText(0.57, 10.0, false), Localised("0.6° / 10") + " mm/m");
  EXPECT_EQ(RideEStopMillisecondsText(1234.4), "1234 ms");
  EXPECT_EQ(RideEStopMillisecondsText(0.0), "0 ms");
  // A stop window outside the record leaves no duration to print.
  EXPECT_EQ(RideEStopMillisecondsText(-1000.0), "-");
  EXPECT_EQ(RideReportNumber(3, 12.3456f), Localised("12.346"));
  EXPECT_EQ(RideReportNumber(3, 0.0), Localised("0.000"));
}

// Runs the view's add-on commands on an evaluated ride and collects what each one prints: the text
// of every PDF in m_printed, the sizes of the latest job's pictures in m_pictures. A test sees
// from the length of m_printed whether a command printed at all.
class MorvaskAddOn : public RideReportViewTest {
protected:
  void SetUp() override {
    RideReportViewTest::SetUp();
    RemoveEStopProfile();
  }
  void TearDown() override {
    RideReportViewTest::TearDown();
    // Cleared again afterwards, so a filter or limit set here does not reach later tests through
    // the profile.
    RemoveEStopProfile();
  }
  static void RemoveEStopProfile() {
    // An emptied entry counts as not set: the evaluation then uses 40 Hz and 2.5 g, as the first
    // case of the filter test shows.
    WriteProfileString("EStopAnalysis", "LPFilterFreq", QString());
    WriteProfileString("EStopAnalysis", "PeakLimit", QString());
  }

  void OpenEvaluated() {
    PROJECTRECORD project;
    project.Name = QStringLiteral("Harbour House");
    RideReportViewTest::OpenEvaluated(-1, project);
    // A fatal failure inside the base class's function ends only that function, so it has to be
    // asked for here before the view is used.
    ASSERT_FALSE(HasFatalFailure());
    // The tests read and change travel 0 directly, so at least one must have been found.
    ASSERT_GE(m_view->Engine().m_nTravels, 1);
    // Every print writes its PDF and notes the job's pictures.
    m_view->SetReportPreview([this](const CReportDocument& document, QWidget*) {
      const QDir folder(m_view->ReportFolder());
      // Holds the pictures of the latest print only; names left from an earlier job would spoil
      // the count.
      m_pictures.clear();
      for (const QString& name : folder.entryList({"*.png"}, QDir::Files))
        m_pictures[name] = QImage(folder.filePath(name)).size();
      // Numbered by the reports printed so far, report0.pdf and then report1.pdf, so a second
      // print does not overwrite the first.
      const QString pdf = m_dir.filePath(QStringLiteral("report%1.pdf").arg(m_printed.size()));
      // If writing fails, the lambda ends before the text is added, and the test sees one report
      // too few.
      ASSERT_TRUE(document.WritePdf(pdf, "Report"));
      m_printed << testsupport::PdfText(pdf, m_check);
      if (const QString keep = qEnvironmentVariable("QUILLON_ADDON_PDF"); !keep.isEmpty()) {
        // Every print replaces the kept copy, so the last report of the run remains.
        QFile::remove(keep);
        QFile::copy(pdf, keep);
      }
    });
  }
  // The chart's axis title: its label and unit.
  QString SeriesName(int chart) const {
    CChartCtrl* c = m_view->ChartDef(chart).pChart;
    return c ? c->yAxis->label() : QString();
  }

  QStringList m_printed;
  std::map<QString, QSize> m_pictures;
  // Read at each print, so a test has to set it before the command that prints.
  testsupport::PDFCHECK m_check;  // how each printed report is checked
};

// ---- Emergency stop ----------------------------------------------------------------------------

TEST_F(MorvaskAddOn, FilterAndLimitFromTheProfileGiveTheChartLabel) {
  OpenEvaluated();
  // The profile holds thousandths: "25000" is 25 Hz and "1800" is 1.8 g. The label shows whole
  // hertz, so 25.4 Hz also reads "25Hz" while the result keeps the exact frequency.
  struct Case {
    const char* filter;  // LPFilterFreq, none: not in the profile
    const char* limit;
    double hz, g;
    const char* label;
  } cases[] = {{nullptr, nullptr, 40.0, 2.5, "Z 40Hz Low Pass [m/s²]"},
               {"25000", "1800", 25.0, 1.8, "Z 25Hz Low Pass [m/s²]"},
               {"25400", nullptr, 25.4, 2.5, "Z 25Hz Low Pass [m/s²]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this the third case would still find the limit of 1.8 g from the second.
    RemoveEStopProfile();
    if (c.filter) WriteProfileString("EStopAnalysis", "LPFilterFreq", QString::fromLatin1(c.filter));
    if (c.limit) WriteProfileString("EStopAnalysis", "PeakLimit", QString::fromLatin1(c.limit));
    m_view->OnEStopAddOn();
    const ESTOPRESULT& r = m_view->EStopResult();
    ASSERT_TRUE(r.bValid);
    EXPECT_NEAR(r.dFilterFrequency, c.hz, 1e-5);  // kept as a single-precision number
    EXPECT_DOUBLE_EQ(r.dPeakLimit, c.g);
    EXPECT_EQ(SeriesName(1), QString::fromUtf8(c.label));
  }
  // The filter changes the label of chart 1 only; chart 0 keeps the plain "Z".
  EXPECT_EQ(SeriesName(0), QString::fromUtf8("Z [m/s²]"));
  EXPECT_EQ(SeriesName(3), "Distance [m]");
}

TEST_F(MorvaskAddOn, ReportShowsEveryValueBesideItsCaption) {
  OpenEvaluated();
  m_view->OnEStopAddOn();
  ASSERT_EQ(m_printed.size(), 1) << m_boxes.join("\n").toStdString();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  const ESTOPRESULT& r = m_view->EStopResult();
  ASSERT_TRUE(r.bValid);
  const QString& text = m_printed[0];
  const QString acc = " m/s²";
  // The expected figures go through the same formatting as the report, so these lines check which
  // value stands beside which caption and in which unit, not whether the evaluation is right.
  EXPECT_TRUE(LineWith(text, "Max.").contains(FormatAccelerationValue(r.dPeakDeceleration, false, true) + acc)) << text.toStdString();
  EXPECT_TRUE(LineWith(text, "Average").contains(FormatAccelerationValue(r.dMeanDeceleration, false, true) + acc));
  EXPECT_TRUE(LineWith(text, "Braking distance").contains(FormatDistanceValue(r.dStopDistance, false, true) + " m"));
  EXPECT_TRUE(LineWith(text, "Braking period").contains(QString::asprintf("%.0f ms", r.dStopTime)));
  EXPECT_TRUE(LineWith(text, "X axis").contains(RideEStopPlatformText(r.dTiltXDegrees, r.dTiltXMmPerM, false)));
  EXPECT_TRUE(LineWith(text, "Y axis").contains(RideEStopPlatformText(r.dTiltYDegrees, r.dTiltYMmPerM, false)));
  EXPECT_TRUE(LineWith(text, "Triggering speed").contains(FormatSpeedValue(r.dStopSpeed, false, true) + " m/s"));
  // The caption contains the limit itself, here the 2.5 g that applies with no profile entry.
  EXPECT_TRUE(LineWith(text, "Max. peak duration > " + Localised("2.50") + " g")
                  .contains(RideEStopMillisecondsText(r.dTimeBeyondLimit)));
  EXPECT_TRUE(LineWith(text, "Serial no.").contains("0036 01001234"));
  // All four pictures are written (Chart1 too), the template shows charts 2 to 4.
  EXPECT_EQ(m_pictures.size(), 4u);
  EXPECT_EQ(m_pictures.count("temp1.png"), 1u);

  // Imperial units: the values and the platform's slope in the user's units.
  WriteProfileInt("Units", "Acceleration", ACC_G);
  // The distance unit also decides how the platform's slope is written: in./ft with feet, mm/m
  // with metres.
  WriteProfileInt("Units", "Speed", SPEED_FPS);
  WriteProfileInt("Units", "Distance", DIST_FT);
  m_view->OnEStopAddOn();
  ASSERT_EQ(m_printed.size(), 2);
  const QString& imperial = m_printed[1];
  EXPECT_TRUE(LineWith(imperial, "Max.").contains(FormatAccelerationValue(r.dPeakDeceleration, false, true) + " g"))
      << imperial.toStdString();
  EXPECT_TRUE(LineWith(imperial, "Braking distance").contains(FormatDistanceValue(r.dStopDistance, false, true) + " ft"));
  EXPECT_TRUE(LineWith(imperial, "Triggering speed").contains(FormatSpeedValue(r.dStopSpeed, false, true) + " " + GetSpeedUnitName(SPEED_FPS)));
  EXPECT_TRUE(LineWith(imperial, "X axis").contains(" in./ft"));
  EXPECT_EQ(SeriesName(3), "Distance [ft]");
}

TEST_F(MorvaskAddOn, ChartsRunToTheLaterOfTravelEndAndStopWindowEnd) {
  OpenEvaluated();
  CRideEvaluator& e = m_view->Engine();
  // Travel and window bounds are sample indices; times the sample period they become the seconds
  // on the chart axis.
  const double dt = e.m_dSamplePeriod;
  struct Case {
    const char* what;
    int32_t windowEndAfterTravelEnd;  // samples
  } cases[] = {{"window inside the travel", -200}, {"window past the travel's end", 700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves the stop window in the evaluated engine, so no new recording is needed. With -200 the
    // window ends before the travel and the chart runs to the travel's end; with 700 it ends later
    // and sets the upper bound.
    e.m_stopWindow[0].nEnd = e.m_travel[0].nMoveEnd + c.windowEndAfterTravelEnd;
    e.m_stopWindow[0].nStart = e.m_stopWindow[0].nEnd - 600;
    m_view->OnEStopAddOn();
    ASSERT_TRUE(m_view->EStopResult().bValid);
    const double hi = std::max(e.m_travel[0].nMoveEnd, e.m_stopWindow[0].nEnd) * dt;
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
      const QCPRange range = m_view->ChartDef(chart).pChart->xAxis->range();
      // The lower bound is the start of the travel in both cases, wherever the window lies.
      EXPECT_NEAR(range.lower, e.m_travel[0].nMoveStart * dt, 1e-9) << chart;
      EXPECT_NEAR(range.upper, hi, 1e-9) << chart;
      // The stop window's two lines, and no travel texts.
      EXPECT_NE(m_view->ChartDef(chart).pBoundaryCursor[0], nullptr) << chart;
      EXPECT_NE(m_view->ChartDef(chart).pBoundaryCursor[1], nullptr) << chart;
    }
  }
}

TEST_F(MorvaskAddOn, NoTravelLeavesTheChartsAndSaysSoWithoutReport) {
  OpenEvaluated();
  // Taken before the command, to show that a failed evaluation leaves both the label and the
  // visible range alone.
  const QString before = SeriesName(1);
  const QCPRange range = m_view->ChartDef(1).pChart->xAxis->range();
  // Makes the evaluated ride look like a recording in which no travel was found.
  m_view->Engine().m_nTravels = 0;
  m_view->OnEStopAddOn();
  EXPECT_FALSE(m_view->EStopResult().bValid);
  EXPECT_TRUE(m_printed.isEmpty());
  EXPECT_EQ(SeriesName(1), before);
  EXPECT_EQ(m_view->ChartDef(1).pChart->xAxis->range(), range);
  const auto* status = qobject_cast<QLabel*>(m_view->Control(CMorvaskViewDlg::IDC_STATUS_TEXT));
  // The cast gives null if the control is missing or not a label, so this has to stop the test
  // before the text is read.
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->text().contains("No travel found")) << status->text().toStdString();
}

TEST_F(MorvaskAddOn, RideMonitorRecordingPrintsWithTheAccelerationDeviceCallbacks) {
  OpenEvaluated();
  // Without a set of its own for file type 22 the report still prints: it takes the set of
  // every other file type.
  SetRideReportCallbacks(22, {});
  // Changed only after the ride is opened and evaluated, so file type 22 is met by the add-on and
  // its report alone.
  m_view->m_measurement.kind = 22;
  m_view->OnEStopAddOn();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  ASSERT_EQ(m_printed.size(), 1);
  EXPECT_TRUE(m_printed[0].contains("Braking distance"));
}

// ---- Vibration ----------------------------------------------------------------------------------

TEST_F(MorvaskAddOn, VibrationReportFollowsTheRunOnceAndLeavesTheTravelValues) {
  OpenEvaluated();
  CRideEvaluator& e = m_view->Engine();
  VIBRATIONRESULT travelBlocks[VIBRATIONBLOCK_COUNT];
  // A byte copy of the travels' vibration blocks. The add-on works on the same engine and must not
  // write its own results into them.
  std::memcpy(travelBlocks, e.m_vibration, sizeof travelBlocks);
  m_view->PrintIsoReport();
  ASSERT_EQ(m_printed.size(), 1);
  // The second witness: the ISO report printed after the run has to match this text in full.
  const QString isoBefore = m_printed[0];

  m_view->OnVibrationAddOn();
  // The report is the view's reaction to the run's end (stage 11); the run may take a while.
  ASSERT_TRUE(testsupport::WaitUntil([this] { return m_printed.size() >= 2; }));
  ASSERT_EQ(m_printed.size(), 2);
  // Lets whatever is still queued arrive before counting again; a second notice of the run's end
  // would print a third report.
  DeliverPostedMessages();
  EXPECT_FALSE(e.m_bPeaksBusy.load());
  EXPECT_EQ(m_printed.size(), 2);
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();

  const QString& text = m_printed[1];
  EXPECT_TRUE(text.contains("Vibration Analysis (AddOn)")) << text.toStdString();
  // Index 2 is the Z axis, after X and Y.
  EXPECT_TRUE(LineWith(text, "Z ").contains(FormatAccelerationValue(e.m_vibrationPeaks[2].dMaxPkPk[0], false, true)));
  const QString firstPeaks = LineWith(text, "1. ");
  EXPECT_TRUE(firstPeaks.contains(RideReportNumber(3, e.m_fVibrationPeaks[0][0]))) << firstPeaks.toStdString();
  EXPECT_TRUE(firstPeaks.contains(FormatAccelerationValue(e.m_fVibrationPeaks[2][10], false, true)));

  EXPECT_EQ(std::memcmp(travelBlocks, e.m_vibration, sizeof travelBlocks), 0);
  m_view->PrintIsoReport();
  ASSERT_EQ(m_printed.size(), 3);
  EXPECT_EQ(m_printed[2], isoBefore);
}

TEST_F(MorvaskAddOn, CommandsWaitWhileAWorkerOwnsTheEngine) {
  OpenEvaluated();
  CRideEvaluator& e = m_view->Engine();
  struct Case {
    const char* what;
    bool busy, peaksBusy;
  } cases[] = {{"evaluation running", true, false}, {"vibration run working", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags are set by hand in place of a real worker, so both states can be tested without
    // depending on timing.
    e.m_bBusy = c.busy;
    e.m_bPeaksBusy = c.peaksBusy;
    m_view->OnVibrationAddOn();  // a second press while the run works is ignored too
    m_view->OnEStopAddOn();
    m_view->PrintReport();
    m_view->PrintIsoReport();
    // In the first case the flag must stay clear and in the second it must stay set, so the
    // ignored command has touched nothing.
    EXPECT_EQ(e.m_bPeaksBusy.load(), c.peaksBusy);  // no run was started
    // Released before the queue is emptied, so a command that was put off and not dropped would
    // print now.
    e.m_bBusy = false;
    e.m_bPeaksBusy = false;
    DeliverPostedMessages();
    EXPECT_TRUE(m_printed.isEmpty());
    EXPECT_FALSE(m_view->EStopResult().bValid);
    // A command that is turned away must not leave a wait cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(MorvaskAddOn, WithTheGermanTextsBothAddOnReportsPrintInGerman) {
  // Loaded before the view is opened, so its labels are German as well as the reports.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_CATALOGUE).replace(".en.txt", ".de.txt")));
  // The check of each printed report finds any English catalogue text, and in a comma locale
  // any decimal point.
  m_check.bGermanTexts = true;
  OpenEvaluated();
  m_view->OnEStopAddOn();
  ASSERT_EQ(m_printed.size(), 1) << m_boxes.join("\n").toStdString();
  m_view->OnVibrationAddOn();
  // The vibration report follows the run's end.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return m_printed.size() >= 2; }));
  ASSERT_EQ(m_printed.size(), 2);
  DeliverPostedMessages();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
  // German for "peak-to-peak", so the text shows that the second report is the vibration one and
  // is translated.
  EXPECT_TRUE(m_printed[1].contains("Spitze-Spitze")) << m_printed[1].toStdString();
}

TEST_F(MorvaskAddOn, VibrationPeakEntriesPrintThreeDecimalsAndDashForNoAmplitude) {
  OpenEvaluated();
  CRideEvaluator& e = m_view->Engine();
  // Clears all 20 entries on the three axes, so the figures of the real ride cannot show up in the
  // printed lines.
  for (float* group : {e.m_fVibrationPeaks[0], e.m_fVibrationPeaks[1], e.m_fVibrationPeaks[2]})
    for (int k = 0; k < 20; ++k) group[k] = 0.0f;
  // Only Y gets a first peak, the plain number in entry 0 and its amplitude in entry 10.
  e.m_fVibrationPeaks[1][0] = 12.3456f;
  e.m_fVibrationPeaks[1][10] = 0.25f;
  // Calls the handler for the end of the peak search directly, so the report prints at once and no
  // worker overwrites the entries set above.
  m_view->OnEvalProgress(RIDESTAGE_PEAKS, 0);
  ASSERT_EQ(m_printed.size(), 1) << m_boxes.join("\n").toStdString();
  const QString first = LineWith(m_printed[0], "1. ");
  // Reads in pairs for X, Y and Z: 0.000 with a dash, 12.346 with the formatted 0.25, and 0.000
  // with a dash. An amplitude of zero prints as a dash, while the number before it still prints.
  EXPECT_EQ(first, "1. " + Localised("0.000") + " - " + Localised("12.346") + " " +
                       FormatAccelerationValue(0.25, false, true) + " " + Localised("0.000") + " -")
      << m_printed[0].toStdString();
  // The last line takes entries 9 and 19, which are zero on every axis.
  EXPECT_EQ(LineWith(m_printed[0], "10. "), "10. " + Localised("0.000") + " - " + Localised("0.000") + " - " +
                                                 Localised("0.000") + " -");
}

}  // namespace
