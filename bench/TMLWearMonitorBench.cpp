// Reading a wear-monitor recording whose samples come in one combined record: 100,000
// samples of the 6-rope layout of firmware 5.1321 (109 bytes each) and of the 12-rope
// layout (121 bytes), parsed from memory and split into the separate items.
#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cstdint>

#include "TestTMLFiles.h"
#include "tml/CTMLFileOstrel.h"

namespace {
constexpr int kSamples = 100000;

using tmltest::Record;

QByteArray File(const char* tag, int recordSize) {
  QByteArray samples(kSamples * recordSize, '\0');
  for (qsizetype i = 0; i < samples.size(); ++i) samples[i] = static_cast<char>((i * 7) & 0xFF);
  return Record("QV_Version", "QV V5.1321") + Record(tag, samples) + tmltest::kEndRecord;
}

void Split(benchmark::State& state, const char* tag, int recordSize) {
  const QByteArray bytes = File(tag, recordSize);
  CTMLFileOstrel file;
  for (auto _ : state) {
    if (!file.ParseBytes(bytes, 0xFFFFFFFF) || file.m_RawData.GetSampleCount() != kSamples) {
      state.SkipWithError("parse failed");
    }
    benchmark::DoNotOptimize(file.m_SingleRopeLoad.GetData());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSamples);
}

void BM_SplitCombined6Ropes(benchmark::State& state) { Split(state, "QV_AccDistanceWeightIO", 109); }
void BM_SplitCombined12Ropes(benchmark::State& state) { Split(state, "QV_AccDistanceWeight12IO", 121); }
}  // namespace

BENCHMARK(BM_SplitCombined6Ropes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCombined12Ropes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
