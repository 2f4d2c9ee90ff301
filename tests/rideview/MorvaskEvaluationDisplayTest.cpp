// The ride view's evaluation display: the error texts, the buttons each evaluation stage
// enables, the travel selection with its counter and zoom, the peak markers, the maximising of
// one time chart and the vibration add-on report through the registered report callbacks.
#include <gtest/gtest.h>

#include <QLabel>

#include <vector>

#include "RideViewFixture.h"
#include "UiTextsForTest.h"
#include "charts/CChartCtrl.h"
#include "platform/MessageBox.h"
#include "rideview/RideReportRegistry.h"

namespace {

// A view whose loader has brought 40 s at 100 Hz, evaluated into three travels that move
// between the samples 200..900, 1500..2200 and 2800..3500.
struct EVALUATEDVIEW : RIDEVIEWFIXTURE {
  EVALUATEDVIEW() {
    SetUiText(292, QStringLiteral("Error"));
    SetUiText(293, QStringLiteral("Evaluation done"));
    SetUiText(294, QStringLiteral("No travel found"));
    SetUiText(1141, QStringLiteral("This report is not available yet."));
    FillRawAxes(4000, 0.01, [](int, uint32_t) { return 0.0; });
    // Progress messages are ignored until this is set.
    view->m_bDataLoaded = true;
    CRideEvaluator& engine = view->Engine();
    engine.m_nMode = RIDEEVAL_RIDE;
    const int32_t moves[3][2] = {{200, 900}, {1500, 2200}, {2800, 3500}};
    for (int t = 0; t < 3; ++t) {
      engine.m_travel[t].nMoveStart = moves[t][0];
      engine.m_travel[t].nMoveEnd = moves[t][1];
    }
    engine.m_nTravels = 3;
    // The results are written by hand and no evaluation runs, so the travels are known to the
    // sample.
    engine.m_bValid = true;
    // A range of 0 to 40 s means not zoomed; several tests look for it to prove that nothing
    // happened.
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) view->TimeChart(chart)->xAxis->setRange(0.0, 40.0);
  }
  QString Text(int id) const { return qobject_cast<QLabel*>(view->Control(id))->text(); }
  bool Enabled(int id) const { return view->Control(id)->isEnabled(); }
  QString StatusText() const { return Text(CMorvaskViewDlg::IDC_STATUS_TEXT); }
  int StatusIcon() const { return view->Control(CMorvaskViewDlg::IDC_STATUS_ICON)->property("statusIcon").toInt(); }
};

}  // namespace

// The code is shown as four hex digits, so 20 becomes 0x0014 and 26 becomes 0x001A. Only 20 and 21
// get the travel text, joined without a space.
TEST(MorvaskEvaluationDisplay, ErrorTextsCarryTheCodeAndTheTravelText) {
  const struct {
    int code;
    const char* text;
  } cases[] = {{3, "Error 0x0003"}, {20, "Error 0x0014No travel found"}, {21, "Error 0x0015No travel found"}, {26, "Error 0x001A"}};
  for (const auto& c : cases) {
    EVALUATEDVIEW f;
    PostMessage(f.view, WM_EVAL_ERROR, static_cast<WPARAM>(c.code), 0);
    // A posted message waits in the queue, so nothing would have changed yet without this call.
    DeliverPostedMessages();
    EXPECT_EQ(f.StatusText(), QString::fromLatin1(c.text)) << c.code;
    EXPECT_EQ(f.StatusIcon(), CMorvaskViewDlg::kIconError) << c.code;
  }
}

