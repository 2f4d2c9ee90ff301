#include "projects/CProjectArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "platform/CFile.h"
#include "platform/CFileSaver.h"
#include "platform/LinkChain.h"
#include "platform/NamesNotCarried.h"
#include "platform/PathNoCase.h"
#include "platform/ReadableFile.h"
#include "platform/SaveTemporary.h"
#include "projects/ArchiveDeflateAhead.h"
#include "projects/ArchiveEntryName.h"
#include "projects/ArchiveExtraction.h"
#include "projects/ArchiveOpen.h"
#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/CProjectTable.h"
#include "projects/DbErrorText.h"
#include "projects/ImportLeftovers.h"
#include "projects/ProjectDataFile.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectRecord.h"
#include "projects/SqlInsert.h"
#include "projects/ZipHelpers.h"
#include "projects/ZipSaverSource.h"

namespace {
constexpr int kUnnamedTextId = 151;
// How many rows CreateImportProjectRow tries when folders of their names already exist.
constexpr int kImportRowAttempts = 8;
// Deflate level of the exported files: zlib's default, which `zip` also takes; named here so
// that the files deflated ahead (ArchiveDeflateAhead.h) and the entries agree on it.
constexpr zip_uint32_t kExportDeflateLevel = 6;
// The reasons of import and export, in the UI language: "%1 cannot be read: %2", "the new
// project cannot be created: %1", "the folders of the next project numbers are taken", "the
// project data file cannot be read".
constexpr int kCannotReadText = 1462;
constexpr int kImportNoRowText = 1464;
constexpr int kImportNumbersTakenText = 1465;
constexpr int kImportDataFileText = 1468;
// The lines of the project data file that are not taken, in the UI language: "line %1: %2",
// "line %1: %2: %3" (number, column, why) and the reasons of the columns: "text for a column
// that holds no text", "a date for a column that holds no date", "a number for a column that
// holds no number", "not a whole number for a whole-number column", "no such column", "not
// taken from an archive".
constexpr int kImportLineText = 1640;
constexpr int kImportColumnLineText = 1641;
constexpr int kColumnTakesNoTextText = 1651;
constexpr int kColumnTakesNoDateText = 1652;
constexpr int kColumnTakesNoNumberText = 1653;
constexpr int kColumnTakesNoFractionText = 1654;
constexpr int kImportNoSuchColumnText = 1655;
constexpr int kImportColumnNotTakenText = 1656;
// "the new project is gone", "the project table cannot be read", "it cannot be marked deleted".
constexpr int kImportRowGoneText = 1659;
constexpr int kImportTableUnreadableText = 1660;
constexpr int kImportNotMarkedDeletedText = 1661;
// The export's reasons: "the export was canceled", "the project is not there", "the project
// has no folder".
constexpr int kExportCancelledText = 1681;
constexpr int kExportNoProjectText = 1682;
constexpr int kExportNoFolderText = 1683;
// Why a file of the project folder cannot be exported: "%1 is neither a file nor a folder",
// "the link leads to %1, which does not exist", "the link leads back to %1, a folder that
// holds it", "the links lead round in a circle".
constexpr int kExportNeitherFileNorFolderText = 1670;
constexpr int kExportLinkNowhereText = 1698;
constexpr int kExportLinkBackText = 1699;
constexpr int kExportLinkCircleText = 1665;
// Why the export refuses the project: "the project holds more than %1 files and folders ...",
// "the project's files are larger than %1 GB together ...", "%1 cannot be exported: it is
// the wear monitor's connection settings file %2 ...", "%1 cannot be exported: its name is not
// valid UTF-8 ...", "%1 cannot be exported: another program changed it while the export read it".
constexpr int kExportTooManyEntriesText = 1730;
constexpr int kExportTooLargeText = 1731;
constexpr int kExportOtherSettingsText = 1732;
constexpr int kExportNameNotUtf8Text = 1733;
constexpr int kExportChangedText = 1734;
// "%1 cannot be exported: the import would refuse its name: %2", "%1 cannot be exported: its
// name differs from %2 only in case, and the import takes each name only once".
constexpr int kExportNameRefusedText = 1736;
constexpr int kExportNameTwiceText = 1737;
// "The import would refuse the archive, so it was not written. %1" (the import's reason).
constexpr int kExportImportRefusesText = 1834;
// The files are deflated on up to this many threads, at most this many bytes ahead of the
// archive being written; larger files are deflated while they are written.
constexpr int kExportDeflateThreads = 4;
constexpr std::uint64_t kExportDeflateBudget = 32u << 20;

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

bool IsColumn(const QString& name, const char* column) {
  return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
}

// ---- export ----

struct EXPORTWALK {
  zip_t* archive;
  CArchiveDeflateAhead* deflater;
  const std::atomic<bool>* cancel;  // may be null
  // The archive file the export replaces, by device and inode, so that one lying inside the
  // project folder does not go into itself.
  dev_t skipDevice = 0;
  ino_t skipInode = 0;
  qint64 totalBytes = 0;
  QString error;
  // The folders from the project folder down to the one being added, by device and inode: a
  // link to one of them would lead round for ever.
  struct FOLDER {
    dev_t device;
    ino_t inode;
    QString path;
    bool linked;  // reached through a link
  };
  std::vector<FOLDER> folders;
  // The project's own wear-monitor settings file, by device and inode, so that a link naming
  // it under another name leaves it out too; device 0 and inode 0 when there is none.
  dev_t excludedDevice = 0;
  ino_t excludedInode = 0;
  QString projectFolder;  // as the system resolves it
  // Every entry as it was listed, in archive order: its name, its path and what stat told,
  // so that the end can tell whether another program changed a file meanwhile (its bytes are
  // read while libzip writes, possibly long after the listing).
  struct LISTEDENTRY {
    QString name;
    QString path;
    bool folder;
    struct stat st;
  };
  std::deque<LISTEDENTRY> listed;
  // The connection settings files of every project, by device and inode, looked up when a
  // file with further hard links is met.
  struct SETTINGSFILE {
    dev_t device;
    ino_t inode;
    QString path;
    QString project;  // its project folder as the system resolves it
  };
  std::optional<std::vector<SETTINGSFILE>> allSettings;
};

// Whether the last two parts of `path` name a wear monitor's settings file.
bool IsSettingsPath(const QString& path) {
  const QFileInfo file(path);
  return IsWearMonitorSettingsEntry(QFileInfo(file.path()).fileName() + QLatin1Char('/') + file.fileName());
}

// The settings files of every project folder, in every case spelling of their names.
std::vector<EXPORTWALK::SETTINGSFILE> AllProjectSettings() {
  std::vector<EXPORTWALK::SETTINGSFILE> found;
  const QDir::Filters all = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
  for (const QFileInfo& project : QDir(ProjectsFolder()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    for (const QFileInfo& folder : QDir(project.filePath()).entryInfoList(all)) {
      if (!folder.isDir() || folder.fileName().compare(QLatin1String(kWearMonitorFolderName), Qt::CaseInsensitive) != 0) continue;
      for (const QFileInfo& file : QDir(folder.filePath()).entryInfoList(all)) {
        struct stat st {};
        if (file.fileName().compare(QLatin1String(kWearMonitorSettingsName), Qt::CaseInsensitive) == 0 &&
            ::stat(QFile::encodeName(file.filePath()).constData(), &st) == 0 && S_ISREG(st.st_mode))
          found.push_back({st.st_dev, st.st_ino, file.filePath(), project.canonicalFilePath()});
      }
    }
  }
  return found;
}

enum class SETTINGSKIND { None, Own, Other };

// Whether the regular file `entry` (`target` as stat tells it) is a wear monitor's connection
// settings file, whatever name or link leads to it: by what the system resolves it to (a file
// of that name in a folder of the wear monitor's name, in any case spelling) and, for a file
// with further hard links, by the settings files of every project. The project's own file
// stays out as always; `settingsPath` names any other.
SETTINGSKIND SettingsFileKind(EXPORTWALK& walk, const QFileInfo& entry, const struct stat& target, QString& settingsPath) {
  const bool named = entry.fileName().compare(QLatin1String(kWearMonitorSettingsName), Qt::CaseInsensitive) == 0;
  if (!named && !entry.isSymLink() && target.st_nlink <= 1) return SETTINGSKIND::None;
  const QString resolved = entry.canonicalFilePath();
  if (!resolved.isEmpty() && IsSettingsPath(resolved)) {
    settingsPath = resolved;
    return QFileInfo(QFileInfo(resolved).path()).path() == walk.projectFolder ? SETTINGSKIND::Own : SETTINGSKIND::Other;
  }
  if (target.st_nlink <= 1) return SETTINGSKIND::None;
  if (!walk.allSettings) walk.allSettings = AllProjectSettings();
  for (const EXPORTWALK::SETTINGSFILE& settings : *walk.allSettings) {
    if (settings.device != target.st_dev || settings.inode != target.st_ino) continue;
    settingsPath = settings.path;
    return settings.project == walk.projectFolder ? SETTINGSKIND::Own : SETTINGSKIND::Other;
  }
  return SETTINGSKIND::None;
}

// Whether the import takes the entry `name` (of the file or folder at `path`) beside the names
// of its folder so far, folded to one case in `taken`; else the walk's error names it and why.
bool ImportTakesName(EXPORTWALK& walk, QHash<QString, QString>& taken, const QString& path, const QString& name) {
  const QStringView own = QStringView(name).chopped(name.endsWith(QLatin1Char('/')) ? 1 : 0);
  const QStringView last = own.mid(own.lastIndexOf(QLatin1Char('/')) + 1);
  // Of what a listed name can hold, the import refuses a backslash, a drive letter and what
  // unzip would write otherwise (a control character, ";1" at the end of a file's name).
  ARCHIVEENTRYPATH parts;
  QString why;
  if (((last.contains(QLatin1Char('\\')) || last.contains(QLatin1Char(':'))) && !SplitArchiveEntryName(name, parts, why)) ||
      !UnzipWritesNameAsListed(last.toUtf8() + (name.endsWith(QLatin1Char('/')) ? "/" : ""), why)) {
    walk.error = UiTextOfId(kExportNameRefusedText).arg(ShownArchiveEntryName(path), why);
    return false;
  }
  const QString folded = last.toString().toCaseFolded();
  if (const auto other = taken.constFind(folded); other != taken.constEnd()) {
    walk.error = UiTextOfId(kExportNameTwiceText).arg(path, *other);
    return false;
  }
  taken.insert(folded, path);
  return true;
}

// Whether the import takes the archive written at `written` (the saver's temporary), read as
// the import reads it: its layout, then every entry's check. False with the walk's error, the
// import's reason with the archive named as the user chose it.
bool ImportTakesWrittenArchive(EXPORTWALK& walk, const QString& written, const QString& archivePath) {
  QString why;
  std::vector<IMPORTENTRY> entries;
  qint64 totalBytes = 0;
  if (OpenCheckedImportArchive(written, entries, totalBytes, why)) return true;
  walk.error = UiTextOfId(kExportImportRefusesText).arg(why.replace(written, archivePath));
  return false;
}

// Whether one more entry stays within what the import takes; else the walk's error names the
// limit.
bool CountExportEntry(EXPORTWALK& walk) {
  if (static_cast<qint64>(walk.listed.size()) < CProjectArchive::kMaxEntries) return true;
  walk.error = UiTextOfId(kExportTooManyEntriesText).arg(UiLanguageLocale().toString(CProjectArchive::kMaxEntries));
  return false;
}

// The first file added that is no longer the file that was listed, unchanged (same file,
// size, modification and change time); null when every one is unchanged.
const EXPORTWALK::LISTEDENTRY* FirstChangedFile(const std::deque<EXPORTWALK::LISTEDENTRY>& listed) {
  for (const EXPORTWALK::LISTEDENTRY& file : listed) {
    if (file.folder) continue;
    struct stat now {};
    const struct stat& was = file.st;
    const bool same = ::stat(QFile::encodeName(file.path).constData(), &now) == 0 && now.st_dev == was.st_dev &&
                      now.st_ino == was.st_ino && now.st_size == was.st_size &&
                      now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec &&
                      now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec == was.st_ctim.tv_nsec;
    if (!same) return &file;
  }
  return nullptr;
}

// Whether every file added is still the file that was listed; else the walk's error names the
// first that is not.
bool ExportedFilesUnchanged(EXPORTWALK& walk, const EXPORTWALK::LISTEDENTRY* changed) {
  if (!changed) return true;
  walk.error = UiTextOfId(kExportChangedText).arg(changed->path);
  return false;
}
bool ExportedFilesUnchanged(EXPORTWALK& walk) { return ExportedFilesUnchanged(walk, FirstChangedFile(walk.listed)); }

// Whether the archive the saver wrote may take its name `archivePath`: every file added is
// still the file listed, and the import takes the archive. While the archive is read back, a
// thread of its own looks at the files again and flushes the archive to the disk, as neither
// needs the other (this thread does that first where no thread can be started); a changed file
// is named first. False with the walk's error, or the saver's reason.
bool WrittenArchiveHolds(EXPORTWALK& walk, CFileSaver& saver, const QString& archivePath) {
  if (!saver.WriteCollected()) return false;
  const QString written = saver.TemporaryPath();
  const EXPORTWALK::LISTEDENTRY* changed = nullptr;
  bool synced = false;
  const auto lookAndSync = [&changed, &synced, &listed = walk.listed, &saver] {
    changed = FirstChangedFile(listed);
    synced = !changed && saver.Sync();
  };
  bool taken = false;
  {
    std::jthread looker;
    try {
      looker = std::jthread(lookAndSync);
    } catch (const std::system_error&) {
      lookAndSync();
    }
    taken = ImportTakesWrittenArchive(walk, written, archivePath);
  }  // the looker has ended
  return ExportedFilesUnchanged(walk, changed) && synced && taken;
}

// What a link in the project folder names, followed as the project tree follows it; false with
// the walk's error (the link and why) when it leads nowhere or round in a circle.
bool FollowExportLink(EXPORTWALK& walk, const QFileInfo& entry, struct stat& target) {
  const QByteArray path = QFile::encodeName(entry.filePath());
  if (::stat(path.constData(), &target) == 0) return true;
  const int reason = errno;
  QString why;
  if (reason == ENOENT) {
    why = UiTextOfId(kExportLinkNowhereText).arg(entry.symLinkTarget());
  } else if (reason == ELOOP) {
    why = UiTextOfId(kExportLinkCircleText);
  } else {
    why = SaveFailureReason(reason);
  }
  walk.error = UiTextOfId(kCannotReadText).arg(entry.filePath(), why);
  return false;
}

// A folder open so that its entries are looked at by their names in it, not by whole paths
// that the system would resolve again for each; closed when it goes out of scope. The open
// never waits (a FIFO in the folder's place is no folder).
class CExportFolder {
public:
  explicit CExportFolder(const QString& folder)
      : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)),
        m_error(m_fd < 0 ? errno : 0) {}
  ~CExportFolder() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CExportFolder(const CExportFolder&) = delete;
  CExportFolder& operator=(const CExportFolder&) = delete;

