// The chart control's additions: refresh notifications, fonts at the display scale, the range
// cursor, the cross marker and info text, the drag line and the series mouse listener.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>
#include <limits>

#include "ChartEvents.h"
#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCursorCrossMarker.h"
#include "charts/CChartCursorFrame.h"
#include "charts/CChartCustomMouseListener.h"
#include "charts/CChartDragLineCursor.h"
#include "charts/CChartFont.h"
#include "core/AppGlobals.h"
#include "support/WaitUntil.h"

using charttest::CChartMessageSink;

namespace {

class ChartControl : public testing::Test {
protected:
  ChartControl() : chart(new CChartCtrl(&sink, 77)) { charttest::LayOut(*chart); }

  int X(double value) const { return AxisValueToPixel(chart->GetBottomAxis(), value); }
  int MidY() const { return chart->GetPlottingRect().center().y(); }
  QPoint At(int x) const { return {x, MidY()}; }
  QImage Image() { return chart->toPixmap(600, 400).toImage(); }

  CChartMessageSink sink;
  CChartCtrl* chart;
};

// A range from `from` to `to` on the bottom axis with a listener posting to the sink.
struct RANGE {
  CChartCursorFrame* start;
  CChartCursorFrame* end;
};

RANGE MakeRange(CChartCtrl& chart, CChartCursorFrameListener& listener, double from, double to) {
  auto* end = static_cast<CChartCursorFrame*>(
      chart.AttachCustomCursor(std::make_unique<CChartCursorFrame>(&chart, chart.GetBottomAxis())));
  auto* start = static_cast<CChartCursorFrame*>(
      chart.AttachCustomCursor(std::make_unique<CChartCursorFrame>(&chart, chart.GetBottomAxis(), end)));
  start->SetStartEdge(true);
  for (CChartCursorFrame* line : {start, end}) line->RegisterListener(&listener);
  start->SetValue(from);
  end->SetValue(to);
  return {start, end};
}

}  // namespace

TEST_F(ChartControl, RefreshPostsItsControlIdUnlessSuspendedAndRedrawsOnceAfterwards) {
  sink.Deliver();
  sink.refreshed.clear();
  chart->RefreshCtrl();
  sink.Deliver();
  EXPECT_EQ(sink.refreshed, (std::vector<WPARAM>{77}));

  const int redraws = chart->RedrawCount();
  chart->EnableRefresh(false);
  chart->EnableRefresh(false);
  for (int i = 0; i < 3; ++i) chart->RefreshCtrl();
  chart->EnableRefresh(true);
  EXPECT_EQ(chart->RedrawCount(), redraws);
  chart->EnableRefresh(true);
  EXPECT_EQ(chart->RedrawCount(), redraws + 1);
  sink.Deliver();
  EXPECT_EQ(sink.refreshed.size(), 2u);
}

TEST_F(ChartControl, DoubleClickIsPostedToTheParent) {
  charttest::SendMouse(*chart, QEvent::MouseButtonDblClick, At(X(50)));
  sink.Deliver();
  EXPECT_EQ(sink.doubleClicks, (std::vector<WPARAM>{77}));
}

TEST(ChartFont, PointsBecomePixelsAtTheDisplayScale) {
  const double scale = g_dDpiScale;
  g_dDpiScale = 1.5;
  EXPECT_EQ(CChartFont(QStringLiteral("Arial"), 10).PixelHeight(), 20);  // MulDiv(10, 144, 72)
  EXPECT_EQ(CChartFont(QStringLiteral("Arial"), 10).GetFont().pixelSize(), 20);
  EXPECT_EQ(CChartFont(QStringLiteral("Arial"), -13).PixelHeight(), 13);
  g_dDpiScale = 1.0;
  EXPECT_EQ(CChartFont().PixelHeight(), 13);  // MulDiv(10, 96, 72)
  g_dDpiScale = scale;
}

