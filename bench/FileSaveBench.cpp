// Saving through the saver beside the same bytes written with plain buffered writes, in one
// process and one run:
// - the hand-terminal download export of a one-hour ride at 1000 samples/s (3.6 M records of
//   17 bytes, 61 MB): the export itself, and its bytes handed over 17 at a time to the saver,
//   to QSaveFile (what saves used before the saver: a 16 KiB buffer, fsync, rename) and to
//   QFile (a 16 KiB buffer, no fsync, no rename);
// - a download of many small files (4 KiB each, handed over in the device's 1 KiB pieces),
//   to the saver (fsync of the file and of its folder, rename), QSaveFile and QFile.
// - the whole save of a loaded one-hour acceleration recording (3.6 M records of 24 bytes,
//   86 MB: a few header records, then the sample record in one piece) over its file, with the
//   growth of the resident memory from before the save to its peak.
// Reported: the time (files a second), and the write calls the system was asked for (per MiB,
// per file).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "BenchMemory.h"
#include "BenchVR3Recording.h"
#include "platform/CFileSaver.h"
#include "support/ProcessBytesRead.h"
#include "tml/CTMLFileVR3.h"

namespace {

constexpr std::uint32_t kRideSamples = 3600 * 1000;
constexpr int kRecord = 17;
constexpr int kSmallFiles = 400;
constexpr int kSmallFileSize = 4096;
constexpr int kDevicePiece = 1024;

bool FillRide(CTMLFileVR3& file) {
  VR3CONFIGBLOCK block;
  block.wOffset = {32768, 32768, 32768, 32768};
  block.wGain = {6553, 6553, 6553, 3276};
  block.fAxis = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (!file.m_Version.SetVersion(1.0f) || !file.m_Parameters.SetParameters(block) ||
      !file.m_DateTime.SetDateTime(COleDateTime(2024, 1, 1, 12, 0, 0)))
    return false;
  std::vector<std::int16_t> x(kRideSamples), y(kRideSamples), z(kRideSamples);
  for (std::uint32_t i = 0; i < kRideSamples; ++i) {
    x[i] = static_cast<std::int16_t>(32768 + i % 300);
    y[i] = static_cast<std::int16_t>(32768 - i % 200);
    z[i] = static_cast<std::int16_t>(32768 + 3276 + i % 100);
  }
  file.m_Measurement.SetSampleRates(1000, 1000, 1000, 0);
  return file.m_Measurement.SetData(x.data(), y.data(), z.data(), nullptr, kRideSamples);
}

// The one-hour ride, and its export's bytes.
struct RIDE {
  CTMLFileVR3 file;
  QByteArray dld;
};

const RIDE& Ride() {
  static RIDE* ride = [] {
    auto* made = new RIDE;
    QTemporaryDir dir;
    const QString path = dir.filePath("ride.dld");
    QFile exported(path);
    if (FillRide(made->file) && made->file.ExportDld(path, QString()) && exported.open(QIODevice::ReadOnly))
      made->dld = exported.readAll();
    return made;
  }();
  return *ride;
}

// Hands `bytes` to `write` in pieces of `piece` bytes; false at the first refused piece.
template <typename WRITE>
bool InPieces(const QByteArray& bytes, int piece, WRITE&& write) {
  for (qsizetype at = 0; at < bytes.size(); at += piece) {
    const qsizetype size = std::min<qsizetype>(piece, bytes.size() - at);
    if (!write(bytes.constData() + at, size)) return false;
  }
  return true;
}

enum WRITER { Saver, SaveFile, PlainFile };

// Writes `bytes` as the file `path` in pieces through the writer.
bool SaveInPieces(WRITER writer, const QString& path, const QByteArray& bytes, int piece) {
  switch (writer) {
    case Saver: {
      CFileSaver file(path);
      return file.Open() && InPieces(bytes, piece, [&](const char* p, qint64 n) { return file.Write(p, n); }) &&
             file.Commit();
    }
    case SaveFile: {
      QSaveFile file(path);
      return file.open(QIODevice::WriteOnly) &&
             InPieces(bytes, piece, [&](const char* p, qint64 n) { return file.write(p, n) == n; }) && file.commit();
    }
    case PlainFile: {
      QFile file(path);
      if (!file.open(QIODevice::WriteOnly) ||
          !InPieces(bytes, piece, [&](const char* p, qint64 n) { return file.write(p, n) == n; }))
        return false;
      file.close();
      return file.error() == QFileDevice::NoError;
    }
  }
  return false;
}

// One run of each writer, timed by the clock on the wall.
void EachWriter(benchmark::internal::Benchmark* bench) {
  bench->ArgName("saver0_qsavefile1_qfile2")->Arg(Saver)->Arg(SaveFile)->Arg(PlainFile);
  bench->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

void CountWrites(benchmark::State& state, std::uint64_t calls, double per, const char* name) {
  state.counters[name] = benchmark::Counter(static_cast<double>(calls) / per / static_cast<double>(state.iterations()));
}

void BM_DldExportOfOneHourRide(benchmark::State& state) {
  const RIDE& ride = Ride();
  if (ride.dld.isEmpty()) return state.SkipWithError("the ride could not be made");
  QTemporaryDir dir;
  const QString path = dir.filePath("RIDE.dld");
  const std::uint64_t before = WriteCallsByProcess();
  for (auto _ : state) {
    if (!ride.file.ExportDld(path, QString())) return state.SkipWithError("the export failed");
  }
  CountWrites(state, WriteCallsByProcess() - before, ride.dld.size() / 1048576.0, "writes/MiB");
}
BENCHMARK(BM_DldExportOfOneHourRide)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DldBytesInRecords(benchmark::State& state) {
  const RIDE& ride = Ride();
  if (ride.dld.isEmpty()) return state.SkipWithError("the ride could not be made");
  QTemporaryDir dir;
  const QString path = dir.filePath("RIDE.dld");
  const auto writer = static_cast<WRITER>(state.range(0));
  const std::uint64_t before = WriteCallsByProcess();
  for (auto _ : state) {
    if (!SaveInPieces(writer, path, ride.dld, kRecord)) return state.SkipWithError("writing failed");
  }
  CountWrites(state, WriteCallsByProcess() - before, ride.dld.size() / 1048576.0, "writes/MiB");
}
BENCHMARK(BM_DldBytesInRecords)->Apply(EachWriter);

void BM_ManySmallFilesDownloaded(benchmark::State& state) {
  const auto writer = static_cast<WRITER>(state.range(0));
  QByteArray bytes(kSmallFileSize, Qt::Uninitialized);
  for (int i = 0; i < kSmallFileSize; ++i) bytes[i] = static_cast<char>(i * 13 + i / 251);
  QTemporaryDir dir;
  const std::uint64_t before = WriteCallsByProcess();
  for (auto _ : state) {
    for (int i = 0; i < kSmallFiles; ++i) {
      if (!SaveInPieces(writer, dir.filePath(QStringLiteral("M%1.TML").arg(i, 4, 10, QLatin1Char('0'))), bytes,
                        kDevicePiece))
        return state.SkipWithError("writing failed");
    }
  }
  CountWrites(state, WriteCallsByProcess() - before, kSmallFiles, "writes/file");
  state.counters["files/s"] = benchmark::Counter(kSmallFiles, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ManySmallFilesDownloaded)->Apply(EachWriter);

void BM_SaveOfLoadedOneHourRecording(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("00000001.TML");
  CTMLFileVR3 file;
  if (!benchvr3::WriteRecording(path, 3600) || !file.Load(path, 0xFFFF))
    return state.SkipWithError("the recording could not be made");
  const double bytes = static_cast<double>(QFileInfo(path).size());
  double growth = 0.0;
  const std::uint64_t before = WriteCallsByProcess();
  for (auto _ : state) {
    benchmemory::RestartPeak();  // the peak starts again from here
    const double resident = benchmemory::ResidentBytes();
    if (!file.Save(path)) return state.SkipWithError("the save failed");
    growth = benchmemory::PeakResidentBytes() - resident;
  }
  CountWrites(state, WriteCallsByProcess() - before, bytes / 1048576.0, "writes/MiB");
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["peak_growth_MB"] = growth / 1e6;
}
BENCHMARK(BM_SaveOfLoadedOneHourRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
