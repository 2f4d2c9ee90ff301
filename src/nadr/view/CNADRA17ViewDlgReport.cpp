// The inspection report of the test view: the print command, the job's callbacks and the
// fields of one record.
#include <QApplication>
#include <QDir>
#include <QFile>

#include "charts/CChartCtrl.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/LanguageStrings.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrChartSeries.h"
#include "nadr/view/NadrPressureChart.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/view/NadrReportJob.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/report/NadrReportVariables.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/report/CReportJob.h"
#include "reports/CReportPrinter.h"
#include "reports/ReportDefinitions.h"

namespace {
constexpr int kNadrReportPictureWidth = 1187;
constexpr int kNadrReportPictureHeight = 500;

// Each callback gets the view back as an untyped pointer. The cast holds because OnPrintReport
// passes `this` as a CNADRA17ViewDlg; another pointer type passed as owner would compile here and
// fail at run time. A null owner stays null, which the callbacks test for.
CNADRA17ViewDlg* NadrReportView(void* owner) { return static_cast<CNADRA17ViewDlg*>(owner); }

// The test index of list row `row` (its item data).
int NadrReportTestOfRow(const CNADRA17ViewDlg& view, int row) { return static_cast<int>(view.TestList()->GetItemData(row)); }
}  // namespace

// ---- the view's part

bool CNADRA17ViewDlg::IsReportableRow(int row) const {
  // The range is tested first because the tick and the item data are then read from that row.
  if (row < 0 || row >= m_pList->GetItemCount() || !m_pList->GetCheck(row)) return false;
  // The item data is signed, so a negative index has to be refused before the cast to size_t turns
  // it into a huge one.
  const std::intptr_t index = m_pList->GetItemData(row);
  if (index < 0 || static_cast<std::size_t>(index) >= m_runner.Tests().size()) return false;
  // hasResult is deliberately no condition: a ticked test with valid data and an evaluation object
  // is printed even when the evaluation gave no result.
  return m_runner.Eval(static_cast<int>(index)) != nullptr && m_runner.Tests()[static_cast<std::size_t>(index)].dataValid;
}

// One reportable hydraulic test is enough for the hydraulic template: three ticked traction tests
// and one ticked hydraulic test give IDR_REPORT_NADR_HYD. An unticked hydraulic test does not
// count, and a list with no reportable row falls through to the plain template. IsReportableRow
// must stand first in the condition, since it proves the index that the type is read with.
int CNADRA17ViewDlg::ReportTemplateId() const {
  for (int row = 0; row < m_pList->GetItemCount(); ++row)
    if (IsReportableRow(row) && IsHydraulicNadrTest(m_runner.Tests()[static_cast<std::size_t>(m_pList->GetItemData(row))].type))
      return IDR_REPORT_NADR_HYD;
  return IDR_REPORT_NADR;
}

void CNADRA17ViewDlg::OnPrintReport() {
  // The report prints the numbers its figures and verdicts were evaluated with.
  if (WaitForEvaluation(&CNADRA17ViewDlg::OnPrintReport)) return;
  // Qt stacks override cursors, so this one needs its matching restore. That comes before Print,
  // which leaves the normal cursor while printing runs.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SaveReportHeaderLines();
  {
    // The inner block ends the printer's life before the folder name is cleared below. `this` is
    // the owner pointer that NadrReportView casts back.
    CReportPrinter printer(0, ReportTemplateId(), this, &NadrReportDefineRecord, &NadrReportCountRecords,
                           &NadrReportDefineVariables, &NadrReportHasOwner, &NadrReportCleanup, nullptr, nullptr, nullptr);
    if (m_reportPreview) printer.SetPreview(m_reportPreview);
    // The chart pictures live in the printer's own folder, removed with it.
    m_strReportFolder = printer.JobFolder();
    QApplication::restoreOverrideCursor();
    printer.Print();
  }
  // With an empty folder name the callbacks write no pictures, and the cleanup has nothing to
  // remove.
  m_strReportFolder.clear();
}

