// The ride view's range lines, picked times, axis commands (vector, raw, ISO, FIR) and chart
// reports.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSettings>

#include <cmath>
#include <memory>

#include "RideViewFixture.h"
#include "UiTextsForTest.h"
#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "platform/MessageBox.h"
#include "rideview/PanelNumbers.h"
#include "rideview/RideReportRegistry.h"

namespace {

// 30 s at 100 Hz: X carries 0.1 m/s² at 2 Hz plus 0.05 m/s² at 40 Hz; Z 0.2 m/s² at 5 Hz;
// the distance grows by 1 m per second.
struct CURSORVIEW : RIDEVIEWFIXTURE {
  // Each item list the popup chooser is handed, in call order; a test reads its size to tell
  // whether a menu came up at all.
  std::vector<QStringList> menus;
  // Counted from 1, so 4 picks the fourth item, while 0 stands for a dismissed menu.
  int menuAnswer = 0;

  CURSORVIEW() {
    SetUiText(279, QStringLiteral("Acceleration"));
    SetUiText(318, QStringLiteral("Vector"));
    SetUiText(323, QStringLiteral("Low Pass"));
    SetUiText(324, QStringLiteral("High Pass"));
    SetUiText(1141, QStringLiteral("This report is not available yet."));
    FillRawAxes(3000, 0.01, [](int axis, uint32_t i) {
      const double t = i * 0.01;
      if (axis == 0) return 0.1 * std::sin(2 * M_PI * 2.0 * t) + 0.05 * std::sin(2 * M_PI * 40.0 * t);
      return axis == 2 ? 0.2 * std::sin(2 * M_PI * 5.0 * t) : 0.0;
    });
    CRideEvaluator& engine = view->Engine();
    engine.m_nMode = RIDEEVAL_RIDE;
    // The distance in metres equals the time in seconds: sample 1250 lies at 12.5 s and 12.5 m, so
    // the tests can use one number for both.
    for (uint32_t i = 0; i < 3000; ++i) engine.m_pDistance[i] = i * 0.01;
    view->PlotQuantity(0, RIDEQ_DISTANCE, 2, QStringLiteral("m"), 1.0, 0, QStringLiteral("Distance"));
    // The chart index is passed as the quantity too, so charts 1 to 3 start with quantities 1 to
    // 3. Tests that expect nothing to change compare nQuantity with the chart number.
    for (int chart = 1; chart < kMorvaskTimeCharts; ++chart)
      view->PlotQuantity(chart, chart, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("raw"));
    // A line's value depends on the pixel scale of its axis, so every chart gets the same fixed
    // range before any line is placed or moved.
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) view->TimeChart(chart)->xAxis->setRange(0.0, 30.0);
    view->SetPopupMenuChooser([this](const QStringList& items, QPoint) {
      menus.push_back(items);
      return menuAnswer;
    });
  }
  ~CURSORVIEW() {
    // The profile outlives the view. Without this reset a test that chose mg or g would change the
    // unit that later tests expect as m/s².
    for (const char* key : {"Acceleration", "Distance"}) WriteProfileInt(QStringLiteral("Units"), QLatin1String(key), 0);
  }
  QString AxisTitle(int chart) const { return view->TimeChart(chart)->yAxis->label(); }
  QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(view->Control(id)); }
  // A boundary pair on every time chart, at 10 s and 20 s.
  void AddBoundaryPairs() {
    // The second line has to exist first, because the constructor of the first one takes a pointer
    // to it. The chart takes over each line through the unique_ptr, and the raw pointers kept in
    // pBoundaryCursor only refer to them, in the order start, end.
    for (int d = 0; d < kMorvaskTimeCharts; ++d) {
      CChartCtrl* chart = view->TimeChart(d);
      auto second = std::make_unique<CChartCursorFrame>(chart, chart->xAxis);
      auto* end = static_cast<CChartCursorFrame*>(chart->AttachCustomCursor(std::move(second)));
      auto first = std::make_unique<CChartCursorFrame>(chart, chart->xAxis, end);
      first->SetStartEdge(true);
      auto* start = static_cast<CChartCursorFrame*>(chart->AttachCustomCursor(std::move(first)));
      start->SetValue(10.0);
      end->SetValue(20.0);
      view->ChartDef(d).pBoundaryCursor = {start, end};
    }
  }
};

// The value a line at `value` reports: that of its whole pixel.
double AtPixel(const CChartCursorFrame& line, double value) {
  // The way to the pixel and back loses what lies within one pixel. If 600 pixels showed 30 s,
  // each would span 0.05 s, so comparing with a plain 4.0 could fail although the line is where it
  // belongs.
  return AxisPixelToValue(line.GetAxis(), AxisValueToPixel(line.GetAxis(), value));
}

}  // namespace

