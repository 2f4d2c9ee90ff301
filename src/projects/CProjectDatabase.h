#pragma once
// The project database connection.
//
// Driver, database name and credentials come from the profile, so that a shared server or an
// ODBC source can be used without code changes; the embedded default is an SQLite file below
// the data root. Qt SQL connections belong to the thread that made them, so every thread that
// uses a CProjectDatabase gets its own connection to the same database: the user-interface
// thread and a worker can read at the same time without sharing a connection. A thread's
// connection is removed when the thread ends or the CProjectDatabase goes away.
#include <QSqlDatabase>
#include <QString>

#include <cstdint>

struct PROJECTDBSETTINGS {
  QString driver;          // Qt SQL driver name, e.g. "QSQLITE", "QPSQL", "QODBC"
  QString databaseName;    // file for SQLite, database or data source name otherwise
  QString hostName;
  int port = -1;           // -1: the driver's default
  QString userName;
  QString password;        // never logged or shown
  QString connectOptions;  // driver-specific options

  // Profile section "ProjectDatabase", keys "Driver", "DatabaseName", "HostName", "Port",
  // "UserName", "Password" and "ConnectOptions". Missing keys take the defaults: driver
  // QSQLITE, the file "QuillonDB.sqlite" in the data root (for other drivers the data source
  // "QuillonDB"), no user and the program's standard database password.
  static PROJECTDBSETTINGS FromProfile();
};

class CProjectDatabase {
public:
  explicit CProjectDatabase(PROJECTDBSETTINGS settings = PROJECTDBSETTINGS::FromProfile());
  ~CProjectDatabase();
  CProjectDatabase(const CProjectDatabase&) = delete;
  CProjectDatabase& operator=(const CProjectDatabase&) = delete;

  // Opens the calling thread's connection when it is not open; true when it is open.
  bool Open();
  // True when the calling thread's connection is open.
  bool IsOpen() const;
  // Closes the calling thread's connection; other threads keep theirs.
  void Close();
  // The calling thread's connection (valid after Open(), open or closed).
  QSqlDatabase Connection();

  // What the connections are made with: a database object of another thread's owner is made
  // with the same.
  const PROJECTDBSETTINGS& Settings() const { return m_settings; }
  const QString& Driver() const { return m_settings.driver; }
  // The SQLite file, or the database or data source of a server, as the user is told of it.
  const QString& DatabaseName() const { return m_settings.databaseName; }

private:
  PROJECTDBSETTINGS m_settings;
  std::uint64_t m_serial;  // tells apart the connections of different objects on one thread
};
