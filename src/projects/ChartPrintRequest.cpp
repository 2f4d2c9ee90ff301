#include "projects/ChartPrintRequest.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "projects/MeasKind.h"

namespace {
constexpr int kChartReportTemplate = 168;
}

QString ChartReportFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return QStringLiteral("temp.lst");
  return QDir(folder).filePath(QStringLiteral("temp.lst"));
}

bool PrintChartRequest(const QString& bitmapPath, const MEASUREMENTREF& measurement, IChartReportPrinter& printer) {
  const QString reportFile = ChartReportFile();
  bool printed = false;
  const int kind = measurement.kind;
  if (kind == MEASKIND_LOAD_MEAS || kind == MEASKIND_SOUND || kind == MEASKIND_FORCE) {
    if (printer.WriteReportResource(kChartReportTemplate, QStringLiteral("REPORT"), reportFile)) {
      printer.PrintLoadReport(kind, measurement.project, reportFile, measurement.path, bitmapPath);
      printed = true;
    }
  }
  QFile::remove(reportFile);
  if (!bitmapPath.isEmpty()) QFile::remove(bitmapPath);
  return printed;
}
