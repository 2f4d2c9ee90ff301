#include "projects/CProjectArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStorageInfo>

#include <zip.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "platform/CFile.h"
#include "platform/PathNoCase.h"
#include "projects/ArchiveEntryName.h"
#include "projects/CDbTransaction.h"
#include "projects/CDbUse.h"
#include "projects/CProjectTable.h"
#include "projects/ProjectDataFile.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectRecord.h"
#include "projects/SqlInsert.h"

namespace {
constexpr int kUnnamedTextId = 151;
constexpr zip_uint32_t kFolderAttribute = 0x10;  // MS-DOS folder attribute, low byte
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixFolder = 0040000;
constexpr zip_uint32_t kUnixLink = 0120000;
constexpr qint64 kChunk = 256 * 1024;
// How many rows CreateImportProjectRow tries when folders of their names already exist.
constexpr int kImportRowAttempts = 8;

struct ZipCloser {
  void operator()(zip_t* archive) const {
    if (archive) zip_discard(archive);
  }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const {
    if (file) zip_fclose(file);
  }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileCloser>;

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

QString ZipError(zip_t* archive) { return QString::fromLocal8Bit(zip_strerror(archive)); }

// The text of the error code that zip_open gave.
QString ZipOpenError(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

bool IsColumn(const QString& name, const char* column) {
  return name.compare(QLatin1String(column), Qt::CaseInsensitive) == 0;
}

// ---- export ----

struct EXPORTWALK {
  zip_t* archive;
  QString skipPath;  // the archive being written, when it lies inside the project folder
  qint64 totalBytes = 0;
  QString error;
};

// Adds the folder's content below `relative` ("/" or "/Load/"), in name order without regard
// to case, a sub-folder's entry before its content.
bool AddFolderContent(EXPORTWALK& walk, const QString& folder, const QString& relative) {
  QDir dir(folder);
  if (!dir.exists()) {
    walk.error = QStringLiteral("cannot read the folder %1").arg(folder);
    return false;
  }
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                                                  QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    const QString name = relative + entry.fileName();
    if (entry.isDir()) {
      const QByteArray entryName = (name + QLatin1Char('/')).toUtf8();
      const zip_int64_t index = zip_dir_add(walk.archive, entryName.constData(), ZIP_FL_ENC_UTF_8);
      if (index < 0 || zip_file_set_external_attributes(walk.archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                                        ((kUnixFolder | 0755) << 16) | kFolderAttribute) < 0) {
        walk.error = QStringLiteral("cannot add %1: %2").arg(name, ZipError(walk.archive));
        return false;
      }
      if (!AddFolderContent(walk, entry.filePath(), name + QLatin1Char('/'))) return false;
    } else if (entry.isFile()) {
      if (!walk.skipPath.isEmpty() && entry.absoluteFilePath() == walk.skipPath) continue;
      zip_source_t* source = zip_source_file(walk.archive, QFile::encodeName(entry.filePath()).constData(), 0, -1);
      if (!source) {
        walk.error = QStringLiteral("cannot read %1: %2").arg(entry.filePath(), ZipError(walk.archive));
        return false;
      }
      const QByteArray entryName = name.toUtf8();
      const zip_int64_t index = zip_file_add(walk.archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) {
        zip_source_free(source);
        walk.error = QStringLiteral("cannot add %1: %2").arg(name, ZipError(walk.archive));
        return false;
      }
      if (zip_set_file_compression(walk.archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) < 0) {
        walk.error = QStringLiteral("cannot add %1: %2").arg(name, ZipError(walk.archive));
        return false;
      }
      walk.totalBytes += entry.size();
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

// ---- import ----

struct IMPORTENTRY {
  zip_uint64_t index;
  ARCHIVEENTRYPATH path;
  qint64 size;
  QDateTime modified;
};

// The folder `name` inside the real folder parent, whatever its case on disk, made when
// missing. Empty when it cannot be made or something other than a real folder holds the name.
QString ChildFolder(const QString& parent, const QString& name) {
  const QString existing = JoinPathNoCase(parent, name);
  const QFileInfo info(existing);
  if (info.exists() || info.isSymLink()) return info.isDir() && !info.isSymLink() ? existing : QString();
  const QString made = QDir(parent).filePath(name);
  return QDir(parent).mkdir(name) ? made : QString();
}

bool IsInside(const QString& root, const QString& path) {
  const QString cleanRoot = QDir::cleanPath(root) + QLatin1Char('/');
  return QDir::cleanPath(path).startsWith(cleanRoot);
}

// Checks every entry of the archive; fills entries in archive order.
bool CheckEntries(zip_t* archive, std::vector<IMPORTENTRY>& entries, qint64& totalBytes, QString& error) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0 || count > CProjectArchive::kMaxEntries) {
    error = QStringLiteral("the archive holds too many entries (%1)").arg(count);
    return false;
  }
  QSet<QString> names;
  bool dataFile = false;
  totalBytes = 0;
  entries.reserve(static_cast<size_t>(count));
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    if (!raw || zip_stat_index(archive, i, 0, &stat) < 0) {
      error = QStringLiteral("entry %1 cannot be read: %2").arg(i).arg(ZipError(archive));
      return false;
    }
    const QString name = DecodeArchiveEntryName(QByteArray(raw));
    IMPORTENTRY entry{i, {}, 0, {}};
    QString why;
    if (!SplitArchiveEntryName(name, entry.path, why)) {
      error = QStringLiteral("entry \"%1\" refused: %2").arg(name, why);
      return false;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, i, 0, &system, &attributes) < 0) {
      error = QStringLiteral("entry \"%1\" cannot be read: %2").arg(name, ZipError(archive));
      return false;
    }
    const zip_uint32_t unixType = (attributes >> 16) & kUnixTypeMask;
    if (system == ZIP_OPSYS_UNIX && unixType == kUnixLink) {
      error = QStringLiteral("entry \"%1\" refused: a link").arg(name);
      return false;
    }
    if (attributes & kFolderAttribute) entry.path.folder = true;
    if (!entry.path.folder) {
      if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > static_cast<zip_uint64_t>(CProjectArchive::kMaxTotalBytes)) {
        error = QStringLiteral("entry \"%1\" refused: too large").arg(name);
        return false;
      }
      entry.size = static_cast<qint64>(stat.size);
      totalBytes += entry.size;
      if (totalBytes > CProjectArchive::kMaxTotalBytes) {
        error = QStringLiteral("the archive's files are too large together");
        return false;
      }
      if (entry.path.parts.size() == 1 &&
          entry.path.parts.front().compare(QLatin1String(kProjectDataFileName), Qt::CaseInsensitive) == 0) {
        dataFile = true;
        if (entry.size > CProjectArchive::kMaxDataFileBytes) {
          error = QStringLiteral("the project data file is too large");
          return false;
        }
      }
    }
    if (stat.valid & ZIP_STAT_MTIME) entry.modified = QDateTime::fromSecsSinceEpoch(stat.mtime);
    const QString key = entry.path.parts.join(QLatin1Char('/')).toCaseFolded();
    if (names.contains(key)) {
      error = QStringLiteral("entry \"%1\" refused: its name is in the archive twice").arg(name);
      return false;
    }
    names.insert(key);
    entries.push_back(std::move(entry));
  }
  if (!dataFile) {
    error = QStringLiteral("the archive holds no project data file");
    return false;
  }
  return true;
}

