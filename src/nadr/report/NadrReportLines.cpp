#include "nadr/report/NadrReportLines.h"

#include <QColor>

#include "reports/ReportDefinitions.h"

QColor NadrReportLineColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

bool DefineNadrReportLines(int job, const NADRREPORTLINES& lines) {
  bool ok = true;
  for (int i = 0; i < kNadrReportLines; ++i) {
    const auto at = static_cast<std::size_t>(i);
    const QString prefix = QStringLiteral("results.text%1").arg(i);
    ok &= ReportDefineIntVariable(job, prefix, QStringLiteral("show"), lines.show[at]);
    ok &= ReportDefineIntVariable(job, prefix, QStringLiteral("color"), lines.color[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("text"), lines.text[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val1.value"), lines.val1Value[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val1.unit"), lines.val1Unit[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val2.value"), lines.val2Value[at]);
    ok &= ReportDefineTextVariable(job, prefix, QStringLiteral("val2.unit"), lines.val2Unit[at]);
    // Line 0 is the heading of line 1 and shows with it.
    const bool shown = (i == 0 ? lines.show[1] : lines.show[at]) > 0;
    if (shown) ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("text%1").arg(i), QStringLiteral("1"));
    ok &= ReportDefineTextVariable(job, QStringLiteral("shown"), QStringLiteral("color%1").arg(i),
                                   NadrReportLineColor(lines.color[at]).name());
  }
  return ok;
}
