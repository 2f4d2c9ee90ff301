/*
 * Looks values up by exact name; setting a name again replaces its text and type together, and a
 * found pointer stays valid until Clear.
 */
#include "platform/report/CReportValues.h"

bool CReportValues::Set(const QString& name, const QString& contents, unsigned type) {
  if (name.isEmpty()) return false;
  if (type != REPORT_TYPE_TEXT && type != REPORT_TYPE_NUMBER && type != REPORT_TYPE_RTF) return false;
  m_values[name] = REPORTVALUE{contents, type};
  return true;
}

const REPORTVALUE* CReportValues::Find(const QString& name) const {
  const auto it = m_values.find(name);
  return it == m_values.end() ? nullptr : &it->second;
}
