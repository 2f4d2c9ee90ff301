// Project archive speed and memory: export and import of a project folder of 2,000 files and
// 1 GB (and a small one of 200 files and 64 MB), each run on a fresh copy; and the import of
// many small files in one folder against as many spread over folders, which take about the
// same time because extraction lists no folder. The files hold a
// pattern like a recording (slowly changing 16-bit samples), so deflate has work to do. The
// counter PeakRSS_MB is the process's highest resident size so far: the archive code streams,
// so it stays far below the size of the project. The export alone is also timed beside
// `zip -r` at its default level 6 over the same folder (anchor_ms; speed_ratio above 1: the
// export is faster).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdint>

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

struct BENCHPROJECT {
  QTemporaryDir root;
  PROJECTDBSETTINGS settings;
  std::unique_ptr<CProjectDatabase> db;
  int DataID = -1;
};

bool MakeProject(BENCHPROJECT& project, int files, qint64 bytes) {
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
    std::int32_t sample = 0;
    for (qsizetype i = 0; i + 1 < content.size(); i += 2) {
      state = state * 1664525u + 1013904223u;
      sample += static_cast<std::int32_t>((state >> 28) & 0x7) - 3;
      content[i] = static_cast<char>(sample & 0xFF);
      content[i + 1] = static_cast<char>((sample >> 8) & 0xFF);
    }
    QFile file(folder + '/' + kinds[f % kinds.size()] + QStringLiteral("/%1.TML").arg(f, 8, 16, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return false;
  }
  return true;
}

void BM_ExportAndImport(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const qint64 bytes = state.range(1) << 20;
  for (auto _ : state) {
    state.PauseTiming();
    BENCHPROJECT project;
    if (!MakeProject(project, files, bytes)) {
      state.SkipWithError("cannot make the project");
      return;
    }
    const QString archive = project.root.filePath("bench.cpf");
    state.ResumeTiming();
    QString error;
    if (!CProjectArchive::ExportProject(*project.db, archive, project.DataID, {}, &error)) {
      state.SkipWithError(qPrintable(QStringLiteral("export failed: ") + error));
      return;
    }
    PROJECTIMPORTRESULT result;
    if (!CProjectArchive::ImportProject(*project.db, archive, result)) {
      state.SkipWithError(qPrintable(result.error));
      return;
    }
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

void BM_ExportBesideZip(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const qint64 bytes = state.range(1) << 20;
  if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()) return state.SkipWithError("no zip program");
  BENCHPROJECT project;
  if (!MakeProject(project, files, bytes)) return state.SkipWithError("cannot make the project");
  const QString folder = project.root.filePath(QStringLiteral("Projects/projdt%1").arg(project.DataID));
  const QString archive = project.root.filePath("bench.cpf");
  const QString zipped = project.root.filePath("bench.zip");
  benchpaired::Run(
      state, [&] { return ZipFolder(folder, zipped); },
      [&] { return CProjectArchive::ExportProject(*project.db, archive, project.DataID); }, static_cast<double>(bytes));
  state.counters["archive_MB"] = static_cast<double>(QFileInfo(archive).size()) / 1e6;
  state.counters["zip_MB"] = static_cast<double>(QFileInfo(zipped).size()) / 1e6;
  state.counters["PeakRSS_MB"] = PeakRssMB();
}
BENCHMARK(BM_ExportBesideZip)->Args({2000, 1024})->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// range(0) files of a few bytes, in one folder (range(1) = 1) or in 80 folders.
void BM_ImportSmallFiles(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const bool oneFolder = state.range(1) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    BENCHPROJECT project;
    if (!MakeProject(project, 0, 0)) {
      state.SkipWithError("cannot make the project");
      return;
    }
    const QString folder = project.root.filePath(QStringLiteral("Projects/projdt%1").arg(project.DataID));
    for (int f = 0; f < files; ++f) {
      const QString sub = oneFolder ? QStringLiteral("Load/MEAS") : QStringLiteral("Load/M%1").arg(f % 80);
      QDir().mkpath(folder + '/' + sub);
      QFile file(folder + '/' + sub + QStringLiteral("/%1.TML").arg(f, 8, 10, QLatin1Char('0')));
      if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(f)) <= 0) {
        state.SkipWithError("cannot write the files");
        return;
      }
    }
    const QString archive = project.root.filePath("small.cpf");
    if (!CProjectArchive::ExportProject(*project.db, archive, project.DataID)) {
      state.SkipWithError("export failed");
      return;
    }
    state.ResumeTiming();
    PROJECTIMPORTRESULT result;
    if (!CProjectArchive::ImportProject(*project.db, archive, result)) {
      state.SkipWithError(qPrintable(result.error));
      return;
    }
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
