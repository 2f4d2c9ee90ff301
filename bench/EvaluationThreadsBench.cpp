// Whole evaluations of a long recording on one core: the ride evaluation with spectral peaks
// (mode 2) and the ISO weighting evaluation (mode 3) of 10 minutes × 3 axes at 1000 Hz with
// 20 travels. The peak resident size of the process is reported as a counter (MB).
// tests/tools/evaluation_pipeline_bench.py times the same filters, running r.m.s. and A95 with
// numpy/scipy for comparison.
#include <benchmark/benchmark.h>
#include <sys/resource.h>


#include "BenchRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"

namespace {

using benchride::kSamples;
using benchride::MakeRide;
using benchride::RIDE;

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BM_Evaluation(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  const RIDE ride = MakeRide();
  CRideEvaluator e;
  e.Allocate(kSamples);
  for (auto _ : state) {
    state.PauseTiming();
    benchride::LoadRide(e, ride, mode);
    state.ResumeTiming();
    // Run on this thread: the time of the evaluation alone.
    const int result = mode <= 2 ? RideEvaluationThread(&e) : IsoWeightingThread(&e);
    if (result != 1) state.SkipWithError("evaluation failed");
  }
  state.counters["travels"] = e.m_nTravels;
  state.counters["peak_rss_MB"] = PeakResidentMb();
}
BENCHMARK(BM_Evaluation)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