// Extracts one entry below root; creates missing parent folders. Never replaces anything.
bool ExtractEntry(zip_t* archive, const QString& root, const IMPORTENTRY& entry, qint64& done, qint64 total,
                  const ProjectArchiveProgress& progress, QString& error) {
  const QString shown = entry.path.parts.join(QLatin1Char('/'));
  QString parent = root;
  for (qsizetype i = 0; i + 1 < entry.path.parts.size(); ++i) {
    parent = ChildFolder(parent, entry.path.parts.at(i));
    if (parent.isEmpty()) {
      error = QStringLiteral("cannot create the folder of %1").arg(shown);
      return false;
    }
  }
  const QString last = entry.path.parts.back();
  if (entry.path.folder) {
    if (ChildFolder(parent, last).isEmpty()) {
      error = QStringLiteral("cannot create the folder %1").arg(shown);
      return false;
    }
    return true;
  }
  const QString target = QDir(parent).filePath(last);
  const QFileInfo existing(JoinPathNoCase(parent, last));
  if (existing.exists() || existing.isSymLink() || !IsInside(root, target)) {
    error = QStringLiteral("cannot write %1: the name is taken").arg(shown);
    return false;
  }
  ZipFilePtr source(zip_fopen_index(archive, entry.index, 0));
  if (!source) {
    error = QStringLiteral("cannot read %1: %2").arg(shown, ZipError(archive));
    return false;
  }
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    error = QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
    return false;
  }
  std::vector<char> buffer(static_cast<size_t>(kChunk));
  qint64 written = 0;
  for (;;) {
    const zip_int64_t read = zip_fread(source.get(), buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
    if (read < 0) {
      error = QStringLiteral("cannot read %1: %2").arg(shown, QString::fromLocal8Bit(zip_file_strerror(source.get())));
      return false;
    }
    if (read == 0) break;
    if (written + read > entry.size) {
      error = QStringLiteral("%1 is larger than the archive states").arg(shown);
      return false;
    }
    if (file.write(buffer.data(), read) != read) {
      error = QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
      return false;
    }
    written += read;
    done += read;
    if (progress) progress(done, total);
  }
  if (written != entry.size) {
    error = QStringLiteral("%1 is shorter than the archive states").arg(shown);
    return false;
  }
  if (!file.flush()) {
    error = QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
    return false;
  }
  if (entry.modified.isValid()) file.setFileTime(entry.modified, QFileDevice::FileModificationTime);
  file.close();
  if (file.error() != QFileDevice::NoError) {
    error = QStringLiteral("cannot write %1: %2").arg(shown, file.errorString());
    return false;
  }
  return true;
}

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
        why = QStringLiteral("text for a column that holds no text");
        return false;
      }
      return true;
    case PROJECTDATA_DATETIME:
      if (ProjectDataTypeOf(columnType) != PROJECTDATA_DATETIME && columnType.id() != QMetaType::QString) {
        why = QStringLiteral("a date for a column that holds no date");
        return false;
      }
      return true;
    default:
      break;
  }
  if (!IsNumberColumn(columnType)) {
    why = QStringLiteral("a number for a column that holds no number");
    return false;
  }
  if (IsWholeNumberColumn(columnType) && value.metaType().id() == QMetaType::Double) {
    const double number = value.toDouble();
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max()) {
      why = QStringLiteral("not a whole number for a whole-number column");
      return false;
    }
    value = static_cast<qlonglong>(number);
  }
  return true;
}
}  // namespace

