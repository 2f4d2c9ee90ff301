// The ride view: loading a recording into its charts, the drawing of quantities with their
// limit lines, the scaling of the acceleration charts, the stacking of the time charts, the
// synchronisation of their time axes and the close sequence.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "RideTestFiles.h"
#include "RideViewFixture.h"
#include "charts/CChartCtrl.h"
#include "support/ModalDialog.h"
#include "SyntheticRide.h"
#include "charts/CChartDragLineCursor.h"
#include "evaluation/EvaluationThreads.h"
#include "core/Profile.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "rideview/CMorvaskViewDlg.h"
#include "support/FiguresForUser.h"

namespace {

PROJECTRECORD ProjectWithLimits() {
  PROJECTRECORD project;
  project.DataID = 4;
  project.limitID = 1;
  project.limitSet.limits[0] = 0.3;   // maxhorvib_raw
  for (int i = 0; i < kLimitCount; ++i)
    if (std::string_view(kLimitColumnNames[static_cast<size_t>(i)]) == "maxsound") project.limitSet.limits[static_cast<size_t>(i)] = 60.0;
  return project;
}

}  // namespace

TEST(MorvaskView, LoaderFillsTheEngineAndTheRawChartsAreDrawn) {
  QTemporaryDir dir;
  const QString path = dir.filePath("ride.tml");
  ridetest::VR3SPEC spec;
  spec.escalatorPosition = 0;
  ASSERT_TRUE(ridetest::WriteVR3File(path, spec));
  RIDEVIEWFIXTURE f(path);
  EXPECT_EQ(f.view->EscalatorPosition(), 0);
  EXPECT_FALSE(f.view->Control(CMorvaskViewDlg::IDC_VECTOR)->isEnabled());
  ASSERT_TRUE(RunEventsUntil([&] { return f.view->IsDataLoaded(); }));
  for (int chart = 1; chart <= 3; ++chart) {
    ASSERT_EQ(f.view->TimeChart(chart)->GetSeriesCount(), 1) << chart;
    EXPECT_EQ(f.view->TimeChart(chart)->GetSeries(0)->dataCount(), 800) << chart;
    EXPECT_EQ(f.view->ChartDef(chart).nQuantity, chart) << chart;
  }
  // Without a sound level the top chart is left to the evaluation's speed.
  EXPECT_NE(f.view->ChartDef(0).nQuantity, RIDEQ_SOUND);
  for (int id : {CMorvaskViewDlg::IDC_VECTOR, CMorvaskViewDlg::IDC_RAW_DATA, CMorvaskViewDlg::IDC_FILTER, CMorvaskViewDlg::IDC_ADD_SENSOR})
    EXPECT_TRUE(f.view->Control(id)->isEnabled()) << id;
  EXPECT_FALSE(f.view->Control(CMorvaskViewDlg::IDC_SPEED)->isEnabled());
  EXPECT_TRUE(f.view->Control(CMorvaskViewDlg::IDC_BUSY)->isVisibleTo(f.view));
}

