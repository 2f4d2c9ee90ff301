#pragma once
// One transaction on a connection: begun by the constructor where the driver has
// transactions, committed by Commit(), rolled back when the scope ends without a commit.
// Without transactions in the driver every statement stands by itself.
#include <QSqlDatabase>

class CDbTransaction {
public:
  explicit CDbTransaction(QSqlDatabase connection)
      : m_connection(std::move(connection)), m_bActive(m_connection.transaction()) {}
  ~CDbTransaction() {
    if (m_bActive) m_connection.rollback();
  }
  CDbTransaction(const CDbTransaction&) = delete;
  CDbTransaction& operator=(const CDbTransaction&) = delete;

  // True when the work is kept: committed, or the driver has no transactions.
  bool Commit() {
    if (!m_bActive) return true;
    m_bActive = false;
    if (m_connection.commit()) return true;
    m_connection.rollback();
    return false;
  }

private:
  QSqlDatabase m_connection;
  bool m_bActive;
};
