// TML file speed: a full parse of a 100 MB recording from a warm cache, listing many large
// files by their header records only, and the streaming save's append throughput.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

#include "TestTMLFiles.h"

namespace {
using tmltest::CTestDeviceFile;
using tmltest::Record;

// Version 0x1, DateTime 0x8, ID_Index 0x200.
constexpr std::uint32_t kHeaderBits = 0x1 | 0x8 | 0x200;

// Header records, a data record of `dataBytes` (sparse unless `fill`), the end record.
bool MakeFile(const QString& path, std::uint32_t dataBytes, bool fill) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  // The ID payload needs its explicit length of 4, since a plain C string would end at the first
  // zero byte. The Measurement record gets its size here but no content; the branches below supply
  // those bytes.
  out.write(tmltest::kVersion100 + Record("DateTime", "240101120000") + Record("ID_Index", QByteArray("I\0D\0", 4)) +
            Record("Measurement", QByteArray(), dataBytes));
  if (fill) {
    const QByteArray block(1 << 20, '\x5A');
    // Writes blocks of 1 MiB, the last one cut to what is left: 100 MiB takes exactly 100 writes.
    for (std::uint32_t left = dataBytes; left > 0;) {
      const std::uint32_t n = std::min<std::uint32_t>(left, static_cast<std::uint32_t>(block.size()));
      out.write(block.constData(), n);
      left -= n;
    }
  } else {
    // Skips the data without writing it. The end record written next extends the file over the
    // gap, which takes hardly any disk space where the file system supports sparse files.
    out.seek(out.pos() + dataBytes);
  }
  out.write(tmltest::kEndRecord);
  return true;
}

void BM_ParseAllRecords100MB(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  constexpr std::uint32_t kBytes = 100u << 20;
  if (!MakeFile(path, kBytes, true)) {
    state.SkipWithError("cannot create the file");
    return;
  }
  CTestDeviceFile file;
  for (auto _ : state) {
    if (!file.Load(path, 0xFFFFFFFF)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(file.m_Measurement.GetData());
  }
  // Counts the data record's content only; the few header bytes are left out of the rate.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kBytes);
}
BENCHMARK(BM_ParseAllRecords100MB)->Unit(benchmark::kMillisecond);

void BM_ListHeadersOf1000LargeFiles(benchmark::State& state) {
  QTemporaryDir dir;
  constexpr int kFiles = 1000;
  for (int i = 0; i < kFiles; ++i) {
    // The hexadecimal names run from 00000000.TML to 000003E7.TML, and the loop below must build
    // them the same way. Unfilled data keeps 1000 files of 50 MiB cheap to create.
    if (!MakeFile(dir.filePath(QString::asprintf("%08X.TML", i)), 50u << 20, false)) {
      state.SkipWithError("cannot create the files");
      return;
    }
  }
  std::uint64_t bytesRead = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i) {
      CTestDeviceFile file;
      if (!file.Load(dir.filePath(QString::asprintf("%08X.TML", i)), kHeaderBits)) state.SkipWithError("load failed");
      bytesRead += file.BytesRead();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles);
  // bytesRead adds up over all iterations, so it is divided by iterations times files. A value
  // near 50 MiB would mean that the data was read along with the headers.
  state.counters["bytes_read_per_file"] =
      static_cast<double>(bytesRead) / static_cast<double>(state.iterations() * kFiles);
}
BENCHMARK(BM_ListHeadersOf1000LargeFiles)->Unit(benchmark::kMillisecond);

// The argument is the chunk size: 64 MiB takes 131072 writes of 512 bytes or 1024 writes of 64
// KiB, so the two runs compare the cost per call.
void BM_StreamingAppend(benchmark::State& state) {
  QTemporaryDir dir;
  const QByteArray chunk(static_cast<int>(state.range(0)), '\x11');
  constexpr std::uint32_t kTotal = 64u << 20;
  CTestDeviceFile file;
  file.m_Version.SetVersion(1.0f);
  file.m_DateTime.SetPayload("240101120000", 12);
  file.m_DateTime.Decode();
  file.m_ID.Set("BENCH");
  for (auto _ : state) {
    if (!file.BeginStreamingSave(dir.filePath("stream.tmp"))) state.SkipWithError("begin failed");
    std::uint32_t appended = 0;
    // Both chunk sizes divide kTotal, so appended ends exactly on it. Another size would overshoot
    // by part of a chunk, and the byte rate, computed from kTotal, would come out too low.
    while (appended < kTotal) {
      file.Write(chunk);
      appended += static_cast<std::uint32_t>(chunk.size());
    }
    if (!file.EndStreamingSave(appended)) state.SkipWithError("end failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kTotal);
}
BENCHMARK(BM_StreamingAppend)->Arg(512)->Arg(64 << 10)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