// --- Range lines ------------------------------------------------------------------------------

TEST(MorvaskCursors, EndFrameLineDraggedBeforeTheStartSwapsTheFrameEdits) {
  CURSORVIEW f;
  // The frame lines come with the frequency analysis, which is opened here on the maximised Z
  // chart. The assertion below keeps a missing line from being dereferenced.
  f.view->OnChartDblClk(CMorvaskViewDlg::IDC_CHART_Z);
  f.view->OnFrequencyAnalysis();
  ASSERT_TRUE(f.view->m_pFrameStartCursor && f.view->m_pFrameEndCursor);
  CChartCursorFrame& end = *f.view->m_pFrameEndCursor;
  // Taken before the drag, as the resting place of the start line at 10 s. After the drag to 4 s
  // this time has to turn up as the frame's end.
  const double start = AtPixel(*f.view->m_pFrameStartCursor, 10.0);
  end.SetValue(4.0);
  f.view->OnChartCursorMoved(end.GetCursorId());
  // Edit 1057 holds the earlier time and 1059 the later one, whichever line was dragged: about 4 s
  // and about 10 s here. The members follow the same order, compared to within one unit of the
  // third decimal.
  EXPECT_EQ(f.Edit(1057)->text(), PanelNumberText(AtPixel(end, 4.0), 3));
  EXPECT_EQ(f.Edit(1059)->text(), PanelNumberText(start, 3));
  EXPECT_NEAR(f.view->m_dFrameStart, AtPixel(end, 4.0), 1e-3);
  EXPECT_NEAR(f.view->m_dFrameEnd, start, 1e-3);
}

// The lines follow each other in every case, but the stop window is written only when there is a
// travel and the engine is idle. The other two cases must keep the old window.
TEST(MorvaskCursors, BoundaryLinesMoveTogetherAndSetTheStopWindowOfTravelZero) {
  const struct {
    int travels;
    bool busy;
    bool windowSet;
  } cases[] = {{1, false, true}, {0, false, false}, {1, true, false}};
  for (const auto& c : cases) {
    CURSORVIEW f;
    f.AddBoundaryPairs();
    CRideEvaluator& engine = f.view->Engine();
    engine.m_nTravels = c.travels;
    // Start values that no line position here can produce, since 4 s and 10 s lie near samples 400
    // and 1000. An untouched window is therefore recognisable.
    engine.m_stopWindow[0] = {7, 9};
    engine.m_bBusy = c.busy;
    // The second line on the Y chart is dragged before the first one.
    CChartCursorFrame* first = f.view->ChartDef(2).pBoundaryCursor[0];
    CChartCursorFrame* second = f.view->ChartDef(2).pBoundaryCursor[1];
    // Only the Y chart's line moves here; the second lines of the other charts stay at 20 s until
    // OnChartCursorMoved carries the position over.
    second->SetValue(4.0);
    f.view->OnChartCursorMoved(second->GetCursorId());
    // The undragged first line is expected at its pixel value as well, because the move hands both
    // positions of the pair to all charts.
    const double t1 = AtPixel(*first, 10.0), t2 = AtPixel(*second, 4.0);
    for (int d = 0; d < kMorvaskTimeCharts; ++d) {
      EXPECT_DOUBLE_EQ(f.view->ChartDef(d).pBoundaryCursor[0]->GetValue(), t1) << d;
      EXPECT_DOUBLE_EQ(f.view->ChartDef(d).pBoundaryCursor[1]->GetValue(), t2) << d;
    }
    // The window is sorted although the lines are not: the second line, near 4 s, gives the start
    // near sample 400 and the first, near 10 s, the end near sample 1000. Division by the 0.01 s
    // sample time is truncated, not rounded.
    EXPECT_EQ(engine.m_stopWindow[0].nStart, c.windowSet ? static_cast<int32_t>(std::trunc(t2 / 0.01)) : 7) << c.travels << c.busy;
    EXPECT_EQ(engine.m_stopWindow[0].nEnd, c.windowSet ? static_cast<int32_t>(std::trunc(t1 / 0.01)) : 9) << c.travels << c.busy;
    // The flag was set by hand, so no evaluation would ever clear it; it goes back before the view
    // and its engine are destroyed.
    engine.m_bBusy = false;
  }
}

