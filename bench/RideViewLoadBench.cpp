// Loading an acceleration recording of 1,000,000 samples × 3 axes (a good quarter of an hour
// at 1000 Hz; an hour at the ride monitor's rates) into the ride view: the loader with the
// gravity turn, and the view opened on it: the view told its recording, the loader, and the
// drawing of the three raw axes, beside a plain read of the file (anchor_ms). The view's
// steps are shown apart: set_ms, load_ms and charts_ms (means).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <memory>

#include "BenchPlainRead.h"
#include "RideTestFiles.h"
#include "charts/CChartCtrl.h"
#include "evaluation/CRideEvaluator.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideLoaders.h"

namespace {

// n = records − 0.2 s: 1,000,000 samples reach the engine.
constexpr std::uint32_t kBenchRecords = 1000200;

const QString& BenchRecording() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString file = dir.filePath(QStringLiteral("hour.tml"));
    std::vector<double> x(kBenchRecords), y(kBenchRecords), z(kBenchRecords);
    for (std::uint32_t i = 0; i < kBenchRecords; ++i) {
      const double t = i / 1000.0;
      x[i] = 0.3 + 0.05 * std::sin(t * 37.0);
      y[i] = -0.2 + 0.04 * std::sin(t * 23.0);
      z[i] = ridetest::kGravity + 0.6 * std::sin(t * 0.05);
    }
    return ridetest::WriteVR3Samples(file, 0x7, x, y, z, std::vector<double>(6 * kBenchRecords, 0.0)) ? file : QString();
  }();
  return path;
}

void BM_RideLoaderWithGravityTurn(benchmark::State& state) {
  const QString& path = BenchRecording();
  for (auto _ : state) {
    CRideEvaluator engine;
    const RIDELOADRESULT result = LoadVR3Recording(engine, path, {});
    if (!result.bLoaded || engine.m_nCountZ != 1000000) state.SkipWithError("recording not loaded");
    benchmark::DoNotOptimize(engine.m_pAccZ.get());
  }
}
BENCHMARK(BM_RideLoaderWithGravityTurn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RideViewLoadAndRawCharts(benchmark::State& state) {
  const QString& path = BenchRecording();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  double set = 0.0, load = 0.0, charts = 0.0;
  int runs = 0;
  benchpaired::Run(
      state, [&] { return benchread::ReadIntoNew(path); },
      [&] {
        QWidget main;
        auto* view = new CMorvaskViewDlg(&main);
        MEASUREMENTREF ref;
        ref.path = path;
        ref.kind = 7;
        const auto t0 = Clock::now();
        view->SetMeasurement(ref);
        view->resize(1400, 900);
        const auto t1 = Clock::now();
        const RIDELOADRESULT result = LoadVR3Recording(view->Engine(), path, {});
        const auto t2 = Clock::now();
        for (int axis = 1; axis <= 3; ++axis)
          view->PlotQuantity(axis, axis, 2, QStringLiteral("m/s²"), 1.0, 0, QStringLiteral("a"));
        benchmark::DoNotOptimize(view->TimeChart(3));
        const auto t3 = Clock::now();
        set += ms(t0, t1);
        load += ms(t1, t2);
        charts += ms(t2, t3);
        ++runs;
        return result.bLoaded;
      });
  if (runs > 0) {
    state.counters["set_ms"] = set / runs;
    state.counters["load_ms"] = load / runs;
    state.counters["charts_ms"] = charts / runs;
  }
}
BENCHMARK(BM_RideViewLoadAndRawCharts)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
