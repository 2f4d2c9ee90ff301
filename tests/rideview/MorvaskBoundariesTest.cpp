// The ride view's boundary lines: calculation and velocity boundaries per travel, the
// emergency-stop window as a movable pair, the ride monitor's phase positions kept with the
// view, the menu, and the replay of the ride monitor's algorithms.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include <atomic>
#include <string>
#include <vector>

#include "RideViewFixture.h"
#include "SyntheticRide.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartCursorFrame.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "rideview/BoundaryLines.h"

namespace {

// 40 s at 100 Hz on all four charts, with the given travels as acceleration/deceleration
// phases (calculation) and leave/arrive zones (velocity).
struct BOUNDARYVIEW : RIDEVIEWFIXTURE {
  // At 0.01 s per sample an index divided by 100 is the time in seconds, so index 300 lies at 3 s.
  // No evaluation runs here, so the results are marked valid by hand; without that mark no travel
  // lines are given.
  explicit BOUNDARYVIEW(int travels = 0) {
    FillRawAxes(4000, 0.01, [](int, uint32_t i) { return i * 0.0001; });
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart)
      view->PlotQuantity(chart, RIDEQ_ACC_X, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("X"));
    CRideEvaluator& e = view->Engine();
    e.m_nTravels = travels;
    e.m_bValid = true;
  }
  // The numbers are sample indices. The two given zone values become the inner entries of the
  // stored zone, between the first sample, 0, and the last one, 3999.
  void SetTravel(int t, std::array<int32_t, 4> phases, std::array<int32_t, 2> zones) {
    view->Engine().m_phases[t] = {phases[0], phases[1], phases[2], phases[3]};
    view->Engine().m_zones[t] = {0, zones[0], zones[1], 3999};
  }
  // "label@time" of the lines of one chart, in the order of the marks.
  std::vector<std::string> Lines(int chart) {
    std::vector<std::string> out;
    for (const MORVASKCHARTMARK& m : view->ChartDef(chart).marks)
      if (m.pCursor) out.push_back(QStringLiteral("%1@%2").arg(m.strLabel).arg(m.dTime).toStdString());
    return out;
  }
  size_t LineCount(int chart) { return Lines(chart).size(); }
};

}  // namespace

// Calculation lines stand at the four phase indices. Velocity lines stand at both zone ends and 1
// s inside them: 200 and 800 give 2, 3, 7 and 8 s. With 200 and 350 the inner lines would fall at
// 3 and 2.5 s, so they cross and just the outer pair remains. The labels 0 and 3 are kept, not
// renumbered.
TEST(MorvaskBoundaries, TravelLinesDropTheInnerPairWhenItCrosses) {
  const struct {
    const char* what;
    int kind;
    std::array<int32_t, 4> phases;
    std::array<int32_t, 2> zones;
    std::vector<std::string> lines;
  } cases[] = {
      {"calculation", 1, {100, 300, 700, 900}, {0, 0}, {"0@1", "1@3", "2@7", "3@9"}},
      {"calculation, T1 > T2", 1, {100, 500, 400, 900}, {0, 0}, {"0@1", "3@9"}},
      {"velocity", 2, {0, 0, 0, 0}, {200, 800}, {"0@2", "1@3", "2@7", "3@8"}},
      {"velocity 1.5 s apart", 2, {0, 0, 0, 0}, {200, 350}, {"0@2", "3@3.5"}},
      {"another kind", 3, {100, 300, 700, 900}, {200, 800}, {}},
  };
  for (const auto& c : cases) {
    BOUNDARYVIEW f(1);
    f.SetTravel(0, c.phases, c.zones);
    f.view->DrawBoundaries(1, 2);  // lines of another kind go first
    // The result is true for kind 3 as well, although it draws nothing, so it does not tell
    // whether there are lines.
    EXPECT_TRUE(f.view->DrawBoundaries(c.kind, 2)) << c.what;
    EXPECT_EQ(f.Lines(2), c.lines) << c.what;
  }
}