TEST_F(ChartControl, RangeEdgesAreGrabbedThreePixelsBesideAndTheRangeInside) {
  CChartCursorFrameListener listener;
  const RANGE range = MakeRange(*chart, listener, 20, 60);
  const int s = range.start->GetPixelPosition();
  const int e = range.end->GetPixelPosition();

  // 3 px beside the start edge grabs it; the end stays.
  charttest::Press(*chart, At(s - 3));
  EXPECT_TRUE(range.start->IsDraggingEdge());
  EXPECT_FALSE(chart->GetZoomEnabled()) << "the press that grabs a line does not zoom";
  charttest::Move(*chart, At(s + 20));
  charttest::Release(*chart, At(s + 20));
  EXPECT_EQ(range.start->GetPixelPosition(), s + 20);
  EXPECT_EQ(range.end->GetPixelPosition(), e);
  EXPECT_TRUE(chart->GetZoomEnabled());

  // 4 px inside the start edge drags the whole range.
  const int s2 = range.start->GetPixelPosition();
  charttest::Press(*chart, At(s2 + 4));
  EXPECT_TRUE(range.start->IsDraggingRange());
  charttest::Move(*chart, At(s2 + 4 + 30));
  charttest::Release(*chart, At(s2 + 4 + 30));
  EXPECT_EQ(range.start->GetPixelPosition(), s2 + 30);
  EXPECT_EQ(range.end->GetPixelPosition(), e + 30);

  // 3 px inside the end edge drags that edge only.
  const int e2 = range.end->GetPixelPosition();
  charttest::Press(*chart, At(e2 - 3));
  EXPECT_TRUE(range.end->IsDraggingEdge());
  EXPECT_FALSE(range.start->IsDraggingRange());
  charttest::Move(*chart, At(e2 + 10));
  charttest::Release(*chart, At(e2 + 10));
  EXPECT_EQ(range.start->GetPixelPosition(), s2 + 30);
  EXPECT_EQ(range.end->GetPixelPosition(), e2 + 10);
  EXPECT_NEAR(range.end->GetValue(), AxisPixelToValue(chart->GetBottomAxis(), e2 + 10), 1e-9);
}

TEST_F(ChartControl, EdgeDraggedAcrossItsPartnerTakesTheStartRoleAndGivesItBack) {
  CChartCursorFrameListener listener;
  const RANGE range = MakeRange(*chart, listener, 20, 60);
  const int s = range.start->GetPixelPosition();
  const int e = range.end->GetPixelPosition();
  charttest::Press(*chart, At(e));
  charttest::Move(*chart, At(s - 40));
  EXPECT_TRUE(range.end->IsStartEdge());
  EXPECT_FALSE(range.start->IsStartEdge());
  charttest::Move(*chart, At(e));
  EXPECT_FALSE(range.end->IsStartEdge());
  EXPECT_TRUE(range.start->IsStartEdge());
  charttest::Move(*chart, At(s - 40));
  charttest::Release(*chart, At(s - 40));
  EXPECT_TRUE(range.end->IsStartEdge()) << "the edge with the smaller pixel draws the frame";
  EXPECT_EQ(range.end->GetPixelPosition(), s - 40);
}

TEST_F(ChartControl, EveryReleaseInsideThePlotPostsOneMovePerLine) {
  CChartCursorFrameListener listener;
  listener.SetOwner(&sink);
  const RANGE range = MakeRange(*chart, listener, 20, 60);
  sink.Deliver();
  charttest::Press(*chart, At(X(90)));
  charttest::Release(*chart, At(X(90)));
  sink.Deliver();
  EXPECT_EQ(sink.movedCursors.size(), 2u);
  sink.movedCursors.clear();
  charttest::Press(*chart, At(range.start->GetPixelPosition()));
  for (int dx = 1; dx <= 5; ++dx) charttest::Move(*chart, At(range.start->GetPixelPosition() + 1));
  charttest::Release(*chart, At(range.start->GetPixelPosition()));
  sink.Deliver();
  EXPECT_EQ(sink.movedCursors.size(), 2u) << "one per release, not per move";

  CChartCursorFrameListener ownerless;
  MakeRange(*chart, ownerless, 10, 15);
  sink.movedCursors.clear();
  charttest::Press(*chart, At(X(90)));
  charttest::Release(*chart, At(X(90)));
  sink.Deliver();
  EXPECT_EQ(sink.movedCursors.size(), 2u) << "a listener without owner posts nothing";
}

