// The escalator ride view over recordings written with the recorder's file class and the real
// engine: the first evaluation by sensor position, stage 7 with and without movement, the
// error texts, the hidden commands, the RMS vector chart, picked ranges (per view, ordered,
// 1, 2, 1, 2 ...), a pick while the engine runs, a pick on a recording without position, and
// a close while a picked range waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "EscalatorTestRecordings.h"
#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/UiTextsForTest.h"
#include "core/UnitSystem.h"
#include "escalator/CEscalatorViewDlg.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/MessageRecorder.h"
#include "support/WaitUntil.h"

namespace {

using namespace escalatortest;
using View = CEscalatorViewDlg;

constexpr int kViewHandrail = 1;
constexpr int kViewSteps = 2;

// An evaluation body that holds the engine until released (or asked to stop), then reports a
// movement and its end.
std::atomic<bool> g_releaseHeldBody{false};
std::atomic<int> g_heldBodyRuns{0};
int HeldBody(CRideEvaluator* e) {
  ++g_heldBodyRuns;
  while (!g_releaseHeldBody && !e->IsStopRequested()) std::this_thread::yield();
  if (e->IsStopRequested()) return 0;
  e->m_nTravels = 1;
  e->m_bValid = true;
  e->PostProgress(RIDESTAGE_FINISHED);
  return 1;
}

class EscalatorView : public ::testing::Test {
protected:
  void SetUp() override {
    InstallEvaluationBodies();
    g_releaseHeldBody = false;
    g_heldBodyRuns = 0;
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(dir.isValid());
    main.resize(1000, 800);
  }
  void TearDown() override {
    g_releaseHeldBody = true;
    views.clear();
    InstallEvaluationBodies();
    QSettings().remove(QStringLiteral("Units"));
    QSettings().remove(QStringLiteral("VR3Chart"));
  }

  static RECORDING Recording(int positioning) {
    RECORDING spec;
    spec.positioning = positioning;
    return spec;
  }
  // Writes the recording and opens it in a new view, as the main window does.
  View& Open(const RECORDING& spec) {
    const QString path = dir.filePath(QStringLiteral("%1.TML").arg(views.size()));
    EXPECT_TRUE(WriteRecording(path, spec));
    auto view = std::make_unique<View>(&main);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.kind = 7;
    ref.measName = QStringLiteral("00000001.TML");
    ref.projectName = QStringLiteral("Set 1");
    ref.project.escalator_angle = 30.0;
    view->SetMeasurement(ref);
    view->OnInitDialog();
    view->resize(1000, 800);
    views.push_back(std::move(view));
    return *views.back();
  }
  // Runs the events until the condition holds (the real engine ends within a few seconds even
  // under sanitizers), then delivers what is still posted.
  static bool RunUntil(const std::function<bool()>& done) {
    const bool reached = testsupport::WaitUntil(done);
    for (int round = 0; round < 3; ++round) QCoreApplication::sendPostedEvents();
    return reached && done();
  }
  // Loaded, evaluated (the engine clears its busy flag just before its end message) and
  // nothing waiting.
  static bool Settle(View& v) {
    return RunUntil([&v] {
      return v.IsDataLoaded() && !v.Engine().m_bBusy && !v.IsRangePending() && StatusIcon(v) != View::kIconBusy;
    });
  }
  // A step recording whose first evaluation is held (HeldBody), picked at 2 s and at 6 s. The
  // engine is busy before its thread reaches the body, so the wait is for the body itself.
  View& OpenHeldStepsAndPickTwice() {
    SetEvaluationBody(RIDEEVAL_ISO_WM, HeldBody);
    View& v = Open(Recording(kViewSteps));
    EXPECT_TRUE(RunUntil([&v] { return v.IsDataLoaded() && v.Engine().m_bBusy && g_heldBodyRuns == 1; }));
    v.OnEvalRangePoint(2.0);
    v.OnEvalRangePoint(6.0);
    return v;
  }
  static QString Status(const View& v) { return qobject_cast<QLabel*>(v.Control(View::IDC_STATUS_TEXT))->text(); }
  static int StatusIcon(const View& v) { return v.Control(View::IDC_STATUS_ICON)->property("statusIcon").toInt(); }
  static bool Enabled(const View& v, int id) { return v.Control(id)->isEnabled(); }
  static QString LabelText(const CChartBalloonLabel* label) { return label ? label->GetText() : QStringLiteral("none"); }

