// The mode-2 evaluation of the benchmark ride (bench/BenchRide.h) alone, without the numpy/scipy
// anchor, for profiling (perf record) and for comparing two builds run after run:
//   evaluation_mode2_profile [RUNS] [parts [STEP]]
// Without `parts` it evaluates the ride RUNS times and prints the mean wall and processor time
// per run and the least processor time of one run. With `parts` it times single steps on the
// ride's Z axis (or all three axes), each RUNS times on the calling thread's processors:
// slope0.5, slope1, rmsaxes, welch, fir; STEP names one of them.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "BenchRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/FftAnalysis.h"
#include "evaluation/FirFilter.h"
#include "evaluation/SignalStatistics.h"

namespace {

// The processor time of the whole process (every thread) so far.
double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Times `step` runs times unless `only` names another step.
template <class Step>
void TimeStep(const char* name, const char* only, int runs, Step&& step) {
  if (only != nullptr && std::strcmp(only, name) != 0) return;
  double least = 1e9, total = 0.0;
  for (int i = 0; i < runs; ++i) {
    const double c0 = ProcessorSeconds();
    step();
    const double seconds = ProcessorSeconds() - c0;
    least = std::min(least, seconds);
    total += seconds;
  }
  std::printf("%-10s processor ms: least %.2f, mean %.2f\n", name, least * 1e3, total / runs * 1e3);
}

void TimeSteps(const benchride::RIDE& ride, int runs, const char* only) {
  const int n = benchride::kSamples;
  const double dt = 1.0 / benchride::kRate;
  std::vector<double> time(n), out(n), out2(n), spectrum(4096);
  for (int i = 0; i < n; ++i) time[i] = i * dt;
  CWelchWorkspace workspace;
  TimeStep("slope0.5", only, runs, [&] { MovingSlope(ride.z.data(), time.data(), n, out.data(), dt, 0.5); });
  TimeStep("slope1", only, runs, [&] { MovingSlope(ride.z.data(), time.data(), n, out.data(), dt, 1.0); });
  TimeStep("rmsaxes", only, runs, [&] {
    RunningRmsOfAxes(ride.x.data(), ride.y.data(), ride.z.data(), n,
                     {out.data(), out2.data(), out2.data(), out2.data()}, 0.5, dt);
  });
  TimeStep("welch", only, runs, [&] {
    ComputeWelchSpectrum(ride.z.data(), n, 8192, spectrum.data(), SPECTRUM_AMPLITUDE, dt, workspace);
  });
  TimeStep("fir", only, runs, [&] { FilterFir(ride.z.data(), out.data(), n, true, dt, 10.0); });
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const benchride::RIDE ride = benchride::MakeRide();
  if (argc > 2 && std::strcmp(argv[2], "parts") == 0) {
    TimeSteps(ride, runs, argc > 3 ? argv[3] : nullptr);
    return 0;
  }
  CRideEvaluator e;
  e.Allocate(benchride::kSamples);
  double wall = 0.0, processor = 0.0, least = 1e9;
  for (int i = 0; i < runs; ++i) {
    benchride::LoadRide(e, ride, RIDEEVAL_RIDE_PEAKS);
    const double c0 = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (RideEvaluationThread(&e) != 1) return 1;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double seconds = ProcessorSeconds() - c0;
    processor += seconds;
    least = std::min(least, seconds);
  }
  std::printf("per run: wall %.1f ms, processor %.1f ms (least %.1f ms)\n", wall / runs * 1e3,
              processor / runs * 1e3, least * 1e3);
  return 0;
}