// The loader asks on the window's thread which vertical axis to take; the user's choice of the
// second gives raw Z as block means of the high-rate channel (2 m/s² above Z from 0.5 s on).
TEST(MorvaskView, LoaderAsksWhichVerticalAxisToTake) {
  QTemporaryDir dir;
  const QString path = dir.filePath("twoz.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, ridetest::TwoVerticalAxes(1000, 2.0)));
  QString asked;
  OnModalDialog([&](QDialog& dialog) {
    auto radios = dialog.findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    asked = radios[1]->text();
    radios[1]->click();
    dialog.accept();
  });
  RIDEVIEWFIXTURE f(path);
  ASSERT_TRUE(RunEventsUntil([&] { return f.view->IsDataLoaded(); }));
  EXPECT_TRUE(asked.endsWith(QStringLiteral("(±5 g, 6000 Hz)"))) << asked.toStdString();
  EXPECT_NEAR(f.view->Engine().GetValue(RIDEQ_ACC_Z, 700), 2.0, 0.01);
}

// A file no loader reads leaves the view empty, without a status.
TEST(MorvaskView, UnreadableFileStartsNoLoader) {
  RIDEVIEWFIXTURE f;
  EXPECT_FALSE(f.view->IsLoaderRunning());
  EXPECT_FALSE(f.view->IsDataLoaded());
  EXPECT_FALSE(f.view->Control(CMorvaskViewDlg::IDC_BUSY)->isVisibleTo(f.view));
  EXPECT_TRUE(f.view->Control(CMorvaskViewDlg::IDC_PRINT)->isEnabled());
}

TEST(MorvaskView, PlotQuantityDrawsEverySampleWithItsFactor) {
  RIDEVIEWFIXTURE f;
  f.FillRawAxes(5000, 0.002, [](int axis, uint32_t i) { return axis == 0 ? 0.001 * i : 0.0; });
  ASSERT_TRUE(f.view->PlotQuantity(1, RIDEQ_ACC_X, 2, QStringLiteral("mg"), 1000.0, 0x241CED, QStringLiteral("X")));
  CChartCtrl& chart = *f.view->TimeChart(1);
  ASSERT_EQ(chart.GetSeriesCount(), 1);
  EXPECT_EQ(chart.GetSeries(0)->dataCount(), 5000);
  EXPECT_DOUBLE_EQ(chart.GetSeries(0)->data()->at(4999)->value, 4999.0);
  EXPECT_DOUBLE_EQ(chart.GetSeries(0)->data()->at(4999)->key, 4999 * 0.002);
  EXPECT_EQ(chart.GetSeries(0)->name(), QStringLiteral(" [mg]"));
  EXPECT_EQ(chart.yAxis->label(), QStringLiteral("X [mg]"));
  EXPECT_DOUBLE_EQ(chart.xAxis->range().upper, 10.0);
  EXPECT_FALSE(f.view->PlotQuantity(4, RIDEQ_ACC_X, 2, QString(), 1.0, 0, QString()));
  EXPECT_FALSE(f.view->PlotSpeed(-1, true, 0));
}

namespace {
// The process's peak resident memory since the last reset (the system's count), in bytes;
// 0 when the system does not tell it.
std::uint64_t PeakResidentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toULongLong() * 1024;
  return 0;
}
// Starts the peak anew from what is resident now; false when the system does not allow it.
bool ResetPeakResident() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
}  // namespace

// A long quantity goes to its chart as one block of points, made once: on the way it takes no
// more memory than that block (every point of 2 Mi samples is 16 bytes: 32 MiB).
TEST(MorvaskView, ALongQuantityReachesItsChartWithoutStagingCopies) {
  constexpr uint32_t n = 1u << 21;
  RIDEVIEWFIXTURE f;
  f.FillRawAxes(n, 0.001, [](int axis, uint32_t i) { return axis == 1 ? std::sin(i * 1e-3) : 0.0; });
  if (!ResetPeakResident() || PeakResidentBytes() == 0) GTEST_SKIP() << "the system tells no peak resident memory";
  const std::uint64_t before = PeakResidentBytes();
  ASSERT_TRUE(f.view->PlotQuantity(2, RIDEQ_ACC_Y, 2, QStringLiteral("mg"), 1000.0, 0x008000, QStringLiteral("Y")));
  const std::uint64_t block = std::uint64_t{n} * sizeof(QCPGraphData);
  EXPECT_LT(PeakResidentBytes(), before + block + block / 2) << "peak before " << before;

  const QCPGraph& series = *f.view->TimeChart(2)->GetSeries(0);
  ASSERT_EQ(series.dataCount(), static_cast<int>(n));
  for (uint32_t i : {0u, (1u << 20) - 1, 1u << 20, n - 1}) {
    EXPECT_EQ(series.data()->at(static_cast<int>(i))->key, 0.001 * i) << i;
    EXPECT_EQ(series.data()->at(static_cast<int>(i))->value, std::sin(i * 1e-3) * 1000.0) << i;
  }
}

// Quantity 28 shows the factor where the requested input bit is set.
TEST(MorvaskView, InputWordsShowOneBit) {
  RIDEVIEWFIXTURE f;
  f.FillRawAxes(4, 0.01, [](int, uint32_t) { return 0.0; });
  CRideEvaluator& engine = f.view->Engine();
  const int32_t words[4] = {0, 1 << 9, (1 << 9) | 1, 1};
  for (int i = 0; i < 4; ++i) engine.m_pAux28[i] = words[i];
  engine.m_nCountAux28 = 4;
  ASSERT_TRUE(f.view->PlotQuantity(0, RIDEQ_AUX28, 9, QString(), 5.0, 0, QStringLiteral("In")));
  const auto data = f.view->TimeChart(0)->GetSeries(0)->data();
  EXPECT_EQ((std::vector<double>{data->at(0)->value, data->at(1)->value, data->at(2)->value, data->at(3)->value}),
            (std::vector<double>{0, 5, 5, 0}));
}