// Each case needs a new view, because buttons enabled by one stage would otherwise still be on in
// the next. All eight buttons are checked every time, so one that is enabled too early fails as
// well.
TEST(MorvaskEvaluationDisplay, EachStageEnablesItsButtons) {
  using V = CMorvaskViewDlg;
  const struct {
    int stage;
    std::vector<int> enabled;
  } cases[] = {{1, {V::IDC_JERK}},
               {2, {V::IDC_SPEED}},
               {3, {V::IDC_DISTANCE}},
               {8, {V::IDC_RMS}},
               {9, {V::IDC_ISO}},
               {4, {}},
               {7, {V::IDC_JERK, V::IDC_SPEED, V::IDC_DISTANCE, V::IDC_RMS, V::IDC_ISO, V::IDC_BOUNDARIES,
                    V::IDC_ACCELERATION, V::IDC_ISO_REPORT}}};
  const int watched[] = {V::IDC_JERK, V::IDC_SPEED, V::IDC_DISTANCE, V::IDC_RMS, V::IDC_ISO,
                         V::IDC_BOUNDARIES, V::IDC_ACCELERATION, V::IDC_ISO_REPORT};
  for (const auto& c : cases) {
    EVALUATEDVIEW f;
    PostMessage(f.view, WM_EVAL_PROGRESS, static_cast<WPARAM>(c.stage), 0);
    DeliverPostedMessages();
    for (int id : watched) {
      const bool expected = std::find(c.enabled.begin(), c.enabled.end(), id) != c.enabled.end();
      EXPECT_EQ(f.Enabled(id), expected) << "stage " << c.stage << " control " << id;
    }
  }
}

TEST(MorvaskEvaluationDisplay, ProgressBeforeTheDataAreLoadedChangesNothing) {
  EVALUATEDVIEW f;
  f.view->m_bDataLoaded = false;
  for (int stage : {1, 2, 7}) f.view->OnEvalProgress(stage, 0);
  EXPECT_FALSE(f.Enabled(CMorvaskViewDlg::IDC_JERK));
  EXPECT_FALSE(f.Enabled(CMorvaskViewDlg::IDC_ACCELERATION));
  // No quantity has been plotted: the speed stage would otherwise have taken the top chart.
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, 0);
}

TEST(MorvaskEvaluationDisplay, BufferSimulationGetsNoRmsIsoChartsOrIsoReport) {
  EVALUATEDVIEW f;
  f.view->m_measurement.kind = 23;
  f.view->OnEvalProgress(RIDESTAGE_FINISHED, 0);
  // Shows that the finished stage was handled at all, so the disabled buttons below are due to
  // kind 23.
  EXPECT_TRUE(f.Enabled(CMorvaskViewDlg::IDC_ACCELERATION));
  for (int id : {CMorvaskViewDlg::IDC_RMS, CMorvaskViewDlg::IDC_ISO, CMorvaskViewDlg::IDC_ISO_REPORT}) EXPECT_FALSE(f.Enabled(id)) << id;
}

TEST(MorvaskEvaluationDisplay, SpeedTakesTheTopChartOnlyWithoutSound) {
  EVALUATEDVIEW silent;
  silent.view->OnEvalProgress(RIDESTAGE_SPEED, 0);
  EXPECT_EQ(silent.view->ChartDef(0).nQuantity, RIDEQ_SPEED);

  EVALUATEDVIEW loud;
  // The sound samples and their curve must be in place before the speed stage arrives, as it then
  // decides whether the top chart is free.
  loud.view->Engine().m_nCountSound = 4000;
  loud.view->PlotQuantity(0, RIDEQ_SOUND, 1, QStringLiteral("dB(A)"), 1.0, 0, QStringLiteral("dB(A)"));
  loud.view->OnEvalProgress(RIDESTAGE_SPEED, 0);
  EXPECT_EQ(loud.view->ChartDef(0).nQuantity, RIDEQ_SOUND);
}

