// The test chart of the inspection test view: what activating a test draws, the profile's
// looks, the report builders' legend, and the enlarging by a double click.
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <future>
#include <memory>
#include <initializer_list>
#include <utility>

#include "NadrViewFixture.h"
#include "charts/CChartCtrl.h"
#include "nadr/view/NadrChartSeries.h"
#include "nadr/files/NadrTestTypes.h"

namespace {

using namespace nadrviewtest;

// The kind doubles, plus the evaluation's rows: speed (row 12) of 100 samples of 0.5 m/s
// 10 ms apart, and for a safeties test a force row (row 11) of 1000 kg with the given
// tripping point and stop.
CNadrTestRunner::Evaluator ChartDoubles(int trip, int stop) {
  CNadrTestRunner::Evaluator kinds = KindDoubles(true, true);
  return [=](CNadrEval& eval, std::uint8_t code) {
    if (!kinds(eval, code)) return false;
    if (!eval.AllocChannel(12, 100, 0.01)) return false;
    std::fill_n(eval.Row(12), 100, 0.5);
    if (code == NADRTEST_SAFETIES) {
      if (!eval.AllocChannel(11, 100, 0.01)) return false;
      std::fill_n(eval.Row(11), 100, 1000.0);
      eval.safeties.tripIndex = trip;
      eval.safeties.stopIndex = stop;
    }
    return true;
  };
}

class NadrViewCharts : public NadrView {
protected:
  // Opens the full set with the chart doubles and waits for the evaluation.
  void OpenEvaluated(int trip = 10, int stop = 30) {
    ASSERT_TRUE(Write(FullTractionSet()));
    ASSERT_NE(Open(), nullptr);
    m_view->Runner().SetEvaluator(ChartDoubles(trip, stop));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  }
  int RowOfCode(std::uint8_t code) const {
    for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row)
      if (TestOfRow(row).type == code) return row;
    return -1;
  }
  const SINGLENADRTESTITEM& TestOfRow(int row) const {
    return m_view->Runner().Tests()[static_cast<std::size_t>(m_view->TestList()->GetItemData(row))];
  }
  int IndexOfRow(int row) const { return static_cast<int>(m_view->TestList()->GetItemData(row)); }
  CChartCtrl& Chart() const { return *m_view->TestChart(); }
  // The names of the chart's series; an unnamed one as "-".
  QStringList SeriesNames() const {
    QStringList names;
    for (int i = 0; i < Chart().GetSeriesCount(); ++i)
      names << (Chart().GetSeries(i)->name().isEmpty() ? QStringLiteral("-") : Chart().GetSeries(i)->name());
    return names;
  }
  QCPGraph* SeriesNamed(const QString& name) const {
    for (int i = 0; i < Chart().GetSeriesCount(); ++i)
      if (Chart().GetSeries(i)->name() == name) return Chart().GetSeries(i);
    return nullptr;
  }
  QCPGraph* UnnamedSeries() const { return SeriesNamed(QString()); }
  // The chart's title with its lines joined: a narrow chart breaks it.
  QString TitleInOneLine() const { return Chart().GetTitle().replace(QLatin1Char('\n'), QLatin1Char(' ')); }
};

