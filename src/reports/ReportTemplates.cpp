/*
 * Builds template paths from a folder looked up anew on each call, so an override from
 * SetReportTemplateFolder takes effect with the next path asked for.
 */
#include "reports/ReportTemplates.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& FolderOverride() {
  static QString folder;
  return folder;
}
}  // namespace

QString ReportTemplateFolder() {
  if (!FolderOverride().isEmpty()) return FolderOverride();
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
}

void SetReportTemplateFolder(const QString& folder) { FolderOverride() = folder; }

QString ReportTemplatePath(int reportId) {
  return QDir(ReportTemplateFolder()).filePath(QStringLiteral("report-%1.html").arg(reportId));
}