// Results that a worker still has in hand (marked valid or not) give no lines.
TEST(MorvaskBoundaries, NoLinesWhileAWorkerHasTheResults) {
  const struct {
    bool valid, busy;
    size_t lines;
  } cases[] = {{true, false, 4}, {true, true, 0}, {false, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    BOUNDARYVIEW f(1);
    f.SetTravel(0, {100, 300, 700, 900}, {200, 800});
    f.view->Engine().m_bValid = c.valid;
    f.view->Engine().m_bBusy = c.busy;
    EXPECT_EQ(TravelBoundaryLines(f.view->Engine(), 1).size(), c.lines) << c.valid << c.busy;
    // No worker runs here that would clear the flag, so it is taken back before the view is
    // destroyed.
    f.view->Engine().m_bBusy = false;
  }
}

TEST(MorvaskBoundaries, NinetyEightTravelsFitAndTheMenuDrawsOrClearsEveryChart) {
  BOUNDARYVIEW f(98);
  // The last travel ends at 97 * 40 + 30 = 3910, still inside the 4000 samples. The phases are in
  // order and give four lines per travel, 392 in all. The zones are 0.3 s long, so their inner
  // lines cross and two per travel remain, 196.
  for (int t = 0; t < 98; ++t) f.SetTravel(t, {t * 40, t * 40 + 10, t * 40 + 20, t * 40 + 30}, {t * 40, t * 40 + 30});
  const struct {
    int choice;  // menu position, 0 dismissed
    size_t lines;
  } steps[] = {{2, 392}, {1, 0}, {3, 196}, {0, 0}};
  // The steps share one view and their order matters: clearing follows 392 lines, and the
  // dismissed menu follows 196 and is expected to leave none.
  for (const auto& s : steps) {
    f.view->SetPopupMenuChooser([&](const QStringList& items, QPoint) {
      EXPECT_EQ(items.size(), 4);
      return s.choice;
    });
    f.view->OnBoundaries();
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_EQ(f.LineCount(chart), s.lines) << s.choice << " " << chart;
  }
}

TEST(MorvaskBoundaries, TheStopWindowIsAMovablePairThatReachesTheView) {
  BOUNDARYVIEW f(1);
  f.view->Engine().m_stopWindow[0] = {1000, 1500};
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) f.view->DrawBoundaries(4, chart);
  // The drag below works in pixels, so the view is shown and the chart replotted before positions
  // are read.
  f.view->show();
  CChartCtrl& chart = *f.view->TimeChart(1);
  CChartCursorFrame* start = f.view->ChartDef(1).pBoundaryCursor[0];
  CChartCursorFrame* end = f.view->ChartDef(1).pBoundaryCursor[1];
  ASSERT_TRUE(start && end);
  EXPECT_EQ(start->GetPartner(), end);
  EXPECT_DOUBLE_EQ(start->GetValue(), 10.0);
  EXPECT_DOUBLE_EQ(end->GetValue(), 15.0);
  // Drag the end line 100 px to the right and let go: the view moves the pair on every chart.
  chart.replot();
  const QRect plot = chart.GetPlottingRect();
  const int y = plot.center().y();
  const int from = end->GetPixelPosition();
  end->OnButtonDown(QPoint(from, y));
  end->OnMouseMove(QPoint(from + 100, y));
  end->OnButtonUp(QPoint(from + 100, y));
  // The end of the drag reaches the view as a posted message; until it is delivered, the other
  // charts and the engine's window need not have followed.
  DeliverPostedMessages();
  // This reads the same cursor object as before the drag, so moving the pair must not replace the
  // cursors of chart 1.
  const double moved = end->GetValue();
  EXPECT_GT(moved, 15.0);
  for (int c = 0; c < kMorvaskTimeCharts; ++c) {
    ASSERT_TRUE(f.view->ChartDef(c).pBoundaryCursor[1]) << c;
    // The tolerance of 0.05 s is five samples.
    EXPECT_NEAR(f.view->ChartDef(c).pBoundaryCursor[1]->GetValue(), moved, 0.05) << c;
  }
  EXPECT_GT(f.view->Engine().m_stopWindow[0].nEnd, 1500);
  // Clearing removes the pair.
  f.view->ClearBoundaries(1);
  EXPECT_EQ(f.view->ChartDef(1).pBoundaryCursor[0], nullptr);
  EXPECT_EQ(f.view->ChartDef(1).pBoundaryCursor[1], nullptr);
}

TEST(MorvaskBoundaries, RideMonitorLinesComeFromTheViewsOwnPositions) {
  // The handler recognises the message by this text; other messages are answered with OK and not
  // counted.
  SetUiText(1138, QStringLiteral("Problem!!!"));
  int problems = 0;
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& box) {
    if (box.strText == QStringLiteral("Problem!!!")) ++problems;
    return IDOK;
  });
  BOUNDARYVIEW f(0);
  std::array<uint16_t, 13> entries{};
  // Entry k lies at sample 100 * (k + 1), so label k stands at k + 1 seconds. The two entries
  // changed below leave 11 of 13 lines, and the others keep their labels: 5 follows 3.
  for (size_t k = 0; k < entries.size(); ++k) entries[k] = static_cast<uint16_t>(100 * (k + 1));
  entries[4] = 0xFFFF;  // unset: no line
  entries[9] = 5000;    // past the data: no line
  f.view->m_rideMonPositions = RIDEMONPOSITIONS::FromTravelIndices(entries);
  f.view->DrawBoundaries(5, 0);
  EXPECT_EQ(f.Lines(0), (std::vector<std::string>{"0@1", "1@2", "2@3", "3@4", "5@6", "6@7", "7@8", "8@9", "10@11",
                                                  "11@12", "12@13"}));
  EXPECT_EQ(problems, 0);
  // An unset start offset is reported once and then taken as 0.
  f.view->m_rideMonPositions.words[0] = RIDEMONPOSITIONS::kUnset;
  f.view->SetPopupMenuChooser([](const QStringList&, QPoint) { return 4; });
  f.view->OnBoundaries();
  // The second call draws the four charts again and must not repeat the message.
  f.view->OnBoundaries();
  EXPECT_EQ(problems, 1);
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_EQ(f.LineCount(chart), 11u) << chart;
  // The handler refers to the local counter, so it must be removed before the test returns.
  SetMessageBoxHandler({});
}