  // 0 when the folder is open, else the system's error number.
  int Error() const { return m_error; }
  // What lstat tells of the entry `name`; false with errno.
  bool LookAt(const QByteArray& name, struct stat& st) const {
    return ::fstatat(m_fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }
  // Whether the user may read the entry `name` (what a link names), as access() tells.
  bool MayRead(const QByteArray& name) const { return ::faccessat(m_fd, name.constData(), R_OK, 0) == 0; }

private:
  int m_fd;
  int m_error;
};

// Adds the folder's content below `relative` ("/" or "/Load/"), in name order without regard
// to case, a sub-folder's entry before its content. Links are followed, as the project tree
// and `zip` follow them: a linked file is stored as the file it names, a linked folder as a
// folder with its content. Nothing is left out without a word: a link that leads nowhere or
// round in a circle, a folder that cannot be listed and anything that is neither file nor
// folder (a pipe, a device) refuse the export with its name and the reason.
bool AddFolderContent(EXPORTWALK& walk, const QString& folder, const QString& relative) {
  QDir dir(folder);
  struct stat own {};
  const int listed = ::stat(QFile::encodeName(folder).constData(), &own) != 0 ? errno : (S_ISDIR(own.st_mode) ? 0 : ENOTDIR);
  if (listed != 0) {
    walk.error = UiTextOfId(kCannotReadText).arg(folder, SaveFailureReason(listed));
    return false;
  }
  if (!dir.isReadable()) {
    walk.error = UiTextOfId(kCannotReadText).arg(folder, SaveFailureReason(EACCES));
    return false;
  }
  const CExportFolder opened(folder);
  if (opened.Error() != 0) {
    walk.error = UiTextOfId(kCannotReadText).arg(folder, SaveFailureReason(opened.Error()));
    return false;
  }
  // Nothing is left out without a word: a name the listing below would pass over refuses.
  if (const QByteArrayList notCarried = NamesNotCarried(folder); !notCarried.isEmpty()) {
    walk.error = UiTextOfId(kExportNameNotUtf8Text).arg(ShownNotCarriedPath(folder, notCarried.front()));
    return false;
  }
  walk.folders.push_back({own.st_dev, own.st_ino, folder, QFileInfo(folder).isSymLink()});
  QHash<QString, QString> taken;  // the names of this folder's entries, folded to one case
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (walk.cancel && walk.cancel->load()) {
      walk.error = UiTextOfId(kExportCancelledText);
      return false;
    }
    const QString fileName = entry.fileName();
    // A temporary file or folder that a killed save or copy left is no part of the project.
    if (IsSaveTemporaryName(fileName)) continue;
    const QString name = relative + fileName;
    const QByteArray systemName = QFile::encodeName(fileName);
    struct stat target {};
    if (entry.isSymLink()) {
      if (!FollowExportLink(walk, entry, target)) return false;
    } else if (!opened.LookAt(systemName, target)) {
      walk.error = UiTextOfId(kCannotReadText).arg(entry.filePath(), SaveFailureReason(errno));
      return false;
    }
    if (S_ISDIR(target.st_mode)) {
      const auto holder = std::find_if(walk.folders.begin(), walk.folders.end(), [&](const EXPORTWALK::FOLDER& f) {
        return f.device == target.st_dev && f.inode == target.st_ino;
      });
      if (holder != walk.folders.end()) {
        // Named is the link that leads round: this entry, or the last link on the way down from
        // the folder that holds it (a link to a folder whose content leads back).
        QString link = entry.filePath();
        const auto pastHolder = std::make_reverse_iterator(holder + 1);
        const auto linked = std::find_if(walk.folders.rbegin(), pastHolder, [](const EXPORTWALK::FOLDER& f) { return f.linked; });
        if (!entry.isSymLink() && linked != pastHolder) link = linked->path;
        walk.error = UiTextOfId(kCannotReadText).arg(link, UiTextOfId(kExportLinkBackText).arg(holder->path));
        return false;
      }
      // A link to a folder above the project holds the project again, and other projects.
      if (entry.isSymLink()) {
        const QString into = entry.canonicalFilePath();
        const QString from = QFileInfo(entry.path()).canonicalFilePath();
        const QString above = into.endsWith(QLatin1Char('/')) ? into : into + QLatin1Char('/');
        if (!into.isEmpty() && (from == into || from.startsWith(above))) {
          walk.error = UiTextOfId(kCannotReadText).arg(entry.filePath(), UiTextOfId(kExportLinkBackText).arg(into));
          return false;
        }
      }
      if (!CountExportEntry(walk) || !ImportTakesName(walk, taken, entry.filePath(), name + QLatin1Char('/'))) return false;
      walk.listed.push_back({name + QLatin1Char('/'), entry.filePath(), true, target});
      if (!AddFolderContent(walk, entry.filePath(), name + QLatin1Char('/'))) return false;
    } else if (S_ISREG(target.st_mode)) {
      if (walk.skipInode != 0 && target.st_dev == walk.skipDevice && target.st_ino == walk.skipInode) continue;
      // Another's settings are named even where the project's own would lie.
      QString settingsPath;
      const SETTINGSKIND settings = SettingsFileKind(walk, entry, target, settingsPath);
      if (settings == SETTINGSKIND::Other) {
        walk.error = UiTextOfId(kExportOtherSettingsText).arg(entry.filePath(), settingsPath);
        return false;
      }
      if (settings == SETTINGSKIND::Own || IsWearMonitorSettingsEntry(name)) continue;
      if (walk.excludedInode != 0 && target.st_dev == walk.excludedDevice && target.st_ino == walk.excludedInode) continue;
      if (!CountExportEntry(walk) || !ImportTakesName(walk, taken, entry.filePath(), name)) return false;
      if (target.st_size > CProjectArchive::kMaxTotalBytes - walk.totalBytes) {
        walk.error = UiTextOfId(kExportTooLargeText)
                         .arg(PrintfFixedForUser(static_cast<double>(CProjectArchive::kMaxTotalBytes) / 1e9, 1));
        return false;
      }
      if (!opened.MayRead(systemName)) {
        walk.error = UiTextOfId(kCannotReadText).arg(entry.filePath(), SaveFailureReason(EACCES));
        return false;
      }
      walk.totalBytes += target.st_size;
      walk.listed.push_back({name, entry.filePath(), false, target});
    } else {
      walk.error = UiTextOfId(kExportNeitherFileNorFolderText).arg(entry.filePath());
      return false;
    }
  }
  walk.folders.pop_back();
  return true;
}

