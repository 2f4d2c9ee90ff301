// Cost of the ride monitor's band spectra for one evaluated travel: nine averaged spectra
// (three axes of three segments) of a 60-s travel at 500 Hz, with the work arrays of one
// evaluation slot. Target: under 5 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "rideanalyser/RideMonBands.h"

namespace {

void BM_RideMonNineBandSpectra(benchmark::State& state) {
  const int n = 60 * 500;
  std::vector<std::vector<double>> axes(3, std::vector<double>(n));
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < n; ++i)
      axes[a][i] = std::sin(0.05 * (a + 1) * i) + 0.2 * std::sin(0.61 * i) + 0.01 * (i % 13);
  std::vector<double> accumulator(4096), work(RIDEMON_MAX_SEGMENT), window(RIDEMON_MAX_SEGMENT),
      ones(RIDEMON_MAX_SEGMENT), band(10);
  for (auto _ : state) {
    for (int segment = 0; segment < 3; ++segment)
      for (const std::vector<double>& axis : axes)
        benchmark::DoNotOptimize(RideMonWelchSpectrum(axis.data(), n, RIDEMON_SPECTRUM_AMPLITUDE, band.data(), 10,
                                                      accumulator.data(), work.data(), window.data(),
                                                      ones.data(), 1.0 / 500.0, 10.0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RideMonNineBandSpectra)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
