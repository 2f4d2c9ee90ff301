// Opening an inspection measurement of 20 tests of 30 s each (emergency brake, unintended
// movement, safeties, traction and buffer, four of each; acceleration at 6000 samples/s,
// load at 1000 samples/s) as the test view does until "Evaluation done": the test list, the
// loader thread, then the evaluation thread over every test. Target: below 6 s. The counter
// peak_rss_MB is the process's peak resident memory afterwards.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>
#include <QTemporaryDir>

#include <sys/resource.h>

#include "../tests/support/MessageRecorder.h"
#include "nadr/eval/CNadrTestRunner.h"
#include "nadr/eval/NadrLiftParameters.h"
#include "nadr/eval/NadrTestSetup.h"
#include "platform/WindowMessages.h"
#include "sim/CSimNadrTestSet.h"
#include "sim/SimNadrKindScripts.h"
#include "tml/NadrCodes.h"

namespace {

constexpr double kEvalBenchSeconds = 30.0;

struct VIEWEVALSET {
  QTemporaryDir dir;
  QString folder;
  VIEWEVALSET() {
    SIMKINEMATICS run;  // a brake run of 30 s
    run.restBefore = 10.0;
    run.runTime = 15.0;
    run.restAfter = kEvalBenchSeconds - 10.0 - 1.0 - 15.0 - 1.0 / 6.0;
    SIMTRACTIONPULL pull;  // a slip of 30 s
    pull.restBefore = 10.0;
    pull.slipTime = 10.0;
    pull.restAfter = kEvalBenchSeconds - 10.0 - pull.pullTime - 10.0 - pull.recoverTime;
    SIMBUFFERRUN buffer;  // a run onto the buffer, 30 s
    buffer.restBefore = 10.0;
    buffer.runTime = 5.0;
    buffer.retardation = {{8.0, 0.005, 1.0}};
    buffer.restAfter = kEvalBenchSeconds - 10.0 - 1.0 - 5.0 - 0.125;
    CSimNadrTestSet set;
    for (int t = 0; t < 4; ++t) {
      for (std::uint8_t code : {NADRTEST_EMERGENCY_BRAKE, NADRTEST_UIM, NADRTEST_SAFETIES}) set.AddTest(code, run);
      set.AddRecordedTest(NADRTEST_TRACTION, {}, SimTractionLoad(pull, 1000.0, static_cast<unsigned>(t + 1)));
      set.AddRecordedTest(NADRTEST_BUFFER, SimBufferAcceleration(buffer, 6000.0, static_cast<unsigned>(t + 1)), {});
    }
    folder = dir.filePath("4A3B2C1D");
    if (!set.Write(folder, dir.filePath("truth.txt"))) folder.clear();
  }
};

bool NadrEvalBenchReached(testsupport::CMessageRecorder& recorder, int state) {
  for (const auto& m : recorder.Messages())
    if (m.message == WM_NADR_EVAL_STATE && m.lParam == state) return true;
  return false;
}

void BM_OpenTwentyMixedTestsToEvaluationDone(benchmark::State& state) {
  static const VIEWEVALSET set;
  if (set.folder.isEmpty()) return state.SkipWithError("the set could not be written");
  NADRLIFTPARAMETERS lift;
  lift.numbers.weightCar = 1000.0;
  lift.numbers.weightCW = 1500.0;
  lift.numbers.ratedLoad = 1000.0;
  lift.numbers.ratedSpeed = 1.0;
  lift.numbers.ropeCount = 4.0;
  for (auto _ : state) {
    QObject receiver;
    testsupport::CMessageRecorder recorder(&receiver);
    CNadrTestRunner runner(&receiver);
    NADRTESTSETUP setup = PrepareNadrTests(set.folder, -1, true);
    runner.SetTests(std::move(setup.tests));
    runner.StartLoading(lift);
    while (!NadrEvalBenchReached(recorder, NADREVAL_LOADED)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (runner.IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    runner.StartEvaluation();
    while (!NadrEvalBenchReached(recorder, NADREVAL_DONE)) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_OpenTwentyMixedTestsToEvaluationDone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
