#pragma once
// Scope of one database operation: opens the calling thread's connection when it is closed
// and closes it again at the end only when this scope opened it, so that an operation never
// closes a connection that its caller keeps open.
#include "projects/CProjectDatabase.h"

class CDbUse {
public:
  explicit CDbUse(CProjectDatabase& db) : m_db(db), m_bOpened(!db.IsOpen() && db.Open()) {}
  ~CDbUse() {
    if (m_bOpened) m_db.Close();
  }
  CDbUse(const CDbUse&) = delete;
  CDbUse& operator=(const CDbUse&) = delete;

  // True when the connection is open for this operation.
  bool IsOpen() const { return m_db.IsOpen(); }
  QSqlDatabase Connection() { return m_db.Connection(); }

private:
  CProjectDatabase& m_db;
  bool m_bOpened;
};
