// Opening an acceleration recording in the ride view as a user meets it: 1,000,000 samples
// × 3 axes (a good quarter of an hour at 1000 Hz) and an hour at 1000 Hz (3,600,000 × 3).
//
// BM_RideViewOpenToDrawnCharts opens the view the way the main window does (SetMeasurement,
// OnInitDialog, shown in a 1366×768 window, the evaluation bodies installed) and runs the
// event loop until each of the three axis charts has painted itself with every sample: the
// time from the open request to that paint, beside a plain read of the file (anchor_ms).
// Its counters are medians over the opens: init_ms (until OnInitDialog returned),
// first_chart_ms (the first of the three painted) and drawn_ms (all three painted; the
// benchmark's own time is the mean of the same spans).
// BM_RideLoaderWithGravityTurn is the loader alone, on the calling thread.
//
// With RIDE_VIEW_SHOTS=DIR the first open of each size also saves the window and each axis
// chart as it was drawn (DIR/open-<samples>-window.png, DIR/open-<samples>-chart<k>.png), to
// compare the pixels of two builds.
#include "BenchPaintEnd.h"
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>

#include "BenchPlainRead.h"
#include "RideTestFiles.h"
#include "charts/CChartCtrl.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideLoaders.h"

namespace {

// Records − 0.2 s reach the engine: 1,000,200 records give 1,000,000 samples.
std::uint32_t RecordsFor(std::uint32_t samples) { return samples + 200; }

// A recording with `samples` samples a channel after the loader's cut, made once per size.
const QString& BenchRecording(std::uint32_t samples) {
  static QTemporaryDir dir;
  static std::map<std::uint32_t, QString> paths;
  QString& path = paths[samples];
  if (!path.isEmpty()) return path;
  const std::uint32_t records = RecordsFor(samples);
  const QString file = dir.filePath(QStringLiteral("ride-%1.tml").arg(samples));
  std::vector<double> x(records), y(records), z(records);
  for (std::uint32_t i = 0; i < records; ++i) {
    const double t = i / 1000.0;
    x[i] = 0.3 + 0.05 * std::sin(t * 37.0);
    y[i] = -0.2 + 0.04 * std::sin(t * 23.0);
    z[i] = ridetest::kGravity + 0.6 * std::sin(t * 0.05);
  }
  if (ridetest::WriteVR3Samples(file, 0x7, x, y, z, std::vector<double>(6 * std::size_t{records}, 0.0))) path = file;
  return path;
}

void BM_RideLoaderWithGravityTurn(benchmark::State& state) {
  const auto samples = static_cast<std::uint32_t>(state.range(0));
  const QString& path = BenchRecording(samples);
  for (auto _ : state) {
    CRideEvaluator engine;
    const RIDELOADRESULT result = LoadVR3Recording(engine, path, {});
    if (!result.bLoaded || engine.m_nCountZ != samples) state.SkipWithError("recording not loaded");
    benchmark::DoNotOptimize(engine.m_pAccZ.get());
  }
}
BENCHMARK(BM_RideLoaderWithGravityTurn)->ArgName("samples")->Arg(1000000)->Arg(3600000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The three axis charts of the view (X, Y, Z: time charts 1..3).
constexpr std::array<int, 3> kAxisCharts = {1, 2, 3};

// Watches the axis charts of one view and ends the event loop once each has painted itself
// holding `samples` points; the end is taken after that paint has returned.
class CDrawnWatch : public QObject {
public:
  CDrawnWatch(CMorvaskViewDlg& view, int samples, QEventLoop& loop) : m_samples(samples), m_loop(loop) {
    for (std::size_t k = 0; k < kAxisCharts.size(); ++k) {
      m_charts[k] = view.TimeChart(kAxisCharts[k]);
      if (m_charts[k]) m_charts[k]->installEventFilter(this);
    }
  }
  bool Drawn() const { return m_drawn == static_cast<int>(kAxisCharts.size()) && m_ended; }
  std::chrono::steady_clock::time_point firstPaint{}, end{};

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    for (std::size_t k = 0; k < m_charts.size(); ++k) {
      CChartCtrl* chart = m_charts[k];
      if (watched != chart || m_painted[k] || chart->graphCount() == 0 || chart->graph(0)->dataCount() != m_samples) continue;
      m_painted[k] = true;
      if (m_drawn++ == 0) firstPaint = std::chrono::steady_clock::now();
      if (m_drawn == static_cast<int>(kAxisCharts.size())) {
        EndAfterThisPaint(this, end, m_ended, m_loop);
      }
    }
    return false;
  }

private:
  int m_samples;
  QEventLoop& m_loop;
  std::array<QPointer<CChartCtrl>, kAxisCharts.size()> m_charts{};
  std::array<bool, kAxisCharts.size()> m_painted{};
  int m_drawn = 0;
  bool m_ended = false;
};

void SaveShots(QWidget& window, CMorvaskViewDlg& view, std::uint32_t samples) {
  const QString dir = qEnvironmentVariable("RIDE_VIEW_SHOTS");
  if (dir.isEmpty() || !QDir().mkpath(dir)) return;
  const QString stem = QDir(dir).filePath(QStringLiteral("open-%1").arg(samples));
  window.grab().save(stem + QStringLiteral("-window.png"));
  for (int k : kAxisCharts)
    if (CChartCtrl* chart = view.TimeChart(k)) chart->grab().save(stem + QStringLiteral("-chart%1.png").arg(k));
}

void BM_RideViewOpenToDrawnCharts(benchmark::State& state) {
  const auto samples = static_cast<std::uint32_t>(state.range(0));
  const QString& path = BenchRecording(samples);
  if (path.isEmpty()) {
    state.SkipWithError("the recording could not be written");
    return;
  }
  InstallEvaluationBodies();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  };
  // The main window's place for the view, shown before the open as the program's is.
  QWidget window;
  auto* layout = ShowMainWindowPlace(window);

  std::vector<double> anchor, init, first, drawn;
  bool shot = false;
  for (auto _ : state) {
    const auto r0 = Clock::now();
    if (!benchread::ReadIntoNew(path)) {
      state.SkipWithError("the plain read failed");
      return;
    }
    anchor.push_back(ms(r0, Clock::now()));

    QEventLoop loop;
    const auto t0 = Clock::now();
    auto view = std::make_unique<CMorvaskViewDlg>(&window);
    MEASUREMENTREF ref;
    ref.path = path;
    ref.kind = 7;
    view->SetMeasurement(ref);
    view->OnInitDialog();
    layout->addWidget(view.get());
    view->show();
    const auto t1 = Clock::now();
    CDrawnWatch watch(*view, static_cast<int>(samples), loop);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a view that never draws fails
    loop.exec();
    if (!watch.Drawn()) {
      state.SkipWithError("the view did not draw the three charts");
      return;
    }
    init.push_back(ms(t0, t1));
    first.push_back(ms(t0, watch.firstPaint));
    drawn.push_back(ms(t0, watch.end));
    state.SetIterationTime(drawn.back() / 1e3);
    if (!shot) SaveShots(window, *view, samples);
    shot = true;
    // The close is not the open's: the view goes (stopping its evaluation) outside the time.
    view.reset();
    QApplication::processEvents();
  }
  state.counters["anchor_ms"] = benchpaired::Median(anchor);
  state.counters["init_ms"] = benchpaired::Median(init);
  state.counters["first_chart_ms"] = benchpaired::Median(first);
  state.counters["drawn_ms"] = benchpaired::Median(drawn);
}
BENCHMARK(BM_RideViewOpenToDrawnCharts)->ArgName("samples")->Arg(1000000)->Arg(3600000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
