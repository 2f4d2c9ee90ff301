/*
 * Checks how the project database gets its settings, that a first open creates it, and that
 * failures keep the password out of the log. Settings come from the profile group ProjectDatabase,
 * with defaults that depend on g_strDataRoot. The fixture therefore points that global into a
 * temporary folder and clears the group around each test. The last test fills in its settings by
 * hand and collects Qt's messages through a handler of its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <mutex>

#include "core/AppGlobals.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"

namespace {
class ProjectDatabaseSettings : public ::testing::Test {
protected:
  void SetUp() override {
    m_savedRoot = g_strDataRoot;
    // This folder does not exist yet; only its temporary parent does. The test of the first open
    // relies on that.
    g_strDataRoot = m_dir.filePath("Documents/Quillon");
    QSettings().remove("ProjectDatabase");
  }
  void TearDown() override {
    QSettings().remove("ProjectDatabase");
    g_strDataRoot = m_savedRoot;
  }
  QTemporaryDir m_dir;
  QString m_savedRoot;
};

TEST_F(ProjectDatabaseSettings, DefaultIsAnSqliteFileInTheDataRootWithTheStandardPassword) {
  const PROJECTDBSETTINGS settings = PROJECTDBSETTINGS::FromProfile();
  EXPECT_EQ(settings.driver, "QSQLITE");
  EXPECT_EQ(settings.databaseName, m_dir.filePath("Documents/Quillon/QuillonDB.sqlite"));
  EXPECT_TRUE(settings.userName.isEmpty());
  EXPECT_EQ(settings.password, "q-mittelfrequenz");
  // As in QSqlDatabase, -1 means that no port is set.
  EXPECT_EQ(settings.port, -1);
}

TEST_F(ProjectDatabaseSettings, ProfileChoosesDriverDatabaseAndCredentials) {
  {
    QSettings profile;
    profile.beginGroup("ProjectDatabase");
    profile.setValue("Driver", "QPSQL");
    profile.setValue("HostName", "db.example");
    profile.setValue("Port", 5433);
    profile.setValue("UserName", "quillon");
    profile.setValue("Password", "s3cret");
  }
  const PROJECTDBSETTINGS settings = PROJECTDBSETTINGS::FromProfile();
  EXPECT_EQ(settings.driver, "QPSQL");
  EXPECT_EQ(settings.databaseName, "QuillonDB");  // a server or data source name, not a file
  EXPECT_EQ(settings.hostName, "db.example");
  EXPECT_EQ(settings.port, 5433);
  EXPECT_EQ(settings.userName, "quillon");
  EXPECT_EQ(settings.password, "s3cret");
  EXPECT_TRUE(settings.connectOptions.isEmpty());
}

TEST_F(ProjectDatabaseSettings, FirstOpenCreatesTheDataRootAndAnUpToDateDatabase) {
  ASSERT_FALSE(QFileInfo::exists(g_strDataRoot));
  CProjectDatabase db;
  ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
  EXPECT_TRUE(QFileInfo::exists(QDir(g_strDataRoot).filePath("QuillonDB.sqlite")));
  EXPECT_EQ(CProjectSchema::ReadDatabaseVersion(db), 17);
  // BringUpToDate opens the database for its own work and leaves it closed.
  EXPECT_FALSE(db.IsOpen());
}

std::mutex g_logMutex;
QStringList g_log;
// Qt calls the handler on whichever thread logs, hence the lock.
void CaptureMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
  std::lock_guard lock(g_logMutex);
  g_log << message;
}

TEST_F(ProjectDatabaseSettings, PasswordNeverAppearsInMessages) {
  const QString password = "pw-must-not-leak-71";
  const QtMessageHandler previous = qInstallMessageHandler(CaptureMessage);
  // One driver exists but cannot reach its file, the other does not exist, so opening fails in two
  // different ways.
  for (const char* driver : {"QSQLITE", "QNOSUCHDRIVER"}) {
    PROJECTDBSETTINGS settings;
    settings.driver = driver;
    settings.databaseName = "/proc/no/such/QuillonDB";  // a folder that cannot be made
    settings.password = password;
    CProjectDatabase db(settings);
    EXPECT_FALSE(db.Open()) << driver;
    PROJECTRECORD record;
    EXPECT_FALSE(CProjectTable::LoadProjectRecord(db, 1, record));
    EXPECT_FALSE(CProjectSchema::BringUpToDate(db));
  }
  // The old handler has to be back before the lock is taken: a message logged under the lock would
  // enter CaptureMessage on the same thread and wait forever for a mutex it already holds.
  qInstallMessageHandler(previous);
  std::lock_guard lock(g_logMutex);
  for (const QString& message : g_log) EXPECT_FALSE(message.contains(password)) << message.toStdString();
}
}  // namespace
