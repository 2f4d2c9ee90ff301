#pragma once
// The callbacks through which a caller of CReportPrinter defines its report. "job" is the
// report engine's job handle (CReportJob::Find, ReportJobDefineVariable ...), "user" the
// printer's user value and "context" the printer's context, both handed on unchanged.
#include <QString>

// First step of a print (prepares pictures and data); its result is not used.
using ReportBeginCallback = bool (*)(int user, void* context);
// Last step of a print, on success and on every failure (deletes temporary pictures).
using ReportEndCallback = bool (*)(int user, void* context);
// The number of records of a single-table report.
using ReportRecordCountCallback = int (*)(int user, void* context);
// Starts the variable definitions (ReportJobDefineVariableStart) and defines every variable;
// false stops the print.
using ReportDefineVariablesCallback = bool (*)(int job, int user, void* context);
// Defines the fields of record `record`: once with 0 so that the fields exist (false stops
// the print), then before each record of a single-table report (result not used).
using ReportDefineFieldsCallback = bool (*)(int job, int record, int user, void* context);
// Table mode: once, before the variables; result not used.
using ReportDefineTablesCallback = bool (*)(int job, int user, void* context);
// Table mode: the number of records of `table`.
using ReportTableCountCallback = int (*)(int user, void* context, const QString& table);
// Table mode: once with parent -1, record 0 and table "allForDesigner" to define every field
// of every table, then for each record of each table with the index of the parent table's
// record it belongs to (-1 for a top-level table); result not used.
using ReportDefineTableFieldsCallback = bool (*)(int job, int parent, int record, int user, void* context,
                                                 const QString& table);
