// The boundary lines of 98 travels (four lines each) drawn on the ride view's four time
// charts of 1,000,000 points each, with the charts' redraw: the whole command the user waits
// for when choosing "Boundaries of calculation"; then a redraw of the charts with their lines,
// and one without lines for comparison. Target: below 100 ms in a release build.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <cmath>

#include "charts/CChartCtrl.h"
#include "rideview/CMorvaskViewDlg.h"

namespace {

constexpr std::uint32_t kBoundariesBenchSamples = 1000000;
constexpr int kBoundariesBenchTravels = 98;

// The view with four charts of 1,000,000 points and 98 evaluated travels.
struct BOUNDARIESBENCHVIEW {
  QWidget main;
  CMorvaskViewDlg* view = new CMorvaskViewDlg(&main);
  BOUNDARIESBENCHVIEW();
};

BOUNDARIESBENCHVIEW::BOUNDARIESBENCHVIEW() {
  view->OnInitDialog();
  view->resize(1400, 900);
  main.resize(1400, 900);
  CRideEvaluator& e = view->Engine();
  e.Allocate(kBoundariesBenchSamples);
  e.m_dSamplePeriod = 0.001;
  for (std::uint32_t i = 0; i < kBoundariesBenchSamples; ++i) {
    e.m_pAccX[i] = 0.05 * std::sin(i * 0.037);
    e.m_pAccY[i] = 0.04 * std::sin(i * 0.023);
    e.m_pAccZ[i] = 0.6 * std::sin(i * 0.00005);
  }
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = kBoundariesBenchSamples;
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart)
    view->PlotQuantity(chart, RIDEQ_ACC_X + (chart % 3), 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("A"));
  const int32_t step = static_cast<int32_t>(kBoundariesBenchSamples / kBoundariesBenchTravels);
  for (int t = 0; t < kBoundariesBenchTravels; ++t)
    e.m_phases[t] = {t * step + 100, t * step + 2000, t * step + 6000, t * step + 8000};
  e.m_nTravels = kBoundariesBenchTravels;
  e.m_bValid = true;
}

void BM_RideViewBoundariesOfNinetyEightTravels(benchmark::State& state) {
  BOUNDARIESBENCHVIEW bench;
  CMorvaskViewDlg* view = bench.view;
  for (auto _ : state) {
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) view->DrawBoundaries(CMorvaskViewDlg::BOUNDARY_CALCULATION, chart);
    benchmark::DoNotOptimize(view->ChartDef(3).marks[391].pCursor);
  }
  if (!view->ChartDef(3).marks[391].pCursor) state.SkipWithError("lines missing");
}
BENCHMARK(BM_RideViewBoundariesOfNinetyEightTravels)->Unit(benchmark::kMillisecond)->Iterations(5);

// The redraw of the four charts with their 392 lines each (a zoom or a scroll).
void BM_RideViewRedrawWithBoundaries(benchmark::State& state) {
  BOUNDARIESBENCHVIEW bench;
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) bench.view->DrawBoundaries(CMorvaskViewDlg::BOUNDARY_CALCULATION, chart);
  for (auto _ : state)
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) bench.view->TimeChart(chart)->RefreshCtrl();
}
BENCHMARK(BM_RideViewRedrawWithBoundaries)->Unit(benchmark::kMillisecond)->Iterations(5);

// For comparison: the redraw of the four charts without lines.
void BM_RideViewRedrawOfFourCharts(benchmark::State& state) {
  BOUNDARIESBENCHVIEW bench;
  for (auto _ : state)
    for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) bench.view->TimeChart(chart)->RefreshCtrl();
}
BENCHMARK(BM_RideViewRedrawOfFourCharts)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
