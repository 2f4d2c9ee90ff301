// The ride view's picked evaluation range: "Start" and "Stop" on every chart at the sample of
// the picked time, the previous stop turned into "-" by a new start, a time beyond a curve
// moving nothing, a replaced curve taking its labels with it; the evaluation of the sorted
// range, picks kept per view, and a pick while the engine works waiting for its end.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "RideViewFixture.h"
#include "UiTextsForTest.h"
#include "charts/CChartBalloonLabel.h"
#include "evaluation/EvaluationThreads.h"

namespace {

// 10 s at 100 Hz on all four time charts.
struct MARKEDVIEW : RIDEVIEWFIXTURE {
  MARKEDVIEW() {
    SetUiText(297, QStringLiteral("Start"));
    SetUiText(298, QStringLiteral("Stop"));
    FillRawAxes(1000, 0.01, [](int axis, uint32_t i) { return axis + i * 0.001; });
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart)
      view->PlotQuantity(chart, RIDEQ_ACC_X, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("X"));
  }
  // Text and point of a label on every chart; "none" where a chart has no such label.
  std::vector<std::string> Labels(bool start) const {
    std::vector<std::string> out;
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
      const CChartBalloonLabel* label = start ? view->RangeStartLabel(chart) : view->RangeEndLabel(chart);
      out.push_back(label ? QStringLiteral("%1@%2").arg(label->GetText()).arg(label->GetPointIndex()).toStdString() : "none");
    }
    return out;
  }
  static std::vector<std::string> All(const char* text) { return std::vector<std::string>(kMorvaskTimeCharts, text); }
};

TEST(MorvaskEvalRange, LabelsFollowThePicksOnEveryChart) {
  MARKEDVIEW f;
  const struct {
    double t1, t2;
    int which;
    const char* start;
    const char* end;
  } steps[] = {
      {5.0, 0.0, 1, "Start@500", "none"},
      {5.0, 2.0, 2, "Start@500", "Stop@200"},
      // A new start: the previous stop no longer applies.
      {7.0, 2.0, 1, "Start@700", "-@200"},
      // Beyond the curve's end: nothing moves.
      {7.0, 12.0, 2, "Start@700", "-@200"},
      {13.0, 12.0, 1, "Start@700", "-@200"},
      {7.0, 9.5, 2, "Start@700", "Stop@950"},
  };
  for (const auto& s : steps) {
    f.view->MarkEvalRange(s.t1, s.t2, s.which);
    EXPECT_EQ(f.Labels(true), MARKEDVIEW::All(s.start)) << s.t1 << " " << s.t2 << " " << s.which;
    EXPECT_EQ(f.Labels(false), MARKEDVIEW::All(s.end)) << s.t1 << " " << s.t2 << " " << s.which;
  }
}

TEST(MorvaskEvalRange, ANewCurveTakesItsChartsLabelsAlong) {
  MARKEDVIEW f;
  f.view->MarkEvalRange(3.0, 0.0, 1);
  f.view->MarkEvalRange(3.0, 6.0, 2);
  f.view->PlotQuantity(2, RIDEQ_ACC_Y, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("Y"));
  EXPECT_EQ(f.Labels(true), (std::vector<std::string>{"Start@300", "Start@300", "none", "Start@300"}));
  EXPECT_EQ(f.Labels(false), (std::vector<std::string>{"Stop@600", "Stop@600", "none", "Stop@600"}));
  // The next pick labels the new curve again.
  f.view->MarkEvalRange(4.0, 6.0, 1);
  EXPECT_EQ(f.Labels(true), MARKEDVIEW::All("Start@400"));
}

}  // namespace