// ---- the callbacks

bool NadrReportHasOwner(int, void* owner) { return owner != nullptr; }

// Counts with the same test and in the same row order as NadrReportDefineRecord. The two must stay
// in step, or a record number would have no row or a ticked test would be missing from the print.
int NadrReportCountRecords(int user, void* owner) {
  const CNADRA17ViewDlg* view = NadrReportView(owner);
  if (view == nullptr || user != 0) return 0;
  int count = 0;
  for (int row = 0; row < view->TestList()->GetItemCount(); ++row)
    if (view->IsReportableRow(row)) ++count;
  return count;
}

bool NadrReportDefineVariables(int job, int, void* owner) {
  CNADRA17ViewDlg* view = NadrReportView(owner);
  if (view == nullptr || !ReportJobDefineVariableStart(job)) return false;
  // The source holds pointers to the view's own project and sensors, not copies, so it is good
  // only while the view lives and is used within this call.
  NADRREPORTSOURCE source;
  source.measurementFolder = view->Measurement().path;
  source.projectName = view->Measurement().projectName;
  source.project = &view->Measurement().project;
  source.sensors = &view->ReportSensors();
  // A picture that cannot be written is left out of the report, the verdict word still prints.
  if (!view->ReportFolder().isEmpty())
    WriteNadrVerdictPictures(view->ReportFolder(), source.passedPicture, source.failedPicture);
  return DefineNadrReportVariables(job, source);
}

bool NadrReportDefineRecord(int job, int record, int, void* owner) {
  CNADRA17ViewDlg* view = NadrReportView(owner);
  if (view == nullptr) return false;
  // `record` counts reportable rows from 0, not list rows. The counter moves only when a row
  // passes the test: with rows 1 and 3 reportable, record 1 skips row 0, counts row 1 as 0, skips
  // row 2 and stops at row 3. A record number past the last one ends in false.
  int found = -1;
  for (int row = 0; row < view->TestList()->GetItemCount(); ++row) {
    if (!view->IsReportableRow(row) || ++found != record) continue;
    const int index = NadrReportTestOfRow(*view, row);
    // The evaluation can be dereferenced because IsReportableRow has found it non-null. This call
    // must precede the front page variable below, since it starts the record's fields afresh.
    NadrReportTestFields(*view, job, view->Runner().Tests()[static_cast<std::size_t>(index)], *view->Runner().Eval(index),
                         view->Standard(), view->ChainImperial());
    // The first record carries the report's front page (lift, header lines, equipment, lift data).
    if (record == 0) ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("front"), QStringLiteral("1"));
    return true;
  }
  return false;
}

bool NadrReportCleanup(int, void* owner) {
  CNADRA17ViewDlg* view = NadrReportView(owner);
  if (view == nullptr || view->ReportFolder().isEmpty()) return true;
  const QDir folder(view->ReportFolder());
  // Goes through the whole test list, ticked or not. A picture that was never written just makes
  // the remove fail, which is ignored.
  for (const SINGLENADRTESTITEM& test : view->Runner().Tests())
    if (!test.chartPicture.isEmpty()) QFile::remove(folder.filePath(test.chartPicture));
  return true;
}

// ---- one record

