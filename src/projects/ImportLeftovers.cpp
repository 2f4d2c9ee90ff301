/*
 * Guards a running import with a file lock and clears up after imports whose process died.
 * CImportMarker keeps an exclusive flock through its open descriptor, and RemoveKilledImports
 * tries for the same lock on each marker it finds: getting it proves that no import holds the
 * marker. The database then decides what may go, and folder, row and marker are removed in that
 * order, so a cleanup that stops halfway still finds its marker next time.
 */
#include "projects/ImportLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/FileHelpers.h"
#include "projects/CDbUse.h"
#include "projects/CProjectTable.h"
#include "projects/ProjectFolders.h"

namespace {
constexpr char kImportMarkerSuffix[] = ".importing";

// Whether the row DataID shows as a project; nothing when the database cannot tell.
std::optional<bool> LeftoverRowShows(CProjectDatabase& db, int DataID) {
  CDbUse use(db);
  if (!use.IsOpen()) return std::nullopt;
  QSqlQuery query(use.Connection());
  if (!query.prepare(QStringLiteral("SELECT bGeloescht FROM Projekte WHERE DataID = ?"))) return std::nullopt;
  query.addBindValue(DataID);
  if (!query.exec()) return std::nullopt;
  // No row can mean an empty result or a failed fetch. Only the empty result counts as "does not
  // show", because that answer lets the caller delete the folder.
  if (!query.next()) return query.lastError().isValid() ? std::nullopt : std::optional<bool>(false);
  return query.value(0).toInt() == 0;
}
}  // namespace

CImportMarker::~CImportMarker() { Release(); }

bool CImportMarker::Create(const QString& path) {
  Release();
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // LOCK_NB makes a held lock fail at once instead of waiting. The file is left on disk then, as
  // it belongs to the holder.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_path = path;
  m_fd = fd;
  return true;
}

void CImportMarker::Release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_path.clear();
}

void CImportMarker::Remove() {
  if (m_fd < 0) return;
  QFile::remove(m_path);  // still locked: no cleaner takes it meanwhile
  Release();
}

namespace {
// True when no running import holds the marker: it is then locked by the caller until
// `fd` is closed.
bool ImportMarkerAbandoned(const QString& path, int& fd) {
  // Without O_CREAT, a marker that its import removed after the listing is not made again; the
  // open fails and the marker counts as not abandoned.
  fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
  ::close(fd);
  fd = -1;
  return false;
}
}  // namespace

QString ImportMarkerPath(const QString& projectsFolder, const QString& dataDir) {
  return QDir(projectsFolder).filePath(dataDir + QLatin1String(kImportMarkerSuffix));
}

int RemoveKilledImports(CProjectDatabase& db) {
  const QString projects = ProjectsFolder();
  if (projects.isEmpty()) return 0;
  // Nine digits at most keep the number within an int: "projdt12.importing" gives DataID 12.
  static const QRegularExpression markerName(QStringLiteral("^projdt(\\d{1,9})\\.importing$"));
  int removed = 0;
  const QStringList markers =
      QDir(projects).entryList({QStringLiteral("*") + QLatin1String(kImportMarkerSuffix)}, QDir::Files | QDir::Hidden);
  for (const QString& marker : markers) {
    const QRegularExpressionMatch match = markerName.match(marker);
    if (!match.hasMatch()) continue;
    const QString path = QDir(projects).filePath(marker);
    int fd = -1;
    if (!ImportMarkerAbandoned(path, fd)) continue;
    const int DataID = match.captured(1).toInt();
    const std::optional<bool> shows = LeftoverRowShows(db, DataID);
    const QString folder = QDir(projects).filePath(ProjectDataDirName(DataID));
    // An unknown row leaves done false, so nothing is touched. A missing folder leaves it true, so
    // the row and the marker still go.
    bool done = shows.has_value();
    if (shows && !*shows && QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink()) {
      done = DeleteFolderTree(folder);
      if (done) ++removed;
    }
    // The row that never showed goes with its folder; the marker stays until it has gone.
    if (done && !*shows) done = CProjectTable::RemoveHiddenProjectRow(db, DataID);
    if (done) QFile::remove(path);
    ::close(fd);
  }
  return removed;
}
