// One inspection test made ready for evaluation: the evaluation object built and a 60 s
// safeties test loaded (acceleration file with 6000 samples/s on the vertical channel, load
// file with 1000 samples/s), with every derived row. Target: below 200 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "nadr/eval/CNadrEval.h"
#include "BenchSafetiesFiles.h"

namespace {

struct TESTFILES {
  QTemporaryDir dir;
  QString accel;
  QString load;

  TESTFILES() {
    if (!benchsafeties::WriteSixtySecondTest(dir.path(), accel, load)) accel.clear();
  }
};

const TESTFILES& Files() {
  static const TESTFILES files;
  return files;
}

void LoadTest(benchmark::State& state, CNadrEval& eval) {
  eval.numbers.ropeCount = 4.0;
  eval.suspensionRatio = 2.0;
  eval.paramsSet = true;
  bool overflow = false;
  const bool loaded = eval.LoadAccelFile(Files().accel, 0, 3, &overflow) &&
                      eval.LoadAccelFile(Files().accel, 14, 1, nullptr) && eval.LoadLoadFile(Files().load, 1);
  if (!loaded) state.SkipWithError("loading failed");
  benchmark::DoNotOptimize(eval.channels.rowCount[8]);
}

// A fresh object per test, as the views make them: includes the first touch of about 19 MB
// of rows.
void BM_BuildAndLoadSixtySecondTest(benchmark::State& state) {
  if (Files().accel.isEmpty()) return state.SkipWithError("test files could not be written");
  for (auto _ : state) {
    CNadrEval eval;
    LoadTest(state, eval);
  }
}
BENCHMARK(BM_BuildAndLoadSixtySecondTest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same test loaded again into one object (its rows' buffers reused): reading,
// converting, filtering and fitting alone.
void BM_ReloadSixtySecondTest(benchmark::State& state) {
  if (Files().accel.isEmpty()) return state.SkipWithError("test files could not be written");
  CNadrEval eval;
  for (auto _ : state) LoadTest(state, eval);
}
BENCHMARK(BM_ReloadSixtySecondTest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
