#pragma once
// A project database in a temporary folder, with a connection of its own for preparing
// fixtures and inspecting the result independently of the code under test.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <initializer_list>

#include "projects/CProjectDatabase.h"

class TestDatabase {
public:
  TestDatabase();
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  PROJECTDBSETTINGS Settings() const;
  // Runs one statement on the fixture's own connection, binding values in order.
  bool Exec(const QString& sql, std::initializer_list<QVariant> values = {});
  // One value of the first row of a query, or an invalid QVariant.
  QVariant Value(const QString& sql, std::initializer_list<QVariant> values = {});
  // "name type" for each column of a table, in table order (PRAGMA table_info).
  QStringList Columns(const QString& table);
  // The version-1 tables as a delivered database has them, with version at 1.
  void MakeVersionOneDatabase();

  QTemporaryDir m_dir;
  QString m_file;
  QString m_fixtureName;
};

class ProjectDbFixture : public ::testing::Test, public TestDatabase {};