  QTemporaryDir dir;
  QWidget main;
  std::vector<std::unique_ptr<View>> views;  // destroyed before the main window
};

TEST_F(EscalatorView, AStepRecordingIsEvaluatedInMode3AndShowsItsMovement) {
  View& v = Open(Recording(kViewSteps));
  ASSERT_TRUE(Settle(v));
  EXPECT_EQ(v.Engine().m_nMode, RIDEEVAL_ISO_WM);
  EXPECT_EQ(v.Engine().m_dInclination, 30.0);
  ASSERT_GE(v.Engine().m_nTravels, 1);
  EXPECT_EQ(Status(v), QStringLiteral("Evaluation done"));
  EXPECT_EQ(StatusIcon(v), View::kIconDone);
  EXPECT_EQ(qobject_cast<QLabel*>(v.Control(View::IDC_TRAVEL_COUNTER))->text(),
            QStringLiteral("1 / %1").arg(v.Engine().m_nTravels));
  EXPECT_EQ(v.CurrentTravel(), 0);
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
    const int quantity = v.ChartDef(chart).nQuantity;
    int expected = 0;
    for (int k = 0; k < std::min(v.Engine().GetPeakCount(quantity), kMorvaskMaxMarks); ++k) {
      double time = 0.0, value = 0.0;
      v.Engine().GetPeak(k, quantity, time, value);
      expected += time != 0.0 && value != 0.0 ? 1 : 0;
    }
    EXPECT_EQ(v.ChartDef(chart).nPeakMarkers, expected) << chart;
  }
  for (int id : {View::IDC_RMS, View::IDC_ISO, View::IDC_ACCELERATION, View::IDC_ISO_REPORT, View::IDC_VECTOR})
    EXPECT_TRUE(Enabled(v, id)) << id;
  // The commands without meaning on an escalator stay hidden; the vector plots the RMS vector.
  for (int id : {View::IDC_ADD_SENSOR, View::IDC_DISTANCE, View::IDC_SPEED, View::IDC_ACCELERATION, View::IDC_JERK,
                 View::IDC_ISO_REPORT, View::IDC_BOUNDARIES, View::IDC_DEVICE_ALGORITHMS})
    EXPECT_TRUE(v.Control(id)->isHidden()) << id;
  EXPECT_FALSE(v.Control(View::IDC_VECTOR)->isHidden());
  EXPECT_EQ(qobject_cast<QPushButton*>(v.Control(View::IDC_VECTOR))->text(), QStringLiteral("RMS-Vector (x, y, z)"));
}

