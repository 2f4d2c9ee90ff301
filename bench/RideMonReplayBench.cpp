// Cost of the ride monitor's replay over a one-hour recording at 200 Hz in which nothing
// happens (small vibration on all axes, no inputs, no travel): settings read and written, the
// unit started, 720000 samples fed and the summary built.
// Target: at least 1 million samples per second in a release build.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "evaluation/CRideEvaluator.h"
#include "rideanalyser/RideMonReplay.h"

namespace {

constexpr int kReplayBenchRate = 200;
constexpr std::uint32_t kReplayBenchSamples = 3600u * kReplayBenchRate;

void BM_RideMonReplayHour(benchmark::State& state) {
  CRideEvaluator engine;
  if (!engine.Allocate(kReplayBenchSamples)) {
    state.SkipWithError("allocation failed");
    return;
  }
  for (std::uint32_t i = 0; i < kReplayBenchSamples; ++i) {
    engine.m_pAccX[i] = 0.002 * (i % 7) - 0.006;
    engine.m_pAccY[i] = 0.002 * (i % 5) - 0.004;
    engine.m_pAccZ[i] = 0.002 * (i % 3) - 0.002;
  }
  engine.m_nCountX = engine.m_nCountY = engine.m_nCountZ = kReplayBenchSamples;
  engine.m_dSamplePeriod = 1.0 / kReplayBenchRate;
  const TRAVELINPUT input = engine.GetTravelInput(0, kReplayBenchSamples);
  SetRideMonReplayPrompt([](VTSETTINGS& s, const QString&, const CRideEvaluator&) {
    s[VTS_NO_OF_DOORS] = 0;
    return true;
  });
  for (auto _ : state) SimulateDeviceAlgorithms(engine, input, TRAVELDETECTPARAMS{});
  SetRideMonReplayPrompt({});
  if (RideMonLastReplay().samples != kReplayBenchSamples) state.SkipWithError("the replay stopped early");
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kReplayBenchSamples);
}
BENCHMARK(BM_RideMonReplayHour)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The replay writes its settings to the profile: a private one, not the user's.
  QTemporaryDir home;
  qputenv("HOME", home.path().toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
  QCoreApplication::setOrganizationName("Quillon");
  QCoreApplication::setApplicationName("Quillon");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