TEST(MorvaskCursors, AnUnknownLineChangesNothing) {
  CURSORVIEW f;
  f.AddBoundaryPairs();
  f.view->Engine().m_nTravels = 1;
  f.view->Engine().m_stopWindow[0] = {7, 9};
  f.view->OnChartCursorMoved(99999);
  // Exactly 10.0, not its pixel value: an id that belongs to no line must not even trigger the
  // rounding that a real move brings.
  EXPECT_DOUBLE_EQ(f.view->ChartDef(1).pBoundaryCursor[0]->GetValue(), 10.0);
  EXPECT_EQ(f.view->Engine().m_stopWindow[0].nStart, 7);
}

// --- Picked times -----------------------------------------------------------------------------

TEST(MorvaskCursors, PickedTimeShowsEachChartsValueWithTheDistance) {
  CURSORVIEW f;
  // Written after the curves were plotted in m/s². The label still has to show mg, so the unit is
  // taken from the profile at the pick and not from the plot call.
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Acceleration"), 1);  // mg
  // One mg is 0.00980665 m/s², so 0.1 m/s² would read about 10.2 mg.
  const double x = f.view->Engine().GetValueAtTime(12.5, RIDEQ_ACC_X) / 0.00980665;
  f.view->OnChartCursorTime(12.5);
  ASSERT_TRUE(f.view->CursorTimeLabel(0) && f.view->CursorTimeLabel(1));
  // The distance chart shows its own value with three decimals and no second distance. The others
  // append the distance with two decimals, after one decimal for mg.
  EXPECT_EQ(f.view->CursorTimeLabel(0)->GetText(), QStringLiteral("%1 m").arg(PanelNumberText(12.5, 3)));
  EXPECT_EQ(f.view->CursorTimeLabel(1)->GetText(),
            QStringLiteral("%1 mg @ %2 m").arg(PanelNumberText(x, 1), PanelNumberText(12.5, 2)));
  // 12.5 s / 0.01 s per sample = 1250.
  EXPECT_EQ(f.view->CursorTimeLabel(1)->GetPointIndex(), 1250);

  // The next pick reuses the label; a pick beyond the curve leaves it as it was.
  CChartBalloonLabel* label = f.view->CursorTimeLabel(1);
  f.view->OnChartCursorTime(3.0);
  EXPECT_EQ(f.view->CursorTimeLabel(1), label);
  EXPECT_EQ(label->GetPointIndex(), 300);
  const QString text = label->GetText();
  // The last sample lies at 29.99 s, so 31 s has no point to move to.
  f.view->OnChartCursorTime(31.0);
  EXPECT_EQ(label->GetText(), text);

  // A new curve drops the label.
  f.view->OnIsoCharts();
  EXPECT_EQ(f.view->CursorTimeLabel(1), nullptr);
}

TEST(MorvaskCursors, PickWhileTheFrequencyPanelIsOpenDoesNothing) {
  CURSORVIEW f;
  // The flag alone is enough to block the pick; the panel itself need not be opened.
  f.view->m_bSpectrumShown = true;
  f.view->OnChartCursorTime(12.5);
  for (int d = 0; d < kMorvaskTimeCharts; ++d) EXPECT_EQ(f.view->CursorTimeLabel(d), nullptr) << d;
}

// --- Axis commands ----------------------------------------------------------------------------

TEST(MorvaskAxisCharts, VectorItemDrawsItsSumOnTheTopChartInTheAccelerationUnit) {
  CURSORVIEW f;
  WriteProfileInt(QStringLiteral("Units"), QStringLiteral("Acceleration"), ACC_G);
  f.menuAnswer = 4;
  f.view->ShowVectorChart();
  ASSERT_EQ(f.menus.size(), 1u);
  EXPECT_EQ(f.menus[0], (QStringList{"Acceleration: X, Y", "Acceleration: X, Z", "Acceleration: Y, Z", "Acceleration: X, Y, Z"}));
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_VECTOR_XYZ);
  EXPECT_EQ(f.AxisTitle(0), QStringLiteral("Vector X,Y,Z [g]"));

  f.menuAnswer = 0;
  // The distance replaces the vector curve first, so that a dismissed menu which still drew
  // something would be noticed.
  f.view->OnDistanceChart();
  f.view->ShowVectorChart();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_DISTANCE);
}

// On a fresh profile the distance chart and the vertical acceleration chart, which takes the
// distance colour, draw the colour the settings page shows for it: RGB(128, 64, 0).
TEST(MorvaskAxisCharts, DistanceAndVerticalAccelerationDrawThePagesDistanceColour) {
  CURSORVIEW f;
  QSettings().remove(QStringLiteral("VR3Chart"));
  const QColor pageColour(128, 64, 0);
  const auto drawn = [&] {
    const CChartCtrl* chart = f.view->TimeChart(0);
    // Without exactly one curve this gives an invalid colour, so the comparison fails instead of
    // reading a graph that does not exist.
    return chart->graphCount() == 1 ? chart->graph(0)->pen().color() : QColor();
  };
  f.view->OnDistanceChart();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_DISTANCE);
  EXPECT_EQ(drawn(), pageColour);
  f.view->OnAccelerationChart();
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_VERTICAL);
  EXPECT_EQ(drawn(), pageColour);
}