// maxhorvib_raw 0.3 m/s² peak to peak: lines at ±0.15 labelled with one decimal more; in g at
// ±0.3 / 2 / 9.80665 with four decimals. The sound limit is one line.
TEST(MorvaskView, LimitLinesLieAtHalfThePeakToPeakLimit) {
  RIDEVIEWFIXTURE f(QStringLiteral("/nonexistent/ride.tml"), ProjectWithLimits());
  f.FillRawAxes(100, 0.01, [](int, uint32_t i) { return 0.001 * i; });
  const struct {
    double factor;
    int decimals;
    const char* upper;
  } cases[] = {{1.0, 2, "0.150"}, {1.0 / 9.80665, 3, "0.0153"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(f.view->PlotQuantity(1, RIDEQ_ACC_X, c.decimals, QStringLiteral("u"), c.factor, 0, QStringLiteral("X")));
    const MORVASKCHARTDEF& def = f.view->ChartDef(1);
    ASSERT_TRUE(def.pLimitLine[0] && def.pLimitLine[1]);
    EXPECT_NEAR(def.pLimitLine[0]->GetValue(), 0.15 * c.factor, 1e-12);
    EXPECT_NEAR(def.pLimitLine[1]->GetValue(), -0.15 * c.factor, 1e-12);
    EXPECT_EQ(def.pLimitLine[0]->GetLabel(), testsupport::FiguresForUser(QString::fromLatin1(c.upper)));
  }
  CRideEvaluator& engine = f.view->Engine();
  engine.m_nCountSound = 100;
  ASSERT_TRUE(f.view->PlotQuantity(0, RIDEQ_SOUND, 1, QStringLiteral("dB(A)"), 1.0, 0, QStringLiteral("dB(A)")));
  ASSERT_TRUE(f.view->ChartDef(0).pLimitLine[0]);
  EXPECT_DOUBLE_EQ(f.view->ChartDef(0).pLimitLine[0]->GetValue(), 60.0);
  EXPECT_FALSE(f.view->ChartDef(0).pLimitLine[1]);
  // The speed has no limit: the lines of the chart go.
  ASSERT_TRUE(f.view->PlotQuantity(1, RIDEQ_SPEED, 2, QStringLiteral("m/s"), 1.0, 0, QStringLiteral("v")));
  EXPECT_FALSE(f.view->ChartDef(1).pLimitLine[0]);
}

TEST(MorvaskView, NoLimitSetDrawsNoLines) {
  RIDEVIEWFIXTURE f;
  f.FillRawAxes(10, 0.01, [](int, uint32_t) { return 0.1; });
  ASSERT_TRUE(f.view->PlotQuantity(1, RIDEQ_ACC_X, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("X")));
  EXPECT_FALSE(f.view->ChartDef(1).pLimitLine[0]);
  EXPECT_FALSE(f.view->DrawLimitLines(1, RIDEQ_ACC_X, 2, 1.0));
}

// Charts 1..3 show raw X, Y, Z with ranges -0.3 .. 0.25, -0.5 .. 0.4 and -0.1 .. 0.2.
TEST(MorvaskView, AxisScalingModes) {
  const struct {
    int mode;
    int manualX;
    double x, y, z;
  } cases[] = {{1, 200, 0.5, 0.5, 0.5}, {0, 200, 0.3, 0.5, 0.2}, {2, 150, 0.15, 0.2, 0.2}};
  for (const auto& c : cases) {
    WriteProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("Scaling"), c.mode);
    WriteProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("ManualScalingX"), c.manualX);
    RIDEVIEWFIXTURE f;
    f.FillRawAxes(10, 0.01, [](int, uint32_t) { return 0.0; });
    const QCPRange ranges[3] = {{-0.3, 0.25}, {-0.5, 0.4}, {-0.1, 0.2}};
    for (int chart = 1; chart <= 3; ++chart) {
      ASSERT_TRUE(f.view->PlotQuantity(chart, chart, 2, QString(), 1.0, 0, QString()));
      f.view->TimeChart(chart)->yAxis->setRange(ranges[chart - 1]);
    }
    // The RMS on chart 0 keeps its own axis.
    ASSERT_TRUE(f.view->PlotQuantity(0, RIDEQ_RMS_Z, 2, QString(), 1.0, 0, QString()));
    f.view->TimeChart(0)->yAxis->setRange(0.0, 0.7);
    f.view->ApplyAxisScaling();
    const double expected[3] = {c.x, c.y, c.z};
    for (int chart = 1; chart <= 3; ++chart) {
      const QCPRange range = f.view->TimeChart(chart)->yAxis->range();
      EXPECT_NEAR(range.upper, expected[chart - 1], 1e-12) << c.mode << " chart " << chart;
      EXPECT_NEAR(range.lower, -expected[chart - 1], 1e-12) << c.mode << " chart " << chart;
    }
    EXPECT_DOUBLE_EQ(f.view->TimeChart(0)->yAxis->range().upper, 0.7) << c.mode;
  }
}