void NadrReportTestFields(CNADRA17ViewDlg& view, int job, const SINGLENADRTESTITEM& test, const CNadrEval& eval,
                          int standard, bool chainImperial) {
  // Each record starts from no fields, so nothing of the record before it (its picture above
  // all) shows in this one.
  ReportJobDefineFieldStart(job);
  const QString prefix = QStringLiteral("results");
  // A movement test's heading names its kind once: its own name when that already does.
  const QString uim = QStringLiteral("UIM");
  // A name "Car up" becomes "UIM - Car up", while "UIM 2" stays as it is; the comparison is
  // case-sensitive. Both arguments go into one arg call, so a "%1" inside the test's name is not
  // replaced in turn.
  const QString header = test.type == NADRTEST_UIM && !test.name.startsWith(uim)
                             ? QStringLiteral("%1 - %2").arg(uim, test.name)
                             : test.name;
  ReportDefineTextVariable(job, prefix, QStringLiteral("header"), header);
  // A test whose evaluation gave no result is printed all the same, without a verdict.
  const int passed = test.hasResult ? NadrReportPassed(eval, test.type, standard) : -1;
  ReportDefineIntVariable(job, prefix, QStringLiteral("passed"), passed);
  if (passed > 0) ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("passed"), QStringLiteral("1"));
  if (passed == 0) ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("failed"), QStringLiteral("1"));
  ReportDefineTextVariable(job, prefix, QStringLiteral("measid"), QString());
  ReportDefineTextVariable(job, prefix, QStringLiteral("timestamp"), test.date);

  CChartCtrl& chart = *view.ReportChart();
  // One chart serves each record in turn. Refreshing is held back while it is refilled, and the
  // graphs are cleared before the new series go in, or curves of the previous record would stay in
  // the picture.
  chart.EnableRefresh(false);
  SetNadrChartTitle(chart, test.date, test.name);
  chart.clearGraphs();
  NadrReportAccelSeries(chart, &eval);
  NadrReportLoadSeries(chart, &eval);
  NadrReportSpeedSeries(chart, &eval);
  // Fetched once, so the piston area and both static pressures in the chart come from the same set
  // of numbers.
  const NADRHYDNUMBERS numbers = view.HydraulicNumbers();
  NadrReportPressureChart(&chart, &eval, test.type == NADRTEST_WEIGHT_BY_PRESSURE, numbers.project.pistonArea,
                          numbers.project.staticPressure, NadrSetMeasuredStaticPressure(numbers));
  chart.EnableRefresh(true);

  if (!view.ReportFolder().isEmpty() && !test.chartPicture.isEmpty()) {
    const QString path = QDir(view.ReportFolder()).filePath(test.chartPicture);
    // An older picture of that name goes first. If saving then fails, no stale chart is left under
    // the name, and the field stays undefined because it is set only on success.
    QFile::remove(path);
    if (chart.SaveImage(path, kNadrReportPictureWidth, kNadrReportPictureHeight))
      ReportDefineTextVariable(job, prefix, QStringLiteral("chart"), path);
  }

  // A test type without a section gets no line fields at all, so the reason for a missing verdict
  // is not printed for it either.
  if (NadrReportSectionOf(test.type) != nullptr)
    DefineNadrReportLines(job, NadrTestLines(view, test, eval, standard, chainImperial));
}

NADRREPORTLINES NadrTestLines(const CNADRA17ViewDlg& view, const SINGLENADRTESTITEM& test, const CNadrEval& eval,
                              int standard, bool chainImperial) {
  // The result panel calls this too for a test without a result, so a change here shows on screen
  // as well as on paper. A type without a section starts from default lines.
  NADRREPORTLINES lines;
  if (const NadrReportSection section = NadrReportSectionOf(test.type)) {
    NADRREPORTSECTIONARGS args;
    args.eval = &eval;
    args.standard = standard;
    args.chainImperial = chainImperial;
    args.safetyGearType = view.SafetyGearType();
    args.hydraulic = view.HydraulicNumbers();
    lines = section(args);
  }
  // The order matters: the section fills the lines, they are then adapted to the missing result,
  // and the reason is added last. The reason says why there is no verdict when a result exists,
  // otherwise why there is no result.
  if (!test.hasResult) NadrLinesWithoutResult(lines);
  NadrAddNoteReason(lines, test.hasResult
                               ? NadrNoVerdictReason(eval, test.type, standard, view.StandardSource())
                               : NadrNoResultReason(eval, test.type));
  return lines;
}