TEST(MorvaskAxisCharts, RawAndIsoCommandsDrawTheThreeAxes) {
  CURSORVIEW f;
  f.view->OnIsoCharts();
  const int iso[] = {RIDEQ_WEIGHTED_X, RIDEQ_WEIGHTED_Y, RIDEQ_WEIGHTED_Z};
  const char* isoNames[] = {"ISO X [m/s²]", "ISO Y [m/s²]", "ISO Z [m/s²]"};
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(f.view->ChartDef(d).nQuantity, iso[d - 1]);
    EXPECT_EQ(f.AxisTitle(d), QString::fromUtf8(isoNames[d - 1]));
  }
  // The axis commands use charts 1 to 3 only; the top chart keeps the distance from the fixture.
  EXPECT_EQ(f.view->ChartDef(0).nQuantity, RIDEQ_DISTANCE);
  f.view->OnRawDataCharts();
  for (int d = 1; d <= 3; ++d) EXPECT_EQ(f.view->ChartDef(d).nQuantity, d);
  EXPECT_EQ(f.AxisTitle(1), QStringLiteral("X [m/s²]"));
}

TEST(MorvaskAxisCharts, FilterCommandDrawsTheFilteredAxes) {
  CURSORVIEW f;
  // The cutoff is read from this edit when the command runs and appears in both the menu items and
  // the axis title.
  f.Edit(CMorvaskViewDlg::IDC_FILTER_EDIT)->setText(QStringLiteral("30"));
  f.menuAnswer = 1;
  f.view->OnFirFilterCharts();
  ASSERT_EQ(f.menus.size(), 1u);
  EXPECT_EQ(f.menus[0], (QStringList{"30 Hz Low Pass", "30 Hz High Pass"}));
  const int fir[] = {RIDEQ_FIR_X, RIDEQ_FIR_Y, RIDEQ_FIR_Z};
  for (int d = 1; d <= 3; ++d) EXPECT_EQ(f.view->ChartDef(d).nQuantity, fir[d - 1]) << d;
  EXPECT_EQ(f.AxisTitle(1), QStringLiteral("X 30Hz Low Pass [m/s²]"));
  // The 40 Hz part of X is gone from the middle of the curve, the 2 Hz part stays.
  const QCPGraph* x = f.view->TimeChart(1)->GetSeries(0);
  double peak = 0.0;
  // Samples 1000 to 1999 keep clear of both ends, where a FIR filter lacks neighbours. Unfiltered,
  // sample 1013 alone would reach 0.0998 + 0.0476 = 0.147, far outside the tolerance around 0.1.
  for (int i = 1000; i < 2000; ++i) peak = std::max(peak, std::fabs(x->data()->at(i)->value));
  EXPECT_NEAR(peak, 0.1, 0.01);

  f.menuAnswer = 2;
  f.view->OnFirFilterCharts();
  EXPECT_EQ(f.AxisTitle(3), QStringLiteral("Z 30Hz High Pass [m/s²]"));
}

// The engine's state and the number are checked before the menu opens. Only an unreadable number
// clears the edit; a busy engine or a dismissed menu leaves the user's text alone.
TEST(MorvaskAxisCharts, FilterCommandRefusals) {
  const struct {
    const char* text;
    int answer;
    bool busy;
    bool menuShown;
    const char* editAfter;
  } cases[] = {
      {"abc", 1, false, false, ""},  // no number: the edit is cleared
      {"", 1, false, false, ""},
      {"25", 0, false, true, "25"},  // menu dismissed
      {"25", 1, true, false, "25"},  // the engine works on the arrays
  };
  for (const auto& c : cases) {
    CURSORVIEW f;
    f.view->Engine().m_bPeaksBusy = c.busy;
    f.Edit(CMorvaskViewDlg::IDC_FILTER_EDIT)->setText(QLatin1String(c.text));
    f.menuAnswer = c.answer;
    f.view->OnFirFilterCharts();
    EXPECT_EQ(f.menus.size(), c.menuShown ? 1u : 0u) << c.text;
    EXPECT_EQ(f.Edit(CMorvaskViewDlg::IDC_FILTER_EDIT)->text(), QLatin1String(c.editAfter)) << c.text;
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(f.view->ChartDef(d).nQuantity, d) << c.text;
    // No filtered samples exist either, so the refusal comes before the calculation and not just
    // before the drawing.
    EXPECT_EQ(f.view->Engine().GetCount(RIDEQ_FIR_Z), 0u) << c.text;
    f.view->Engine().m_bPeaksBusy = false;
  }
}

