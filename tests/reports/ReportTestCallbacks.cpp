/*
 * Supplies a report job with fixed sample data and notes the order in which the job asks for it.
 * The callbacks append to one trace, and the script decides the record counts, the results of
 * DefineVariables and DefineFields, and any extra work in those two. Trace and script are static
 * and outlive a single test, so Reset has to come before each run, or lines and answers of the
 * previous one remain.
 */
#include "ReportTestCallbacks.h"

#include "platform/report/CReportJob.h"
#include "support/FiguresForUser.h"

namespace reporttest {

QStringList& Trace() {
  static QStringList trace;
  return trace;
}

SCRIPT& Script() {
  static SCRIPT script;
  return script;
}

void Reset(const SCRIPT& script) {
  Trace().clear();
  // Replaces the whole script, so hooks of an earlier test, and whatever they captured, go too.
  Script() = script;
}

namespace {
// Only null or not null is recorded, because an address changes between runs and could not stand
// in an expected trace.
QString Ctx(void* context) { return context ? QStringLiteral("ctx") : QStringLiteral("null"); }
}  // namespace

bool Begin(int user, void* context) {
  Trace() << QString("Begin u%1 %2").arg(user).arg(Ctx(context));
  return true;
}

bool End(int user, void* context) {
  Trace() << QString("End u%1 %2").arg(user).arg(Ctx(context));
  return true;
}

int RecordCount(int user, void*) {
  Trace() << QString("RecordCount u%1").arg(user);
  return Script().nRecords;
}

bool DefineVariables(int job, int user, void*) {
  Trace() << QString("DefineVariables u%1").arg(user);
  ReportJobDefineVariableStart(job);
  ReportJobDefineVariable(job, "data.project", "Lift <b>7</b>");
  ReportJobDefineVariable(job, "templ.caption", "Ride report");
  ReportJobDefineVariable(job, "data.average", testsupport::FiguresForUser(QStringLiteral("0.123")));
  ReportJobDefineVariable(job, "data.title", "Alerts and sensors");
  // The hook runs after the fixed definitions and before the result is returned, so it takes
  // effect even when the script answers false. An empty std::function would throw if called.
  if (Script().onVariables) Script().onVariables(job);
  return Script().bVariablesResult;
}

bool DefineFields(int job, int record, int user, void*) {
  Trace() << QString("DefineFields %1 u%2").arg(record).arg(user);
  ReportJobDefineField(job, "Fahrt.Nr", QString("Travel %1").arg(record + 1));
  // Adding 10 gives two decimals up to record 89: record 0 has 0.10, record 2 has 0.12.
  ReportJobDefineField(job, "Fahrt.A95", testsupport::FiguresForUser(QString("0.%1").arg(record + 10)), REPORT_TYPE_NUMBER);
  ReportJobDefineField(job, "Fahrt.Comment", "<i>plain</i>");
  if (Script().onFields) Script().onFields(job, record);
  return Script().bFieldsResult;
}

bool DefineTables(int, int user, void*) {
  Trace() << QString("DefineTables u%1").arg(user);
  return true;
}

int TableCount(int, void*, const QString& table) {
  Trace() << QString("TableCount %1").arg(table);
  const auto it = Script().tableCounts.find(table);
  // A table the script does not name has no records. Looking it up with find leaves the map as the
  // test set it.
  return it == Script().tableCounts.end() ? 0 : it->second;
}

bool DefineTableFields(int job, int parent, int record, int, void*, const QString& table) {
  Trace() << QString("DefineTableFields %1 %2 %3").arg(parent).arg(record).arg(table);
  // The fields of all four tables are defined on each call, whichever table is asked for. Parent 1
  // with record 0 gives the ride "a1r0", so a printed row shows where it came from.
  ReportJobDefineField(job, "Alerts.name", QString("a%1").arg(record));
  ReportJobDefineField(job, "Rides.name", QString("a%1r%2").arg(parent).arg(record));
  ReportJobDefineField(job, "Notes.text", QString("a%1n%2").arg(parent).arg(record));
  ReportJobDefineField(job, "Sensors.serial", QString("S%1").arg(record));
  return true;
}

// If the variable is not set, this yields "/reports".
QString TemplateFolder() { return qEnvironmentVariable("QUILLON_TEST_DATA") + "/reports"; }

}  // namespace reporttest
