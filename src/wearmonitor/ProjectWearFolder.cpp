/*
 * Answers the path of a project's wear-monitor folder, or an empty one for a negative DataID, and
 * creates the folder on request.
 */
#include "wearmonitor/ProjectWearFolder.h"

#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"

QString ProjectWearFolder(int DataID, bool make) {
  if (DataID < 0) return {};
  if (!make) return ProjectKindFolder(MEASKIND_OSTREL, DataID, QString());
  const QString projectFolder = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  return projectFolder.isEmpty() ? QString() : MakeKindFolder(projectFolder, MEASKIND_OSTREL);
}
