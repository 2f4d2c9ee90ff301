// Cost of evaluating one ride-monitor travel: a 60-s record at 500 Hz with a generated
// jerk-limited travel, fed into a slot and evaluated with its nine band spectra.
// Target: under 30 ms.
#include <benchmark/benchmark.h>

#include "RideMonTravelEvalFixture.h"
#include "rideanalyser/RideMonEval.h"

namespace {

void BM_RideMonEvaluateTravel(benchmark::State& state) {
  const int rate = 500;
  // 10 s rest, the travel with 30 s of constant speed, rest to 60 s.
  const ridemontest::FEDRIDE ride =
      ridemontest::MakeFedRide(ridemontest::Travel(1.0, 10.0, 30.0, 1.0, 0.8, 1.0), rate);
  if (!RideMonEvalInit(rate, 70, 20.0, 10.0, -1.0)) {
    state.SkipWithError("init failed");
    return;
  }
  for (auto _ : state) {
    const std::uint8_t slot = ride.Feed(rate, 5.0);
    const bool evaluated = RideMonEvaluateSlot(slot);
    RideMonEval().evalSlots[slot].busy = 0;
    if (!evaluated || RideMonEval().travelEval[slot].phaseCount != 1) {
      state.SkipWithError("the travel was not evaluated");
      break;
    }
  }
  RideMonEvalFree();
}
BENCHMARK(BM_RideMonEvaluateTravel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
