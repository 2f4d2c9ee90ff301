// Costs of the spectral and FIR functions on record lengths the ride view meets: a 1,000,000
// sample record at N = 8192, one 121-tap design, and filtering three axes of 1,000,000 samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "evaluation/FirFilter.h"
#include "evaluation/RemezDesign.h"
#include "evaluation/FftAnalysis.h"

namespace {

// Measures spectrum, filter design and filtering on a generated record of two sines and a cosine
// whose phase factor restarts every 977 samples. The record is deterministic, so runs are
// comparable. Buffers and the design's parameter line are made before the loops and stay out of
// the timings. DoNotOptimize keeps the return values alive, and ClobberMemory makes the compiler
// treat the output buffers as read.
std::vector<double> Record(int count) {
  std::vector<double> x(count);
  for (int i = 0; i < count; ++i) x[i] = std::sin(0.01 * i) + 0.3 * std::sin(0.37 * i) + 0.1 * std::cos(0.0001 * i * double(i % 977));
  return x;
}

void BM_WelchSpectrum(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Record(1000000);
  // Half the segment length: 4096 values for N = 8192.
  std::vector<double> out(n / 2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeWelchSpectrum(x.data(), static_cast<int>(x.size()), n, out.data(), 0, 0.001));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_WelchSpectrum)->Arg(8192)->Unit(benchmark::kMillisecond);

void BM_RemezDesign121(benchmark::State& state) {
  const std::string line = FirParameterLine(true, 1000.0f, 40.0);
  double h[FIR_MAX_COEFFICIENTS];
  for (auto _ : state) {
    // Set again in each pass to the capacity of h, so that no count left by one design can limit
    // the next.
    int taps = FIR_MAX_COEFFICIENTS;
    benchmark::DoNotOptimize(RemezDesign(line, taps, h));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RemezDesign121)->Unit(benchmark::kMillisecond);

void BM_FilterFirThreeAxes(benchmark::State& state) {
  const std::vector<double> x = Record(1000000);
  std::vector<double> out(x.size());
  for (auto _ : state) {
    for (int axis = 0; axis < 3; ++axis)
      benchmark::DoNotOptimize(FilterFir(x.data(), out.data(), static_cast<int>(x.size()), true, 0.001, 40.0));
    benchmark::ClobberMemory();
  }
  // Each iteration filters the record three times, so it counts as 3,000,000 samples in the
  // reported rate.
  state.SetItemsProcessed(state.iterations() * 3 * static_cast<int64_t>(x.size()));
}
BENCHMARK(BM_FilterFirThreeAxes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
