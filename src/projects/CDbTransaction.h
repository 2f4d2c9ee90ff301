#pragma once
// One transaction on a connection: begun by the constructor where the driver has
// transactions, committed by Commit(), rolled back when the scope ends without a commit.
// Without transactions in the driver every statement stands by itself; a transaction the
// driver has but could not begin (the database stayed locked) keeps nothing.
//
// On SQLite the transaction takes the write lock when it begins (BEGIN IMMEDIATE). A deferred
// transaction that has read and then wants to write while another connection writes is
// refused at once as a deadlock, without the busy time-out; taken at the start, the lock is
// waited for like any other.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

class CDbTransaction {
public:
  explicit CDbTransaction(QSqlDatabase connection) : m_connection(std::move(connection)), m_bActive(Begin()) {
    m_bBeginFailed = !m_bActive && m_connection.driver() != nullptr &&
                     m_connection.driver()->hasFeature(QSqlDriver::Transactions);
  }
  ~CDbTransaction() {
    if (m_bActive) m_connection.rollback();
  }
  CDbTransaction(const CDbTransaction&) = delete;
  CDbTransaction& operator=(const CDbTransaction&) = delete;

  // True when the work is kept: committed, or the driver has no transactions.
  bool Commit() {
    if (!m_bActive) return !m_bBeginFailed;
    m_bActive = false;
    if (m_connection.commit()) return true;
    m_connection.rollback();
    return false;
  }

private:
  bool Begin() {
    if (m_connection.driverName() != QLatin1String("QSQLITE")) return m_connection.transaction();
    if (!m_connection.isOpen()) return false;
    QSqlQuery begin(m_connection);
    return begin.exec(QStringLiteral("BEGIN IMMEDIATE"));
  }

  QSqlDatabase m_connection;
  bool m_bActive;
  bool m_bBeginFailed = false;
};