namespace {

// A ride evaluation that holds the engine until released, then ends as the real one does (idle
// and valid before its end message); it notes the range it was started with.
std::atomic<bool> g_releaseRangeBody{true};
std::atomic<int> g_rangeBodyRuns{0};
double g_rangeBodyStart = 0.0, g_rangeBodyEnd = 0.0;
int HeldRangeEvaluation(CRideEvaluator* engine) {
  return RunEvaluationBody(engine, [](CRideEvaluator& e) {
    ++g_rangeBodyRuns;
    g_rangeBodyStart = e.m_dStart;
    g_rangeBodyEnd = e.m_dEnd;
    while (!g_releaseRangeBody && !e.IsStopRequested()) std::this_thread::yield();
    if (e.IsStopRequested()) return kEvaluationStopped;
    e.m_nTravels = 1;
    return 0;
  });
}

// Views of 10 s at 100 Hz whose ride evaluations run HeldRangeEvaluation.
struct PICKINGVIEW : MARKEDVIEW {
  PICKINGVIEW() {
    SetEvaluationBody(RIDEEVAL_RIDE, HeldRangeEvaluation);
    g_releaseRangeBody = true;
    g_rangeBodyRuns = 0;
    view->m_bDataLoaded = true;
  }
  ~PICKINGVIEW() {
    g_releaseRangeBody = true;
    view->Engine().StopEvaluation();
    InstallEvaluationBodies();
  }
  bool Settled() { return WaitForRideEvaluation(*view); }
};

}  // namespace

TEST(MorvaskEvalRange, TheSecondPickEvaluatesTheSortedRangeAndTheThirdOnlyMovesStart) {
  PICKINGVIEW f;
  f.view->OnEvalRangePoint(5.0);
  EXPECT_EQ(g_rangeBodyRuns, 0);
  f.view->OnEvalRangePoint(2.0);
  ASSERT_TRUE(f.Settled());
  EXPECT_EQ(g_rangeBodyRuns, 1);
  EXPECT_DOUBLE_EQ(g_rangeBodyStart, 2.0);
  EXPECT_DOUBLE_EQ(g_rangeBodyEnd, 5.0);
  EXPECT_EQ(f.Labels(true), MARKEDVIEW::All("Start@500"));
  EXPECT_EQ(f.Labels(false), MARKEDVIEW::All("Stop@200"));
  f.view->OnEvalRangePoint(7.0);
  DeliverPostedMessages();
  EXPECT_EQ(g_rangeBodyRuns, 1);
  EXPECT_EQ(f.view->EvalRangeClicks(), 1);
  EXPECT_EQ(f.Labels(true), MARKEDVIEW::All("Start@700"));
  // The stop label stays where the previous range ended (the sorted later time).
  EXPECT_EQ(f.Labels(false), MARKEDVIEW::All("-@500"));
}

TEST(MorvaskEvalRange, EachViewKeepsItsOwnPicks) {
  PICKINGVIEW first;
  PICKINGVIEW second;
  first.view->OnEvalRangePoint(3.0);
  second.view->OnEvalRangePoint(6.0);
  EXPECT_EQ(g_rangeBodyRuns, 0);
  EXPECT_EQ(first.view->EvalRangeClicks(), 1);
  EXPECT_EQ(second.view->EvalRangeClicks(), 1);
  first.view->OnEvalRangePoint(4.0);
  ASSERT_TRUE(first.Settled());
  EXPECT_EQ(g_rangeBodyRuns, 1);
  EXPECT_DOUBLE_EQ(g_rangeBodyStart, 3.0);
  EXPECT_DOUBLE_EQ(g_rangeBodyEnd, 4.0);
  EXPECT_FALSE(second.view->Engine().m_bValid);
}

