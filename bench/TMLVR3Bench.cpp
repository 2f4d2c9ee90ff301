// Acceleration-device file speed: a full load of a one-hour recording (3.6 million 24-byte
// sample records, 86 MB) from a warm cache, with the pass that drops repeated records, into
// a new file object (as every view loads) and into one kept from the load before, each
// beside a plain read of the file into a new and into a kept buffer; and
// a GetValue sweep over every sample of the four channels at the recorder's rates and at
// 500 Hz (two records averaged per value).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "BenchPlainRead.h"
#include "BenchVR3Recording.h"
#include "tml/CTMLFileVR3.h"

namespace {
constexpr std::uint32_t kRecords = 3600u * 1000u;
constexpr std::uint32_t kRecordSize = benchvr3::kRecordSize;

const QString& RecordingPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath("00000001.TML");
    return benchvr3::WriteRecording(p, kRecords / 1000) ? p : QString();
  }();
  return path;
}

void BM_LoadOneHourRecording(benchmark::State& state) {
  if (RecordingPath().isEmpty()) {
    state.SkipWithError("cannot create the recording");
    return;
  }
  CTMLFileVR3 file;
  for (auto _ : state) {
    if (!file.Load(RecordingPath(), 0xFFFF)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(file.m_Measurement.GetData());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kRecords * kRecordSize);
}
BENCHMARK(BM_LoadOneHourRecording)->Unit(benchmark::kMillisecond);

// Arg 0: a new file object per load, 1: one kept.
void BM_LoadOneHourBesideRead(benchmark::State& state) {
  benchread::LoadBesideRead<CTMLFileVR3>(state, RecordingPath(), state.range(0) != 0, [](CTMLFileVR3& file) {
    const bool ok = file.Load(RecordingPath(), 0xFFFF);
    benchmark::DoNotOptimize(file.m_Measurement.GetData());
    return ok;
  });
}
BENCHMARK(BM_LoadOneHourBesideRead)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_GetValueSweep(benchmark::State& state) {
  CTMLFileVR3 file;
  if (RecordingPath().isEmpty() || !file.Load(RecordingPath(), 0xFFFF)) {
    state.SkipWithError("cannot load the recording");
    return;
  }
  const auto rate = static_cast<std::uint16_t>(state.range(0));
  file.m_Measurement.SetSampleRates(rate, rate, rate, 6 * rate);
  file.m_Measurement.m_nFastPerRecord = 6;
  std::int64_t values = 0;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int ch = 0; ch < 4; ++ch) {
      const int count = file.m_Measurement.GetSampleCount(ch);
      for (int i = 0; i < count; ++i) sum += static_cast<std::uint64_t>(file.m_Measurement.GetValue(static_cast<std::uint32_t>(i), ch));
      values += count;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(values);
}
BENCHMARK(BM_GetValueSweep)->Arg(1000)->Arg(500)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
