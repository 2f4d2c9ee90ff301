// The wear report printed to PDF: a 40-floor lift with two weeks in each period (41 pages of
// tables: weekdays, door and levelling statistics per floor with 42 levelling rows each,
// alerts), through the report printer as the tab's print step runs it.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "platform/report/CReportDocument.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportTemplates.h"
#include "wearmonitor/WearReport.h"

namespace {

constexpr int kPrintBenchFloors = 40;
constexpr int kPrintBenchDays = 14;
QString g_printBenchPdf;

void PrintBenchToPdf(CReportPrinter& printer) {
  printer.SetPreview([](const CReportDocument& document, QWidget*) { document.WritePdf(g_printBenchPdf, "Wear report"); });
}

// Both periods of the lift: rides between all floors, some mislevelled, on every day.
void PrintBenchFill(CQVReportDlg& tab) {
  QStringList labels;
  for (int f = 0; f < kPrintBenchFloors; ++f) labels << QString::number(f - 1);
  tab.m_nFloorCount = kPrintBenchFloors;
  tab.m_nMainEntrance = 1;
  tab.m_fRatedSpeed = 1.6f;
  for (QVR_FLOORSTATS** stats : {&tab.m_pStatsPeriod, &tab.m_pStatsCompare}) {
    QVR_PERIODRESULTS& results = stats == &tab.m_pStatsPeriod ? tab.m_resPeriod : tab.m_resCompare;
    AllocFloorStats(*stats, kPrintBenchFloors, labels, kPrintBenchDays, 4);
    for (int i = 0; i < 60000; ++i) {
      const int from = (i * 7) % kPrintBenchFloors;
      const int to = (i * 13 + 1) % kPrintBenchFloors;
      AddRideToFloorStats(kPrintBenchFloors, from, to, (i % 23) - 11.5, 3.0 * (1 + std::abs(to - from)), 2 + i % 3,
                          100.0 + i % 700, 1.6, *stats, i % kPrintBenchDays, 5.0f, 1.6f);
    }
    FinishFloorStats(*stats, results, kPrintBenchFloors, kPrintBenchDays);
    results.traction = 1.4f;
    results.ropeTensioningDifferencePercent = 12.0f;
  }
  for (int i = 0; i < 30; ++i) {
    QVR_ALERTS alert;
    alert.dtTimestamp = COleDateTime(2026, 3, 4 + i % 14, 8, i, 0);
    alert.nComponent = i % 2 ? 7 : 9;
    alert.nComponentError = i % 2 ? 82 : 70;
    alert.nFloor = i % kPrintBenchFloors;
    tab.m_alertsPeriod.append(alert);
    tab.m_alertsCompare.append(alert);
  }
}

void BM_WearReportPdf40Floors(benchmark::State& state) {
  QTemporaryDir dir;
  g_strDataRoot = dir.filePath("Quillon");
  g_printBenchPdf = dir.filePath("wear.pdf");
  LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.en.txt"));
  SetReportTemplateFolder(QStringLiteral(QUILLON_SOURCE_DIR "/resources/reports"));
  RegisterWearReportPrinter(&PrintBenchToPdf);
  for (auto _ : state) {
    state.PauseTiming();
    CQVReportDlg tab{MEASUREMENTREF{}};
    PrintBenchFill(tab);
    state.ResumeTiming();
    PrintWearReport(tab);
    state.PauseTiming();
    tab.FreeStatistics();
    state.ResumeTiming();
  }
  if (!QFileInfo(g_printBenchPdf).size()) state.SkipWithError("no PDF written");
}
BENCHMARK(BM_WearReportPdf40Floors)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
