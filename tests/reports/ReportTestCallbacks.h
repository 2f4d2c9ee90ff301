#pragma once
// Report callbacks that record every call in one trace and answer as a test sets them up.
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

#include "reports/CReportPrinter.h"

namespace reporttest {

struct SCRIPT {
  int nRecords = 3;
  bool bVariablesResult = true;
  bool bFieldsResult = true;
  std::map<QString, int> tableCounts;              // records per table
  std::function<void(int job, int record)> onFields;  // extra work of DefineFields
  std::function<void(int job)> onVariables;           // extra definitions of DefineVariables
};

// The calls so far, one line each ("DefineFields 2 u7"); Reset clears it and sets the script.
QStringList& Trace();
SCRIPT& Script();
void Reset(const SCRIPT& script = SCRIPT());

bool Begin(int user, void* context);
bool End(int user, void* context);
int RecordCount(int user, void* context);
bool DefineVariables(int job, int user, void* context);
bool DefineFields(int job, int record, int user, void* context);
bool DefineTables(int job, int user, void* context);
int TableCount(int user, void* context, const QString& table);
bool DefineTableFields(int job, int parent, int record, int user, void* context, const QString& table);

// The folder of the test templates.
QString TemplateFolder();

}  // namespace reporttest
