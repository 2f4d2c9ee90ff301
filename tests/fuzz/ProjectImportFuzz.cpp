// Fuzz target for the whole import of a project archive: a ZIP built from the input (so that
// mutations change names, folder marks, link modes and contents rather than break the ZIP
// structure) is imported into a project database. Whatever the archive, a failed import
// leaves no project that shows and no folder, and a project that was made has its files
// inside its own folder only.
//
// Input: entries, each a flag byte (bit 0 folder, bit 1 a link's mode, bit 2 stored instead
// of deflated, bit 3 the name flagged UTF-8), a name length byte, the name, a 16-bit content
// length (low byte first) and the content.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "core/FileHelpers.h"
#include "projects/CProjectArchive.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectSchema.h"

namespace {
struct FUZZPROJECTS {
  QTemporaryDir root;
  std::unique_ptr<CProjectDatabase> db;
  QString projects;
  QString archive;
};

// Made once and kept to the end of the process: the database's connection lives in the
// thread's own storage, which is gone before objects of static storage are destroyed.
FUZZPROJECTS& Projects() {
  static FUZZPROJECTS* const state = [] {
    auto* made = new FUZZPROJECTS;
    g_strDataRoot = made->root.filePath("data");
    made->projects = g_strDataRoot + "/Projects";
    QDir().mkpath(made->projects);
    PROJECTDBSETTINGS settings;
    settings.driver = "QSQLITE";
    settings.databaseName = made->root.filePath("QuillonDB.sqlite");
    settings.connectOptions = "QSQLITE_BUSY_TIMEOUT=0";
    made->db = std::make_unique<CProjectDatabase>(settings);
    if (!CProjectSchema::BringUpToDate(*made->db) || !made->db->Open()) __builtin_trap();
    // A scratch database: no waiting for the disk at every commit.
    QSqlQuery(made->db->Connection()).exec("PRAGMA synchronous = OFF");
    QSqlQuery(made->db->Connection()).exec("PRAGMA journal_mode = MEMORY");
    made->archive = made->root.filePath("fuzz.cpf");
    return made;
  }();
  return *state;
}

bool BuildArchive(const QString& path, const std::uint8_t* data, std::size_t size) {
  int code = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!archive) return false;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::uint8_t flags = data[at];
    const std::size_t nameLength = data[at + 1];
    at += 2;
    if (at + nameLength > size) break;
    const QByteArray name(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(nameLength));
    at += nameLength;
    std::size_t contentLength = 0;
    if (at + 2 <= size) contentLength = data[at] | std::size_t(data[at + 1]) << 8;
    at = at + 2 <= size ? at + 2 : size;
    if (contentLength > size - at) contentLength = size - at;
    const zip_flags_t encoding = flags & 8 ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_RAW;
    zip_int64_t index = -1;
    if (flags & 1) {
      index = zip_dir_add(archive, name.constData(), encoding);
    } else {
      zip_source_t* source = zip_source_buffer(archive, data + at, contentLength, 0);
      index = source ? zip_file_add(archive, name.constData(), source, encoding) : -1;
      if (index < 0 && source) zip_source_free(source);
      if (index >= 0 && (flags & 4)) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    at += contentLength;
    if (index >= 0 && (flags & 2))
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
  }
  // Names the library refuses (empty, twice) are left out; what remains is written.
  if (zip_close(archive) < 0) {
    zip_discard(archive);
    return false;
  }
  return true;
}

int Undeleted(CProjectDatabase& db) {
  QSqlQuery query(db.Connection());
  if (!query.exec("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0") || !query.next()) __builtin_trap();
  return query.value(0).toInt();
}

QStringList Folders(const QString& projects) { return QDir(projects).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
}  // namespace

// A failed import tells why through the UI texts; no catalogue is loaded here, so each text is
// its id's marker, never empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillUiTextsWithIds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FUZZPROJECTS& state = Projects();
  if (!BuildArchive(state.archive, data, size)) return 0;
  const int before = Undeleted(*state.db);
  PROJECTIMPORTRESULT result;
  const bool ok = CProjectArchive::ImportProject(*state.db, state.archive, result);
  if (!ok) {
    if (result.error.isEmpty() || result.DataID != -1 || Undeleted(*state.db) != before) __builtin_trap();
    if (!Folders(state.projects).isEmpty()) __builtin_trap();
    return 0;
  }
  if (Undeleted(*state.db) != before + 1) __builtin_trap();
  const QString folder = QStringLiteral("%1/projdt%2").arg(state.projects).arg(result.DataID);
  if (Folders(state.projects) != QStringList{QFileInfo(folder).fileName()}) __builtin_trap();
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo entry(it.next());
    if (entry.isSymLink() || !entry.canonicalFilePath().startsWith(QFileInfo(folder).canonicalFilePath() + '/')) __builtin_trap();
  }
  // The next input starts from an empty Projects folder again.
  QSqlQuery drop(state.db->Connection());
  drop.exec(QStringLiteral("UPDATE Projekte SET bGeloescht = 1 WHERE DataID = %1").arg(result.DataID));
  DeleteFolderTree(folder);
  return 0;
}
