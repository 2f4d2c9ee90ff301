// Fuzz target for report templates (data files the user may replace): parsing, and every part
// rendered with a few values, one of them carrying markup that must stay text.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "platform/report/CReportTemplate.h"
#include "platform/report/CReportValues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QString error;
  const std::optional<CReportTemplate> report = CReportTemplate::Parse(text, QString(), &error);
  if (!report) {
    if (error.isEmpty()) __builtin_trap();
    return 0;
  }
  CReportValues values;
  values.Set(QStringLiteral("title"), QStringLiteral("<b>bold</b> & <fuzz-mark/>"));
  values.Set(QStringLiteral("n"), QStringLiteral("12.5"));
  QStringList parts = {QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("page"),
                       QStringLiteral("record"), QStringLiteral("end")};
  for (const REPORTTABLEDEF& table : report->Tables())
    parts << QStringLiteral("table ") + table.strName << QStringLiteral("tableend ") + table.strName;
  for (const QString& part : parts) {
    const QString html = report->Render(part, values);
    // Values go in as text: their markup never reaches the HTML (unless the template has it).
    if (html.contains(QLatin1String("<fuzz-mark/>")) && !text.contains("<fuzz-mark/>")) __builtin_trap();
  }
  return 0;
}
