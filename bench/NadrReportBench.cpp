// The inspection report of a measurement with 20 checked tests of 10 s each (acceleration at
// 6000 samples/s, load at 1000 samples/s): the print command of the test view from the saved
// header lines to the written PDF, with a chart picture drawn and saved per record. Target:
// below 5 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include "../tests/support/MessageRecorder.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "platform/WindowMessages.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/NadrCodes.h"

namespace {

struct NADRREPORTBENCHSET {
  QTemporaryDir dir;
  QString folder;
  NADRREPORTBENCHSET() {
    SIMKINEMATICS run;
    run.restBefore = 4.0;
    run.runTime = 3.0;
    run.restAfter = 2.5;
    CSimNadrTestSet set;
    const std::uint8_t kinds[] = {NADRTEST_EMERGENCY_BRAKE, NADRTEST_SAFETIES, NADRTEST_TRACTION, NADRTEST_BUFFER,
                                  NADRTEST_MACHINE_BRAKE};
    for (int t = 0; t < 20; ++t) set.AddTest(kinds[t % 5], run);
    folder = dir.filePath("Projects/projdt1/NADR/4A3B2C1D");
    if (!set.Write(folder, dir.filePath("truth.txt"))) folder.clear();
  }
};

bool NadrReportBenchEvaluated(testsupport::CMessageRecorder& recorder) {
  for (const auto& m : recorder.Messages())
    if (m.message == WM_NADR_EVAL_STATE && m.lParam == NADREVAL_DONE) return true;
  return false;
}

void BM_PrintTwentyTestsToPdf(benchmark::State& state) {
  static const NADRREPORTBENCHSET set;
  if (set.folder.isEmpty()) return state.SkipWithError("the set could not be written");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, set.dir.filePath("profile"));
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));

  MEASUREMENTREF request;
  request.path = set.folder;
  request.measName = QStringLiteral("4A3B2C1D");
  request.projectName = QStringLiteral("Lift A");
  CNADRA17ViewDlg view(request);
  testsupport::CMessageRecorder recorder(&view);
  // Every test evaluated with a result, so that every record has its speed series.
  view.Runner().SetEvaluator([](CNadrEval& eval, std::uint8_t) {
    eval.traction.valid = eval.safeties.valid = eval.brake.valid = eval.buffer.valid = eval.uim.valid = true;
    eval.verdictEN81 = true;
    return true;
  });
  QElapsedTimer waited;
  waited.start();
  while (!NadrReportBenchEvaluated(recorder) && waited.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  if (!NadrReportBenchEvaluated(recorder)) return state.SkipWithError("the tests were not evaluated");

  const QString pdf = set.dir.filePath("report.pdf");
  int pages = 0;
  view.SetReportPreview([&](const CReportDocument& document, QWidget*) {
    pages = static_cast<int>(document.Pages().size());
    document.WritePdf(pdf, QStringLiteral("Report"));
  });
  for (auto _ : state) view.OnPrintReport();
  state.counters["pages"] = pages;
  SetReportTemplateFolder({});
}
BENCHMARK(BM_PrintTwentyTestsToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
