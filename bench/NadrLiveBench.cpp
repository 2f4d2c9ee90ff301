// The hydraulic view's live pressure as the user waits for it: the pressure thread against the
// simulated pressure sensor (a frame every 10 ms, as the real sensor sends them) in real time.
// BM_IdleReadingsASecond: the live values posted a second while no recording runs, over 10 s
// (readings_per_s). BM_RecordToFirstLivePoint: from Record to the first live point of the
// recording (the first value posted with a byte count) at 20 moments spread over the idle
// readings' cycle (median_ms, mean_ms, max_ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "../tests/support/MessageRecorder.h"
#include "nadr/files/NadrTestTypes.h"
#include "nadr/view/NadrLiveRecording.h"
#include "platform/WindowMessages.h"
#include "sim/CSimBQ1Sensor.h"
#include "sim/CSimSiBus.h"

namespace {

using LiveClock = std::chrono::steady_clock;

// The pressure thread on the simulated sensor, its messages recorded on this thread.
class LIVEBENCH {
public:
  LIVEBENCH() : m_recorder(&m_receiver) {
    m_sensor.SetFramePeriod(10);
    m_sensor.SetPressureCounts(10212);
    m_bus.AddDevice(std::string("381926"), &m_sensor);
    m_shared = std::make_shared<NADRLIVESHARED>();
    m_shared->temporaryPath = m_dir.filePath(QStringLiteral("actmeas.tml"));
    m_shared->measurementFolder = m_dir.path();
    m_shared->SetReceiver(&m_receiver);
    m_thread = std::thread(RunNadrPressureThread, m_shared);
  }
  ~LIVEBENCH() {
    m_shared->StopRecording();
    m_shared->run = false;
    m_thread.join();
    m_shared->SetReceiver(nullptr);
  }
  LIVEBENCH(const LIVEBENCH&) = delete;
  LIVEBENCH& operator=(const LIVEBENCH&) = delete;

  // Delivers the posted messages until `done` holds; false after a minute.
  template <class Pred>
  bool Until(Pred done) {
    const auto end = LiveClock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (LiveClock::now() > end) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
  }
  bool Ready() { return Until([this] { return m_shared->deviceState == NADRLIVE_READY && Has(WM_PRESSURE_VALUE, false); }); }
  // Whether a value (a live point: one with a byte count) or a stored file has come.
  bool Has(unsigned message, bool live) {
    for (const auto& m : m_recorder.Messages())
      if (m.message == message && (message != WM_PRESSURE_VALUE || (m.lParam != 0) == live)) return true;
    return false;
  }
  std::size_t IdleValues() {
    const auto& messages = m_recorder.Messages();
    return static_cast<std::size_t>(std::count_if(messages.begin(), messages.end(), [](const auto& m) {
      return m.message == WM_PRESSURE_VALUE && m.lParam == 0;
    }));
  }
  void Clear() { m_recorder.Clear(); }
  NADRLIVESHARED& Shared() { return *m_shared; }

private:
  QTemporaryDir m_dir;
  CSimBQ1Sensor m_sensor;
  CSimSiBus m_bus;
  QObject m_receiver;
  testsupport::CMessageRecorder m_recorder;
  std::shared_ptr<NADRLIVESHARED> m_shared;
  std::thread m_thread;
};

void BM_IdleReadingsASecond(benchmark::State& state) {
  LIVEBENCH live;
  if (!live.Ready()) return state.SkipWithError("the sensor did not become ready");
  double perSecond = 0;
  for (auto _ : state) {
    live.Clear();
    const auto start = LiveClock::now();
    live.Until([&] { return LiveClock::now() - start >= std::chrono::seconds(10); });
    perSecond = static_cast<double>(live.IdleValues()) / std::chrono::duration<double>(LiveClock::now() - start).count();
  }
  state.counters["readings_per_s"] = perSecond;
}
BENCHMARK(BM_IdleReadingsASecond)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_RecordToFirstLivePoint(benchmark::State& state) {
  LIVEBENCH live;
  std::vector<double> ms;
  int moment = 0;
  for (auto _ : state) {
    if (!live.Ready()) return state.SkipWithError("the sensor did not become ready");
    // Record comes at a moment of its own in the idle readings' cycle (0 to 190 ms after one).
    live.Clear();
    live.Until([&] { return live.Has(WM_PRESSURE_VALUE, false); });
    const auto wait = LiveClock::now() + std::chrono::milliseconds(10 * (moment++ * 7 % 20));
    live.Until([&] { return LiveClock::now() >= wait; });
    const auto start = LiveClock::now();
    if (!live.Shared().RequestRecording(NADRTEST_STATIC_PRESSURE)) return state.SkipWithError("no recording taken");
    if (!live.Until([&] { return live.Has(WM_PRESSURE_VALUE, true) || live.Has(WM_PRESSURE_FILE, false); }) ||
        !live.Has(WM_PRESSURE_VALUE, true))
      return state.SkipWithError("the recording showed no live point");
    ms.push_back(std::chrono::duration<double, std::milli>(LiveClock::now() - start).count());
    live.Shared().StopRecording();
    live.Until([&] { return live.Has(WM_PRESSURE_FILE, false); });
    live.Clear();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["mean_ms"] = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_RecordToFirstLivePoint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
