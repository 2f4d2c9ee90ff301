#include "projects/CProjectCopy.h"

#include <map>
#include <variant>

#include "projects/CProjectRecordWriter.h"
#include "projects/ProjectColumns.h"

namespace {
// Whether column `column` holds the same value in both records.
bool SameValue(const PROJECTCOLUMN& column, const PROJECTRECORD& a, const PROJECTRECORD& b) {
  return std::visit([&](auto field) { return a.*field == b.*field; }, column.field);
}

void CopyValue(const PROJECTCOLUMN& column, const PROJECTRECORD& from, PROJECTRECORD& to) {
  std::visit([&](auto field) { to.*field = from.*field; }, column.field);
}

// The open copies by DataID; only the user-interface thread uses them.
std::map<int, std::weak_ptr<CProjectCopy>>& OpenCopies() {
  static std::map<int, std::weak_ptr<CProjectCopy>> copies;
  return copies;
}
}  // namespace

CProjectCopy::CProjectCopy(const PROJECTRECORD& stored) : m_record(stored), m_saved(stored) {}

QStringList CProjectCopy::Unsaved() const {
  QStringList unsaved;
  for (const PROJECTCOLUMN& column : kProjectColumns)
    if (!SameValue(column, m_record, m_saved)) unsaved << QLatin1String(column.name);
  return unsaved;
}

QStringList CProjectCopy::Change(const std::function<void(PROJECTRECORD&)>& change, const void* editor) {
  PROJECTRECORD edited = m_record;
  change(edited);
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    if (SameValue(column, edited, m_record)) continue;
    CopyValue(column, edited, m_record);
    changed << QLatin1String(column.name);
  }
  if (!changed.isEmpty()) emit Changed(changed, editor);
  return changed;
}

void CProjectCopy::SavedEdits(const PROJECTRECORD& values, const QStringList& columns, const void* editor) {
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    if (!columns.contains(QLatin1String(column.name), Qt::CaseInsensitive)) continue;
    CopyValue(column, values, m_saved);
    if (SameValue(column, values, m_record)) continue;
    CopyValue(column, values, m_record);
    changed << QLatin1String(column.name);
  }
  if (!changed.isEmpty()) emit Changed(changed, editor);
  emit Saved(columns);
}

void CProjectCopy::Reread(const PROJECTRECORD& row) {
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    const bool unsaved = !SameValue(column, m_record, m_saved);
    CopyValue(column, row, m_saved);
    if (unsaved || SameValue(column, row, m_record)) continue;
    CopyValue(column, row, m_record);
    changed << QLatin1String(column.name);
  }
  // The limit set is read with limitID: it follows the stored limitID, not an unsaved one.
  if (m_record.limitID == row.limitID && !(m_record.limitSet == row.limitSet)) {
    m_record.limitSet = row.limitSet;
    if (!changed.contains(QLatin1String("limitID"))) changed << QStringLiteral("limitID");
  }
  if (!changed.isEmpty()) emit Changed(changed, nullptr);
}

void CProjectCopy::MarkSaved(const QStringList& columns) {
  for (const PROJECTCOLUMN& column : kProjectColumns)
    if (columns.contains(QLatin1String(column.name))) CopyValue(column, m_record, m_saved);
  emit Saved(columns);
}

std::shared_ptr<CProjectCopy> OpenProjectCopy(const PROJECTRECORD& stored) {
  if (stored.DataID < 0) return std::make_shared<CProjectCopy>(stored);
  if (std::shared_ptr<CProjectCopy> open = FindProjectCopy(stored.DataID)) return open;
  auto copy = std::make_shared<CProjectCopy>(stored);
  OpenCopies()[stored.DataID] = copy;
  return copy;
}

std::shared_ptr<CProjectCopy> FindProjectCopy(int DataID) {
  auto& copies = OpenCopies();
  const auto it = copies.find(DataID);
  if (it == copies.end()) return nullptr;
  std::shared_ptr<CProjectCopy> open = it->second.lock();
  if (!open) copies.erase(it);
  return open;
}

void RereadProjectCopy(const PROJECTRECORD& row) {
  if (std::shared_ptr<CProjectCopy> open = FindProjectCopy(row.DataID)) open->Reread(row);
}

bool SaveProjectCopy(CProjectDatabase& db, CProjectCopy& copy, QSqlError* error) {
  const QStringList unsaved = copy.Unsaved();
  if (unsaved.isEmpty()) return true;
  if (!CProjectRecordWriter::SaveProjectColumns(db, copy.Record(), unsaved, error)) return false;
  copy.MarkSaved(unsaved);
  return true;
}
