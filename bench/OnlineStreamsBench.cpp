// The online measurement page recording both simulated devices at their real rates (1000
// acceleration records and 100 load frames a second, the clock at real speed) with the
// live charts drawing at the profile's refresh rate. Reported: the CPU time of the whole
// process (page, both device threads, both simulators and the simulated bridge) per second
// of real time while recording, and the records stored per second.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>

#include <QPushButton>

#include "core/AppGlobals.h"
#include "pages/CMeasurementDlg.h"
#include "sim/CSimHidBridge.h"
#include "sim/CSimTAVDevice.h"
#include "sim/CSimVR3Device.h"

namespace {
double OnlineBenchCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool OnlineBenchWait(const std::function<bool()>& done, int realMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < realMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

void BM_OnlineBothStreamsAtTheirRealRates(benchmark::State& state) {
  QTemporaryDir dir;
  g_strDataRoot = dir.path();
  QDir().mkpath(dir.filePath("Projects/projdt1"));
  CSimVR3Device accel;
  CSimTAVDevice load;
  std::vector<uint8_t> block = accel.Block();
  for (int k = 0; k < 4; ++k) block[size_t(2 * k + 1)] = 0x80, block[size_t(9 + 2 * k)] = 0x40;
  block[64] = 0x0F;
  std::fill(block.begin() + 83, block.begin() + 91, 0);
  accel.SetBlock(block);
  std::vector<uint8_t> table(CSimTAVDevice::kChannelTableSize, 0);
  for (int k = 0; k < 12; ++k) table[size_t(16 * k + 11)] = 1;
  load.SetChannelTable(table);
  load.SetVersion(3, 1, 4);
  load.SetStatus(1);
  CSimHidBridge bridge;
  bridge.AddDevice(0x10C4, 0x8982, QString("VR30001"), &accel);
  bridge.AddDevice(0x10C4, 0x88C8, QString("TAV0001"), &load);

  double cpu = 0, real = 0, records = 0;
  for (auto _ : state) {
    CMeasurementDlg page(1);
    page.resize(1200, 800);
    page.show();
    page.OnInitDialog();
    OnlineBenchWait([&] { return page.RecordButton()->isEnabled() && page.Shared().devices[2].state == MEAS_STATE_READY; }, 10000);
    const double cpuStart = OnlineBenchCpuSeconds();
    const auto realStart = std::chrono::steady_clock::now();
    page.OnRecord();
    OnlineBenchWait([] { return false; }, 3000);
    cpu += OnlineBenchCpuSeconds() - cpuStart;
    real += std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    records += page.Shared().devices[0].lastCounter + page.Shared().devices[2].lastCounter;
    page.OnRecord();
    page.OnTabClose(0, 0);
  }
  state.counters["cpu_per_real_s"] = cpu / real;
  state.counters["records_per_s"] = records / real;
  g_strDataRoot.clear();
}
}  // namespace

BENCHMARK(BM_OnlineBothStreamsAtTheirRealRates)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
