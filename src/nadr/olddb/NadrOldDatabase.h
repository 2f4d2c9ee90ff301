#pragma once
// The older inspection program's database, opened read-only through Qt SQL. On Linux no
// Access engine runs: the file is reached through QODBC, unixODBC and the MDB Tools driver, or
// any other Qt SQL driver the profile names (tests use an SQLite file with the same tables).
#include <QSqlDatabase>
#include <QString>

struct OLDNADRDBSETTINGS {
  QString driver;         // Qt SQL driver, "QODBC" unless the profile says otherwise
  QString databaseFile;   // the older program's database file the user chose
  QString connectString;  // for QODBC: the connection text, "%1" standing for the file
  QString dataFolder;     // the older program's data folder (its graph files)
  QString password;       // the database password, when the file has one; never logged or shown

  // Profile section "NadrImport", keys "Driver", "DatabaseFile", "ConnectString",
  // "DataFolder" and "Password". Defaults: QODBC, no file, "DRIVER={MDBTools};DBQ=%1;",
  // no folder, no password.
  static OLDNADRDBSETTINGS FromProfile();
  // Stores the file and the folder the user chose (the other keys are left as they are).
  void SaveChoice() const;
};

// One read-only connection of the calling thread, closed and removed on destruction.
class COldNadrDatabase {
public:
  explicit COldNadrDatabase(const OLDNADRDBSETTINGS& settings);
  ~COldNadrDatabase();
  COldNadrDatabase(const COldNadrDatabase&) = delete;
  COldNadrDatabase& operator=(const COldNadrDatabase&) = delete;

  // True when the database file exists and the driver opened it.
  bool IsOpen() const;
  QSqlDatabase Connection() const;

private:
  QString m_name;
};