// The zoom runs from 3 s before the travel's movement to 3 s after it. Travel 0 moves from 2 s to
// 9 s, which gives -1 to 12 and, held at the start of the recording, 0 to 12.
TEST(MorvaskEvaluationDisplay, FinishedEvaluationSaysSoAndShowsTheFirstTravelZoomed) {
  EVALUATEDVIEW f;
  f.view->OnEvalProgress(RIDESTAGE_FINISHED, 0);
  EXPECT_EQ(f.StatusText(), QStringLiteral("Evaluation done"));
  EXPECT_EQ(f.StatusIcon(), CMorvaskViewDlg::kIconDone);
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("1 / 3"));
  EXPECT_FALSE(f.Enabled(CMorvaskViewDlg::IDC_PREV_TRAVEL));
  EXPECT_TRUE(f.Enabled(CMorvaskViewDlg::IDC_NEXT_TRAVEL));
  // Travel 0 starts 2 s into the recording: the zoom starts at 0, not at -1 s.
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
    EXPECT_DOUBLE_EQ(f.view->TimeChart(chart)->xAxis->range().lower, 0.0) << chart;
    EXPECT_DOUBLE_EQ(f.view->TimeChart(chart)->xAxis->range().upper, 12.0) << chart;
  }
}

TEST(MorvaskEvaluationDisplay, ArrowsStepThroughTheTravelsAndStopAtTheEnds) {
  EVALUATEDVIEW f;
  f.view->SelectTravel(0, true);
  f.view->OnNextTravel();
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("2 / 3"));
  EXPECT_TRUE(f.Enabled(CMorvaskViewDlg::IDC_PREV_TRAVEL));
  // Travel 1 moves from sample 1500 to 2200, so from 15 s to 22 s, and 3 s on each side make 12 to
  // 25.
  EXPECT_DOUBLE_EQ(f.view->TimeChart(1)->xAxis->range().lower, 12.0);
  EXPECT_DOUBLE_EQ(f.view->TimeChart(1)->xAxis->range().upper, 25.0);
  f.view->OnNextTravel();
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("3 / 3"));
  EXPECT_FALSE(f.Enabled(CMorvaskViewDlg::IDC_NEXT_TRAVEL));
  // One step beyond the last travel: the counter and the selection stay, with no return to the
  // first.
  f.view->OnNextTravel();
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("3 / 3"));
  EXPECT_EQ(f.view->CurrentTravel(), 2);
  f.view->OnPrevTravel();
  EXPECT_EQ(f.view->CurrentTravel(), 1);
}

TEST(MorvaskEvaluationDisplay, TravelOutsideTheTravelsChangesNothing) {
  EVALUATEDVIEW f;
  f.view->SelectTravel(1, false);
  // Travels count from 0, so 3 is already the first index outside. Zoom is asked for here, so an
  // accepted index would also show in the range checked below.
  for (int travel : {3, -1, 99}) f.view->SelectTravel(travel, true);
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("2 / 3"));
  EXPECT_EQ(f.view->CurrentTravel(), 1);
  EXPECT_DOUBLE_EQ(f.view->TimeChart(1)->xAxis->range().upper, 40.0);
}

// The counter follows the selection even without valid results, but the zoom needs them. With
// valid ones, travel 2 would show 25 to 38 s.
TEST(MorvaskEvaluationDisplay, NoZoomWhileTheResultsAreNotValid) {
  EVALUATEDVIEW f;
  f.view->Engine().m_bValid = false;
  f.view->SelectTravel(2, true);
  EXPECT_EQ(f.Text(CMorvaskViewDlg::IDC_TRAVEL_COUNTER), QStringLiteral("3 / 3"));
  EXPECT_DOUBLE_EQ(f.view->TimeChart(1)->xAxis->range().lower, 0.0);
  EXPECT_DOUBLE_EQ(f.view->TimeChart(1)->xAxis->range().upper, 40.0);
}

