// The ISO 8100-34 report of an evaluated campaign of 20 step recordings with 10 movements each,
// built and written to PDF (the rows, the variables with the instruments, the layout and the
// PDF). The evaluation runs once, before the timing. Target: below 1 s.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "EscalatorTestRecordings.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/EscalatorReportRows.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/report/CReportDocument.h"
#include "reports/ReportTemplates.h"

namespace {

// Times the printing of a report from a campaign of synthetic recordings. A sample function
// generates the signal, and the set writes it to all recordings once, together with the sound. The
// benchmark then evaluates the campaign in a tab and prints from that same tab in each iteration.
// The evaluation has to finish first, because its records are the input of the report rows. After
// the timed loop, two partial steps are measured once more on their own.
constexpr int kReportBenchRecordings = 20;
constexpr int kReportBenchMovements = 10;
constexpr double kReportBenchStand = 8.0, kReportBenchRun = 11.0;  // s, repeated per movement

// Z while running carries the offset the step evaluation finds movement by.
std::int16_t ReportBenchRaw(int axis, std::uint32_t record) {
  // t counts from the first start, so the initial stand has negative times. With a period of 8 +
  // 11 = 19 s, record 8000 gives t = 0 and runs, record 19000 gives t = 11 and stands, and record
  // 27000 gives t = 19 and starts the second movement.
  const double t = record / 1000.0 - kReportBenchStand;
  const double period = kReportBenchStand + kReportBenchRun;
  const bool running = t >= 0 && t < kReportBenchMovements * period && std::fmod(t, period) < kReportBenchRun;
  double a = running ? 0.5 * std::sin(2.0 * M_PI * 5.0 * t + axis) : 0.0;
  if (axis == 2) a += escalatortest::kGravity + (running ? 0.5 : 0.0);
  return escalatortest::Counts(a);
}

struct REPORTBENCHSET {
  QTemporaryDir dir;
  QString campaign;
  REPORTBENCHSET() {
    campaign = escalatortest::MakeCampaign(dir.path());
    escalatortest::RECORDING spec;
    // 1000 * (8 + 10 * 19) = 198000 records, or 198 s: the initial stand and ten full periods, so
    // the last movement is also followed by 8 s of standing.
    spec.records = static_cast<std::uint32_t>(1000 * (kReportBenchStand + kReportBenchMovements * (kReportBenchStand + kReportBenchRun)));
    spec.direction = 0;
    spec.raw = &ReportBenchRaw;
    for (int i = 0; i < kReportBenchRecordings && !campaign.isEmpty(); ++i) {
      const QString name = QStringLiteral("Steps/%1.TML").arg(i, 8, 10, QLatin1Char('0'));
      if (!escalatortest::WriteRecording(QDir(campaign).filePath(name), spec)) campaign.clear();
    }
    // Sound is written only when all recordings succeeded; a failure here also empties the path,
    // so the benchmark never runs on a partial campaign.
    if (!campaign.isEmpty() && !escalatortest::WriteCompleteSound(campaign)) campaign.clear();
  }
};

void BM_IsoReportOfTwentyRecordingsToPdf(benchmark::State& state) {
  static const REPORTBENCHSET set;
  if (set.campaign.isEmpty()) return state.SkipWithError("the campaign could not be written");
  LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS));
  SetReportTemplateFolder(QStringLiteral(QUILLON_REPORT_TEMPLATES));
  InstallEvaluationBodies();
  MEASUREMENTREF ref;
  ref.path = escalatortest::HeaderPath(set.campaign);
  ref.kind = 12;
  ref.project.escalator_angle = 30.0;
  ref.project.escalator_direction = 2;
  CEscalatorCampaignDlg tab(ref, 0);
  tab.OnInitDialog();
  while (!tab.IsEvaluationDone()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  const QString pdf = QDir(set.dir.path()).filePath(QStringLiteral("report.pdf"));
  int pages = 0;
  // Writing the PDF inside the handler puts it within the timed PrintIsoReport call. The handler
  // holds pages and pdf by reference, so both must exist for as long as the tab may call it.
  tab.SetReportPreview([&](const CReportDocument& document, QWidget*) {
    pages = static_cast<int>(document.Pages().size());
    document.WritePdf(pdf, QStringLiteral("Report"));
  });
  for (auto _ : state) tab.PrintIsoReport();
  // The rows and the sensors are timed once each, outside the loop, so they do not add to the
  // benchmark's own time. elapsed() gives whole milliseconds, so a step shorter than 1 ms shows as
  // 0.
  QElapsedTimer rows;
  rows.start();
  std::vector<ESCALATOR_REPORT_ENTRY> built;
  BuildEscalatorReportRows(tab.CampaignFolder(), 2, tab.Records(), built);
  state.counters["rows_ms"] = static_cast<double>(rows.elapsed());
  QElapsedTimer sensors;
  sensors.start();
  tab.CollectReportSensors();
  state.counters["sensors_ms"] = static_cast<double>(sensors.elapsed());
  state.counters["rows"] = static_cast<double>(tab.m_arrReportEntries.size());
  state.counters["pages"] = pages;
  SetReportTemplateFolder({});
}
BENCHMARK(BM_IsoReportOfTwentyRecordingsToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