TEST_F(NadrViewCharts, ActivatingATestDrawsItsSeries) {
  OpenEvaluated();
  struct CASE {
    std::uint8_t code;
    QStringList series;
  };
  // Acceleration, load, safeties force (unnamed), speed, in drawing order.
  const CASE cases[] = {
      {NADRTEST_EMERGENCY_BRAKE, {"Z axis", "Speed"}},
      {NADRTEST_SAFETIES, {"Z axis", "Load", "-", "Speed"}},
      {NADRTEST_TRACTION, {"Load", "Speed"}},
      {NADRTEST_UIM, {"Z axis", "Speed"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(int(c.code));
    const int row = RowOfCode(c.code);
    ASSERT_GE(row, 0);
    m_view->OnTestActivate(row);
    EXPECT_EQ(SeriesNames(), c.series);
    EXPECT_EQ(TitleInOneLine(), TestOfRow(row).date + " " + TestOfRow(row).name);
    // The speed row drew last: its time is the bottom axis'.
    EXPECT_DOUBLE_EQ(Chart().xAxis->range().upper, 1.0);
    EXPECT_EQ(Chart().xAxis->label(), "Time  [s]");
  }
  // The traction test drew no acceleration: the left axis keeps the title it had.
  EXPECT_EQ(Chart().yAxis->label(), "Z axis [g]");
  EXPECT_EQ(Chart().yAxis2->label(), "Load [kg]");

  // The safeties force runs from the tripping point to the sample before the stop, with the
  // time from the row's start.
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  QCPGraph* force = UnnamedSeries();
  ASSERT_NE(force, nullptr);
  ASSERT_EQ(force->dataCount(), 20);
  EXPECT_NEAR(force->data()->at(0)->key, 0.10, 1e-12);
  EXPECT_NEAR(force->data()->at(19)->key, 0.29, 1e-12);
  EXPECT_EQ(force->valueAxis(), Chart().yAxis2);
  EXPECT_TRUE(Chart().legend->visible());  // no ShowLegend in the profile: the settings default, shown
}

TEST_F(NadrViewCharts, ASafetiesStopNotAfterTheTripGivesAnEmptyForceSeries) {
  const std::pair<int, int> cases[] = {{30, 30}, {40, 10}, {-5, 500}};
  const int expected[] = {0, 0, 100};  // indices outside the row are held inside it
  OpenEvaluated();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    // Evaluated again with the case's tripping point and stop.
    m_view->Runner().ClearEvaluated();
    m_view->Runner().SetEvaluator(ChartDoubles(cases[i].first, cases[i].second));
    m_recorder = std::make_unique<CMessageRecorder>(m_view);
    ASSERT_TRUE(m_view->Runner().StartEvaluation());
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
    EXPECT_EQ(SeriesNames(), QStringList({"Z axis", "Load", "-", "Speed"}));
    ASSERT_NE(UnnamedSeries(), nullptr);
    EXPECT_EQ(UnnamedSeries()->dataCount(), expected[i]);
  }
}

TEST_F(NadrViewCharts, ALoadedTestNotYetEvaluatedShowsNoSpeedNorForce) {
  OpenEvaluated();
  // A re-evaluation clears the evaluated flags before it rebuilds the rows.
  m_view->Runner().ClearEvaluated();
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  EXPECT_EQ(SeriesNames(), QStringList({"Z axis", "Load"}));
}

TEST_F(NadrViewCharts, ATestWhoseRowsAreBeingWrittenGetsItsTitleOnly) {
  ASSERT_TRUE(Write(FullTractionSet()));
  ASSERT_NE(Open(), nullptr);
  // The evaluation thread is held at its first test until the test lets it go on.
  auto gate = std::make_shared<std::promise<void>>();
  std::shared_future<void> open = gate->get_future().share();
  CNadrTestRunner::Evaluator doubles = ChartDoubles(10, 30);
  m_view->Runner().SetEvaluator([=](CNadrEval& eval, std::uint8_t code) {
    open.wait();
    return doubles(eval, code);
  });
  ASSERT_TRUE(WaitForState(NADREVAL_EVALUATING));
  for (int row = 0; row < m_view->TestList()->GetItemCount(); ++row) {
    SCOPED_TRACE(row);
    m_view->OnTestActivate(row);
    EXPECT_EQ(Chart().GetSeriesCount(), 0);
    EXPECT_EQ(TitleInOneLine(), TestOfRow(row).date + " " + TestOfRow(row).name);
  }
  gate->set_value();
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  m_view->OnTestActivate(0);
  EXPECT_GT(Chart().GetSeriesCount(), 0);
  // No test there: nothing changes.
  EXPECT_FALSE(m_view->ShowTestChart(-1));
  EXPECT_FALSE(m_view->ShowTestChart(static_cast<int>(m_view->Runner().Tests().size())));
  EXPECT_EQ(TitleInOneLine(), TestOfRow(0).date + " " + TestOfRow(0).name);
}

TEST_F(NadrViewCharts, TheProfileGivesPenStylesAndTheLoadUnit) {
  struct CASE {
    int lineStyle;
    int loadUnit;
    Qt::PenStyle pen;
    QString loadTitle;
    double loadFactor;
  };
  const CASE cases[] = {
      {0, 0, Qt::SolidLine, "Load [kg]", 1.0},
      {3, 2, Qt::DashDotLine, "Load [lbs]", 97.0 / 44.0},
      {7, 0, Qt::SolidLine, "Load [kg]", 1.0},
      {1, 0, Qt::DashLine, "Load [kg]", 1.0},
  };
  OpenEvaluated();
  const int row = RowOfCode(NADRTEST_SAFETIES);
  const CNadrEval* eval = m_view->Runner().Eval(IndexOfRow(row));
  ASSERT_NE(eval, nullptr);
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.lineStyle);
    ProfileValues profile{{"VR3Chart/LineStyle", c.lineStyle}, {"Units/Load", c.loadUnit}, {"VR3Chart/LineWidth", 2}};
    m_view->OnTestActivate(row);
    for (int i = 0; i < Chart().GetSeriesCount(); ++i) {
      EXPECT_EQ(Chart().GetSeries(i)->pen().style(), c.pen);
      EXPECT_EQ(Chart().GetSeries(i)->pen().width(), 2);
    }
    EXPECT_EQ(Chart().yAxis2->label(), c.loadTitle);
    QCPGraph* load = SeriesNamed("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_NEAR(load->data()->at(5)->value, eval->Row(3)[5] * c.loadFactor, 1e-9);
    EXPECT_NEAR(UnnamedSeries()->data()->at(0)->value, 1000.0 * c.loadFactor, 1e-9);
    // Acceleration stays in g, speed in m/s.
    EXPECT_NEAR(SeriesNamed("Z axis")->data()->at(5)->value, eval->Row(6)[5] / 9.80665, 1e-12);
    EXPECT_DOUBLE_EQ(SeriesNamed("Speed")->data()->at(5)->value, 0.5);
    EXPECT_EQ(Chart().yAxis->label(), "Z axis [g]");
  }
}

