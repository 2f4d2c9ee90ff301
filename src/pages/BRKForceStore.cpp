#include "pages/BRKForceStore.h"

#include <QDir>
#include <QFileInfo>

#include "platform/FileMove.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"

namespace {
// A folder holds at most this many force recordings before the search for a free name gives up.
constexpr uint32_t kForceStoreMaxNumber = 0x10000;
}  // namespace

FORCESTORERESULT StoreForceRecording(const QString& recording, int DataID) {
  const QString project = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  const QString folder = project.isEmpty() ? QString() : MakeKindFolder(project, MEASKIND_FORCE);
  if (folder.isEmpty()) return {FORCESTORE::NoFolder, {}};
  for (uint32_t number = 0; number < kForceStoreMaxNumber; ++number) {
    const QString name = QStringLiteral("%1.TML").arg(number, 8, 16, QLatin1Char('0')).toUpper();
    const QString target = QDir(folder).filePath(name);
    // A name taken in another case counts as taken.
    if (QFileInfo::exists(FindPathNoCase(target))) continue;
    const FILEPLACERESULT moved = MoveFileNoReplace(recording, target);
    if (moved.ok()) return {FORCESTORE::Stored, target};
    if (moved.status != FILEPLACE::Exists) break;
  }
  return {FORCESTORE::MoveFailed, {}};
}

QString ForceStoreFailureText(FORCESTORE status) {
  switch (status) {
    case FORCESTORE::NoFolder: return QStringLiteral("The folder for force measurements could not be created!");
    case FORCESTORE::MoveFailed: return QStringLiteral("Failed to store BRKForce data file!");
    case FORCESTORE::Stored: break;
  }
  return {};
}
