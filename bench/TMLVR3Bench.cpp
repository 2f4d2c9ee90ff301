// Acceleration-device file speed: a full load of a one-hour recording (3.6 million 24-byte
// sample records, 86 MB) from a warm cache, with the pass that drops repeated records, and
// a GetValue sweep over every sample of the four channels at the recorder's rates and at
// 500 Hz (two records averaged per value).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>

#include "tml/CTMLFileVR3.h"

namespace {
constexpr std::uint32_t kRecords = 3600u * 1000u;
constexpr std::uint32_t kRecordSize = 24;

// Version, a calibration block, date, the records and the end record, written out here.
bool MakeRecording(const QString& path) {
  CTMLFileVR3 file;
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {6553, 6553, 6553, 3276};
  block.bySerial = {0x00, 0x36, 0x01, 0x00, 0x12, 0x34};
  block.byCalibDate = {1, 1, 24};
  block.byProdDate = {1, 1, 20};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)) || !file.m_ID.SetID("BENCH") ||
      !file.BeginStreamingSave(path)) {
    return false;
  }
  QByteArray chunk(1000 * kRecordSize, '\0');
  for (std::uint32_t second = 0; second < kRecords / 1000; ++second) {
    for (std::uint32_t k = 0; k < 1000; ++k) {
      char* r = chunk.data() + k * kRecordSize;
      const std::uint32_t index = second * 1000 + k;
      r[0] = 'S';
      for (int b = 0; b < 4; ++b) r[1 + b] = static_cast<char>((index >> (8 * b)) & 0xFF);
      for (int w = 0; w < 9; ++w) {
        const auto v = static_cast<std::uint16_t>(32768 + (index * (w + 3)) % 2000);
        r[5 + 2 * w] = static_cast<char>(v & 0xFF);
        r[6 + 2 * w] = static_cast<char>(v >> 8);
      }
      r[23] = 0x13;
    }
    if (!file.Write(chunk)) return false;
  }
  return file.EndStreamingSave(kRecords * kRecordSize);
}

const QString& RecordingPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath("00000001.TML");
    return MakeRecording(p) ? p : QString();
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
