// Project archive speed and memory: export and import of a project folder of 2,000 files and
// 1 GB (and a small one of 200 files and 64 MB), each run on a fresh copy; and the import of
// many small files in one folder against as many spread over folders, which take about the
// same time because extraction lists no folder. The copies are made and removed with the
// clock stopped. The files hold a
// pattern like a recording (slowly changing 16-bit samples), so deflate has work to do. The
// counter PeakRSS_MB is the process's highest resident size so far: the archive code streams,
// so it stays far below the size of the project. The export alone is also timed beside
// `zip -r` at its default level 6 over the same folder, in the same run (anchor_ms; speed_ratio
// above 1: the export is faster; *_cpu_ms: processor time of all threads; subject_first_ms: the
// first export of the process, as a user's), for 10,000 files of 4 KiB (samples, and text
// lines, which deflate faster), 2,000 of 512 KiB and 64 of 16 MiB. With ARCHIVE_COPIES=DIR the
// files made for those exports all get one fixed modification time and the last archive of
// each is copied to DIR/export-<files>-<KiB>-<content>.cpf, so that two builds' archives of the
// same files can be compared byte for byte (all but the times of the folder entries and of
// JORPATAD.DAT, which every export gives the time it writes them).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "BenchPaired.h"
#include "core/AppGlobals.h"
#include "projects/CProjectArchive.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

namespace {
double PeakRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Processor time, user and system, of this process (`who` RUSAGE_SELF) or of its waited-for
// children (RUSAGE_CHILDREN), in seconds.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct BENCHPROJECT {
  QTemporaryDir root;
  PROJECTDBSETTINGS settings;
  std::unique_ptr<CProjectDatabase> db;
  int DataID = -1;
};

// What the files hold: slowly changing 16-bit samples like a recording, or numbered text
// lines like the project's data and settings files, which deflate many times faster.
enum class CONTENT { Recording, Text };

// The folder ARCHIVE_COPIES names, empty without it.
QString ArchiveCopies() { return qEnvironmentVariable("ARCHIVE_COPIES"); }

bool MakeProject(BENCHPROJECT& project, int files, qint64 bytes, CONTENT kind = CONTENT::Recording) {
  g_strDataRoot = project.root.path();
  project.settings.driver = "QSQLITE";
  project.settings.databaseName = project.root.filePath("QuillonDB.sqlite");
  project.db = std::make_unique<CProjectDatabase>(project.settings);
  if (!CProjectSchema::BringUpToDate(*project.db)) return false;
  project.DataID = CProjectTable::CreateProjectRow(*project.db, "Bench");
  const QString folder = project.root.filePath(QStringLiteral("Projects/projdt%1").arg(project.DataID));
  const QStringList kinds = {"Load/MEAS", "ACC/VR3", "Sound", "OSTREL"};
  for (const QString& kind : kinds)
    if (!QDir().mkpath(folder + '/' + kind)) return false;
  const qint64 fileSize = files > 0 ? bytes / files : 0;
  QByteArray content(static_cast<qsizetype>(fileSize), '\0');
  for (int f = 0; f < files; ++f) {
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(f);
    if (kind == CONTENT::Text) {
      QByteArray lines;
      for (int line = 0; lines.size() < content.size(); ++line) {
        state = state * 1664525u + 1013904223u;
        lines += "8;FIELD" + QByteArray::number(line) + ";value " + QByteArray::number(state) + " of file " +
                 QByteArray::number(f) + "@\n";
      }
      content = lines.left(content.size());
    } else {
      std::int32_t sample = 0;
      for (qsizetype i = 0; i + 1 < content.size(); i += 2) {
        state = state * 1664525u + 1013904223u;
        sample += static_cast<std::int32_t>((state >> 28) & 0x7) - 3;
        content[i] = static_cast<char>(sample & 0xFF);
        content[i + 1] = static_cast<char>((sample >> 8) & 0xFF);
      }
    }
    QFile file(folder + '/' + kinds[f % kinds.size()] + QStringLiteral("/%1.TML").arg(f, 8, 16, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
    if (!ArchiveCopies().isEmpty() &&
        (!file.flush() || !file.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 6)), QFileDevice::FileModificationTime)))
      return false;
  }
  return true;
}

// Removes a project made for one iteration with the clock stopped: deleting the files of a
// folder that an import has just synced waits on the disk, and is no part of what is timed.
void RemoveOutsideTheClock(benchmark::State& state, std::unique_ptr<BENCHPROJECT>& project) {
  state.PauseTiming();
  project.reset();
  state.ResumeTiming();
}

void BM_ExportAndImport(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const qint64 bytes = state.range(1) << 20;
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<BENCHPROJECT>();
    if (!MakeProject(*project, files, bytes)) {
      state.SkipWithError("cannot make the project");
      return;
    }
    const QString archive = project->root.filePath("bench.cpf");
    state.ResumeTiming();
    QString error;
    if (!CProjectArchive::ExportProject(*project->db, archive, project->DataID, {}, &error)) {
      state.SkipWithError(qPrintable(QStringLiteral("export failed: ") + error));
      return;
    }
    PROJECTIMPORTRESULT result;
    if (!CProjectArchive::ImportProject(*project->db, archive, result)) {
      state.SkipWithError(qPrintable(result.error));
      return;
    }
    RemoveOutsideTheClock(state, project);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes * 2);
  state.counters["PeakRSS_MB"] = PeakRssMB();
}
BENCHMARK(BM_ExportAndImport)->Args({200, 64})->Args({2000, 1024})->Unit(benchmark::kMillisecond)->Iterations(1);