// Adds what the walk listed to the archive, in its order: a folder entry stored with the
// folder attribute, a file deflated ahead. Only a complete listing gets here, so that an
// export refused on the way has read no file.
bool AddListedEntries(EXPORTWALK& walk) {
  for (const EXPORTWALK::LISTEDENTRY& listed : walk.listed) {
    const QByteArray entryName = listed.name.toUtf8();
    if (listed.folder) {
      const zip_int64_t index = zip_dir_add(walk.archive, entryName.constData(), ZIP_FL_ENC_UTF_8);
      if (index < 0 || zip_file_set_external_attributes(walk.archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                        ((kZipUnixFolder | 0755) << 16) | kZipFolderAttribute) < 0) {
        walk.error = FileNotWrittenText(listed.name, ZipFailureReason(zip_get_error(walk.archive)));
        return false;
      }
      continue;
    }
    zip_source_t* source = walk.deflater->AddFile(walk.archive, listed.path, listed.st);
    if (!source) {
      walk.error = UiTextOfId(kCannotReadText).arg(listed.path, ZipFailureReason(zip_get_error(walk.archive)));
      return false;
    }
    const zip_int64_t index = zip_file_add(walk.archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      walk.error = FileNotWrittenText(listed.name, ZipFailureReason(zip_get_error(walk.archive)));
      return false;
    }
    if (zip_set_file_compression(walk.archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kExportDeflateLevel) < 0) {
      walk.error = FileNotWrittenText(listed.name, ZipFailureReason(zip_get_error(walk.archive)));
      return false;
    }
  }
  return true;
}

