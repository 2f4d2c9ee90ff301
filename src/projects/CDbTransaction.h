#pragma once
// One transaction on a connection: begun by the constructor where the driver has
// transactions, committed by Commit(), rolled back when the scope ends without a commit.
// Without transactions in the driver every statement stands by itself. A transaction the
// driver has but could not begin (the database stayed locked past the busy time-out) runs
// nothing: the caller asks Began() before its first statement and reports Error(), so that
// no statement commits on its own.
//
// On SQLite the transaction takes the write lock when it begins (BEGIN IMMEDIATE). A deferred
// transaction that has read and then wants to write while another connection writes is
// refused at once as a deadlock, without the busy time-out; taken at the start, the lock is
// waited for like any other. It ends by a COMMIT statement of its own, whose failure carries
// SQLite's code (Qt's commit() reports SQLite's English text only).
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>
#include <utility>

class CDbTransaction {
public:
  explicit CDbTransaction(QSqlDatabase connection) : m_connection(std::move(connection)), m_bActive(Begin()) {
    m_bBeginFailed = !m_bActive && m_connection.driver() != nullptr &&
                     m_connection.driver()->hasFeature(QSqlDriver::Transactions);
    if (BeginObserver()) BeginObserver()(!m_bBeginFailed);
  }
  ~CDbTransaction() {
    if (m_bActive) m_connection.rollback();
  }
  CDbTransaction(const CDbTransaction&) = delete;
  CDbTransaction& operator=(const CDbTransaction&) = delete;

  // False when the driver has transactions and this one could not begin: no statement of
  // the work may run.
  bool Began() const noexcept { return !m_bBeginFailed; }

  // Why the transaction could not begin or commit (a lock names itself through
  // IsDatabaseLocked).
  QSqlError Error() const { return m_error; }

  // True when the work is kept: committed, or the driver has no transactions.
  bool Commit() {
    if (!m_bActive) return !m_bBeginFailed;
    m_bActive = false;
    if (m_connection.driverName() != QLatin1String("QSQLITE")) {
      if (m_connection.commit()) return true;
      m_error = m_connection.lastError();
    } else {
      // Qt's driver reports a failed commit by SQLite's English text alone; the statement's
      // own error keeps SQLite's code, which names the reason in the UI language.
      QSqlQuery commit(m_connection);
      if (commit.exec(QStringLiteral("COMMIT"))) return true;
      m_error = commit.lastError();
    }
    m_connection.rollback();
    return false;
  }

  // Tests: called on the transaction's thread with whether each transaction began, so that a
  // test can change the database's state right after a begin (release a lock it holds).
  static std::function<void(bool began)>& BeginObserver() {
    static std::function<void(bool)> observer;
    return observer;
  }

private:
  bool Begin() {
    if (m_connection.driverName() != QLatin1String("QSQLITE")) {
      if (m_connection.transaction()) return true;
      m_error = m_connection.lastError();
      return false;
    }
    if (!m_connection.isOpen()) {
      m_error = m_connection.lastError();
      return false;
    }
    QSqlQuery begin(m_connection);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) return true;
    m_error = begin.lastError();
    return false;
  }

  QSqlDatabase m_connection;
  QSqlError m_error;
  bool m_bActive;
  bool m_bBeginFailed = false;
};
