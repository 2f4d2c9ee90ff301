// A batch of 20 two-minute ride recordings at 1 kHz on the batch page: converted, evaluated
// (as many at once as there are cores), written into the result workbook and filed into the
// project. Target: below 15 s. The "peak_rss_mb" counter shows that memory stays bounded
// (each row frees its samples once it has settled).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "BatchFixtures.h"
#include "SyntheticRide.h"
#include "core/AppGlobals.h"
#include "evaluation/EvaluationThreads.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/FileDialog.h"
#include "projects/ProjectFolders.h"

namespace {

constexpr int kBatchBenchFiles = 20;
constexpr int kBatchBenchRate = 1000;

// One two-minute recording: the synthetic ride repeated until two minutes are filled.
struct BATCHBENCHSET {
  QTemporaryDir dir;
  QString recording;
  BATCHBENCHSET() {
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(kBatchBenchRate);
    batchtest::RIDEFILE f;
    f.rate = kBatchBenchRate;
    f.samples = 120 * kBatchBenchRate;
    f.acceleration = [&ride](int i) {
      const auto k = static_cast<std::size_t>(i) % ride.z.size();
      return std::array<double, 3>{ride.x[k], ride.y[k], ride.z[k]};
    };
    recording = dir.filePath("ride.TML");
    if (!batchtest::WriteRide(recording, f)) recording.clear();
  }
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_BatchOfTwentyTwoMinuteRecordings(benchmark::State& state) {
  static const BATCHBENCHSET set;
  if (set.recording.isEmpty()) return state.SkipWithError("the recording could not be written");
  InstallEvaluationBodies();
  int travels = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir work;
    g_strAccFolder = work.filePath("ACC");
    g_strDataRoot = work.filePath("root");
    QDir().mkpath(g_strAccFolder);
    MEASUREMENTREF request;
    request.project.DataID = 1;
    request.project.Name = QStringLiteral("Bench");
    CreateProjectFolderTree(ProjectFolderOfDataDir(ProjectDataDirName(1)), PROJECTFOLDERS::All);
    QStringList files;
    for (int i = 0; i < kBatchBenchFiles; ++i) {
      files << work.filePath(QStringLiteral("r%1.TML").arg(i));
      QFile::copy(set.recording, files.back());
    }
    const QString workbook = work.filePath("Batch.xlsx");
    SetFileDialogHandler([workbook](const FILEDIALOGREQUEST&) { return workbook; });
    state.ResumeTiming();

    CBatchProcessingDlg page(request);
    for (const QString& f : files) page.AddFile(f);
    auto settled = [&page] {
      for (int i = 0; i < page.RowCount(); ++i)
        if (!page.Row(i)->bEvaluated) return false;
      return !page.IsConverterBusy();
    };
    while (!settled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    travels = 0;
    for (int i = 0; i < page.RowCount(); ++i) travels += page.Row(i)->evaluator.m_nTravels;
    page.OnProcess();
  }
  SetFileDialogHandler({});
  state.counters["travels"] = travels;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_BatchOfTwentyTwoMinuteRecordings)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