struct PROGRESSSTATE {
  const ProjectArchiveProgress* progress;
  qint64 total;
};

void OnZipProgress(zip_t*, double fraction, void* state) {
  const auto* s = static_cast<const PROGRESSSTATE*>(state);
  if (s->progress && *s->progress) (*s->progress)(static_cast<qint64>(fraction * static_cast<double>(s->total)), s->total);
}

// Non-zero ends the writing of the archive; the library then removes its temporary file.
int OnZipCancel(zip_t*, void* cancel) { return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0; }

bool IsNumberColumn(QMetaType type) {
  switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: return true;
    default: return false;
  }
}

bool IsWholeNumberColumn(QMetaType type) {
  return IsNumberColumn(type) && type.id() != QMetaType::Float && type.id() != QMetaType::Double;
}

// The value as the column takes it, or why not.
bool SuitColumn(const QSqlField& column, int type, QVariant& value, QString& why) {
  const QMetaType columnType = column.metaType();
  switch (type) {
    case PROJECTDATA_TEXT:
      if (columnType.id() != QMetaType::QString) {
        why = UiTextOfId(kColumnTakesNoTextText);
        return false;
      }
      return true;
    case PROJECTDATA_DATETIME:
      if (ProjectDataTypeOf(columnType) != PROJECTDATA_DATETIME && columnType.id() != QMetaType::QString) {
        why = UiTextOfId(kColumnTakesNoDateText);
        return false;
      }
      return true;
    default:
      break;
  }
  if (!IsNumberColumn(columnType)) {
    why = UiTextOfId(kColumnTakesNoNumberText);
    return false;
  }
  if (IsWholeNumberColumn(columnType) && value.metaType().id() == QMetaType::Double) {
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
      why = UiTextOfId(kColumnTakesNoFractionText);
      return false;
    }
    value = static_cast<qlonglong>(number);
  }
  return true;
}

