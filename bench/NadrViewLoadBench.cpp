// Opening an inspection measurement of 20 safeties tests of 30 s each (acceleration at 6000
// samples/s, load at 1000 samples/s) as the test view does until state 1: the test list with
// every file opened once, then the loader thread filling the 20 evaluation objects. Target:
// below 3 s. The counter peak_rss_MB is the process's peak resident memory afterwards.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "../tests/support/MessageRecorder.h"
#include "nadr/eval/CNadrTestRunner.h"
#include "nadr/eval/NadrTestSetup.h"
#include "platform/WindowMessages.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/NadrCodes.h"

namespace {

struct VIEWLOADSET {
  QTemporaryDir dir;
  QString folder;
  VIEWLOADSET() {
    SIMKINEMATICS run;
    run.restBefore = 10.0;
    run.runTime = 15.0;
    run.restAfter = 30.0 - 10.0 - 1.0 - 15.0 - 1.0 / 6.0;
    CSimNadrTestSet set;
    for (int t = 0; t < 20; ++t) set.AddTest(NADRTEST_SAFETIES, run);
    folder = dir.filePath("4A3B2C1D");
    if (!set.Write(folder, dir.filePath("truth.txt"))) folder.clear();
  }
};

bool NadrBenchLoaded(testsupport::CMessageRecorder& recorder) {
  for (const auto& m : recorder.Messages())
    if (m.message == WM_NADR_EVAL_STATE && m.lParam == NADREVAL_LOADED) return true;
  return false;
}

void BM_OpenTwentyThirtySecondTestsToLoaded(benchmark::State& state) {
  static const VIEWLOADSET set;
  if (set.folder.isEmpty()) return state.SkipWithError("the set could not be written");
  for (auto _ : state) {
    QObject receiver;
    testsupport::CMessageRecorder recorder(&receiver);
    CNadrTestRunner runner(&receiver);
    NADRTESTSETUP setup = PrepareNadrTests(set.folder, -1, true);
    runner.SetTests(std::move(setup.tests));
    runner.StartLoading({});
    while (!NadrBenchLoaded(recorder)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenTwentyThirtySecondTestsToLoaded)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