TEST(MorvaskEvalRange, APickWhileTheEngineWorksRunsAfterItsEnd) {
  PICKINGVIEW f;
  g_releaseRangeBody = false;
  ASSERT_TRUE(f.view->Engine().StartEvaluation(RIDEEVAL_RIDE, -1.0, -1.0, -1.0));
  ASSERT_TRUE(RunEventsUntil([] { return g_rangeBodyRuns == 1; }));
  f.view->OnEvalRangePoint(1.0);
  f.view->OnEvalRangePoint(3.0);
  EXPECT_TRUE(f.view->IsRangeEvaluationQueued());
  EXPECT_EQ(f.view->Control(CMorvaskViewDlg::IDC_STATUS_ICON)->property("statusIcon").toInt(), CMorvaskViewDlg::kIconBusy);
  EXPECT_FALSE(f.view->Control(CMorvaskViewDlg::IDC_BOUNDARIES)->isEnabled());
  g_releaseRangeBody = true;
  // The first job's end starts the queued range, whose end the view then shows.
  ASSERT_TRUE(RunEventsUntil([] { return g_rangeBodyRuns == 2; }));
  ASSERT_TRUE(f.Settled());
  EXPECT_FALSE(f.view->IsRangeEvaluationQueued());
  EXPECT_DOUBLE_EQ(g_rangeBodyStart, 1.0);
  EXPECT_DOUBLE_EQ(g_rangeBodyEnd, 3.0);
}

// While the engine evaluates, the commands that read or write its arrays are disabled; its end
// gives them back.
TEST(MorvaskEvalRange, CommandsOnTheEngineWaitForItsEvaluation) {
  PICKINGVIEW f;
  const int commands[] = {CMorvaskViewDlg::IDC_FILTER, CMorvaskViewDlg::IDC_PRINT, CMorvaskViewDlg::IDC_ISO_REPORT,
                          CMorvaskViewDlg::IDC_BOUNDARIES};
  for (int id : commands) f.view->Control(id)->setEnabled(true);
  g_releaseRangeBody = false;
  RIDELOADRESULT loaded;
  loaded.bLoaded = true;
  SendMessage(f.view, WM_VIEW_DATA_LOADED, 0, 0, MakeMessagePayload(loaded));
  ASSERT_TRUE(RunEventsUntil([] { return g_rangeBodyRuns == 1; }));
  for (int id : commands) EXPECT_FALSE(f.view->Control(id)->isEnabled()) << id;
  g_releaseRangeBody = true;
  ASSERT_TRUE(f.Settled());
  for (int id : commands) EXPECT_TRUE(f.view->Control(id)->isEnabled()) << id;
}

TEST(MorvaskEvalRange, ARangeEvaluationRemovesTheBoundaryLines) {
  PICKINGVIEW f;
  CRideEvaluator& e = f.view->Engine();
  e.m_nTravels = 1;
  e.m_bValid = true;
  e.m_phases[0] = {100, 200, 300, 400};
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) f.view->DrawBoundaries(1, chart);
  ASSERT_TRUE(f.view->ChartDef(3).marks[0].pCursor);
  f.view->OnEvalRangePoint(1.0);
  f.view->OnEvalRangePoint(3.0);
  ASSERT_TRUE(f.Settled());
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_FALSE(f.view->ChartDef(chart).marks[0].pCursor) << chart;
}

TEST(MorvaskEvalRange, ARefusedRangeLeavesThePreviousResultsUsable) {
  PICKINGVIEW f;
  f.view->Control(CMorvaskViewDlg::IDC_BOUNDARIES)->setEnabled(true);
  f.view->Control(CMorvaskViewDlg::IDC_JERK)->setEnabled(true);
  // The end lies beyond the 10 s recording: the engine refuses the range with error 3.
  f.view->OnEvalRangePoint(5.0);
  f.view->OnEvalRangePoint(30.0);
  DeliverPostedMessages();
  EXPECT_EQ(g_rangeBodyRuns, 0);
  EXPECT_TRUE(f.view->Control(CMorvaskViewDlg::IDC_BOUNDARIES)->isEnabled());
  EXPECT_TRUE(f.view->Control(CMorvaskViewDlg::IDC_JERK)->isEnabled());
  EXPECT_FALSE(f.view->Control(CMorvaskViewDlg::IDC_ISO_REPORT)->isEnabled());
  EXPECT_EQ(f.view->Control(CMorvaskViewDlg::IDC_STATUS_ICON)->property("statusIcon").toInt(), CMorvaskViewDlg::kIconError);
}
