/*
 * Holds the record of each open project twice, as everyone shows it and as its row last held it,
 * and finds the unsaved columns by comparing the two instead of keeping flags. Edits come in
 * through Change, writes made elsewhere through SavedEdits or Reread, and SaveProjectCopy writes
 * the difference and then evens the two out. Changed is emitted after the loop over the columns,
 * so a listener sees the whole new record. A map of weak pointers finds the open copy of a DataID
 * without keeping it open.
 */
#include "projects/CProjectCopy.h"

#include <map>

#include "projects/CProjectRecordWriter.h"
#include "projects/ProjectColumns.h"

namespace {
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
    if (!SameColumnValue(column, m_record, m_saved)) unsaved << QLatin1String(column.name);
  return unsaved;
}

QStringList CProjectCopy::Change(const std::function<void(PROJECTRECORD&)>& change, const void* editor) {
  // The callback works on a scratch record, so only fields that a column of kProjectColumns covers
  // reach the copy.
  PROJECTRECORD edited = m_record;
  change(edited);
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    if (SameColumnValue(column, edited, m_record)) continue;
    CopyColumnValue(column, edited, m_record);
    changed << QLatin1String(column.name);
  }
  if (!changed.isEmpty()) emit Changed(changed, editor);
  return changed;
}

void CProjectCopy::SavedEdits(const PROJECTRECORD& values, const QStringList& columns, const void* editor) {
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    if (!columns.contains(QLatin1String(column.name), Qt::CaseInsensitive)) continue;
    CopyColumnValue(column, values, m_saved);
    if (SameColumnValue(column, values, m_record)) continue;
    CopyColumnValue(column, values, m_record);
    changed << QLatin1String(column.name);
  }
  if (!changed.isEmpty()) emit Changed(changed, editor);
  emit Saved(columns);
}

void CProjectCopy::Reread(const PROJECTRECORD& row) {
  QStringList changed;
  for (const PROJECTCOLUMN& column : kProjectColumns) {
    // Asked before m_saved is overwritten, or a column changed only in the row would pass for an
    // unsaved edit. Shown 5, saved 5, row 7 gives 7 in both; shown 6, saved 5, row 7 keeps 6 shown
    // with 7 saved.
    const bool unsaved = !SameColumnValue(column, m_record, m_saved);
    CopyColumnValue(column, row, m_saved);
    if (unsaved || SameColumnValue(column, row, m_record)) continue;
    CopyColumnValue(column, row, m_record);
    changed << QLatin1String(column.name);
  }
  // The limit set is read with limitID: it follows the stored limitID, not an unsaved one.
  if (m_record.limitID == row.limitID && !(m_record.limitSet == row.limitSet)) {
    m_record.limitSet = row.limitSet;
    // A limit set that changed under the same limitID is announced as limitID, at most once.
    if (!changed.contains(QLatin1String("limitID"))) changed << QStringLiteral("limitID");
  }
  if (!changed.isEmpty()) emit Changed(changed, nullptr);
}

void CProjectCopy::MarkSaved(const QStringList& columns) {
  for (const PROJECTCOLUMN& column : kProjectColumns)
    if (columns.contains(QLatin1String(column.name))) CopyColumnValue(column, m_record, m_saved);
  emit Saved(columns);
}

std::shared_ptr<CProjectCopy> OpenProjectCopy(const PROJECTRECORD& stored) {
  if (stored.DataID < 0) return std::make_shared<CProjectCopy>(stored);
  // An open copy wins over `stored`, whose values are then ignored; a caller with a newer row
  // calls Reread afterwards.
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
  // The last holder has let go: the dead entry is dropped at this lookup.
  if (!open) copies.erase(it);
  return open;
}

void RereadProjectCopy(const PROJECTRECORD& row) {
  if (std::shared_ptr<CProjectCopy> open = FindProjectCopy(row.DataID)) open->Reread(row);
}

bool SaveProjectCopy(CProjectDatabase& db, CProjectCopy& copy, QSqlError* error) {
  const QStringList unsaved = copy.Unsaved();
  if (unsaved.isEmpty()) return true;
  // Returning before MarkSaved keeps the columns unsaved, so a later save tries them again.
  if (!CProjectRecordWriter::SaveProjectColumns(db, copy.Record(), unsaved, error)) return false;
  copy.MarkSaved(unsaved);
  return true;
}