TEST_F(EscalatorView, WithoutMovementTheEndAndTheTravelErrorsSayNoEscalatorMovement) {
  View& v = Open(Recording(kViewSteps));
  ASSERT_TRUE(Settle(v));
  v.Engine().m_nTravels = 0;
  PostMessage(&v, WM_EVAL_PROGRESS, RIDESTAGE_FINISHED, 0);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(Status(v), QStringLiteral("No escalator movement found!"));
  EXPECT_EQ(StatusIcon(v), View::kIconError);
  const struct {
    int code;
    const char* text;
  } cases[] = {{20, "No escalator movement found!"}, {21, "No escalator movement found!"}, {3, "Error 0x0003"}, {24, "Error 0x0018"}};
  for (const auto& c : cases) {
    PostMessage(&v, WM_EVAL_ERROR, static_cast<WPARAM>(c.code), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Status(v), QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(StatusIcon(v), View::kIconError) << c.code;
  }
}

TEST_F(EscalatorView, AHandrailHasNoVectorAndTwoPicksReevaluateInMode4BetweenThemInOrder) {
  View& v = Open(Recording(kViewHandrail));
  EXPECT_TRUE(v.Control(View::IDC_VECTOR)->isHidden());
  ASSERT_TRUE(Settle(v));
  EXPECT_EQ(v.Engine().m_nMode, RIDEEVAL_ISO_WH);
  // Picked right to left, through the charts' message.
  PostMessage(&v, WM_EVAL_RANGE_POINT, 0, 0, MakeMessagePayload(12.0));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(v.RangeClicks(), 1);
  EXPECT_FALSE(v.Engine().m_bBusy);
  EXPECT_EQ(LabelText(v.RangeStartLabel(1)), QStringLiteral("Start"));
  v.OnEvalRangePoint(4.0);
  EXPECT_EQ(v.RangeClicks(), 2);
  EXPECT_EQ(Status(v), QStringLiteral("Evaluating..."));
  EXPECT_EQ(v.Engine().m_nMode, RIDEEVAL_ISO_WH);
  EXPECT_EQ(v.Engine().m_dStart, 4.0);
  EXPECT_EQ(v.Engine().m_dEnd, 12.0);
  EXPECT_EQ(v.Engine().m_dInclination, 30.0);
  ASSERT_TRUE(Settle(v));
  EXPECT_EQ(Status(v), QStringLiteral("Evaluation done"));
  // A third pick starts a new range: only its mark is drawn.
  v.OnEvalRangePoint(2.0);
  EXPECT_EQ(v.RangeClicks(), 1);
  EXPECT_FALSE(v.Engine().m_bBusy);
  EXPECT_EQ(v.Engine().m_dStart, 4.0);
  EXPECT_EQ(Status(v), QStringLiteral("Evaluation done"));
  EXPECT_EQ(v.RangeStartLabel(1)->GetPointIndex(), 2000);
  EXPECT_EQ(LabelText(v.RangeEndLabel(1)), QStringLiteral("-"));
}

TEST_F(EscalatorView, PicksInTwoViewsDoNotSeeEachOther) {
  View& a = Open(Recording(kViewSteps));
  View& b = Open(Recording(kViewSteps));
  ASSERT_TRUE(Settle(a));
  ASSERT_TRUE(Settle(b));
  a.OnEvalRangePoint(3.0);
  b.OnEvalRangePoint(5.0);
  EXPECT_EQ(a.RangeClicks(), 1);
  EXPECT_EQ(b.RangeClicks(), 1);
  EXPECT_FALSE(b.Engine().m_bBusy);
  b.OnEvalRangePoint(11.0);
  EXPECT_EQ(b.Engine().m_dStart, 5.0);
  EXPECT_EQ(b.Engine().m_dEnd, 11.0);
  ASSERT_TRUE(Settle(b));
  EXPECT_EQ(a.RangePoint(1), 3.0);
  EXPECT_EQ(a.RangeClicks(), 1);
  EXPECT_FALSE(a.Engine().m_bBusy);
}

TEST_F(EscalatorView, ARecordingWithoutPositionGetsTheRideEvaluationAndIgnoresPicks) {
  View& v = Open(Recording(-1));
  ASSERT_TRUE(Settle(v));
  EXPECT_EQ(v.Engine().m_nMode, RIDEEVAL_RIDE);
  const QString status = Status(v);
  const int icon = StatusIcon(v);
  std::vector<bool> enabled;
  for (int id : {View::IDC_RMS, View::IDC_ISO, View::IDC_ACCELERATION, View::IDC_JERK}) enabled.push_back(Enabled(v, id));
  v.OnEvalRangePoint(3.0);
  v.OnEvalRangePoint(9.0);
  EXPECT_EQ(v.RangeClicks(), 0);
  EXPECT_FALSE(v.Engine().m_bBusy);
  EXPECT_EQ(Status(v), status);
  EXPECT_EQ(StatusIcon(v), icon);
  std::vector<bool> after;
  for (int id : {View::IDC_RMS, View::IDC_ISO, View::IDC_ACCELERATION, View::IDC_JERK}) after.push_back(Enabled(v, id));
  EXPECT_EQ(after, enabled);
  EXPECT_EQ(v.RangeStartLabel(1), nullptr);
}

TEST_F(EscalatorView, ARangePickedWhileTheEngineRunsStartsWhenItEnds) {
  View& v = OpenHeldStepsAndPickTwice();
  ASSERT_TRUE(v.IsDataLoaded());
  // The user-interface thread went on; the pick waits with the busy status.
  EXPECT_TRUE(v.IsRangePending());
  EXPECT_EQ(g_heldBodyRuns, 1);
  EXPECT_EQ(Status(v), QStringLiteral("Evaluating..."));
  EXPECT_FALSE(Enabled(v, View::IDC_RMS));
  g_releaseHeldBody = true;
  ASSERT_TRUE(Settle(v));
  EXPECT_EQ(g_heldBodyRuns, 2);
  EXPECT_EQ(v.Engine().m_dStart, 2.0);
  EXPECT_EQ(v.Engine().m_dEnd, 6.0);
  EXPECT_EQ(Status(v), QStringLiteral("Evaluation done"));
}

TEST_F(EscalatorView, ClosingWhileAPickedRangeWaitsStopsTheEngineAndStartsNothing) {
  View& v = OpenHeldStepsAndPickTwice();
  ASSERT_TRUE(v.IsDataLoaded());
  testsupport::CMessageRecorder recorder(&main);
  SendMessage(&v, WM_TAB_CLOSE, 5, 1);
  EXPECT_FALSE(v.Engine().m_bBusy);
  bool closed = false;
  for (const auto& m : recorder.Messages()) closed = closed || m.message == WM_TAB_CLOSED;
  EXPECT_TRUE(closed);
  EXPECT_EQ(g_heldBodyRuns, 1);
}

TEST_F(EscalatorView, TheVectorChartShowsTheRmsVectorInTheUnitAndColourOfTheProfile) {
  const struct {
    int unit;
    int decimals;
  } decimals[] = {{ACC_MS2, 2}, {ACC_G, 3}, {ACC_FTS2, 1}, {ACC_MG, 0}, {ACC_GAL, 0}};
  for (const auto& d : decimals) EXPECT_EQ(View::VectorDecimals(d.unit), d.decimals) << d.unit;

  View& v = Open(Recording(kViewSteps));
  ASSERT_TRUE(Settle(v));
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Acceleration"), ACC_G);
  WriteProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorVector"), 0x123456);
  qobject_cast<QPushButton*>(v.Control(View::IDC_VECTOR))->click();
  CChartCtrl& chart = *v.TimeChart(0);
  EXPECT_EQ(v.ChartDef(0).nQuantity, RIDEQ_ISO_VECTOR);
  EXPECT_EQ(chart.yAxis->label(), QStringLiteral("RMS-Vector (x, y, z) [%1]").arg(GetAccUnitName(ACC_G)));
  ASSERT_GT(chart.GetSeriesCount(), 0);
  QCPGraph* series = chart.GetSeries(0);
  EXPECT_EQ(series->pen().color(), QColor(0x56, 0x34, 0x12));
  ASSERT_EQ(static_cast<uint32_t>(series->dataCount()), v.Engine().GetCount(RIDEQ_ISO_VECTOR));
  const int middle = series->dataCount() / 2;
  EXPECT_NEAR(series->data()->at(middle)->value, v.Engine().GetValue(RIDEQ_ISO_VECTOR, middle) / 9.80665, 1e-9);

  // Without a profile colour: dark blue.
  QSettings().remove(QStringLiteral("VR3Chart"));
  qobject_cast<QPushButton*>(v.Control(View::IDC_VECTOR))->click();
  EXPECT_EQ(v.TimeChart(0)->GetSeries(0)->pen().color(), QColor(0, 0, 160));
}

}  // namespace