// The base is seconds * rate + s0, and w1 and d are added to it: 5 * 100 + 20 = 520 gives 530 and
// 570. With s0 = 80 the base goes back one second, 580 - 100 = 480, giving 490 and 530. With no
// seconds processed that would be -20, which is taken as 0. A base of 2000 lies past 1000 samples
// and gives no lines.
TEST(RideMonitorLineSamples, OffsetsFollowTheProcessedSeconds) {
  const struct {
    const char* what;
    uint16_t s0, w1, d;
    int rate, seconds;
    int64_t count;
    std::optional<int64_t> first, length;
  } cases[] = {
      {"recording: nothing processed", 0, 10, 50, 100, 0, 1000, 10, 50},
      {"offset within the last second", 20, 10, 50, 100, 5, 1000, 530, 570},
      {"travel reaching back a second", 80, 10, 50, 100, 5, 1000, 490, 530},
      {"negative offset is 0", 80, 10, 50, 100, 0, 1000, 10, 50},
      {"sum of 65535 is drawn", 0, 65535 - 1, 1, 1, 1, 100000, 65535, 2},
      {"past the data", 0, 10, 50, 100, 20, 1000, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    RIDEMONPOSITIONS p;
    p.words[0] = c.s0;
    p.words[1] = c.w1;
    p.words[15] = c.d;
    p.nSampleRate = c.rate;
    p.nSeconds = c.seconds;
    const auto lines = RideMonitorLineSamples(p, c.count);
    EXPECT_EQ(lines[0], c.first) << c.what;
    EXPECT_EQ(lines[12], c.length) << c.what;
    EXPECT_FALSE(lines[1]) << c.what;  // word 2 unset
  }
}

namespace {

// The ride monitor's algorithms as a test installs them: counted, they find the travels as the
// engine would.
std::atomic<int> g_simulationRuns{0};
// Handing on to DetectTravels gives the evaluation real travels to continue with, while the
// counter shows that this function was the way taken.
int FakeDeviceAlgorithms(CRideEvaluator& engine, const TRAVELINPUT& input, const TRAVELDETECTPARAMS& params) {
  ++g_simulationRuns;
  return engine.DetectTravels(input, params);
}

}  // namespace

TEST(MorvaskBoundaries, TheDeviceAlgorithmsRunOnceAndTheirPositionsStayWithTheView) {
  InstallEvaluationBodies();
  SetDeviceAlgorithmSimulation(nullptr);
  {
    RIDEVIEWFIXTURE without;
    EXPECT_FALSE(without.view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS)->isEnabled());
  }
  // Installed before the next views are built, since the view built without it has its button
  // disabled.
  SetDeviceAlgorithmSimulation(&FakeDeviceAlgorithms);
  RIDEMONPOSITIONS found;
  found.words[0] = 3;
  found.words[1] = 42;
  // The hooks are shared by the whole process. The original set is kept to be put back at the end,
  // because the replacement refers to the local found.
  RIDEMONITORSTATEHOOKS hooks = RideMonitorStateHooks();
  RIDEMONITORSTATEHOOKS withReader = hooks;
  withReader.readPositions = [&found] { return found; };
  SetRideMonitorStateHooks(withReader);
  g_simulationRuns = 0;

  RIDEVIEWFIXTURE f;
  RIDEVIEWFIXTURE other;
  EXPECT_TRUE(f.view->Control(CMorvaskViewDlg::IDC_DEVICE_ALGORITHMS)->isEnabled());
  evaltest::LoadRide(f.view->Engine(), evaltest::SyntheticRide(1000), 1000);
  // LoadRide fills the engine alone, so the view's own loaded flag and data id are set by hand.
  f.view->m_bDataLoaded = true;
  f.view->m_measurement.project.DataID = 17;
  f.view->OnSimulateDeviceAlgorithms();
  // The evaluation goes on after the call has returned; the counter and the positions may be
  // checked once it has finished.
  ASSERT_TRUE(WaitForRideEvaluation(*f.view));
  EXPECT_EQ(g_simulationRuns, 1);
  EXPECT_EQ(f.view->Engine().m_nProjectDataId, 17);
  // The simulation request holds for one run. If the flag stayed set, the ordinary evaluation
  // below would raise the counter to 2.
  EXPECT_FALSE(f.view->Engine().m_bSimulate);
  EXPECT_EQ(f.view->RideMonitorPositions().words, found.words);
  // Another view's positions are its own.
  EXPECT_EQ(other.view->RideMonitorPositions().words, RIDEMONPOSITIONS().words);
  // The next evaluation detects travels again.
  ASSERT_TRUE(f.view->Engine().StartEvaluation(RIDEEVAL_RIDE, -1.0, -1.0, -1.0));
  ASSERT_TRUE(RunEventsUntil([&] { return !f.view->Engine().m_bBusy; }));
  DeliverPostedMessages();
  EXPECT_EQ(g_simulationRuns, 1);
  SetRideMonitorStateHooks(hooks);
  SetDeviceAlgorithmSimulation(nullptr);
}