// "line N: why", the line's number as the UI language writes it.
QString ImportLineReason(int line, const QString& why) {
  return UiTextOfId(kImportLineText).arg(UiLanguageLocale().toString(line), why);
}
}  // namespace

QString CProjectArchive::GetProjectFolder(CProjectDatabase& db, int DataID) {
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectNodeRecord(db, DataID, record)) return {};
  return ProjectFolderOfDataDir(record.DataDir);
}

bool CProjectArchive::WriteProjectDataFile(CProjectDatabase& db, int DataID, const QString& path, QString* error) {
  CDbUse use(db);
  if (!use.IsOpen()) {
    SetError(error, DbErrorText(use.Connection().lastError()));
    return false;
  }
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT * FROM Projekte WHERE bGeloescht = 0 AND DataID = ?"))) {
    SetError(error, DbErrorText(query.lastError()));
    return false;
  }
  query.addBindValue(DataID);
  if (!query.exec()) {
    SetError(error, DbErrorText(query.lastError()));
    return false;
  }
  if (!query.next()) {
    SetError(error, query.lastError().isValid() ? DbErrorText(query.lastError()) : UiTextOfId(kExportNoProjectText));
    return false;
  }
  const QSqlRecord row = query.record();
  CFile file;
  if (!file.OpenCreate(path)) {
    SetError(error, FileNotWrittenText(path, file.ErrorString()));
    return false;
  }
  for (int i = 0; i < row.count(); ++i) {
    const QString name = row.fieldName(i).toUpper();
    const QVariant value = row.value(i);
    if (value.isNull() || name == QLatin1String("DATAID") || name == QLatin1String("DATADIR")) continue;
    const int type = ProjectDataTypeOf(row.field(i).metaType());
    QString text;
    if (type == PROJECTDATA_NONE || !ProjectDataValueText(type, value, text)) continue;
    file.Write(FormatProjectDataLine(type, name, text));
  }
  if (!file.Close()) {
    SetError(error, FileNotWrittenText(path, file.ErrorString()));
    return false;
  }
  return true;
}

