/*
 * Resolves the project's force folder from a data ID, moves a finished recording there and returns
 * the outcome as a status, which a second function turns into the message for the user.
 */
#include "pages/BRKForceStore.h"

#include "platform/FileMove.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"

FORCESTORERESULT StoreForceRecording(const QString& recording, int DataID) {
  const QString project = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  const QString folder = project.isEmpty() ? QString() : MakeKindFolder(project, MEASKIND_FORCE);
  if (folder.isEmpty()) return {FORCESTORE::NoFolder, {}};
  QString target;
  // The move settles which number is free, so the stored path is known only from target
  // afterwards.
  if (MoveToFirstFreeTMLNumber(recording, folder, target).ok()) return {FORCESTORE::Stored, target};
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
