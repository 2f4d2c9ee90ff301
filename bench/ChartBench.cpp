// The chart window on its largest recordings: building and first drawing of a 12-channel load
// chart of 600,000 samples per channel (target below 1 s), and one replot of four charts of
// 1,000,000 points each whose time axes are kept in step (target below 50 ms).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include "ChartTestFiles.h"
#include "charts/CChartCtrl.h"
#include "charts/CChartViewDlg.h"
#include "projects/MeasKind.h"

namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir folder;
  return folder;
}

// A load recording of twelve active channels at 100 Hz, written once.
QString LoadRecording(unsigned samples) {
  const QString path = Folder().filePath(QStringLiteral("load.TML"));
  if (QFile::exists(path)) return path;
  charttest::WriteLoadFile(path, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, samples, [](int ch, unsigned i) {
    return 500 + ch * 20 + static_cast<int>(40 * std::sin(i * 0.001 * (ch + 1)));
  });
  return path;
}

void BM_TwelveChannelLoadChartBuildAndFirstDraw(benchmark::State& state) {
  MEASUREMENTREF ref;
  ref.kind = MEASKIND_LOAD_MEAS;
  ref.path = LoadRecording(600000);
  ref.measName = QStringLiteral("bench");
  for (auto _ : state) {
    CChartViewDlg view(ref);
    view.resize(1300, 800);
    view.GetChart().replot(QCustomPlot::rpImmediateRefresh);
    benchmark::DoNotOptimize(view.GetChart().GetSeriesCount());
  }
}
BENCHMARK(BM_TwelveChannelLoadChartBuildAndFirstDraw)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplotOfFourSyncedCharts(benchmark::State& state) {
  std::vector<std::unique_ptr<CChartCtrl>> charts;
  std::vector<double> x(1000000);
  std::vector<double> y(1000000);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = i * 0.001;
    y[i] = std::sin(i * 0.0005) + 0.1 * std::sin(i * 0.37);
  }
  for (int c = 0; c < 4; ++c) {
    auto chart = std::make_unique<CChartCtrl>(nullptr, 1000 + c);
    chart->resize(1300, 250);
    CChartCtrl::AddPoints(chart->CreateLineSeries(QStringLiteral("a"), 0, 1, 0), x.data(), y.data(), x.size());
    chart->GetBottomAxis()->setRange(0, 1000);
    chart->GetLeftAxis()->setRange(-1.2, 1.2);
    chart->replot();
    charts.push_back(std::move(chart));
  }
  double from = 0;
  for (auto _ : state) {
    from = from > 500 ? 0 : from + 10;
    for (auto& chart : charts) {
      chart->GetBottomAxis()->setRange(from, from + 500);
      chart->RefreshCtrl();
    }
  }
}
BENCHMARK(BM_ReplotOfFourSyncedCharts)->Unit(benchmark::kMillisecond);

}  // namespace
