// Download of a 4 MB device file from the simulated load device behind the simulated HID
// bridge, its output paced at 460800 baud on the program clock (run 40 times faster than
// real time). Reported: the share of the line's byte rate reached, the CPU time per real
// second, and the growth of the peak resident memory over the run.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdint>

#include "devices/TAV/CTAVDevice.h"
#include "platform/CClock.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"

namespace {
constexpr int kFileSize = 4 * 1024 * 1024;
constexpr int kBaud = 460800;
constexpr double kLineBytesPerSecond = kBaud / 10.0;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_DownloadFourMegabytesOverTheBridge(benchmark::State& state) {
  CClockSpeedScope speed(40.0);
  QTemporaryDir dir;
  CSimTAVDevice sim;
  CSimHidBridge bridge;
  bridge.AddDevice(0x10C4, 0x88C8, QString("TAV0001"), &sim);
  QByteArray data(kFileSize, Qt::Uninitialized);
  for (int i = 0; i < kFileSize; ++i) data[i] = static_cast<char>(i * 13 + i / 4099);
  sim.Files().AddFile("BIG.TML", data);
  sim.SetFileSystemMode(true);
  CTAVDevice device;
  if (!device.Connect(true, 0)) {
    state.SkipWithError("no link");
    return;
  }
  device.m_bFileSystemMode = 1;
  device.GetVersion();
  sim.SetLineRate(kBaud);
  const long peakBefore = PeakKilobytes();
  double programSeconds = 0, cpu = 0, real = 0;
  for (auto _ : state) {
    const int64_t start = CClock::Get().TickMs();
    const auto realStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    uint32_t size = 0;
    if (!device.DownloadFile("BIG.TML", dir.filePath("big.tml"), size, nullptr, 0, 100, 0)) {
      state.SkipWithError("download failed");
      return;
    }
    programSeconds += double(CClock::Get().TickMs() - start) / 1000.0;
    real += std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    cpu += CpuSeconds() - cpuStart;
  }
  const double bytes = double(kFileSize) * double(state.iterations());
  state.counters["line_share"] = bytes / programSeconds / kLineBytesPerSecond;
  state.counters["cpu_per_real_s"] = cpu / real;
  state.counters["peak_growth_kB"] = double(PeakKilobytes() - peakBefore);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DownloadFourMegabytesOverTheBridge)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
