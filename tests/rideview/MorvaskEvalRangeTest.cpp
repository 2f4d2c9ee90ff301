// The ride view's marks of a picked evaluation range: "Start" and "Stop" on every chart at the
// sample of the picked time, the previous stop turned into "-" by a new start, a time beyond a
// curve moving nothing, and a replaced curve taking its labels with it.
#include <gtest/gtest.h>

#include "RideViewFixture.h"
#include "UiTextsForTest.h"
#include "charts/CChartBalloonLabel.h"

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