// zip -r -6 of the folder's content into `archive`, as a process of its own.
bool ZipFolder(const QString& folder, const QString& archive) {
  QFile::remove(archive);
  QProcess zip;
  zip.setWorkingDirectory(folder);
  zip.start(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("-6"), archive, QStringLiteral(".")});
  return zip.waitForFinished(-1) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0;
}

// range(0) files of range(1) KiB each, holding samples (range(2) = 0) or text lines (1).
void BM_ExportBesideZip(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const qint64 bytes = static_cast<qint64>(files) * (state.range(1) << 10);
  const CONTENT content = state.range(2) == 1 ? CONTENT::Text : CONTENT::Recording;
  BENCHPROJECT project;
  if (!MakeProject(project, files, bytes, content)) return state.SkipWithError("cannot make the project");
  const QString folder = project.root.filePath(QStringLiteral("Projects/projdt%1").arg(project.DataID));
  const QString archive = project.root.filePath("bench.cpf");
  const QString zipped = project.root.filePath("bench.zip");
  using Clock = std::chrono::steady_clock;
  std::vector<double> zipProcessor;
  std::vector<double> exportProcessor;
  std::vector<double> exportSeconds;
  const auto exportProject = [&] {
    const double before = ProcessorSeconds(RUSAGE_SELF);
    const auto t0 = Clock::now();
    const bool done = CProjectArchive::ExportProject(*project.db, archive, project.DataID);
    exportSeconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    exportProcessor.push_back(ProcessorSeconds(RUSAGE_SELF) - before);
    return done;
  };
  if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) {
    // The export alone, without its anchor.
    state.SetLabel("no zip program");
    for (auto _ : state) {
      if (!exportProject()) return state.SkipWithError("the export failed");
      state.SetIterationTime(exportSeconds.back());
    }
    state.counters["subject_ms"] = benchpaired::Median(exportSeconds) * 1e3;
  } else {
    benchpaired::Run(
        state,
        [&] {
          const double before = ProcessorSeconds(RUSAGE_CHILDREN);
          const bool done = ZipFolder(folder, zipped);
          zipProcessor.push_back(ProcessorSeconds(RUSAGE_CHILDREN) - before);
          return done;
        },
        exportProject, static_cast<double>(bytes));
    state.counters["zip_MB"] = static_cast<double>(QFileInfo(zipped).size()) / 1e6;
    state.counters["anchor_cpu_ms"] = benchpaired::Median(zipProcessor) * 1e3;
  }
  state.counters["subject_cpu_ms"] = benchpaired::Median(exportProcessor) * 1e3;
  // The first export of the process, which is what a user waits for, and the slowest.
  if (!exportSeconds.empty()) {
    state.counters["subject_first_ms"] = exportSeconds.front() * 1e3;
    state.counters["subject_max_ms"] = *std::max_element(exportSeconds.begin(), exportSeconds.end()) * 1e3;
  }
  state.counters["archive_MB"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
  if (const QString copies = ArchiveCopies(); !copies.isEmpty() && QDir().mkpath(copies)) {
    const QString copy = QDir(copies).filePath(
        QStringLiteral("export-%1-%2-%3.cpf").arg(state.range(0)).arg(state.range(1)).arg(state.range(2)));
    QFile::remove(copy);
    if (!QFile::copy(archive, copy)) state.SkipWithError("the archive cannot be copied");
  }
  state.counters["PeakRSS_MB"] = PeakRssMB();
}
BENCHMARK(BM_ExportBesideZip)->Args({10000, 4, 0})->Args({10000, 4, 1})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExportBesideZip)->Args({2000, 512, 0})->Args({64, 16 << 10, 0})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// range(0) files of a few bytes, in one folder (range(1) = 1) or in 80 folders.
void BM_ImportSmallFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const bool oneFolder = state.range(1) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    auto project = std::make_unique<BENCHPROJECT>();
    if (!MakeProject(*project, 0, 0)) {
      state.SkipWithError("cannot make the project");
      return;
    }
    const QString folder = project->root.filePath(QStringLiteral("Projects/projdt%1").arg(project->DataID));
    for (int f = 0; f < files; ++f) {
      const QString sub = oneFolder ? QStringLiteral("Load/MEAS") : QStringLiteral("Load/M%1").arg(f % 80);
      QDir().mkpath(folder + '/' + sub);
      QFile file(folder + '/' + sub + QStringLiteral("/%1.TML").arg(f, 8, 10, QLatin1Char('0')));
      if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(f)) <= 0) {
        state.SkipWithError("cannot write the files");
        return;
      }
    }
    const QString archive = project->root.filePath("small.cpf");
    if (!CProjectArchive::ExportProject(*project->db, archive, project->DataID)) {
      state.SkipWithError("export failed");
      return;
    }
    state.ResumeTiming();
    PROJECTIMPORTRESULT result;
    if (!CProjectArchive::ImportProject(*project->db, archive, result)) {
      state.SkipWithError(qPrintable(result.error));
      return;
    }
    RemoveOutsideTheClock(state, project);
  }
}
BENCHMARK(BM_ImportSmallFiles)->Args({8000, 1})->Args({8000, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