QString CProjectArchive::GetProjectFolder(CProjectDatabase& db, int DataID) {
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectNodeRecord(db, DataID, record)) return {};
  return ProjectFolderOfDataDir(record.DataDir);
}

bool CProjectArchive::WriteProjectDataFile(CProjectDatabase& db, int DataID, const QString& path) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QSqlQuery query(use.Connection());
  query.setForwardOnly(true);
  if (!query.prepare(QStringLiteral("SELECT * FROM Projekte WHERE bGeloescht = 0 AND DataID = ?"))) return false;
  query.addBindValue(DataID);
  if (!query.exec() || !query.next()) return false;
  const QSqlRecord row = query.record();
  CFile file;
  if (!file.OpenCreate(path)) return false;
  for (int i = 0; i < row.count(); ++i) {
    const QString name = row.fieldName(i).toUpper();
    const QVariant value = row.value(i);
    if (value.isNull() || name == QLatin1String("DATAID") || name == QLatin1String("DATADIR")) continue;
    const int type = ProjectDataTypeOf(row.field(i).metaType());
    QString text;
    if (type == PROJECTDATA_NONE || !ProjectDataValueText(type, value, text)) continue;
    file.Write(FormatProjectDataLine(type, name, text));
  }
  return file.Close();
}

bool CProjectArchive::ExportProject(CProjectDatabase& db, const QString& archivePath, int DataID,
                                    const ProjectArchiveProgress& progress, QString* error) {
  const QString folder = GetProjectFolder(db, DataID);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    SetError(error, QStringLiteral("the project has no folder"));
    return false;
  }
  if (!WriteProjectDataFile(db, DataID, JoinPathNoCase(folder, QLatin1String(kProjectDataFileName)))) {
    SetError(error, QStringLiteral("the project data file cannot be written"));
    return false;
  }
  int code = 0;
  ZipPtr archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code));
  if (!archive) {
    SetError(error, QStringLiteral("cannot create %1: %2").arg(archivePath, ZipOpenError(code)));
    return false;
  }
  EXPORTWALK walk{archive.get(), QFileInfo(archivePath).absoluteFilePath(), 0, {}};
  if (!AddFolderContent(walk, folder, QStringLiteral("/"))) {
    SetError(error, walk.error);
    return false;  // the archive is discarded; a file already at archivePath stays as it was
  }
  PROGRESSSTATE state{&progress, walk.totalBytes};
  if (progress) {
    progress(0, walk.totalBytes);
    zip_register_progress_callback_with_state(archive.get(), 0.01, OnZipProgress, nullptr, &state);
  }
  if (zip_close(archive.get()) < 0) {
    SetError(error, QStringLiteral("cannot write %1: %2").arg(archivePath, ZipError(archive.get())));
    zip_register_progress_callback_with_state(archive.get(), 0, nullptr, nullptr, nullptr);  // state goes first
    return false;
  }
  archive.release();  // closed
  if (progress) progress(walk.totalBytes, walk.totalBytes);
  return true;
}

