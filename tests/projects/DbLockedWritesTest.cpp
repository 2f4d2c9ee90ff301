// The writers of the project table and the limit table under a lock that another program
// holds past the busy time-out and lets go right after their transaction gave up: each
// fails and none of its statements ran on its own.
#include <gtest/gtest.h>

#include <functional>

#include "ProjectDbFixture.h"
#include "projects/CDbTransaction.h"
#include "projects/CLimitTable.h"
#include "projects/CProjectRecordWriter.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

namespace {
class LockedWrites : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    m_id = CProjectTable::CreateProjectRow(m_db, "Before");
    ASSERT_GE(m_id, 0);
  }
  // Runs `write` with the lock held until its transaction has failed to begin.
  bool UnderLockThatEndsAfterTheBegin(const std::function<bool(CProjectDatabase&)>& write) {
    PROJECTDBSETTINGS settings = Settings();
    settings.connectOptions = "QSQLITE_BUSY_TIMEOUT=20";  // a real time-out, shortened
    CProjectDatabase db(settings);
    bool locked = Exec("BEGIN IMMEDIATE");
    EXPECT_TRUE(locked);
    m_refusedBegins = 0;
    CDbTransaction::BeginObserver() = [&](bool began) {
      if (began || !locked) return;
      ++m_refusedBegins;
      locked = !Exec("ROLLBACK");
    };
    const bool ok = write(db);
    CDbTransaction::BeginObserver() = {};
    if (locked) Exec("ROLLBACK");
    return ok;
  }

  CProjectDatabase m_db{Settings()};
  int m_id = -1;
  int m_refusedBegins = 0;
};

TEST_F(LockedWrites, AWriterWhoseTransactionCannotBeginChangesNothing) {
  struct Case {
    const char* what;
    std::function<bool(CProjectDatabase&)> write;
  };
  const int id = m_id;
  const Case cases[] = {
      {"project record", [id](CProjectDatabase& db) {
         PROJECTRECORD record;
         record.DataID = id;
         record.Name = "After";
         return CProjectRecordWriter::SaveProjectRecord(db, record, PROJSAVE_ALL);
       }},
      {"new project row", [](CProjectDatabase& db) { return CProjectTable::CreateProjectRow(db, "After") >= 0; }},
      {"new limit set", [](CProjectDatabase& db) {
         int limitID = -1;
         LIMITSETDEF set;
         set.name = "After";
         return CLimitTable::WriteLimitSet(db, limitID, set);
       }},
  };
  for (const Case& c : cases) {
    const int projects = Value("SELECT COUNT(*) FROM Projekte").toInt();
    const int limits = Value("SELECT COUNT(*) FROM Limits").toInt();
    EXPECT_FALSE(UnderLockThatEndsAfterTheBegin(c.write)) << c.what;
    EXPECT_EQ(m_refusedBegins, 1) << c.what;
    EXPECT_EQ(Value("SELECT Name FROM Projekte WHERE DataID = ?", {m_id}).toString(), "Before") << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), projects) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Limits").toInt(), limits) << c.what;
    EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE Name = 'After'").toInt(), 0) << c.what;
  }
}
}  // namespace