TEST(MorvaskView, AxisScalingJoinsTheTimeRanges) {
  RIDEVIEWFIXTURE f;
  f.view->TimeChart(0)->xAxis->setRange(2.0, 5.0);
  for (int chart = 1; chart <= 3; ++chart) f.view->TimeChart(chart)->xAxis->setRange(0.0, 10.0);
  f.view->ApplyAxisScaling();
  for (int chart = 0; chart <= 3; ++chart) {
    EXPECT_DOUBLE_EQ(f.view->TimeChart(chart)->xAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(f.view->TimeChart(chart)->xAxis->range().upper, 10.0);
  }
}

// Travels start at 10, 30 and 50 s. Zooming one chart gives every chart its range and shows
// the last travel that starts less than 3 s after the range's beginning.
TEST(MorvaskView, ZoomingOneChartSyncsAllAndSelectsTheTravel) {
  RIDEVIEWFIXTURE f;
  f.FillRawAxes(6000, 0.01, [](int, uint32_t) { return 0.0; });
  CRideEvaluator& engine = f.view->Engine();
  engine.m_nTravels = 3;
  for (int k = 0; k < 3; ++k) engine.m_phases[k].nAccStart = 1000 + 2000 * k;
  engine.m_bValid = true;
  for (int chart = 0; chart < 4; ++chart) f.view->TimeChart(chart)->xAxis->setRange(0.0, 60.0);
  DeliverPostedMessages();

  const struct {
    double lower;
    int travel;
  } cases[] = {{48.0, 2}, {40.0, 1}, {27.5, 1}, {8.0, 0}, {5.0, 0}};  // 5 s: before every travel, none is chosen
  for (const auto& c : cases) {
    f.view->TimeChart(2)->xAxis->setRange(c.lower, c.lower + 5.0);
    f.view->TimeChart(2)->RefreshCtrl();
    DeliverPostedMessages();
    for (int chart = 0; chart < 4; ++chart)
      EXPECT_DOUBLE_EQ(f.view->TimeChart(chart)->xAxis->range().lower, c.lower) << c.lower << " chart " << chart;
    EXPECT_EQ(f.view->CurrentTravel(), c.travel) << c.lower;
  }
  // A range every chart already has selects nothing.
  f.view->SelectTravel(2, false);
  f.view->TimeChart(1)->RefreshCtrl();
  DeliverPostedMessages();
  EXPECT_EQ(f.view->CurrentTravel(), 2);
  // The spectrum chart's redraws change no time axis.
  f.view->SpectrumChart()->xAxis->setRange(0.0, 100.0);
  PostMessage(f.view, WM_CHART_REFRESHED, CMorvaskViewDlg::IDC_CHART_SPECTRUM, 0);
  DeliverPostedMessages();
  EXPECT_DOUBLE_EQ(f.view->TimeChart(0)->xAxis->range().lower, 5.0);
}

// Only the lowest chart shows the time labels; with the frequency panel open the charts take
// 60 % of the height; a single visible chart fills the area with its own labels.
TEST(MorvaskView, TimeChartsStackWithTheLabelsOnTheLowest) {
  RIDEVIEWFIXTURE f;
  f.main.show();
  QCoreApplication::processEvents();
  const auto bottomOf = [&](int chart) { return f.view->TimeChart(chart)->geometry().bottom(); };
  const QRect areaRect = f.view->findChild<QWidget*>(QStringLiteral("chartArea"))->geometry();
  const int area = areaRect.bottom() + 1;
  for (int chart = 0; chart < 3; ++chart) EXPECT_FALSE(f.view->TimeChart(chart)->xAxis->tickLabels()) << chart;
  EXPECT_TRUE(f.view->TimeChart(3)->xAxis->tickLabels());
  EXPECT_NEAR(bottomOf(3), area, 8);
  for (int chart = 1; chart < 4; ++chart) EXPECT_GT(f.view->TimeChart(chart)->y(), f.view->TimeChart(chart - 1)->y());

  f.view->SetSpectrumShown(true);
  EXPECT_NEAR(bottomOf(3) - areaRect.top(), 0.6 * areaRect.height(), 8);
  EXPECT_TRUE(f.view->SpectrumChart()->isVisibleTo(f.view));
  f.view->SetSpectrumShown(false);

  for (int chart : {0, 1, 3}) f.view->ChartDef(chart).bVisible = false;
  f.view->StackTimeCharts();
  EXPECT_FALSE(f.view->TimeChart(0)->isVisibleTo(f.view));
  EXPECT_EQ(f.view->TimeChart(2)->y(), areaRect.top());
  EXPECT_NEAR(f.view->TimeChart(2)->height(), areaRect.height(), 2);
  EXPECT_TRUE(f.view->TimeChart(2)->xAxis->tickLabels());
}

// --- Close ---------------------------------------------------------------------------------

TEST(MorvaskView, CloseWithoutEditsSavesNothing) {
  RIDEVIEWFIXTURE f;
  SendMessage(f.view, WM_TAB_CLOSE, 5, 6);
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.main.saved.empty());
  ASSERT_TRUE(f.main.closed.has_value());
  EXPECT_EQ(*f.main.closed, (std::pair<WPARAM, LPARAM>{5, 6}));
}