int CProjectArchive::CreateImportProjectRow(CProjectDatabase& db) {
  CDbUse use(db);
  if (!use.IsOpen()) return -1;
  const QString projects = ProjectsFolder();
  if (projects.isEmpty() || !QDir().mkpath(projects)) return -1;
  QSqlDatabase connection = use.Connection();
  for (int attempt = 0; attempt < kImportRowAttempts; ++attempt) {
    CDbTransaction transaction(connection);
    QSqlQuery insert(connection);
    if (!insert.prepare(QStringLiteral("INSERT INTO Projekte (Name, bGeloescht, limitID) VALUES (?, 0, -1)"))) return -1;
    insert.addBindValue(UiTextOfId(kUnnamedTextId));
    const int DataID = ExecInsertReadId(connection, insert, "Projekte", "DataID");
    if (DataID < 0) return -1;
    const QString dataDir = ProjectDataDirName(DataID);
    const bool taken = QFileInfo::exists(JoinPathNoCase(projects, dataDir)) ||
                       QFileInfo(QDir(projects).filePath(dataDir)).isSymLink();
    QSqlQuery update(connection);
    if (!update.prepare(QStringLiteral("UPDATE Projekte SET DataDir = ?, bGeloescht = ? WHERE DataID = ?"))) return -1;
    update.addBindValue(dataDir);
    update.addBindValue(taken ? 1 : 0);
    update.addBindValue(DataID);
    if (!update.exec() || update.numRowsAffected() == 0) return -1;
    if (taken) {
      // Kept as a deleted row, so that its number is not handed out again.
      if (!transaction.Commit()) return -1;
      continue;
    }
    if (!QDir(projects).mkdir(dataDir)) return -1;
    if (!transaction.Commit()) {
      QDir(projects).rmdir(dataDir);
      return -1;
    }
    return DataID;
  }
  return -1;
}

