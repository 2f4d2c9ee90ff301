/*
 * Works on project folders on disk: it tells a load file's kind from its folder name, builds
 * escalator measurement sets and removes deleted projects. New folders are claimed by making them,
 * so a name someone else takes in the meantime is noticed and the next one tried. A deletion goes
 * from the database row to the tree node to the files, which leaves the step that cannot be undone
 * for last.
 */
#include "projects/ProjectPageFiles.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cstdint>
#include <utility>

#include "core/FileHelpers.h"
#include "core/LanguageStrings.h"
#include "platform/COleDateTime.h"
#include "projects/CProjectTable.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileEscalator.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {
constexpr int kUnnamedText = 151;  // UI string "unnamed", used as it stands when no language is loaded

// Makes folder `name` below parent; true when it was made here, false when it exists or
// cannot be made (exists tells which).
bool MakeNewFolder(const QString& parent, const QString& name, bool& exists) {
  QDir dir(parent);
  // exists() follows links and reports a dangling one as absent; isSymLink() makes such a name
  // count as taken too.
  exists = QFileInfo::exists(dir.filePath(name)) || QFileInfo(dir.filePath(name)).isSymLink();
  if (exists) return false;
  if (dir.mkdir(name)) return true;
  // mkdir also fails when another process made the folder after the check above. Asking again
  // separates that case, where the caller can try another name, from a real failure such as
  // missing write permission.
  exists = QFileInfo::exists(dir.filePath(name));
  return false;
}

// Saves a new file that must not replace one already there.
template <class File>
bool SaveNewHeaderFile(const QString& path) {
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return false;
  File file;
  file.m_Version.SetVersion(1.0f);
  const QString unnamed = UiTextOfId(kUnnamedText);
  file.m_CampaignName.Set(unnamed.isEmpty() ? QStringLiteral("unnamed") : unnamed);
  file.m_DateTime.SetDateTime(COleDateTime::GetCurrentTime());
  return file.Save(path);
}
}  // namespace

int LoadKindOfFile(const QString& path) {
  static const std::array<std::pair<const char*, int>, 5> kFolders{{
      {"SINGLE", MEASKIND_LOAD_SINGLE},
      {"BALANCE", MEASKIND_LOAD_BALANCE},
      {"TRACTION", MEASKIND_LOAD_TRACTION},
      {"COMBPLAT", MEASKIND_LOAD_COMBPLATE},
      {"ADJUST", MEASKIND_LOAD_ADJUST},
  }};
  QString normalized = path;
  // Makes a path written with backslashes split into folders on every platform:
  // "C:\Data\balance\x.tml" gives the folder "balance" and so MEASKIND_LOAD_BALANCE.
  normalized.replace(u'\\', u'/');
  const QString folder = QFileInfo(normalized).dir().dirName();
  for (const auto& [name, kind] : kFolders)
    if (folder.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return kind;
  return MEASKIND_LOAD_MEAS;
}

bool CreateEscalatorMeasurementSet(const QString& projectFolder, QString& setFolder) {
  if (projectFolder.isEmpty()) return false;
  const QString base = ProjectSubFolder(projectFolder, QStringLiteral("Escalators"));
  // mkpath also succeeds when the folder is already there, so the first set and later ones take
  // the same way.
  if (!QDir().mkpath(base)) return false;
  QString folder;
  for (std::uint32_t i = 0;; ++i) {
    // Eight hexadecimal digits filled with zeros: i = 10 gives "0000000A".
    const QString name = QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')).toUpper();
    bool exists = false;
    if (MakeNewFolder(base, name, exists)) {
      folder = QDir(base).filePath(name);
      break;
    }
    // Only a taken name leads to the next number; any other failure would repeat for each of them.
    // The last number ends the search before i wraps to 0 and the loop starts over.
    if (!exists || i == 0xFFFFFFFFu) return false;
  }
  // Handed out before the files are written, so the caller knows the folder even when a later step
  // returns false. A failure before this point leaves setFolder unchanged.
  setFolder = folder;
  if (!SaveNewHeaderFile<CTMLFileEscalator>(QDir(folder).filePath(QStringLiteral("PROJDATA.TML")))) return false;
  for (const char* sub : {"Handrail", "Steps", "Sound"}) {
    bool exists = false;
    if (!MakeNewFolder(folder, QLatin1String(sub), exists)) return false;
  }
  return SaveNewHeaderFile<CTMLFileEscalatorSound>(QDir(folder).filePath(QStringLiteral("Sound/SOUND.TML")));
}

bool DeleteProjectData(CProjectDatabase& db, int DataID, const std::function<bool()>& removeNode) {
  if (DataID < 0) return false;
  const QString folder = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  if (!CProjectTable::MarkProjectDeleted(db, DataID)) return false;
  // An empty removeNode counts as done, for a caller that has no tree node to remove.
  if (removeNode && !removeNode()) return false;
  // An empty path is reported as a failure and never reaches the folder deletion.
  return !folder.isEmpty() && DeleteFolderTree(folder);
}
