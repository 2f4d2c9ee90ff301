// The brake tests of one inspection: ten emergency- and machine-brake tests and two
// unintended-movement tests, each a 30 s recording at 6000 samples/s with its derived rows,
// evaluated one after the other as the view's evaluation thread does (target: under 3 s).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"

namespace {

constexpr double kBrakeTestsRate = 6000.0;

std::unique_ptr<CNadrEval> BrakeTest(double speed, double runTime, unsigned seed) {
  SIMKINEMATICS script;
  script.restBefore = 6.0;
  script.speed = speed;
  script.runTime = runTime;
  script.deceleration = 2.0;
  script.restAfter = 30.0 - 6.0 - speed - runTime - speed / 2.0;
  std::vector<double> a = SimVerticalAcceleration(script, kBrakeTestsRate, seed);
  auto eval = std::make_unique<CNadrEval>();
  const int n = static_cast<int>(a.size());
  eval->AllocChannel(0, n, 1.0 / kBrakeTestsRate);
  std::copy(a.begin(), a.end(), eval->Row(0));
  eval->DeriveAccelRows(0);
  eval->numbers.weightCar = 1000.0;
  eval->numbers.weightCW = 1450.0;
  eval->numbers.ratedLoad = 1000.0;
  eval->numbers.ratedSpeed = 1.0;
  eval->testLoadFactor = 1.25;
  eval->suspensionRatio = 1.0;
  eval->paramsSet = true;
  return eval;
}

void BM_EvaluateTwelveBrakeTests(benchmark::State& state) {
  std::vector<std::pair<std::uint8_t, std::unique_ptr<CNadrEval>>> tests;
  for (unsigned i = 0; i < 10; ++i)
    tests.emplace_back(i % 2 == 0 ? NADRTEST_EMERGENCY_BRAKE : NADRTEST_MACHINE_BRAKE, BrakeTest(1.0, 3.0, 20 + i));
  for (unsigned i = 0; i < 2; ++i) tests.emplace_back(NADRTEST_UIM, BrakeTest(0.5, 0.0, 40 + i));
  for (auto _ : state) {
    int results = 0;
    for (auto& [code, eval] : tests) results += eval->Evaluate(code) ? 1 : 0;
    if (results != 12) state.SkipWithError("a test gave no result");
    benchmark::DoNotOptimize(results);
  }
}
BENCHMARK(BM_EvaluateTwelveBrakeTests)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
