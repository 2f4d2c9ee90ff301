#pragma once
// The named values of a report job: its variables or the fields of the current record.
// Names are dot-separated paths ("data.project"); a template reaches them as nested names.
#include <QString>

#include <map>

#include "platform/report/ReportTypes.h"

struct REPORTVALUE {
  QString strContents;
  unsigned nType = REPORT_TYPE_TEXT;
};

class CReportValues {
public:
  // Defines or redefines a value; false for an empty name or an unknown type.
  bool Set(const QString& name, const QString& contents, unsigned type = REPORT_TYPE_TEXT);
  void Clear() { m_values.clear(); }
  const REPORTVALUE* Find(const QString& name) const;
  const std::map<QString, REPORTVALUE>& Items() const { return m_values; }

private:
  std::map<QString, REPORTVALUE> m_values;
};
