// The CSV export of a 60 s safeties test (acceleration 6000 samples/s, load 1000 samples/s):
// 360,000 lines written to a file. Target: below 1.5 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "nadr/eval/CNadrEval.h"
#include "nadr/view/NadrTestCsvExport.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "BenchSafetiesFiles.h"

namespace {

// Writing and loading the test files stays outside the loop, so that the time is that of the
// export alone.
void BM_SixtySecondSafetiesTestAsCsv(benchmark::State& state) {
  QTemporaryDir dir;
  SINGLENADRTESTITEM test;
  if (!benchsafeties::WriteSixtySecondTest(dir.path(), test.accelFile, test.loadFile))
    return state.SkipWithError("test files could not be written");
  CNadrEval eval;
  eval.numbers.ropeCount = 4.0;
  eval.suspensionRatio = 2.0;
  if (!eval.LoadAccelFile(test.accelFile, 0, 3, nullptr) || !eval.LoadLoadFile(test.loadFile, 1))
    return state.SkipWithError("test files could not be loaded");
  const CSVSEPARATORS separators{QStringLiteral(";"), QStringLiteral(",")};
  for (auto _ : state) {
    QString error;
    // Each iteration writes to the same path, so later ones meet the file of the one before; the
    // folder goes with `dir` at the end.
    if (!WriteNadrTestCsv(dir.filePath("test.csv"), test, eval, 0, 1, 19, separators, error))
      return state.SkipWithError(qPrintable(error));
  }
  // Taken from the loaded row 0, not counted in the written file: 60 s at 6000 samples/s give
  // 360,000.
  state.counters["lines"] = eval.channels.rowCount[0];
}
BENCHMARK(BM_SixtySecondSafetiesTestAsCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
