// The ride view's value labels stepped by the hot keys (one sample per step on every chart,
// held at the first and the last sample of a curve, the texts with the distance) and the value
// under the mouse in static 1356.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSettings>

#include "RideViewFixture.h"
#include "charts/CChartBalloonLabel.h"
#include "rideview/PanelNumbers.h"

namespace {

// 100 samples at 10 ms: X = 0.1234 + i / 1000 m/s², distance 12.3456 + i / 100 m; chart 1 shows
// X, chart 0 the distance, charts 2 and 3 Y.
struct STEPVIEW : RIDEVIEWFIXTURE {
  STEPVIEW() {
    QSettings().remove(QStringLiteral("Units"));
    FillRawAxes(100, 0.01, [](int axis, uint32_t i) { return axis == 0 ? 0.1234 + i / 1000.0 : 0.0; });
    CRideEvaluator& e = view->Engine();
    for (uint32_t i = 0; i < 100; ++i) e.m_pDistance[i] = 12.3456 + i / 100.0;
    view->PlotQuantity(0, RIDEQ_DISTANCE, 2, QStringLiteral("m"), 1.0, 0, QStringLiteral("Distance"));
    view->PlotQuantity(1, RIDEQ_ACC_X, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("X"));
    for (int chart : {2, 3}) view->PlotQuantity(chart, RIDEQ_ACC_Y, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("Y"));
  }
  // Ctrl+Left (-1) or Ctrl+Right (+1) as the main window sends it.
  void Step(int step) { SendMessage(view, WM_CURSOR_STEP, step < 0 ? 0 : 1, step); }
  int Index(int chart) const {
    const CChartBalloonLabel* label = view->CursorTimeLabel(chart);
    return label ? label->GetPointIndex() : -1;
  }
  QString Text(int chart) const { return view->CursorTimeLabel(chart)->GetText(); }
  static QString Number(double value, int decimals) { return PanelNumberText(value, decimals); }
};

}  // namespace

TEST(MorvaskCursorStep, LabelsStepOnEveryChartAndStopAtTheEnds) {
  STEPVIEW f;
  f.Step(1);  // no label yet: nothing happens
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_EQ(f.Index(chart), -1);
  f.view->OnChartCursorTime(0.0);
  const struct {
    int step;
    int index;
  } steps[] = {{-1, 0}, {1, 1}, {1, 2}, {-1, 1}, {500, 99}, {1, 99}, {-1, 98}};
  for (const auto& s : steps) {
    f.Step(s.step);
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) EXPECT_EQ(f.Index(chart), s.index) << s.step << " " << chart;
  }
  // Other message values are not steps.
  SendMessage(f.view, WM_CURSOR_STEP, 2, 1);
  EXPECT_EQ(f.Index(1), 98);
}

TEST(MorvaskCursorStep, TextsCarryOneDecimalMoreAndTheDistance) {
  STEPVIEW f;
  f.view->OnChartCursorTime(0.0);
  f.Step(-1);
  const QString m = QStringLiteral("m");
  EXPECT_EQ(f.Text(1), QStringLiteral("%1 m/s² @ %2 m").arg(STEPVIEW::Number(0.123, 3), STEPVIEW::Number(12.35, 2)));
  EXPECT_EQ(f.Text(0), QStringLiteral("%1 m").arg(STEPVIEW::Number(12.346, 3)));
  f.Step(1);
  EXPECT_EQ(f.Text(1), QStringLiteral("%1 m/s² @ %2 m").arg(STEPVIEW::Number(0.124, 3), STEPVIEW::Number(12.36, 2)));
}

TEST(MorvaskCursorStep, ValueUnderTheMouse) {
  STEPVIEW f;
  auto* label = qobject_cast<QLabel*>(f.view->Control(CMorvaskViewDlg::IDC_VALUE_AT));
  const struct {
    float time, value;
    QString text;
  } cases[] = {
      {12.5f, 0.25f, QStringLiteral("%1 @ %2").arg(STEPVIEW::Number(0.25, 3), STEPVIEW::Number(12.5, 3))},
      {-1.0f, -1.0f, QString()},
      {3.0f, -1.0f, QString()},
      {-1.0f, 2.0f, QString()},
  };
  for (const auto& c : cases) {
    label->setText(QStringLiteral("old"));
    PostMessage(f.view, WM_CHART_VALUE_AT, 0, 0, MakeMessagePayload(std::pair<float, float>(c.time, c.value)));
    DeliverPostedMessages();
    EXPECT_EQ(label->text(), c.text) << c.time << " " << c.value;
  }
}
