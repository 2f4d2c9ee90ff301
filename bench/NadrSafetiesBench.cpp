// The safeties analysis of a 40 s safeties test (acceleration at 6000 samples/s, rope load at
// 1000 samples/s) including the emergency-stop filter (target: under 200 ms).
#include <benchmark/benchmark.h>

#include "NadrSafetiesRecording.h"

namespace {

void BM_EvaluateSafeties(benchmark::State& state) {
  using namespace nadrsafetiestest;
  SIMKINEMATICS script = SafetiesScript(0.6);
  script.restAfter = 40.0 - 1.0 - 1.2 - 0.5 - 1.2 / (0.6 * 9.80665);
  script.noise = 0.02;
  CNadrEval eval;
  if (!LoadSafeties(eval, SafetiesRecording(script))) state.SkipWithError("recording not loaded");
  for (auto _ : state) {
    // Every evaluation starts from the rows as loaded, as a change of standard does.
    if (!eval.Evaluate(NADRTEST_SAFETIES) || !eval.safeties.valid) state.SkipWithError("analysis failed");
    benchmark::DoNotOptimize(eval.safeties);
  }
}
BENCHMARK(BM_EvaluateSafeties)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
