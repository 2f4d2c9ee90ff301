// Reading a wear-monitor recording whose samples come in one combined record: 100,000
// samples of the 6-rope layout of firmware 5.1321 (109 bytes each) and of the 12-rope
// layout (121 bytes), parsed from memory and split into the separate items.
// Loading a delta-coded recording of an hour at 1 kHz with every stream the wear monitor
// packs (3.6 million samples each, see WriteHourRecording) from a warm cache into a new
// file object and into a kept one, beside a plain read of the file into a new and into a
// kept buffer; and the memory such a load takes at its peak, beside the file's size and
// the size of the decoded samples. `--benchmark_filter=PeakMemory` runs the load alone,
// for the process's own peak (/usr/bin/time -f %M).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <string_view>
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

constexpr std::size_t kPackedGroups = 450000;  // 3.6 million samples: an hour at 1 kHz
constexpr std::uint32_t kPackedSamples = 1 + 8 * kPackedGroups;

QByteArray AsBytes(const std::vector<std::uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Appends one record to the file and lets its payload go again, so that writing the
// recording never holds more than its largest stream.
bool Put(QFile& out, std::string_view tag, const std::vector<std::uint8_t>& payload) {
  const QByteArray bytes = Record(tag, AsBytes(payload));
  return out.write(bytes) == bytes.size();
}

// An hour of the wear monitor at 1 kHz with every stream it packs, each as long as the
// ride: acceleration (channel-sequential XYZ, widths 1, 1, 2), car load (1 channel, width
// 1), port states (32-bit, width 1: the inputs sit in the low byte), distance (32-bit,
// width 1), six rope loads (width 1), four door motor currents (width 2), traction drive
// data and the drive data of one door (counter width 1, the three values width 2), behind
// the header records a downloaded recording carries.
bool WriteHourRecording(const QString& path) {
  using benchdelta::PackedInterleaved;
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  const auto i32 = [](std::int32_t v) {
    std::vector<std::uint8_t> b(4);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
    return b;
  };
  const std::string version = "QV V5.1324";
  bool ok = Put(out, "QV_Version", std::vector<std::uint8_t>(version.begin(), version.end())) &&
            Put(out, "QV_Date", i32(1700000000)) && Put(out, "QV_StartFloor", i32(0)) &&
            Put(out, "QV_StopFloor", i32(7)) && Put(out, "QV_Load", i32(320)) &&
            Put(out, "QV_SampleRate", i32(1000)) && Put(out, "QV_CabinWeight", i32(1150)) &&
            Put(out, "QV_NumOfDoors", {1}) && Put(out, "QV_NumOfRopes", {6});
  ok = ok && Put(out, "QV_RawDataExtSQ", benchdelta::PackedXYZ(kPackedGroups));
  ok = ok && Put(out, "QV_WeightDataSQ", PackedInterleaved({1}, benchdelta::Starts16(1, 320), kPackedGroups, 11));
  ok = ok && Put(out, "QV_StatusExtendedIOSQ", PackedInterleaved({1}, i32(0x41), kPackedGroups, 12));
  ok = ok && Put(out, "QV_DistanceDataSQ", PackedInterleaved({1}, i32(100000), kPackedGroups, 13));
  ok = ok && Put(out, "QV_SingleRopeLoadSQ",
                 PackedInterleaved({1, 1, 1, 1, 1, 1}, benchdelta::Starts16(6, 900), kPackedGroups, 14));
  ok = ok && Put(out, "QV_TractionDataExtSQ",
                 PackedInterleaved({1, 2, 2, 2}, benchdelta::TractionHeader(), kPackedGroups, 15));
  ok = ok && Put(out, "QV_DoorACXDataExtSQ",
                 PackedInterleaved({1, 2, 2, 2}, benchdelta::TractionHeader(), kPackedGroups, 16));
  ok = ok && Put(out, "QV_DoorCurrentSQ",
                 PackedInterleaved({2, 2, 2, 2}, benchdelta::Starts16(4, 2000), kPackedGroups, 17));
  return ok && out.write(tmltest::kEndRecord) == tmltest::kEndRecord.size() && out.flush();
}

const QString& PackedRecordingPath() {
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath("1700000000.TML");
    return WriteHourRecording(p) ? p : QString();
  }();
  return path;
}

// Every stream decoded to its full length.
bool LoadPacked(CTMLFileOstrel& file) {
  const bool ok = file.Load(PackedRecordingPath(), 0xFFFFFFFF) &&
                  file.m_RawData.GetSampleCount() == static_cast<int>(kPackedSamples) &&
                  file.m_WeightData.GetLength() == 2 * kPackedSamples &&
                  file.m_StatusIO.GetSampleCount() == static_cast<int>(kPackedSamples) &&
                  file.m_DistanceData.GetLength() == 4 * kPackedSamples &&
                  file.m_SingleRopeLoad.GetSampleCount() == static_cast<int>(kPackedSamples) &&
                  file.m_TractionData.GetSampleCount() == static_cast<int>(kPackedSamples) &&
                  file.m_DoorACX[0].GetSampleCount() == static_cast<int>(kPackedSamples) &&
                  file.m_DoorCurrent.GetLength() == 8 * kPackedSamples;
  benchmark::DoNotOptimize(file.m_RawData.GetData());
  return ok;
}

// The bytes a loaded recording holds in its sample items: what the callers read.
double DecodedBytes() {
  return static_cast<double>(kPackedSamples) * (6 + 2 + 4 + 4 + 12 + 16 + 16 + 8);
}

// The growth of the resident memory from before the load to its peak, with the free memory
// of earlier work given back first; peak_to_file is that growth over the file's size, and
// peak_to_samples over the bytes of the decoded samples.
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
  state.counters["samples_MB"] = DecodedBytes() / 1e6;
  state.counters["peak_growth_MB"] = growth / 1e6;
  state.counters["peak_to_file"] = fileBytes > 0.0 ? growth / fileBytes : 0.0;
  state.counters["peak_to_samples"] = growth / DecodedBytes();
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
