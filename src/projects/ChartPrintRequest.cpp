/*
 * Prints a load, sound or force report through an IChartReportPrinter and clears up the files the
 * job used. PrintChartRequest picks the kinds that have a chart report and hands them to
 * PrintLoadReportRequest, which has the template written to a temporary folder and then starts the
 * job. Both take over the chart picture: it is gone when they return, whether or not a report was
 * printed.
 */
#include "projects/ChartPrintRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "projects/MeasKind.h"

namespace {
constexpr int kChartReportTemplate = 168;
// Atomic, so one thread can set the printer while another fetches it. This covers the pointer
// only, not the life of the printer behind it.
std::atomic<IChartReportPrinter*> g_pChartReportPrinter{nullptr};

class CNoChartReportPrinter final : public IChartReportPrinter {
public:
  // The false answer makes PrintLoadReportRequest skip PrintLoadReport, so the empty body below is
  // not reached from there.
  bool WriteReportResource(int, const QString&, const QString&) override { return false; }
  void PrintLoadReport(int, const PROJECTRECORD&, const QString&, const QString&, const QString&) override {}
};
}  // namespace

IChartReportPrinter& NoChartReportPrinter() {
  static CNoChartReportPrinter none;
  return none;
}

void SetChartReportPrinter(IChartReportPrinter* printer) { g_pChartReportPrinter = printer; }
IChartReportPrinter* ChartReportPrinter() { return g_pChartReportPrinter; }

bool PrintLoadReportRequest(int reportId, int kind, const PROJECTRECORD& project, const QString& measurementPath,
                            const QString& bitmapPath, IChartReportPrinter& printer) {
  bool printed = false;
  {
    // A folder of this job alone, so that no other report's files are touched and nothing
    // is left behind.
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quillon-report-XXXXXX")));
    // A folder that could not be created leaves the path empty, which skips the printing but not
    // the removal of the picture.
    const QString reportFile = folder.isValid() ? folder.filePath(QLatin1String(kLoadReportFileName)) : QString();
    if (!reportFile.isEmpty() && printer.WriteReportResource(reportId, QStringLiteral("REPORT"), reportFile)) {
      // The printer must be done with reportFile when this returns, because the end of the block
      // deletes the folder. The call reports no result, so true means that the job was run, not
      // that paper came out.
      printer.PrintLoadReport(kind, project, reportFile, measurementPath, bitmapPath);
      printed = true;
    }
  }
  if (!bitmapPath.isEmpty()) QFile::remove(bitmapPath);
  return printed;
}

bool PrintChartRequest(const QString& bitmapPath, const MEASUREMENTREF& measurement, IChartReportPrinter& printer) {
  const int kind = measurement.kind;
  if (kind == MEASKIND_LOAD_MEAS || kind == MEASKIND_SOUND || kind == MEASKIND_FORCE)
    return PrintLoadReportRequest(kChartReportTemplate, kind, measurement.project, measurement.path, bitmapPath,
                                  printer);
  // Other kinds never reach PrintLoadReportRequest, so their picture is deleted here.
  if (!bitmapPath.isEmpty()) QFile::remove(bitmapPath);
  return false;
}