bool CProjectArchive::ExportProject(CProjectDatabase& db, const QString& archivePath, int DataID,
                                    const ProjectArchiveProgress& progress, QString* error,
                                    const std::atomic<bool>* cancel) {
  const QString folder = GetProjectFolder(db, DataID);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    SetError(error, UiTextOfId(kExportNoFolderText));
    return false;
  }
  // The reason names the data file.
  if (!WriteProjectDataFile(db, DataID, JoinPathNoCase(folder, QLatin1String(kProjectDataFileName)), error)) return false;
  // Declared before the archive, which its sources belong to, so that they outlive it.
  CArchiveDeflateAhead deflater(static_cast<int>(kExportDeflateLevel), std::clamp(QThread::idealThreadCount(), 1, kExportDeflateThreads),
                                kExportDeflateBudget, cancel);
  CFileSaver saver(archivePath);
  // The saver replaces the archive by a rename, which needs only the folder's permission: an
  // archive the user may not write is refused here, before any work, and stays as it is.
  if (QString reason; ReplaceRefusal(archivePath, reason) != 0) {
    SetError(error, FileNotWrittenText(archivePath, reason));
    return false;
  }
  // What an export killed before its end left beside the archive (the saver's temporary, which
  // no running save holds) goes; the folder may lie outside the data root's clean-up.
  RemoveLeftoverTemporaries(SystemFolderOf(saver.TargetPath()));
  zip_error_t openError;
  zip_error_init(&openError);
  // Before the archive, whose target asks it before the archive takes its name.
  EXPORTWALK walk{};
  walk.deflater = &deflater;
  walk.cancel = cancel;
  // The name itself: an archive name that is a link is replaced, and the file it names is the
  // project's like any other.
  if (struct stat old {}; ::lstat(QFile::encodeName(archivePath).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
    walk.skipDevice = old.st_dev;
    walk.skipInode = old.st_ino;
  }
  walk.projectFolder = QFileInfo(folder).canonicalFilePath();
  zip_source_t* target = CreateSaverZipSource(saver, &openError, [&walk, &saver, &archivePath] {
    return WrittenArchiveHolds(walk, saver, archivePath);
  });
  ZipPtr archive(target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr);
  if (!archive) {
    if (target) zip_source_free(target);
    SetError(error, FileNotWrittenText(archivePath, ZipFailureReason(&openError)));
    zip_error_fini(&openError);
    return false;
  }
  zip_error_fini(&openError);
  walk.archive = archive.get();
  struct stat settings {};
  const QString settingsPath = FindPathNoCase(
      QDir(folder).filePath(QStringLiteral("%1/%2").arg(QLatin1String(kWearMonitorFolderName), QLatin1String(kWearMonitorSettingsName))));
  if (!settingsPath.isEmpty() && ::stat(QFile::encodeName(settingsPath).constData(), &settings) == 0) {
    walk.excludedDevice = settings.st_dev;
    walk.excludedInode = settings.st_ino;
  }
  if (!AddFolderContent(walk, folder, QStringLiteral("/")) || !AddListedEntries(walk)) {
    SetError(error, walk.error);
    return false;  // the archive is discarded; a file already at archivePath stays as it was
  }
  PROGRESSSTATE state{&progress, walk.totalBytes};
  if (progress) {
    progress(0, walk.totalBytes);
    zip_register_progress_callback_with_state(archive.get(), 0.01, OnZipProgress, nullptr, &state);
  }
  if (cancel) zip_register_cancel_callback_with_state(archive.get(), OnZipCancel, nullptr, const_cast<std::atomic<bool>*>(cancel));
  if (zip_close(archive.get()) < 0) {
    // Cancelled between entries (libzip's own check) or inside one (a source's read).
    const bool cancelled =
        zip_error_code_zip(zip_get_error(archive.get())) == ZIP_ER_CANCELLED || (cancel && cancel->load());
    // The saver's own reason where it failed (it names a write-protected file, a short write).
    const QString reason = saver.Failed() ? saver.Reason() : ZipFailureReason(zip_get_error(archive.get()));
    SetError(error, cancelled ? UiTextOfId(kExportCancelledText) : FileNotWrittenText(archivePath, reason));
    // A file that another program changed or removed meanwhile is named, whatever failed.
    if (!cancelled && (!walk.error.isEmpty() || !ExportedFilesUnchanged(walk))) SetError(error, walk.error);
    // The callbacks' state goes first.
    zip_register_progress_callback_with_state(archive.get(), 0, nullptr, nullptr, nullptr);
    zip_register_cancel_callback_with_state(archive.get(), nullptr, nullptr, nullptr);
    return false;
  }
  archive.release();  // closed
  if (progress) progress(walk.totalBytes, walk.totalBytes);
  return true;
}