// The view edits the project's one copy: a name saved on the project page while the view is
// open stays, and the close asks to save only the column the view changed.
TEST(MorvaskView, CloseSavesOnlyWhatTheViewChangedInTheProjectsCopy) {
  PROJECTRECORD project;
  project.DataID = 9;
  project.Name = QStringLiteral("Tower A");
  project.DiaTraction = 500.0;
  RIDEVIEWFIXTURE f(QStringLiteral("/nonexistent/ride.tml"), project);
  const std::shared_ptr<CProjectCopy> copy = FindProjectCopy(9);
  ASSERT_NE(copy, nullptr);
  PROJECTRECORD renamed = copy->Record();
  renamed.Name = QStringLiteral("Tower A, renamed");
  const int page = 0;  // stands for the project page's Save
  copy->SavedEdits(renamed, {QStringLiteral("Name")}, &page);
  EXPECT_EQ(f.view->EditedProject().Name, renamed.Name);
  f.view->FillRotatingParts();
  qobject_cast<QLineEdit*>(f.view->Control(1067))->setText(QStringLiteral("640"));
  EXPECT_EQ(copy->Record().DiaTraction, 640.0);
  SendMessage(f.view, WM_TAB_CLOSE, 1, 2);
  QCoreApplication::processEvents();
  ASSERT_EQ(f.main.saved.size(), 1u);
  EXPECT_EQ(f.main.savedColumns[0], QStringList{QStringLiteral("DiaTraction")});
  EXPECT_EQ(f.main.saved[0].Name, QStringLiteral("Tower A, renamed"));
  EXPECT_EQ(f.main.saved[0].DiaTraction, 640.0);
  EXPECT_TRUE(f.main.closed.has_value());
}

// Closing while the loader runs (here one that would ask which Z axis to take) stops it and
// then closes; no question is asked of a closing view.
TEST(MorvaskView, CloseDuringLoadStopsTheLoaderFirst) {
  QTemporaryDir dir;
  const QString path = dir.filePath("twoz.tml");
  ASSERT_TRUE(ridetest::WriteVR3File(path, ridetest::TwoVerticalAxes(20000)));
  RIDEVIEWFIXTURE f(path);
  ASSERT_TRUE(f.view->IsLoaderRunning());
  SendMessage(f.view, WM_TAB_CLOSE, 3, 4);
  ASSERT_TRUE(RunEventsUntil([&] { return f.main.closed.has_value(); }));
  EXPECT_FALSE(f.view->IsLoaderRunning());
  EXPECT_FALSE(f.view->IsDataLoaded());
  delete f.view;
  f.view = new CRideViewProbe(&f.main);
}

// Closing while the evaluation runs stops it before the tab goes.
TEST(MorvaskView, CloseDuringEvaluationStopsIt) {
  InstallEvaluationBodies();
  RIDEVIEWFIXTURE f;
  evaltest::LoadRide(f.view->Engine(), evaltest::SyntheticRide(1000), 1000);
  ASSERT_TRUE(f.view->Engine().StartEvaluation(RIDEEVAL_RIDE, -1.0, -1.0, -1.0));
  SendMessage(f.view, WM_TAB_CLOSE, 7, 8);
  EXPECT_FALSE(f.view->Engine().m_bBusy);
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.main.closed.has_value());
  EXPECT_EQ(*f.main.closed, (std::pair<WPARAM, LPARAM>{7, 8}));
}
