// A transaction on the project database holds the write lock from its start: another
// connection that writes meanwhile waits for it, and a transaction that cannot get the lock
// keeps nothing instead of running its statements one by one.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "projects/CDbTransaction.h"

namespace {
class DbTransaction : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    for (const char* name : {"first", "second"}) {
      QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QString::fromLatin1(name));
      db.setDatabaseName(m_dir.filePath(QStringLiteral("t.sqlite")));
      db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=20"));
      ASSERT_TRUE(db.open());
    }
    ASSERT_TRUE(Exec(First(), "CREATE TABLE t (v INTEGER)"));
    ASSERT_TRUE(Exec(First(), "INSERT INTO t VALUES (1)"));
  }
  void TearDown() override {
    for (const char* name : {"first", "second"}) QSqlDatabase::database(QString::fromLatin1(name)).close();
    for (const char* name : {"first", "second"}) QSqlDatabase::removeDatabase(QString::fromLatin1(name));
  }
  static QSqlDatabase First() { return QSqlDatabase::database(QStringLiteral("first")); }
  static QSqlDatabase Second() { return QSqlDatabase::database(QStringLiteral("second")); }
  static bool Exec(QSqlDatabase db, const char* sql) { return QSqlQuery(db).exec(QString::fromLatin1(sql)); }
  static int Value(QSqlDatabase db) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT v FROM t")) && q.next() ? q.value(0).toInt() : -1;
  }

  QTemporaryDir m_dir;
};

TEST_F(DbTransaction, ATransactionThatReadsFirstStillWritesWhenAnotherConnectionWantsToWrite) {
  {
    CDbTransaction transaction(First());
    ASSERT_EQ(Value(First()), 1);  // reads first, as the archive import does
    // Another connection starts to write in its own transaction: it has to wait, and the
    // first transaction's write is not refused as a deadlock.
    ASSERT_TRUE(Exec(Second(), "BEGIN"));
    EXPECT_FALSE(Exec(Second(), "UPDATE t SET v = 3"));
    ASSERT_TRUE(Exec(Second(), "ROLLBACK"));
    ASSERT_TRUE(Exec(First(), "UPDATE t SET v = 2"));
    ASSERT_TRUE(transaction.Commit());
  }
  EXPECT_EQ(Value(Second()), 2);
}

TEST_F(DbTransaction, ATransactionThatCannotBeginKeepsNothing) {
  ASSERT_TRUE(Exec(Second(), "BEGIN IMMEDIATE"));
  {
    CDbTransaction transaction(First());
    EXPECT_FALSE(transaction.Commit());
  }
  ASSERT_TRUE(Exec(Second(), "ROLLBACK"));
  CDbTransaction transaction(First());
  EXPECT_TRUE(transaction.Commit());
}
}  // namespace