TEST(MorvaskEvaluationDisplay, PeakMarkersFollowTheChartsQuantity) {
  EVALUATEDVIEW f;
  CRideEvaluator& engine = f.view->Engine();
  engine.m_pAccZ[300] = -0.2;
  engine.m_pAccZ[350] = 0.3;
  // Only the first two travels get peaks. Travel 0 gives two markers, at samples 300 and 350;
  // travel 1 gives one, at 1600, because its other peak is at sample 0. That makes the three
  // expected below.
  VIBRATIONRESULT& z = engine.m_vibration[VIB_RAW_Z];
  z.dMaxPkPk[0] = 0.5, z.nMaxPkPkMin[0] = 300, z.nMaxPkPkMax[0] = 350;
  // A peak at sample 0 (time 0) gets no marker.
  z.dMaxPkPk[1] = 0.1, z.nMaxPkPkMin[1] = 0, z.nMaxPkPkMax[1] = 1600;
  engine.m_pAccZ[1600] = 0.05;
  MORVASKCHARTDEF& def = f.view->ChartDef(3);
  // The quantity decides which vibration result the markers come from; setting it by hand avoids
  // plotting a curve.
  def.nQuantity = RIDEQ_ACC_Z;
  // The chart may hold cursors of other kinds, so only the difference is checked. Removing the
  // markers must leave those others in place.
  const std::size_t before = def.pChart->GetCursorCount();
  f.view->DrawPeakMarkers(3);
  EXPECT_EQ(def.nPeakMarkers, 3);
  EXPECT_EQ(def.pChart->GetCursorCount(), before + 3);
  // Drawing again replaces the markers; a quantity without peaks only removes them.
  f.view->DrawPeakMarkers(3);
  EXPECT_EQ(def.pChart->GetCursorCount(), before + 3);
  def.nQuantity = 0;
  f.view->DrawPeakMarkers(3);
  EXPECT_EQ(def.nPeakMarkers, 0);
  EXPECT_EQ(def.pChart->GetCursorCount(), before);
}

TEST(MorvaskEvaluationDisplay, DoubleClickMaximisesAChartAndASecondRestoresTheFour) {
  EVALUATEDVIEW f;
  // A child widget counts as visible only while its window is shown, so the visibility checks
  // would fail without this.
  f.main.show();
  f.view->StackTimeCharts();
  const QRect area = f.view->findChild<QWidget*>(QStringLiteral("chartArea"))->geometry();
  PostMessage(f.view, WM_CHART_DBLCLK, CMorvaskViewDlg::IDC_CHART_Y, 0);
  DeliverPostedMessages();
  EXPECT_TRUE(f.view->IsChartMaximised());
  EXPECT_TRUE(f.Enabled(CMorvaskViewDlg::IDC_FREQUENCY));
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_EQ(f.view->TimeChart(chart)->isVisible(), chart == 2) << chart;
  EXPECT_EQ(f.view->TimeChart(2)->geometry(), area);

  f.view->OnFrequencyAnalysis();
  EXPECT_TRUE(f.view->IsSpectrumShown());
  // One double click leaves both states: the spectrum closes together with the maximised chart.
  PostMessage(f.view, WM_CHART_DBLCLK, CMorvaskViewDlg::IDC_CHART_Y, 0);
  DeliverPostedMessages();
  EXPECT_FALSE(f.view->IsChartMaximised());
  EXPECT_FALSE(f.view->IsSpectrumShown());
  EXPECT_FALSE(f.Enabled(CMorvaskViewDlg::IDC_FREQUENCY));
  EXPECT_FALSE(f.view->SpectrumChart()->isVisible());
  int y = area.top();
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
    CChartCtrl* c = f.view->TimeChart(chart);
    EXPECT_TRUE(c->isVisible()) << chart;
    // Each chart starts where the heights of those above it end, so the stack has no gaps or
    // overlaps. Only the lowest one labels its time axis.
    EXPECT_EQ(c->geometry().top(), y) << chart;
    EXPECT_EQ(c->xAxis->tickLabels(), chart == 3) << chart;
    y += c->geometry().height();
  }
}

// --- The vibration add-on report (stage 11) through the registered callbacks -----------------

