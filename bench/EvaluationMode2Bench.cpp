// The mode-2 ride evaluation beside its numpy/scipy anchor, tests/tools/mode2_pipeline_anchor.py,
// on the same recording (10 minutes x 3 axes at 1000 Hz, 20 travels): the whole evaluation,
// and its steps: on the Z axis one Welch spectrum (N = 8192), the 121-tap FIR low-pass and the
// Wk weighting chain; on all three axes the weighting chains. The recording and the travels the evaluation found
// are written to a file that the script reads; it answers its medians, and each benchmark
// shows its own median, the anchor's and time_ratio (ours / the anchor's: below 1 we are
// faster), and ours_cpu_ms, the processor time of all our threads. Without /usr/bin/python3 with numpy and scipy the anchor is left out.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "BenchPaired.h"
#include "BenchRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/FftAnalysis.h"
#include "evaluation/FirFilter.h"
#include "evaluation/IsoFilterSet.h"

namespace {

using benchride::kRate;
using benchride::kSamples;

const benchride::RIDE& Ride() {
  static const benchride::RIDE ride = benchride::MakeRide();
  return ride;
}

// The anchor's medians in seconds by step ("mode2", "welch", "fir", "chain", "chains"); empty when the
// script could not run.
const std::map<std::string, double>& Anchor() {
  static const std::map<std::string, double> anchor = [] {
    std::map<std::string, double> result;
    CRideEvaluator e;
    e.Allocate(kSamples);
    benchride::LoadRide(e, Ride(), RIDEEVAL_RIDE_PEAKS);
    if (RideEvaluationThread(&e) != 1) return result;
    const int travels = std::clamp(e.m_nTravels, 0, kMaxTravels);
    // n, travels, fs, x, y, z, then start, end, constant-speed start and end per travel.
    std::vector<double> data{double(kSamples), double(travels), double(kRate)};
    for (const auto* axis : {&Ride().x, &Ride().y, &Ride().z}) data.insert(data.end(), axis->begin(), axis->end());
    for (int t = 0; t < travels; ++t) {
      const TRAVELRECORD& r = e.m_travel[t];
      data.insert(data.end(), {double(r.nMoveStart), double(r.nMoveEnd), double(r.nAccEnd), double(r.nDecStart)});
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("ride.f64");
    std::FILE* file = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (file == nullptr) return result;
    const bool written = std::fwrite(data.data(), sizeof(double), data.size(), file) == data.size();
    if (std::fclose(file) != 0 || !written) return result;
    // QUILLON_MODE2_RIDE_COPY names a file that keeps the recording, to time or profile the script alone.
    if (const QString copy = qEnvironmentVariable("QUILLON_MODE2_RIDE_COPY"); !copy.isEmpty()) {
      QFile::remove(copy);
      QFile::copy(path, copy);
    }

    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUILLON_SOURCE_DIR "/tests/tools/mode2_pipeline_anchor.py"), path, QStringLiteral("5")});
    if (!script.waitForFinished(600000) || script.exitCode() != 0) return result;
    // One flat JSON object of numbers.
    const QString text = QString::fromUtf8(script.readAllStandardOutput()).trimmed();
    for (const QString& pair : text.mid(1, text.size() - 2).split(QLatin1Char(','))) {
      const QStringList kv = pair.split(QLatin1Char(':'));
      if (kv.size() != 2) continue;
      QString key = kv[0].trimmed();
      key.remove(QLatin1Char('"'));
      result[key.toStdString()] = kv[1].trimmed().toDouble();
    }
    return result;
  }();
  return anchor;
}

// The processor time of the whole process (every thread) so far.
double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Times `run` (false: failed) per iteration, after an untimed `prepare`, and reports the
// median beside the anchor's step.
template <class Prepare, class Run>
void BesideAnchor(benchmark::State& state, const char* step, Prepare&& prepare, Run&& run) {
  const auto anchor = Anchor().find(step);
  std::vector<double> seconds, processorSeconds;
  for (auto _ : state) {
    prepare();
    const double c0 = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!run()) {
      state.SkipWithError("the step failed");
      return;
    }
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    processorSeconds.push_back(ProcessorSeconds() - c0);
    state.SetIterationTime(seconds.back());
  }
  const double ours = benchpaired::Median(seconds);
  state.counters["ours_ms"] = ours * 1e3;
  // The processor time of all threads: what the step costs when the processors are shared.
  state.counters["ours_cpu_ms"] = benchpaired::Median(processorSeconds) * 1e3;
  if (anchor == Anchor().end()) {
    state.SetLabel("no numpy/scipy anchor");
    return;
  }
  state.counters["numpy_ms"] = anchor->second * 1e3;
  state.counters["time_ratio"] = anchor->second > 0.0 ? ours / anchor->second : 0.0;
}

void BM_Mode2Evaluation(benchmark::State& state) {
  CRideEvaluator e;
  e.Allocate(kSamples);
  BesideAnchor(
      state, "mode2", [&] { benchride::LoadRide(e, Ride(), RIDEEVAL_RIDE_PEAKS); },
      [&] { return RideEvaluationThread(&e) == 1; });
}
BENCHMARK(BM_Mode2Evaluation)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

void BM_WelchSpectrum(benchmark::State& state) {
  std::vector<double> out(4096);
  CWelchWorkspace workspace;
  BesideAnchor(state, "welch", [] {}, [&] {
    return ComputeWelchSpectrum(Ride().z.data(), kSamples, 8192, out.data(), SPECTRUM_AMPLITUDE, 1.0 / kRate,
                                workspace) == WELCH_OK;
  });
}
BENCHMARK(BM_WelchSpectrum)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_Fir121(benchmark::State& state) {
  std::vector<double> out(kSamples);
  BesideAnchor(state, "fir", [] {}, [&] {
    return FilterFir(Ride().z.data(), out.data(), kSamples, true, 1.0 / kRate, 40.0);
  });
}
BENCHMARK(BM_Fir121)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_WeightingChain(benchmark::State& state) {
  ISOFILTERSET set;
  DesignFilters(kRate, set);
  std::vector<double> in(kSamples), temp(kSamples), out(kSamples);
  BesideAnchor(
      state, "chain", [&] { in = Ride().z; },
      [&] { return ApplyFilterChain(in.data(), temp.data(), out.data(), set, kSamples, "iso_z") == 0; });
}
BENCHMARK(BM_WeightingChain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The weightings of the evaluation: Wk on Z, Wd on X and Y, side by side.
void BM_WeightingChainsOfAxes(benchmark::State& state) {
  ISOFILTERSET set;
  DesignFilters(kRate, set);
  std::vector<double> x(kSamples), y(kSamples), z(kSamples), temp(kSamples), wx(kSamples), wy(kSamples),
      wz(kSamples);
  BesideAnchor(
      state, "chains",
      [&] {
        x = Ride().x;
        y = Ride().y;
        z = Ride().z;
      },
      [&] {
        const FILTERCHAINRUN runs[] = {{z.data(), wz.data(), "iso_z"}, {x.data(), wx.data(), "iso_xy"},
                                       {y.data(), wy.data(), "iso_xy"}};
        return ApplyFilterChains(runs, 3, temp.data(), set, kSamples) < 0;
      });
}
BENCHMARK(BM_WeightingChainsOfAxes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
