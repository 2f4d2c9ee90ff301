/*
 * Reads and stores the import's settings in the profile and holds one named Qt SQL connection for
 * the lifetime of an object. The constructor gives up silently at the first condition that fails,
 * so a caller learns the outcome from IsOpen before using Connection. The object itself keeps only
 * the connection's name; each method looks the connection up in Qt's registry by it.
 */
#include "nadr/olddb/NadrOldDatabase.h"

#include <QFileInfo>
#include <QSettings>
#include <QUuid>

namespace {
constexpr auto kOldDbSection = "NadrImport";
}

OLDNADRDBSETTINGS OLDNADRDBSETTINGS::FromProfile() {
  QSettings profile;
  profile.beginGroup(QLatin1String(kOldDbSection));
  OLDNADRDBSETTINGS s;
  s.driver = profile.value(QStringLiteral("Driver"), QStringLiteral("QODBC")).toString();
  s.databaseFile = profile.value(QStringLiteral("DatabaseFile")).toString();
  s.connectString = profile.value(QStringLiteral("ConnectString"), QStringLiteral("DRIVER={MDBTools};DBQ=%1;")).toString();
  s.dataFolder = profile.value(QStringLiteral("DataFolder")).toString();
  s.password = profile.value(QStringLiteral("Password")).toString();
  return s;
}

void OLDNADRDBSETTINGS::SaveChoice() const {
  QSettings profile;
  profile.beginGroup(QLatin1String(kOldDbSection));
  profile.setValue(QStringLiteral("DatabaseFile"), databaseFile);
  profile.setValue(QStringLiteral("DataFolder"), dataFolder);
}

COldNadrDatabase::COldNadrDatabase(const OLDNADRDBSETTINGS& s)
    : m_name(QStringLiteral("old-nadr-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  // A missing file is not handed to a driver that would make a new, empty one.
  if (s.databaseFile.isEmpty() || !QFileInfo(s.databaseFile).isFile()) return;
  if (!QSqlDatabase::isDriverAvailable(s.driver)) return;
  // From here on the name is registered, even if a later return or a failed open leaves the
  // connection closed; the destructor removes it in either case.
  QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, m_name);
  if (s.driver == QLatin1String("QODBC")) {
    // The file's path is one value of the connection text: a path holding the text's
    // separators could change what the driver is asked for.
    if (s.databaseFile.contains(QLatin1Char(';')) || s.databaseFile.contains(QLatin1Char('{')) ||
        s.databaseFile.contains(QLatin1Char('}')))
      return;
    // replace changes the string in place, so it works on a copy and the settings keep their "%1".
    db.setDatabaseName(QString(s.connectString).replace(QLatin1String("%1"), s.databaseFile));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
  } else {
    db.setDatabaseName(s.databaseFile);
    if (s.driver == QLatin1String("QSQLITE")) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
  }
  if (!s.password.isEmpty()) db.setPassword(s.password);
  db.open();
}

COldNadrDatabase::~COldNadrDatabase() {
  // The constructor may have returned before registering anything. The inner block ends the
  // temporary handle before removeDatabase, which needs that no handle to the connection is still
  // in use.
  if (QSqlDatabase::contains(m_name)) {
    { QSqlDatabase::database(m_name, false).close(); }
    QSqlDatabase::removeDatabase(m_name);
  }
}

bool COldNadrDatabase::IsOpen() const {
  // The false keeps the lookup from opening a closed connection, so asking for the state does not
  // change it.
  return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase COldNadrDatabase::Connection() const { return QSqlDatabase::database(m_name, false); }
