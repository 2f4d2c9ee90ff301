// The fit and save of one 60 s test file cut from a unit's recording, as the inspection
// page's downloads do it for every test: reload, channels fitted to the test's duration
// (0.02 % of clock drift: 12 fast samples, 2 of the others), date moved, saved. Target:
// below 50 ms per test.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "nadr/units/NadrTestFileCut.h"
#include "sim/CSimNadrTestSet.h"

namespace {

constexpr double kCutBenchSeconds = 60.0;
constexpr double kCutBenchDrift = 1.0002;

struct CUTBENCHFILES {
  QTemporaryDir dir;
  QString accel, load, work;

  CUTBENCHFILES() {
    SIMACCELFILE accelSpec;
    accelSpec.vertical.assign(static_cast<std::size_t>(kCutBenchSeconds * 6000.0), 0.5);
    SIMLOADFILE loadSpec;
    loadSpec.load.assign(static_cast<std::size_t>(kCutBenchSeconds * 1000.0), 800.0);
    loadSpec.singleChannel = true;
    accel = dir.filePath("accel.TML");
    load = dir.filePath("load.TML");
    work = dir.filePath("work.TML");
    if (!SimWriteAccelFile(accel, accelSpec) || !SimWriteLoadFile(load, loadSpec)) accel.clear();
  }
};

const CUTBENCHFILES& CutBenchFiles() {
  static const CUTBENCHFILES files;
  return files;
}

void FitAndSave(benchmark::State& state, const QString& source, NADRFILEFIX (*fix)(const QString&, double, std::uint64_t)) {
  const CUTBENCHFILES& files = CutBenchFiles();
  if (files.accel.isEmpty()) return state.SkipWithError("test files could not be written");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(files.work);
    const bool copied = QFile::copy(source, files.work);
    state.ResumeTiming();
    if (!copied || !fix(files.work, kCutBenchSeconds * kCutBenchDrift, 120000).saved)
      return state.SkipWithError("the file was not fitted and saved");
  }
}

void BM_FitAndSaveAccelFile(benchmark::State& state) { FitAndSave(state, CutBenchFiles().accel, &NadrFixAccelFile); }
BENCHMARK(BM_FitAndSaveAccelFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitAndSaveLoadFile(benchmark::State& state) { FitAndSave(state, CutBenchFiles().load, &NadrFixLoadFile); }
BENCHMARK(BM_FitAndSaveLoadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
