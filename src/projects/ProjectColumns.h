#pragma once
// The columns of table Projekte that hold the fields of PROJECTRECORD, in the order they are
// read, each with the field it belongs to. DataID (the key) and limitSet (not a column) are
// not listed; the column bGeloescht and the unused ISO18738_LimitID and BuildingID have no field.
#include <array>
#include <variant>

#include "projects/ProjectRecord.h"

struct PROJECTCOLUMN {
  const char* name;
  std::variant<QString PROJECTRECORD::*, int PROJECTRECORD::*, double PROJECTRECORD::*> field;
};

inline constexpr int kProjectColumnCount = 52;
extern const std::array<PROJECTCOLUMN, kProjectColumnCount> kProjectColumns;

// Whether `column` holds the same value in both records.
inline bool SameColumnValue(const PROJECTCOLUMN& column, const PROJECTRECORD& a, const PROJECTRECORD& b) {
  return std::visit([&](auto field) { return a.*field == b.*field; }, column.field);
}
// `to` takes the value of `column` from `from`.
inline void CopyColumnValue(const PROJECTCOLUMN& column, const PROJECTRECORD& from, PROJECTRECORD& to) {
  std::visit([&](auto field) { to.*field = from.*field; }, column.field);
}
