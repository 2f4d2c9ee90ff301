/*
 * Composes report names, turns numbers into text and passes both to the report engine as fields or
 * variables. Numbers travel as text too, with a type flag telling the engine to treat them as
 * numeric. The job check comes first in each definition, so the engine is never called with job 0.
 */
#include "reports/ReportDefinitions.h"

#include "core/PrintfNumber.h"
#include "platform/report/CReportJob.h"

namespace {

QString IntText(int value) { return QString::number(value); }
// As "%f" prints: six decimals, always with a point.
QString DoubleText(double value) { return PrintfFixed(value, 6); }

}  // namespace

QString ReportName(const QString& prefix, const QString& name) {
  // Without the empty case a bare name would get a leading point: "" and "project" must give
  // "project", not ".project".
  return prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
}

bool ReportDefineTextVariable(int job, const QString& prefix, const QString& name, const QString& text) {
  return job != 0 && ReportJobDefineField(job, ReportName(prefix, name), text, REPORT_TYPE_TEXT);
}

bool ReportDefineIntVariable(int job, const QString& prefix, const QString& name, int value) {
  return job != 0 && ReportJobDefineField(job, ReportName(prefix, name), IntText(value), REPORT_TYPE_NUMBER);
}

bool ReportDefineDoubleVariable(int job, const QString& prefix, const QString& name, double value) {
  // The six decimals are fixed whatever the value: 2.5 is handed over as "2.500000".
  return job != 0 && ReportJobDefineField(job, ReportName(prefix, name), DoubleText(value), REPORT_TYPE_NUMBER);
}

bool ReportDefineTextField(int job, const QString& prefix, const QString& name, const QString& text) {
  return job != 0 && ReportJobDefineVariable(job, ReportName(prefix, name), text, REPORT_TYPE_TEXT);
}

bool ReportDefineIntField(int job, const QString& prefix, const QString& name, int value) {
  return job != 0 && ReportJobDefineVariable(job, ReportName(prefix, name), IntText(value), REPORT_TYPE_NUMBER);
}

bool ReportDefineDoubleField(int job, const QString& prefix, const QString& name, double value) {
  return job != 0 && ReportJobDefineVariable(job, ReportName(prefix, name), DoubleText(value), REPORT_TYPE_NUMBER);
}

bool ReportDefineValueUnitField(int job, const QString& prefix, const QString& name, const QString& valueText,
                                const QString& unitText) {
  if (job == 0) return false;
  const QString base = ReportName(prefix, name);
  // The && stops at a refused value, so the unit is then not attempted; a refused unit leaves the
  // value defined.
  return ReportJobDefineVariable(job, base + QStringLiteral(".value"), valueText, REPORT_TYPE_TEXT) &&
         ReportJobDefineVariable(job, base + QStringLiteral(".unit"), unitText, REPORT_TYPE_TEXT);
}
