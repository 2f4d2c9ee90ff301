/*
 * Gives each test its own SQLite file in a temporary folder and a separately named connection to
 * it. The constructor opens that connection, the statement helpers look it up by name for each
 * call, and the destructor closes and unregisters it before the folder is removed. Code under test
 * gets the same file through the settings and opens its own connection.
 */
#include "ProjectDbFixture.h"

#include <QSqlError>

#include <atomic>

namespace {
// Qt connection names are shared by the whole process, so each fixture takes a new number.
std::atomic<int> g_nextFixture{1};
}

// m_file is built from m_dir, so m_dir has to stay declared before it.
TestDatabase::TestDatabase()
    : m_file(m_dir.filePath("QuillonDB.sqlite")),
      m_fixtureName(QStringLiteral("fixture-%1").arg(g_nextFixture.fetch_add(1))) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_fixtureName);
  db.setDatabaseName(m_file);
  EXPECT_TRUE(db.open());
}

TestDatabase::~TestDatabase() {
  // The false keeps the lookup from opening a closed connection. The temporary handle is gone by
  // the next statement, as removeDatabase requires.
  QSqlDatabase::database(m_fixtureName, false).close();
  QSqlDatabase::removeDatabase(m_fixtureName);
}

PROJECTDBSETTINGS TestDatabase::Settings() const {
  PROJECTDBSETTINGS settings;
  settings.driver = "QSQLITE";
  settings.databaseName = m_file;
  settings.password = "q-mittelfrequenz";
  // A locked database then fails at once instead of waiting.
  settings.connectOptions = "QSQLITE_BUSY_TIMEOUT=0";
  return settings;
}

bool TestDatabase::Exec(const QString& sql, std::initializer_list<QVariant> values) {
  QSqlQuery query(QSqlDatabase::database(m_fixtureName, false));
  if (!query.prepare(sql)) {
    ADD_FAILURE() << "prepare failed: " << qPrintable(sql) << ": " << qPrintable(query.lastError().text());
    return false;
  }
  for (const QVariant& value : values) query.addBindValue(value);
  // A failing prepare is reported here, a failing execution only through the return value.
  return query.exec();
}

QVariant TestDatabase::Value(const QString& sql, std::initializer_list<QVariant> values) {
  QSqlQuery query(QSqlDatabase::database(m_fixtureName, false));
  if (!query.prepare(sql)) return {};
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec() || !query.next()) return {};
  return query.value(0);
}

QStringList TestDatabase::Columns(const QString& table) {
  QSqlQuery query(QSqlDatabase::database(m_fixtureName, false));
  QStringList columns;
  if (!query.exec("PRAGMA table_info(" + table + ")")) return columns;
  while (query.next()) columns << query.value(1).toString() + ' ' + query.value(2).toString();
  return columns;
}

void TestDatabase::MakeVersionOneDatabase() {
  ASSERT_TRUE(Exec("CREATE TABLE Projekte (DataID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                   "Name VARCHAR(255), DataDir VARCHAR(255), aFabriknummer VARCHAR(255), "
                   "aStrasse VARCHAR(255), aPLZ VARCHAR(255), aOrt VARCHAR(255), aCountry VARCHAR(255), "
                   "Bemerkung LONGTEXT, bGeloescht INT)"));
  ASSERT_TRUE(Exec("CREATE TABLE version (version INT)"));
  ASSERT_TRUE(Exec("INSERT INTO version (version) VALUES (1)"));
}
