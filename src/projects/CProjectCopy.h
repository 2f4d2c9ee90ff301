#pragma once
// The one copy of an open project's record, shared by the project page and every view that
// shows the project: they read the project's numbers from it, change them in it, and each is
// told of every change. A column changed since it was last saved counts as unsaved until a
// save writes it; one changed back to its saved value no longer counts, so a save writes only
// what really changed. Since there is no second copy, no editor can write an older value of a
// column over a newer one.
//
// The copies live on the user-interface thread. OpenProjectCopy gives the copy of a project,
// opening it with the record as stored when none is open; it stays open while someone holds
// it. A record of no project (DataID < 0) gets a copy of its own, shared with nobody.
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

#include "projects/ProjectRecord.h"

class CProjectDatabase;
class QSqlError;

class CProjectCopy : public QObject {
  Q_OBJECT
public:
  // A copy of `stored`, the record as its row holds it.
  explicit CProjectCopy(const PROJECTRECORD& stored);

  int DataID() const noexcept { return m_record.DataID; }
  const PROJECTRECORD& Record() const noexcept { return m_record; }
  // The columns changed since they were last saved, in the table's order.
  QStringList Unsaved() const;

  // An edit: `change` edits the record. The columns whose values it changed count as unsaved
  // (a column back at its saved value no longer does), and Changed tells everyone, naming
  // `editor` (any address its holder knows itself by). Answers the columns it changed.
  QStringList Change(const std::function<void(PROJECTRECORD&)>& change, const void* editor);
  // `editor` wrote `columns` with the values of `values` into the row (the project page's
  // Save): they are the copy's values now, and saved, whatever the copy held unsaved.
  void SavedEdits(const PROJECTRECORD& values, const QStringList& columns, const void* editor);
  // The row as it is stored now, read again after a write that did not go through the copy:
  // every column that is not unsaved takes the row's value (and the limit set its limit set);
  // an unsaved one keeps the newer value, which a later save writes.
  void Reread(const PROJECTRECORD& row);

signals:
  // The values of `columns` changed; `editor` made the change (null: a save or a re-read).
  void Changed(const QStringList& columns, const void* editor);
  // `columns` were saved (also when no value changed with it).
  void Saved(const QStringList& columns);

private:
  friend bool SaveProjectCopy(CProjectDatabase& db, CProjectCopy& copy, QSqlError* error);
  // The record's values of `columns` were written.
  void MarkSaved(const QStringList& columns);

  PROJECTRECORD m_record;  // what everyone shows
  PROJECTRECORD m_saved;   // the values as the row holds them, as far as the copy knows
};

// The copy of project stored.DataID: the open one, or a new one made from `stored`.
std::shared_ptr<CProjectCopy> OpenProjectCopy(const PROJECTRECORD& stored);
// The open copy of project DataID; null when nobody holds one.
std::shared_ptr<CProjectCopy> FindProjectCopy(int DataID);
// After a write that did not go through a copy: the open copy of row.DataID takes the row as
// stored (CProjectCopy::Reread); nothing when none is open.
void RereadProjectCopy(const PROJECTRECORD& row);

// A view asks for its copy's unsaved columns to be saved with WM_SAVE_PROJECT_DATA, the copy
// (std::shared_ptr<CProjectCopy>, which keeps it open until the save) as the payload; the
// project page, which owns the database connection, runs SaveProjectCopy.
//
// Writes the copy's unsaved columns into its row in one transaction; then they count as
// saved. Nothing unsaved writes nothing and succeeds. False, with the failure in `error` when
// given, when the database fails: the columns stay unsaved.
bool SaveProjectCopy(CProjectDatabase& db, CProjectCopy& copy, QSqlError* error = nullptr);