int CProjectArchive::CreateImportProjectRow(CProjectDatabase& db, QString* error, CImportMarker* runningMarker) {
  CDbUse use(db);
  if (!use.IsOpen()) {
    SetError(error, DbErrorText(use.Connection().lastError()));
    return -1;
  }
  const QString projects = ProjectsFolder();
  if (const int refused = MakeFolderPath(projects); refused != 0) {
    SetError(error, FolderNotMadeText(projects, refused));
    return -1;
  }
  QSqlDatabase connection = use.Connection();
  for (int attempt = 0; attempt < kImportRowAttempts; ++attempt) {
    CDbTransaction transaction(connection);
    if (!transaction.Began()) {
      SetError(error, DbErrorText(transaction.Error()));
      return -1;
    }
    QSqlQuery insert(connection);
    // Marked deleted until the import is complete, so that nothing shows a half-made project.
    if (!insert.prepare(QStringLiteral("INSERT INTO Projekte (Name, bGeloescht, limitID) VALUES (?, 1, -1)"))) {
      SetError(error, DbErrorText(insert.lastError()));
      return -1;
    }
    insert.addBindValue(UiTextOfId(kUnnamedTextId));
    const int DataID = ExecInsertReadId(connection, insert, "Projekte", "DataID");
    if (DataID < 0) {
      SetError(error, DbErrorText(insert.lastError()));
      return -1;
    }
    const QString dataDir = ProjectDataDirName(DataID);
    QSqlQuery update(connection);
    if (!update.prepare(QStringLiteral("UPDATE Projekte SET DataDir = ? WHERE DataID = ?"))) {
      SetError(error, DbErrorText(update.lastError()));
      return -1;
    }
    update.addBindValue(dataDir);
    update.addBindValue(DataID);
    if (!update.exec() || update.numRowsAffected() == 0) {
      SetError(error, DbErrorText(update.lastError()));
      return -1;
    }
    // A folder of that name left on disk by something else is never used; the row stays
    // deleted, so that its number is not handed out again.
    const bool taken = QFileInfo::exists(JoinPathNoCase(projects, dataDir)) ||
                       QFileInfo(QDir(projects).filePath(dataDir)).isSymLink();
    if (taken) {
      if (!transaction.Commit()) {
        SetError(error, DbErrorText(transaction.Error()));
        return -1;
      }
      continue;
    }
    // The marker first: a folder never exists without it while the import runs.
    CImportMarker ownMarker;
    CImportMarker& marker = runningMarker ? *runningMarker : ownMarker;
    const QString folder = QDir(projects).filePath(dataDir);
    errno = 0;
    int refused = marker.Create(ImportMarkerPath(projects, dataDir)) ? 0 : (errno != 0 ? errno : EIO);
    // A new folder only: one that appeared meanwhile is not taken over.
    if (refused == 0 && ::mkdir(QFile::encodeName(folder).constData(), 0777) != 0) refused = errno;
    if (refused != 0) {
      marker.Remove();
      SetError(error, FolderNotMadeText(folder, refused));
      return -1;
    }
    if (!transaction.Commit()) {
      SetError(error, DbErrorText(transaction.Error()));
      QDir(projects).rmdir(dataDir);
      marker.Remove();
      return -1;
    }
    return DataID;
  }
  SetError(error, UiTextOfId(kImportNumbersTakenText));
  return -1;
}

