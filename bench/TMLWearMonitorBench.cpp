// Reading a wear-monitor recording whose samples come in one combined record: 100,000
// samples of the 6-rope layout of firmware 5.1321 (109 bytes each) and of the 12-rope
// layout (121 bytes), parsed from memory and split into the separate items.
// Loading a delta-coded recording of 3.6 million packed acceleration samples (an hour at
// 1 kHz) from a warm cache into a new file object and into a kept one, beside a plain read
// of the file into a new and into a kept buffer; and the memory such a load takes at its
// peak, beside the file's size.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <vector>

#include "BenchDeltaStreams.h"
#include "BenchMemory.h"
#include "BenchPlainRead.h"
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

constexpr std::size_t kPackedGroups = 450000;  // 3.6 million samples

const QString& PackedRecordingPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const std::vector<std::uint8_t> stream = benchdelta::PackedXYZ(kPackedGroups);
    const QByteArray bytes =
        Record("QV_Version", "QV V5.1324") +
        Record("QV_RawDataExtSQ", QByteArray(reinterpret_cast<const char*>(stream.data()), static_cast<qsizetype>(stream.size()))) +
        tmltest::kEndRecord;
    const QString p = dir.filePath("1700000000.TML");
    return tmltest::WriteFile(p, bytes) ? p : QString();
  }();
  return path;
}

bool LoadPacked(CTMLFileOstrel& file) {
  const bool ok = file.Load(PackedRecordingPath(), 0xFFFFFFFF) &&
                  file.m_RawData.GetSampleCount() == static_cast<int>(1 + 8 * kPackedGroups);
  benchmark::DoNotOptimize(file.m_RawData.GetData());
  return ok;
}

// The growth of the resident memory from before the load to its peak, with the free memory
// of earlier work given back first; peak_to_file is that growth over the file's size.
void BM_LoadPackedPeakMemory(benchmark::State& state) {
  const QString& path = PackedRecordingPath();
  double growth = 0.0;
  for (auto _ : state) {
    benchmemory::RestartPeak();  // the peak starts again from here
    const double before = benchmemory::ResidentBytes();
    {
      CTMLFileOstrel file;
      if (!LoadPacked(file)) state.SkipWithError("load failed");
    }
    growth = benchmemory::PeakResidentBytes() - before;
  }
  const auto fileBytes = static_cast<double>(benchread::FileSize(path));
  state.counters["file_MB"] = fileBytes / 1e6;
  state.counters["peak_growth_MB"] = growth / 1e6;
  state.counters["peak_to_file"] = fileBytes > 0.0 ? growth / fileBytes : 0.0;
}

// Arg 0: a new file object per load, 1: one kept.
void BM_LoadPackedBesideRead(benchmark::State& state) {
  benchread::LoadBesideRead<CTMLFileOstrel>(state, PackedRecordingPath(), state.range(0) != 0, LoadPacked);
}
}  // namespace

BENCHMARK(BM_LoadPackedPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LoadPackedBesideRead)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BM_SplitCombined6Ropes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitCombined12Ropes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