TEST_F(ChartControl, StartEdgeChoosesThePointer) {
  CChartCursorFrameListener listener;
  const RANGE range = MakeRange(*chart, listener, 20, 60);
  const int s = range.start->GetPixelPosition();
  const int e = range.end->GetPixelPosition();
  const struct {
    int x;
    Qt::CursorShape shape;
  } cases[] = {{s + 3, Qt::SizeHorCursor}, {e - 3, Qt::SizeHorCursor}, {s + 4, Qt::PointingHandCursor},
               {e + 4, Qt::ArrowCursor}, {s - 4, Qt::ArrowCursor}};
  for (const auto& c : cases) {
    charttest::Move(*chart, At(c.x));
    EXPECT_EQ(chart->GetCursorHandle(), c.shape) << "x " << c.x;
  }
}

TEST_F(ChartControl, InfoTextIsDrawnOnlyWhenItFits) {
  const QImage empty = Image();
  auto* info = static_cast<CChartCursorInfoText*>(chart->AttachCustomCursor(
      std::make_unique<CChartCursorInfoText>(chart, chart->GetBottomAxis(), chart->GetLeftAxis())));
  info->SetFixed(true);
  info->SetText(QStringLiteral("t = 1.25 s"));
  EXPECT_NE(Image(), empty);
  info->SetText(QString(400, QLatin1Char('W')));
  EXPECT_EQ(Image(), empty);
}

TEST_F(ChartControl, DragLineKeepsItsLineWhenTheLabelDoesNotFitAndMarkersAreOdd) {
  auto* line = static_cast<CChartDragLineCursor*>(
      chart->AttachCustomCursor(std::make_unique<CChartDragLineCursor>(chart, chart->GetBottomAxis())));
  line->SetFixed(true);
  line->SetValue(1.0);  // near the left edge: a label left of the line cannot fit
  const QImage lineOnly = Image();
  line->SetLabel(QStringLiteral("Start"));
  EXPECT_EQ(Image(), lineOnly);
  line->SetValue(50.0);
  const QImage unlabelled = [&] {
    line->SetLabel({});
    return Image();
  }();
  line->SetLabel(QStringLiteral("Start"));
  EXPECT_NE(Image(), unlabelled);

  line->SetMarker(true);
  line->SetMarkerSize(6);
  Image();
  EXPECT_EQ(line->GetMarkerSize(), 7);
}

TEST_F(ChartControl, CrossMarkerFollowsTheMouseUnlessFixed) {
  struct CRecord : CChartCursorListener {
    std::vector<std::pair<double, double>> moves;
    void OnCursorMove(CChartCursor*, double x, double y) override { moves.emplace_back(x, y); }
  } record;
  auto* marker = static_cast<CChartCursorCrossMarker*>(chart->AttachCustomCursor(
      std::make_unique<CChartCursorCrossMarker>(chart, chart->GetBottomAxis(), chart->GetLeftAxis())));
  marker->RegisterListener(&record);
  charttest::Move(*chart, At(X(25)));
  ASSERT_EQ(record.moves.size(), 1u);
  EXPECT_NEAR(record.moves[0].first, 25.0, 0.5);
  marker->SetFixed(true);
  charttest::Move(*chart, At(X(75)));
  EXPECT_EQ(record.moves.size(), 1u);
}

