/*
 * Reads the connection settings from the profile and gives each thread its own Qt SQL connection
 * per CProjectDatabase object. A thread-local store finds the connection by the object's serial
 * number; Connection makes and configures it on first use, and Open then opens it. The destructor
 * drops the connection of the thread it runs on, while those of other threads go when their
 * threads end.
 */
#include "projects/CProjectDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <atomic>
#include <vector>

#include "core/AppGlobals.h"

namespace {
constexpr char kSection[] = "ProjectDatabase";
constexpr char kDefaultDriver[] = "QSQLITE";
constexpr char kDefaultFile[] = "QuillonDB.sqlite";
constexpr char kDefaultDataSource[] = "QuillonDB";
// The password that the delivered project databases are protected with.
constexpr char kDefaultPassword[] = "q-mittelfrequenz";
// How long an SQLite connection waits for another connection's write lock.
constexpr char kSqliteDefaultOptions[] = "QSQLITE_BUSY_TIMEOUT=5000";

// Counts up and is not reused, so an object built at the address of a destroyed one cannot pick up
// a connection left on some thread.
std::atomic<std::uint64_t> g_nextSerial{1};

bool IsSqlite(const QString& driver) { return driver.startsWith(QLatin1String("QSQLITE")); }

QString DataRoot() {
  if (!g_strDataRoot.isEmpty()) return g_strDataRoot;
  return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("Quillon");
}

// The connections made on one thread, one per CProjectDatabase object; removed when the thread
// ends (a Qt SQL connection must not be used by any other thread).
class CThreadConnections {
public:
  ~CThreadConnections() {
    for (auto& entry : m_entries) Remove(entry);
  }

  // The pointer holds only until the next Add or Drop, which may move the entries.
  QSqlDatabase* Find(std::uint64_t serial) {
    for (auto& entry : m_entries)
      if (entry.serial == serial) return &entry.db;
    return nullptr;
  }

  QSqlDatabase* Add(std::uint64_t serial, const QString& driver) {
    // Qt's connection names are shared by the whole process: the serial separates the objects, the
    // address of this store separates the threads.
    const QString name = QStringLiteral("quillon-projects-%1-%2")
                             .arg(serial)
                             .arg(reinterpret_cast<quintptr>(this), 0, 16);
    m_entries.push_back({serial, name, QSqlDatabase::addDatabase(driver, name)});
    return &m_entries.back().db;
  }

  void Drop(std::uint64_t serial) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->serial != serial) continue;
      Remove(*it);
      m_entries.erase(it);
      return;
    }
  }

private:
  struct Entry {
    std::uint64_t serial;
    QString name;
    QSqlDatabase db;
  };
  static void Remove(Entry& entry) {
    entry.db.close();
    entry.db = QSqlDatabase();  // the last handle must be gone before the removal
    QSqlDatabase::removeDatabase(entry.name);
  }
  std::vector<Entry> m_entries;
};

thread_local CThreadConnections t_connections;
}  // namespace

PROJECTDBSETTINGS PROJECTDBSETTINGS::FromProfile() {
  QSettings profile;
  profile.beginGroup(kSection);
  PROJECTDBSETTINGS settings;
  settings.driver = profile.value("Driver", kDefaultDriver).toString();
  // The driver has to be read first, since it decides whether the default is a file path or a data
  // source name.
  const QString defaultName =
      IsSqlite(settings.driver) ? QDir(DataRoot()).filePath(kDefaultFile) : QString(kDefaultDataSource);
  settings.databaseName = profile.value("DatabaseName", defaultName).toString();
  settings.hostName = profile.value("HostName").toString();
  bool ok = false;
  const int port = profile.value("Port", -1).toInt(&ok);
  // Text that is no number and a port out of range, such as 70000, both end as -1, the driver's
  // default.
  settings.port = ok && port >= 0 && port <= 65535 ? port : -1;
  settings.userName = profile.value("UserName").toString();
  settings.password = profile.value("Password", kDefaultPassword).toString();
  settings.connectOptions =
      profile.value("ConnectOptions", IsSqlite(settings.driver) ? kSqliteDefaultOptions : "").toString();
  return settings;
}

CProjectDatabase::CProjectDatabase(PROJECTDBSETTINGS settings)
    : m_settings(std::move(settings)), m_serial(g_nextSerial.fetch_add(1)) {}

CProjectDatabase::~CProjectDatabase() { t_connections.Drop(m_serial); }

QSqlDatabase CProjectDatabase::Connection() {
  // The settings are applied only when the connection is made; a later call returns a handle to
  // the same one.
  if (QSqlDatabase* db = t_connections.Find(m_serial)) return *db;
  QSqlDatabase* db = t_connections.Add(m_serial, m_settings.driver);
  db->setDatabaseName(m_settings.databaseName);
  db->setHostName(m_settings.hostName);
  db->setPort(m_settings.port);
  db->setUserName(m_settings.userName);
  db->setPassword(m_settings.password);
  db->setConnectOptions(m_settings.connectOptions);
  return *db;
}

bool CProjectDatabase::Open() {
  QSqlDatabase db = Connection();
  if (db.isOpen()) return true;
  if (!db.isValid()) return false;  // driver not available
  if (IsSqlite(m_settings.driver)) {
    // SQLite creates the file but not its folder.
    const QString& name = m_settings.databaseName;
    if (name.isEmpty()) return false;
    // An in-memory database and a "file:" URI are no plain paths, so no folder is made for them. A
    // folder that cannot be made shows up as the failure of open() below.
    if (name != QLatin1String(":memory:") && !name.startsWith(QLatin1String("file:")))
      QDir().mkpath(QFileInfo(name).absolutePath());
  }
  return db.open();
}

bool CProjectDatabase::IsOpen() const {
  // Looks the connection up without making one, so that a mere question leaves nothing behind on
  // the thread.
  const QSqlDatabase* db = t_connections.Find(m_serial);
  return db && db->isOpen();
}

void CProjectDatabase::Close() {
  if (QSqlDatabase* db = t_connections.Find(m_serial)) db->close();
}