bool CProjectArchive::ReadProjectDataFile(CProjectDatabase& db, int DataID, const QString& path, QStringList* skipped,
                                          QString* error) {
  CDbUse use(db);
  if (!use.IsOpen()) {
    SetError(error, DbErrorText(use.Connection().lastError()));
    return false;
  }
  QFile file(path);
  if (!OpenFileForReading(file) || file.size() > kMaxDataFileBytes) {
    SetError(error, UiTextOfId(kImportDataFileText));
    return false;
  }
  const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
  if (bytes.size() > kMaxDataFileBytes || file.error() != QFileDevice::NoError) {
    SetError(error, UiTextOfId(kImportDataFileText));
    return false;
  }
  file.close();

  PROJECTDATAFILE data = ParseProjectDataFile(bytes);
  // The lines not taken, each with its number, listed in file order in the end.
  std::vector<std::pair<int, QString>> notTaken;
  for (const PROJECTDATASKIP& parsed : data.skipped)
    notTaken.emplace_back(parsed.line, ImportLineReason(parsed.line, parsed.why));
  QSqlDatabase connection = use.Connection();
  // The table's real columns; a database that cannot tell them has failed, and no line may
  // be taken for one naming a column the table does not have.
  const QSqlRecord columns = connection.record(QStringLiteral("Projekte"));
  if (columns.isEmpty()) {
    QSqlQuery probe(connection);
    SetError(error, probe.exec(QStringLiteral("SELECT * FROM Projekte WHERE 1 = 0"))
                        ? UiTextOfId(kImportTableUnreadableText)
                        : DbErrorText(probe.lastError()));
    return false;
  }
  for (const PROJECTDATALINE& line : data.lines) {
    const auto skip = [&](const QString& why) {
      notTaken.emplace_back(line.line, UiTextOfId(kImportColumnLineText)
                                           .arg(UiLanguageLocale().toString(line.line), line.name, why));
    };
    int index = -1;
    for (int i = 0; i < columns.count() && index < 0; ++i)
      if (columns.fieldName(i).compare(line.name, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) {
      skip(UiTextOfId(kImportNoSuchColumnText));
      continue;
    }
    const QString column = columns.fieldName(index);
    // Every export writes the deleted flag (0); the import decides that flag itself.
    if (IsColumn(column, "bGeloescht")) continue;
    if (IsColumn(column, "DataID") || IsColumn(column, "DataDir")) {
      skip(UiTextOfId(kImportColumnNotTakenText));
      continue;
    }
    QVariant value;
    QString why;
    if (!ProjectDataValue(line, value, why) || !SuitColumn(columns.field(index), line.type, value, why)) {
      skip(why);
      continue;
    }
    const QString quoted = connection.driver()->escapeIdentifier(column, QSqlDriver::FieldName);
    QSqlQuery update(connection);
    if (!update.prepare(QStringLiteral("UPDATE Projekte SET %1 = ? WHERE DataID = ?").arg(quoted))) {
      SetError(error, ImportLineReason(line.line, DbErrorText(update.lastError())));
      return false;
    }
    update.addBindValue(value);
    update.addBindValue(DataID);
    if (!update.exec()) {
      SetError(error, ImportLineReason(line.line, DbErrorText(update.lastError())));
      return false;
    }
  }
  if (skipped) {
    std::stable_sort(notTaken.begin(), notTaken.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    skipped->clear();
    for (const auto& [number, text] : notTaken) *skipped << text;
  }
  return true;
}

namespace {
// Flushes every file and folder written below `folder` in one call, as many as an import
// extracts (the file system's sync, which also reports a write that failed on the way); 0 or
// the system's error number.
int FlushFileSystemOf(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int refused = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  return refused;
}

// Whether the row of an import that failed stays deleted, marking it so when it is not; a
// row that is gone is fine. False with why when the database cannot tell or change it.
bool ConfirmDeleted(CProjectDatabase& db, int DataID, QString& why) {
  CDbUse use(db);
  QSqlQuery query(use.Connection());
  if (!query.prepare(QStringLiteral("SELECT bGeloescht FROM Projekte WHERE DataID = ?"))) {
    why = DbErrorText(query.lastError());
    return false;
  }
  query.addBindValue(DataID);
  if (!query.exec()) {
    why = DbErrorText(query.lastError());
    return false;
  }
  if (!query.next()) {
    if (!query.lastError().isValid()) return true;
    why = DbErrorText(query.lastError());
    return false;
  }
  if (query.value(0).toInt() != 0) return true;
  query.finish();
  if (CProjectTable::MarkProjectDeleted(db, DataID)) return true;
  why = UiTextOfId(kImportNotMarkedDeletedText);
  return false;
}
}  // namespace

bool CProjectArchive::ApplyImportedProject(CProjectDatabase& db, int DataID, const QString& dataFile,
                                           QStringList* skipped, QString& error) {
  CDbUse use(db);
  QSqlDatabase connection = use.Connection();
  CDbTransaction transaction(connection);
  if (!transaction.Began()) {
    error = DbErrorText(transaction.Error());
    return false;
  }
  if (!ReadProjectDataFile(db, DataID, dataFile, skipped, &error)) return false;
  QSqlQuery unmark(connection);
  if (!unmark.prepare(QStringLiteral("UPDATE Projekte SET bGeloescht = 0 WHERE DataID = ?"))) {
    error = DbErrorText(unmark.lastError());
    return false;
  }
  unmark.addBindValue(DataID);
  if (!unmark.exec() || unmark.numRowsAffected() == 0) {
    error = unmark.lastError().isValid() ? DbErrorText(unmark.lastError()) : UiTextOfId(kImportRowGoneText);
    return false;
  }
  if (!transaction.Commit()) {
    error = DbErrorText(transaction.Error());
    return false;
  }
  return true;
}

bool CProjectArchive::ImportProject(CProjectDatabase& db, const QString& archivePath, PROJECTIMPORTRESULT& result,
                                    const ProjectArchiveProgress& progress, const std::atomic<bool>* cancel) {
  result = PROJECTIMPORTRESULT{};
  CDbUse use(db);  // one connection for the whole import
  RemoveKilledImports(db);
  QString error;
  CImportMarker marker;
  const int DataID = CreateImportProjectRow(db, &error, &marker);
  if (DataID < 0) {
    result.error = UiTextOfId(kImportNoRowText).arg(error);
    return false;
  }
  const QString folder = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  const auto rollBack = [&](const QString& why) {
    // The row, which never showed, goes with its folder. The marker stays while either is
    // left (the row marked deleted), for the next import's clean-up.
    if (DeleteFolderTree(folder) && CProjectTable::RemoveHiddenProjectRow(db, DataID)) marker.Remove();
    result.error = why;
    QString notDeleted;
    result.rollbackUnconfirmed = !ConfirmDeleted(db, DataID, notDeleted);
    if (result.rollbackUnconfirmed)
      result.error += UiTextOfId(1226).arg(DataID).arg(notDeleted);
    return false;
  };

  // The archive's own directory first: where its entries lie, which the library does not tell.
  std::vector<IMPORTENTRY> entries;
  qint64 totalBytes = 0;
  ZipPtr archive = OpenCheckedImportArchive(archivePath, entries, totalBytes, error);
  if (!archive) return rollBack(error);
  // What the entries state, against the disk; the extraction then holds every entry to its
  // stated size and all of them to the free space.
  qint64 freeSpace = -1;
  const QStorageInfo storage(folder);
  if (storage.isValid() && storage.bytesAvailable() >= 0) freeSpace = storage.bytesAvailable();
  if (freeSpace >= 0 && totalBytes > freeSpace) return rollBack(NotEnoughSpaceForArchive(totalBytes, freeSpace));

  if (progress) progress(0, totalBytes);
  CArchiveExtraction extraction(archive.get(), folder, totalBytes, freeSpace, progress, cancel);
  for (const IMPORTENTRY& entry : entries) {
    if (extraction.Extract(entry, error)) continue;
    result.cancelled = extraction.Cancelled();
    return rollBack(error);
  }
  archive.reset();
  // What was extracted is on the disk before the project shows.
  if (const int refused = FlushFileSystemOf(folder); refused != 0)
    return rollBack(FileNotWrittenText(folder, SaveFailureReason(refused)));

  const QString dataFile = JoinPathNoCase(folder, QLatin1String(kProjectDataFileName));
  if (!ApplyImportedProject(db, DataID, dataFile, &result.skipped, error)) {
    result.skipped.clear();
    return rollBack(error);
  }
  marker.Remove();
  result.DataID = DataID;
  return true;
}