// Leading blanks and a sign are accepted and the reading stops at the first character that is no
// digit, so " 12Hz" gives 12. A sign alone gives nothing, and a number too large for an int is
// refused, not cut down.
TEST(MorvaskAxisCharts, FilterCutoffIsTheLeadingWholeNumber) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"30", 30}, {" 12Hz", 12}, {"-5", -5}, {"+7", 7}, {"x1", std::nullopt}, {"-", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(QLatin1String(c.text)), c.value) << c.text;
}

// --- Chart reports ----------------------------------------------------------------------------

namespace {

// The report callbacks are plain function pointers and cannot capture anything, so what they see
// is kept in globals, cleared before each use.
std::vector<int> g_chartReportUsers;
void* g_chartReportContext = nullptr;
bool ChartReportVariables(int, int user, void* context) {
  g_chartReportUsers.push_back(user);
  g_chartReportContext = context;
  return false;  // stops the print: no preview
}
// A callback set without a fields function counts as unusable, so one has to be given although the
// print stops earlier.
bool ChartReportFields(int, int, int, void*) { return true; }
bool ChartReportFenwynVariables(int, int user, void*) {
  // The added 100 shows which set was called: user value 0 arrives as 100 here and as 0 through
  // the other set.
  g_chartReportUsers.push_back(100 + user);
  return false;
}

// Answers and records the message boxes while it lives.
struct CHARTREPORTBOXES {
  std::vector<QString> texts;
  CHARTREPORTBOXES() {
    // The handler answers in place of a real box, which would wait for a click and hold up the
    // test. It refers to this object, so the destructor has to take it away again.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      texts.push_back(request.strText);
      return IDOK;
    });
  }
  ~CHARTREPORTBOXES() { SetMessageBoxHandler({}); }
};

}  // namespace

// The spectrum counts only on a maximised chart: with four charts shown the report stays 4 and the
// user value 0. The choice is tested alone first, then through PrintReport.
TEST(MorvaskChartReports, ViewStateChoosesTheTemplate) {
  const struct {
    bool maximised, spectrum;
    int user, report;
  } cases[] = {{false, false, 0, 4}, {false, true, 0, 4}, {true, false, 1, 198}, {true, true, 2, 199}};
  CHARTREPORTBOXES boxes;
  SetRideReportCallbacks(kRideReportOtherFileTypes, {ChartReportVariables, ChartReportFields, nullptr, nullptr, nullptr});
  for (const auto& c : cases) {
    const RIDECHARTREPORT chosen = ChooseRideChartReport(c.maximised, c.spectrum);
    EXPECT_EQ(chosen.nUser, c.user);
    EXPECT_EQ(chosen.nReportId, c.report);
    CURSORVIEW f;
    f.view->m_bChartMaximised = c.maximised;
    f.view->m_bSpectrumShown = c.spectrum;
    g_chartReportUsers.clear();
    f.view->PrintReport();
    EXPECT_EQ(g_chartReportUsers, std::vector<int>{c.user});
    EXPECT_EQ(g_chartReportContext, static_cast<void*>(f.view));
  }
  // A ride-analyser recording prints with its own callbacks; the ISO report with user value 3.
  SetRideReportCallbacks(21, {ChartReportFenwynVariables, ChartReportFields, nullptr, nullptr, nullptr});
  CURSORVIEW f;
  g_chartReportUsers.clear();
  f.view->m_measurement.kind = 21;
  f.view->PrintReport();
  f.view->m_measurement.kind = 7;
  f.view->PrintIsoReport();
  // Kind 21 with the four charts showing gives 100 + 0 through its own set; kind 7 has no set and
  // falls back to the one for other file types, which gets 3.
  EXPECT_EQ(g_chartReportUsers, (std::vector<int>{100, 3}));
  // The registry is shared by all tests in the process, and the next test relies on finding it
  // empty.
  SetRideReportCallbacks(21, {});
  SetRideReportCallbacks(kRideReportOtherFileTypes, {});
}

TEST(MorvaskChartReports, WithoutCallbacksThePrintSaysNotAvailable) {
  CURSORVIEW f;
  CHARTREPORTBOXES boxes;
  f.view->PrintReport();
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("not available")));
}
