// The engine's per-recording numeric work: designing the filter set, one weighting chain
// and the running r.m.s. over a 30-minute recording at 1000 Hz.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "evaluation/IsoFilterSet.h"
#include "evaluation/SignalStatistics.h"

namespace {

// Times the numeric functions on a synthetic acceleration signal that is the same in every run.
// Inputs and output buffers are prepared before the loops, so the timings leave out their
// creation. DoNotOptimize keeps the compiler from dropping results that nothing reads. The 1800000
// samples are 30 * 60 s at 1000 Hz; some benchmarks take a fraction of them.
constexpr int kSamples = 1800000;

std::vector<double> Recording(int n) {
  std::vector<double> x(n);
  unsigned state = 1;
  for (int i = 0; i < n; ++i) {
    // A linear congruential generator that relies on unsigned wrap-around at 2^32. Dividing by
    // 2^32 and subtracting 0.5 gives noise in [-0.5, 0.5), scaled to at most 0.025 either way. The
    // first state is 1015568748, so x[0] is about 9.81 - 0.0132 = 9.7968.
    state = 1664525u * state + 1013904223u;
    x[i] = 9.81 + 0.3 * std::sin(0.0123 * i) + 0.05 * (state / 4294967296.0 - 0.5);
  }
  return x;
}

void BM_DesignFilters(benchmark::State& state) {
  ISOFILTERSET set;
  for (auto _ : state) {
    DesignFilters(1000.0, set);
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_DesignFilters);

void BM_WeightingChain(benchmark::State& state) {
  const std::vector<double> input = Recording(kSamples);
  ISOFILTERSET set;
  DesignFilters(1000.0, set);
  std::vector<double> in(kSamples), temp(kSamples), out(kSamples);
  for (auto _ : state) {
    // The chain receives in as a writable buffer, so it is refilled before each pass, with the
    // clock stopped, and all passes filter the same samples.
    state.PauseTiming();
    in = input;
    state.ResumeTiming();
    ApplyFilterChain(in.data(), temp.data(), out.data(), set, kSamples, "iso_z");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_WeightingChain)->Unit(benchmark::kMillisecond);

void BM_RunningRms(benchmark::State& state) {
  const std::vector<double> z = Recording(static_cast<int>(state.range(0)));
  std::vector<double> out(z.size());
  for (auto _ : state) {
    RunningRms(nullptr, nullptr, z.data(), static_cast<int>(z.size()), out.data(), 1, 0.5, 0.001);
    benchmark::DoNotOptimize(out.data());
  }
  // The sample count is the N of the linear fit, which needs the three lengths 450000, 900000 and
  // 1800000 registered below.
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RunningRms)
    ->Arg(kSamples / 4)
    ->Arg(kSamples / 2)
    ->Arg(kSamples)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

void BM_RunningRmsVector(benchmark::State& state) {
  const std::vector<double> a = Recording(kSamples);
  std::vector<double> out(kSamples);
  for (auto _ : state) {
    // One buffer serves as all three axes, so the inputs take 14.4 MB of memory instead of the
    // 43.2 MB of separate axes.
    RunningRms(a.data(), a.data(), a.data(), kSamples, out.data(), 2, 0.5, 0.001);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RunningRmsVector)->Unit(benchmark::kMillisecond);

// The moving least-squares line of the travel detection (1 s) and the jerk's slope (0.5 s).
void BM_MovingLineFit(benchmark::State& state) {
  const std::vector<double> z = Recording(kSamples / 3);
  std::vector<double> time(z.size()), out(z.size());
  // The time axis must advance by the same 0.001 s that is passed to both functions as the sample
  // step.
  for (std::size_t i = 0; i < time.size(); ++i) time[i] = i * 0.001;
  for (auto _ : state) {
    if (state.range(0) == 0)
      MovingLineFit(z.data(), time.data(), static_cast<int>(z.size()), out.data(), 0.001);
    else
      MovingSlope(z.data(), time.data(), static_cast<int>(z.size()), out.data(), 0.001, 0.5);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MovingLineFit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
