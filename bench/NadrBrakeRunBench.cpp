// The brake run analysis of a 60 s brake recording at 6000 samples/s with three upward runs
// (target: under 300 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "sim/CSimNadrTestSet.h"

namespace {

// Times the analysis alone: the recording is simulated and its rows derived once, before the loop.
void BM_AnalyseBrakeRun(benchmark::State& state) {
  constexpr double dt = 1.0 / 6000.0;
  SIMKINEMATICS script;
  script.restBefore = 4.0;
  script.speed = 1.0;
  script.runTime = 3.0;
  script.deceleration = 2.0;
  // Brings each run to 20 s, so that three make the 60 s: 4 s rest, 1 s speeding up, 3 s travel,
  // 0.5 s braking (1.0 / 2.0), 11.5 s rest.
  script.restAfter = 11.5;
  std::vector<double> recording;
  for (unsigned run = 0; run < 3; ++run) {
    // A seed of its own for each run: 11, 12, 13.
    const std::vector<double> a = SimVerticalAcceleration(script, 1.0 / dt, 11 + run);
    recording.insert(recording.end(), a.begin(), a.end());
  }
  const int n = static_cast<int>(recording.size());
  CNadrEval eval;
  eval.AllocChannel(0, n, dt);
  std::copy(recording.begin(), recording.end(), eval.Row(0));
  eval.DeriveAccelRows(0);
  eval.AllocChannel(12, n, dt);
  eval.AllocChannel(13, n, dt);
  // Taken after DeriveAccelRows, so that it holds the row as derived; each iteration starts from
  // this copy, whatever the analysis before it left in row 6.
  const std::vector<double> row6(eval.Row(6), eval.Row(6) + n);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(row6.begin(), row6.end(), eval.Row(6));
    state.ResumeTiming();
    const bool ok = eval.AnalyseBrakeRun(eval.Row(0), eval.Row(7), eval.Row(6), eval.Row(12), eval.Row(13),
                                         eval.Row(9), eval.Row(8), n, eval.brake, dt, 1000.0, 1450.0, 0.0, 1000.0,
                                         0.0, 1.0, 1.25, 1.0);
    // Any other count than the three runs joined above would mean that different work was timed.
    if (!ok || eval.brake.runCount != 3) state.SkipWithError("analysis failed");
    benchmark::DoNotOptimize(eval.brake);
  }
}
BENCHMARK(BM_AnalyseBrakeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