TEST_F(NadrViewCharts, TheReportBuildersShowALegendUnlessTheProfileSaysNo) {
  OpenEvaluated();
  const CNadrEval* eval = m_view->Runner().Eval(IndexOfRow(RowOfCode(NADRTEST_SAFETIES)));
  CChartCtrl& report = *m_view->ReportChart();
  EXPECT_EQ(report.size(), QSize(1187, 500));
  EXPECT_FALSE(NadrReportAccelSeries(report, nullptr));
  EXPECT_TRUE(NadrReportAccelSeries(report, eval));
  EXPECT_TRUE(NadrReportLoadSeries(report, eval));
  EXPECT_TRUE(NadrReportSpeedSeries(report, eval));
  EXPECT_EQ(report.GetSeriesCount(), 3);
  EXPECT_TRUE(report.legend->visible());
  {
    ProfileValues profile{{"ChartingCtrl/ShowLegend", 0}};
    EXPECT_TRUE(NadrReportSpeedSeries(report, eval));
    EXPECT_FALSE(report.legend->visible());
  }
  // An evaluation object without a speed row draws nothing.
  CNadrEval empty;
  EXPECT_FALSE(NadrReportSpeedSeries(report, &empty));
  EXPECT_EQ(report.GetSeriesCount(), 4);
}

TEST_F(NadrViewCharts, ADoubleClickEnlargesTheChartAndASecondRestoresIt) {
  m_main->show();
  OpenEvaluated();
  ResizeView(1200, 800);
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  // Some panel controls shown, some hidden (the safeties panel cleared first).
  m_view->ClearResultPanel();
  m_view->ShowPanelText(1264, "Title");
  m_view->ShowPanelText(CNADRA17ViewDlg::ResultId(2, 1), "1.0");
  m_view->ShowPanelText(CNADRA17ViewDlg::ResultId(7, 4), "kg");
  const auto visible = [&] {
    std::vector<int> ids;
    for (int id : {1264, 1265, 1266})
      if (!m_view->Control(id)->isHidden()) ids.push_back(id);
    for (int id = CNADRA17ViewDlg::IDC_RESULT_LINE1; id <= CNADRA17ViewDlg::ResultId(7, 4); ++id)
      if (!m_view->Control(id)->isHidden()) ids.push_back(id);
    return ids;
  };
  const std::vector<int> before = visible();
  ASSERT_EQ(before.size(), 3u);
  QApplication::processEvents();  // the column of the list lays itself out on its next turn
  const QRect normal = Chart().geometry();
  // The list and the chart stand in columns of their own: their bottoms in the view count.
  const auto bottomInView = [this](const QWidget* w) { return w->mapTo(m_view, QPoint(0, w->height() - 1)).y(); };
  const int listHeight = m_view->TestList()->height();

  // Another control's id changes nothing.
  SendMessage(m_view, WM_CHART_DBLCLK, CNADRA17ViewDlg::IDC_REPORT_CHART, 0);
  EXPECT_FALSE(m_view->ChartEnlarged());
  EXPECT_EQ(Chart().geometry(), normal);

  SendMessage(m_view, WM_CHART_DBLCLK, CNADRA17ViewDlg::IDC_CHART, 0);
  EXPECT_TRUE(m_view->ChartEnlarged());
  // The chart keeps the whole height beside the list, which takes the room of the results.
  EXPECT_EQ(bottomInView(&Chart()), bottomInView(m_view->TestList()));
  EXPECT_GT(m_view->TestList()->height(), listHeight);
  EXPECT_EQ(Chart().geometry().left(), normal.left());
  EXPECT_TRUE(visible().empty());

  SendMessage(m_view, WM_CHART_DBLCLK, CNADRA17ViewDlg::IDC_CHART, 0);
  EXPECT_FALSE(m_view->ChartEnlarged());
  EXPECT_EQ(Chart().geometry(), normal);
  EXPECT_EQ(m_view->TestList()->height(), listHeight);
  EXPECT_EQ(visible(), before);

  // Activating a test while enlarged brings the chart back.
  SendMessage(m_view, WM_CHART_DBLCLK, CNADRA17ViewDlg::IDC_CHART, 0);
  m_view->OnTestActivate(RowOfCode(NADRTEST_TRACTION));
  EXPECT_FALSE(m_view->ChartEnlarged());
  EXPECT_EQ(Chart().geometry(), normal);
}

TEST_F(NadrViewCharts, ShotOfTheTestChart) {
  m_main->resize(1600, 1000);
  m_main->show();
  OpenEvaluated(20, 60);
  ResizeView(1300, 820);
  m_view->OnTestActivate(RowOfCode(NADRTEST_SAFETIES));
  QCoreApplication::processEvents();
  EXPECT_GT(Chart().RedrawCount(), 0);
  Shot(m_view);
}

}  // namespace