namespace {

struct REPORTCALLS {
  std::vector<std::pair<const char*, int>> calls;
  void* context = nullptr;
};
REPORTCALLS g_reportCalls;

bool FakeSaveCharts(int user, void* context) {
  g_reportCalls.calls.emplace_back("save", user);
  g_reportCalls.context = context;
  return true;
}
bool FakeDeleteCharts(int user, void*) {
  g_reportCalls.calls.emplace_back("delete", user);
  return true;
}
// Reports one record, so that the print goes on to the variables callback.
int FakeCountRecords(int user, void*) {
  g_reportCalls.calls.emplace_back("count", user);
  return 1;
}
// Stops the print: the test needs no preview.
bool FakeVariables(int, int user, void*) {
  g_reportCalls.calls.emplace_back("variables", user);
  return false;
}
// Not expected to run, because the variables callback stops the print; a call would show up as an
// extra entry.
bool FakeFields(int, int, int user, void*) {
  g_reportCalls.calls.emplace_back("fields", user);
  return true;
}

// Records the message boxes while it lives.
struct MESSAGEBOXES {
  std::vector<QString> texts;
  MESSAGEBOXES() {
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      texts.push_back(request.strText);
      return IDOK;
    });
  }
  ~MESSAGEBOXES() { SetMessageBoxHandler({}); }
};

}  // namespace

TEST(MorvaskEvaluationDisplay, VibrationAddOnPrintsThroughTheCallbacksOfTheFileType) {
  // Calls noted by an earlier test would otherwise stand in front of the expected ones.
  g_reportCalls = {};
  SetRideReportCallbacks(kRideReportOtherFileTypes,
                         {FakeVariables, FakeFields, FakeCountRecords, FakeSaveCharts, FakeDeleteCharts});
  EVALUATEDVIEW f;
  MESSAGEBOXES boxes;
  f.view->OnEvalProgress(RIDESTAGE_PEAKS, 0);
  // Taken out before the first assertion, since a failed ASSERT leaves the test at once and would
  // keep the set registered for the tests that follow.
  SetRideReportCallbacks(kRideReportOtherFileTypes, {});
  // The charts are saved before the records are counted, and deleted at the end even though the
  // variables callback refused the print.
  const std::vector<std::pair<const char*, int>> expected = {{"save", 4}, {"count", 4}, {"variables", 4}, {"delete", 4}};
  ASSERT_EQ(g_reportCalls.calls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The names are compared as text, because == on the pairs would compare the addresses of the
    // literals.
    EXPECT_STREQ(g_reportCalls.calls[i].first, expected[i].first) << i;
    EXPECT_EQ(g_reportCalls.calls[i].second, expected[i].second) << i;
  }
  EXPECT_EQ(g_reportCalls.context, static_cast<void*>(f.view));
}

TEST(MorvaskEvaluationDisplay, WithoutReportCallbacksThePrintSaysTheReportIsNotAvailable) {
  EVALUATEDVIEW f;
  MESSAGEBOXES boxes;
  f.view->OnEvalProgress(RIDESTAGE_PEAKS, 0);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("not available")));
}

// A file type with its own set gets that one, others the shared set. The first check needs an
// empty registry, so every test has to take out what it registered.
TEST(RideReportRegistry, AFileTypesOwnCallbacksComeBeforeTheOthers) {
  const RIDEREPORTCALLBACKS others{FakeVariables, FakeFields, nullptr, nullptr, nullptr};
  const RIDEREPORTCALLBACKS buffer{FakeVariables, FakeFields, FakeCountRecords, nullptr, nullptr};
  EXPECT_FALSE(RideReportCallbacksFor(7));
  SetRideReportCallbacks(kRideReportOtherFileTypes, others);
  SetRideReportCallbacks(23, buffer);
  EXPECT_EQ(RideReportCallbacksFor(23)->pfnCountRecords, &FakeCountRecords);
  EXPECT_EQ(RideReportCallbacksFor(7)->pfnCountRecords, nullptr);
  // A set without its fields callback is not usable.
  SetRideReportCallbacks(17, {FakeVariables, nullptr, nullptr, nullptr, nullptr});
  // The shared set is still registered here, so an unusable own set does not fall back to it.
  EXPECT_FALSE(RideReportCallbacksFor(17));
  for (int code : {kRideReportOtherFileTypes, 23, 17}) SetRideReportCallbacks(code, {});
  EXPECT_FALSE(RideReportCallbacksFor(23));
}