bool CProjectArchive::ReadProjectDataFile(CProjectDatabase& db, int DataID, const QString& path, QStringList* skipped) {
  CDbUse use(db);
  if (!use.IsOpen()) return false;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxDataFileBytes) return false;
  const QByteArray bytes = file.read(kMaxDataFileBytes + 1);
  if (bytes.size() > kMaxDataFileBytes) return false;
  file.close();

  PROJECTDATAFILE data = ParseProjectDataFile(bytes);
  QStringList notTaken = data.skipped;
  QSqlDatabase connection = use.Connection();
  const QSqlRecord columns = connection.record(QStringLiteral("Projekte"));
  for (const PROJECTDATALINE& line : data.lines) {
    const auto skip = [&](const QString& why) {
      notTaken << QStringLiteral("line %1: %2: %3").arg(line.line).arg(line.name, why);
    };
    int index = -1;
    for (int i = 0; i < columns.count() && index < 0; ++i)
      if (columns.fieldName(i).compare(line.name, Qt::CaseInsensitive) == 0) index = i;
    if (index < 0) {
      skip(QStringLiteral("no such column"));
      continue;
    }
    const QString column = columns.fieldName(index);
    // Every export writes the deleted flag (0); an imported project is never deleted by it.
    if (IsColumn(column, "bGeloescht")) continue;
    if (IsColumn(column, "DataID") || IsColumn(column, "DataDir")) {
      skip(QStringLiteral("not taken from an archive"));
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
      skip(QStringLiteral("refused by the database"));
      continue;
    }
    update.addBindValue(value);
    update.addBindValue(DataID);
    if (!update.exec()) skip(QStringLiteral("refused by the database"));
  }
  if (skipped) *skipped = notTaken;
  return true;
}

bool CProjectArchive::ImportProject(CProjectDatabase& db, const QString& archivePath, PROJECTIMPORTRESULT& result,
                                    const ProjectArchiveProgress& progress) {
  result = PROJECTIMPORTRESULT{};
  CDbUse use(db);  // one connection for the whole import
  const int DataID = CreateImportProjectRow(db);
  if (DataID < 0) {
    result.error = QStringLiteral("the new project cannot be created");
    return false;
  }
  const QString folder = GetProjectFolder(db, DataID);
  if (folder.isEmpty()) {
    CProjectTable::MarkProjectDeleted(db, DataID);
    result.error = QStringLiteral("the new project has no folder");
    return false;
  }
  const auto rollBack = [&](const QString& error) {
    CProjectTable::MarkProjectDeleted(db, DataID);
    DeleteFolderTree(folder);
    result.error = error;
    return false;
  };

  int code = 0;
  ZipPtr archive(zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code));
  if (!archive) return rollBack(QStringLiteral("cannot open %1: %2").arg(archivePath, ZipOpenError(code)));
  std::vector<IMPORTENTRY> entries;
  qint64 totalBytes = 0;
  QString error;
  if (!CheckEntries(archive.get(), entries, totalBytes, error)) return rollBack(error);
  const QStorageInfo storage(folder);
  if (storage.isValid() && storage.bytesAvailable() >= 0 && totalBytes > storage.bytesAvailable())
    return rollBack(QStringLiteral("not enough free space for the archive's %1 bytes").arg(totalBytes));

  qint64 done = 0;
  if (progress) progress(0, totalBytes);
  for (const IMPORTENTRY& entry : entries)
    if (!ExtractEntry(archive.get(), folder, entry, done, totalBytes, progress, error)) return rollBack(error);
  archive.reset();

  const QString dataFile = JoinPathNoCase(folder, QLatin1String(kProjectDataFileName));
  if (!ReadProjectDataFile(db, DataID, dataFile, &result.skipped))
    return rollBack(QStringLiteral("the project data file cannot be read"));
  result.DataID = DataID;
  return true;
}