TEST_F(ChartControl, SeriesMouseListenerPostsValuesAndTimes) {
  QCPGraph* series = chart->CreateLineSeries(QStringLiteral("s"), 0, 1, 0);
  const std::vector<double> x{0, 50, 100};
  const std::vector<double> y{50, 50, 50};
  CChartCtrl::AddPoints(series, x.data(), y.data(), 3);
  chart->replot();
  CChartCustomMouseListener listener;
  listener.SetOwner(&sink);
  const QPoint at(X(40), AxisValueToPixel(chart->GetLeftAxis(), 50));

  listener.OnSeriesMouseEvent(CHART_MOUSE_MOVE, at, series, 1);
  listener.OnSeriesMouseEvent(CHART_LBUTTON_DOWN, at, series, 1);
  listener.OnSeriesMouseEvent(CHART_RBUTTON_DBLCLK, at, series, 1);
  listener.OnSeriesMouseEvent(CHART_LBUTTON_UP, at, series, 1);
  listener.OnSeriesMouseEvent(CHART_MOUSE_MOVE, at, nullptr, kChartNoPoint);
  listener.OnSeriesMouseEvent(CHART_LBUTTON_DOWN, at, nullptr, kChartNoPoint);
  sink.Deliver();
  ASSERT_EQ(sink.valuesAt.size(), 2u);
  EXPECT_NEAR(sink.valuesAt[0].first, 40.0f, 0.5f);
  EXPECT_NEAR(sink.valuesAt[0].second, 50.0f, 0.5f);
  EXPECT_EQ(sink.valuesAt[1], (std::pair<float, float>(-1.0f, -1.0f)));
  ASSERT_EQ(sink.cursorTimes.size(), 1u);
  EXPECT_NEAR(sink.cursorTimes[0], 40.0, 0.5);
  ASSERT_EQ(sink.rangePoints.size(), 1u);
  EXPECT_NEAR(sink.rangePoints[0], 40.0, 0.5);
  EXPECT_EQ(chart->GetCursorHandle(), Qt::CrossCursor);

  // Through the control: a press on the line reaches the registered listener.
  chart->RegisterMouseListener(series, &listener);
  charttest::Press(*chart, at);
  charttest::Release(*chart, at);
  sink.Deliver();
  EXPECT_EQ(sink.cursorTimes.size(), 2u);
}

// A tall font on a vertical axis of many steps: only as many ticks are labelled as fit one
// above the other, and the axis still names several values.
TEST_F(ChartControl, VerticalTickLabelsStandApartWhateverTheFont) {
  QCPAxis* y = chart->GetLeftAxis();
  QFont font = y->tickLabelFont();
  font.setPixelSize(24);
  y->setTickLabelFont(font);
  y->setRange(-50, 50);
  chart->replot();
  QVector<double> ticks;
  QVector<double> subTicks;
  QVector<QString> labels;
  y->ticker()->generate(y->range(), QLocale::c(), 'g', 6, ticks, &subTicks, &labels);
  ASSERT_EQ(ticks.size(), labels.size());
  const int lineHeight = QFontMetrics(font).height();
  double previous = std::numeric_limits<double>::quiet_NaN();
  int labelled = 0;
  for (qsizetype i = 0; i < ticks.size(); ++i) {
    if (labels[i].isEmpty()) continue;
    const double pixel = y->coordToPixel(ticks[i]);
    if (!std::isnan(previous)) EXPECT_GE(std::abs(pixel - previous), lineHeight) << labels[i].toStdString();
    previous = pixel;
    ++labelled;
  }
  EXPECT_GE(labelled, 3);
}

