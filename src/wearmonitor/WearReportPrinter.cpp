// The print step of the wear report tab: REPORT 345 through the report printer in table
// mode, then the floor statistics are freed (by the tab) and the status line emptied.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "core/AppGlobals.h"
#include "platform/CFileSaver.h"
#include "reports/CReportPrinter.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/WearReport.h"

namespace {

void (*g_pfnWearReportConfigure)(CReportPrinter&) = nullptr;

bool WearPrintBegin(int /*user*/, void* context) { return context != nullptr; }
bool WearPrintEnd(int /*user*/, void* /*context*/) { return true; }

// The two marks the advice lines show, drawn once into the data root's "QVReport" folder: a
// red disc with "!" for an error, an amber triangle with "!" for recommended maintenance.
void WearPrintDrawIcon(const QString& path, bool error) {
  if (QFileInfo::exists(path)) return;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  if (error) {
    painter.setBrush(QColor(0xC6, 0x28, 0x28));
    painter.drawEllipse(QRectF(2, 2, 60, 60));
  } else {
    QPainterPath triangle;
    triangle.moveTo(32, 3);
    triangle.lineTo(62, 60);
    triangle.lineTo(2, 60);
    triangle.closeSubpath();
    painter.setBrush(QColor(0xF0, 0xA0, 0x00));
    painter.drawPath(triangle);
  }
  painter.setBrush(error ? Qt::white : Qt::black);
  painter.drawRoundedRect(QRectF(28, error ? 12 : 20, 8, error ? 28 : 24), 3, 3);
  painter.drawEllipse(QRectF(28, error ? 44 : 48, 8, 8));
  painter.end();
  // Saved as every file is: never through a link into another file.
  QByteArray png;
  QBuffer buffer(&png);
  if (buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG")) SaveFileBytes(path, png);
}

}  // namespace

void PrintWearReport(CQVReportDlg& tab) {
  const QDir folder(QDir(g_strDataRoot).filePath(QStringLiteral("QVReport")));
  WearPrintDrawIcon(folder.filePath(QStringLiteral("icons_error.png")), true);
  WearPrintDrawIcon(folder.filePath(QStringLiteral("icons_recommended.png")), false);
  CReportPrinter printer(0, CQVReportDlg::IDR_REPORT_OSTREL, &tab, WearReportDefineFields, WearReportRecordCount,
                         WearReportDefineVariables, WearPrintBegin, WearPrintEnd, WearReportTableCount,
                         WearReportDefineTableFields, WearReportDefineTables);
  if (g_pfnWearReportConfigure) g_pfnWearReportConfigure(printer);
  printer.Print();
}

void RegisterWearReportPrinter(void (*configure)(CReportPrinter&)) {
  g_pfnWearReportConfigure = configure;
  CQVReportDlg::SetPrintHook(&PrintWearReport);
}
