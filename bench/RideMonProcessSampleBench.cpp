// Cost of the ride monitor's sample processing over a one-hour recording at 200 Hz: travels
// up and down with one door (closed and open signals, open between the travels), four rope
// loads and a debounce of 4 samples. One 40-s cycle is generated and fed 90 times.
// Target: at least 2 million samples per second in a release build.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "RideMonRideFixture.h"
#include "rideanalyser/RideMonSample.h"

namespace {

constexpr int kRideMonBenchRate = 200;
constexpr long kRideMonBenchCycles = 90;

std::vector<RIDEMONSAMPLEIN> RideMonBenchCycle() {
  std::vector<RIDEMONSAMPLEIN> cycle;
  for (const double sign : {1.0, -1.0}) {
    const ridemontest::RIDESAMPLES ride = ridemontest::GenerateRide(ridemontest::Travel(sign, 5.0, 4.0), kRideMonBenchRate);
    const long n = static_cast<long>(ride.accel.size());
    const long rest = 5 * kRideMonBenchRate;
    for (long k = 0; k < n + 3 * kRideMonBenchRate; ++k) {
      RIDEMONSAMPLEIN in;
      in.z = static_cast<std::int16_t>(std::lround((k < n ? ride.accel[static_cast<std::size_t>(k)] : 0.0) *
                                                   RIDEMON_XY_COUNTS_PER_MS2));
      in.x = static_cast<std::int16_t>(k % 7 - 3);
      in.y = static_cast<std::int16_t>(k % 5 - 2);
      // Open until 2 s before the motion, closing for 1 s, closed until 1 s after the stop,
      // opening for 1 s, then open.
      const bool closed = k >= rest - kRideMonBenchRate && k < n - rest + kRideMonBenchRate;
      const bool moving = (k >= rest - 2 * kRideMonBenchRate && k < rest - kRideMonBenchRate) ||
                          (k >= n - rest + kRideMonBenchRate && k < n - rest + 2 * kRideMonBenchRate);
      in.inputs = closed ? 0x1 : moving ? 0 : 0x2;
      in.ropeLoads.fill(RIDEMON_NO_LOAD);
      for (int r = 0; r < 4; ++r) in.ropeLoads[static_cast<std::size_t>(r)] = static_cast<std::int16_t>(250 + (k + r) % 3);
      cycle.push_back(in);
    }
  }
  return cycle;
}

void BM_RideMonProcessSampleHour(benchmark::State& state) {
  const std::vector<RIDEMONSAMPLEIN> cycle = RideMonBenchCycle();
  RIDEMONCONFIG config;
  config.noOfDoors = 1;
  config.doors[0].closedPort = 1;
  config.doors[0].openPort = 2;
  config.doors[0].openingTime = 1.0f;
  config.debounceFrame = 4;
  config.ropeChannels = 4;
  long samples = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool ready = RideMonInit(config);
    state.ResumeTiming();
    if (!ready) {
      state.SkipWithError("RideMonInit failed");
      break;
    }
    std::uint64_t all = 0;
    for (long c = 0; c < kRideMonBenchCycles; ++c) {
      for (RIDEMONSAMPLEIN in : cycle) all |= RideMonProcessSample(in);
    }
    benchmark::DoNotOptimize(all);
    samples += kRideMonBenchCycles * static_cast<long>(cycle.size());
  }
  RideMonFree();
  state.counters["samples/s"] = benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RideMonProcessSampleHour)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