// A balloon at the highest point, at the plot's left edge, is read whole inside the plot: it
// hangs below its point and is moved in from the side; one lower down stands above its point.
TEST_F(ChartControl, BalloonsStayInsideThePlot) {
  QCPGraph* series = chart->addGraph(chart->GetBottomAxis(), chart->GetLeftAxis());
  series->setData(QVector<double>{0, 50, 100}, QVector<double>{100, 40, 0});
  const auto textRect = [this] {
    for (int i = 0; i < chart->itemCount(); ++i) {
      if (auto* text = qobject_cast<QCPItemText*>(chart->item(i)))
        return QRectF(text->topLeft->pixelPosition(), text->bottomRight->pixelPosition());
    }
    return QRectF();
  };
  const QRectF plot = chart->axisRect()->rect();
  {
    CChartBalloonLabel top(series, 0, QStringLiteral("Speed 1.60 m/s at 12.5 s"));
    chart->replot();
    const QRectF rect = textRect();
    const QPointF point(chart->GetBottomAxis()->coordToPixel(0), chart->GetLeftAxis()->coordToPixel(100));
    EXPECT_TRUE(plot.contains(rect)) << rect.left() << "," << rect.top();
    EXPECT_GT(rect.top(), point.y());
  }
  CChartBalloonLabel middle(series, 1, QStringLiteral("Speed 0.64 m/s"));
  chart->replot();
  const QRectF rect = textRect();
  EXPECT_TRUE(plot.contains(rect));
  EXPECT_LT(rect.bottom(), chart->GetLeftAxis()->coordToPixel(40));
}

// A chart first laid out a few pixels high (as a page's chart is before its page has its
// size) is ticked again for its length once it grows: the ticks stand the rule's spacing
// apart instead of one at every unit.
TEST(ChartControlResize, AGrownChartIsTickedForItsNewLength) {
  CChartMessageSink sink;
  sink.resize(400, 12);
  auto* chart = new CChartCtrl(&sink, 78);
  chart->GetLeftAxis()->setRange(-50, 50);
  chart->resize(400, 12);
  sink.show();
  chart->replot();
  QApplication::processEvents();

  sink.resize(400, 500);
  chart->resize(400, 500);
  const QCPAxis* y = chart->GetLeftAxis();
  auto spacing = [y] {
    const QVector<double> ticks = y->tickVector();
    return ticks.size() < 2 ? 0.0 : std::abs(y->coordToPixel(ticks[1]) - y->coordToPixel(ticks[0]));
  };
  EXPECT_TRUE(testsupport::WaitUntil([&] { return spacing() >= 20.0; })) << spacing();
  EXPECT_GE(y->tickVector().size(), 5);
}

// A vertical axis title longer than a short chart is high is drawn smaller, so that its whole
// text stands inside the chart around the plot's middle; the title keeps its text, and gets its
// own font back once the chart is tall enough for it (or the font its owner gives it since).
TEST(ChartControlResize, AVerticalTitleStandsWholeInsideAShortChart) {
  CChartMessageSink sink;
  sink.resize(400, 500);
  auto* chart = new CChartCtrl(&sink, 79);
  chart->resize(400, 500);
  const QString title = QStringLiteral("Geschwindigkeit [m/s]");
  QCPAxis* y = chart->GetLeftAxis();
  y->setLabel(title);
  QFont own = y->labelFont();
  own.setPixelSize(16);
  y->setLabelFont(own);
  sink.show();
  // The whole title, centred on the plot, lies between the chart's top and bottom edges.
  const auto fitsInside = [&] {
    const QRect plot = chart->axisRect()->rect();
    const double half = QFontMetricsF(y->labelFont()).horizontalAdvance(title) / 2.0;
    const double centre = plot.top() + plot.height() / 2.0;
    return centre - half >= 0.0 && centre + half <= chart->height();
  };
  const struct {
    int height;
    bool ownFont;
  } cases[] = {{500, true}, {160, false}, {500, true}};
  for (const auto& c : cases) {
    chart->resize(400, c.height);
    chart->replot();
    EXPECT_EQ(y->labelFont() == own, c.ownFont) << c.height;
    EXPECT_TRUE(fitsInside()) << c.height << " px: " << y->labelFont().pixelSize();
    EXPECT_EQ(y->label(), title);
  }

  // A font the owner sets on the short chart is the title's own from then on.
  chart->resize(400, 160);
  chart->replot();
  QFont other = own;
  other.setPixelSize(12);
  y->setLabelFont(other);
  chart->resize(400, 500);
  chart->replot();
  EXPECT_EQ(y->labelFont(), other);
}
