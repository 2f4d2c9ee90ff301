/*
 * Turns a data root, a project's DataID and a measurement kind into folder paths, and makes the
 * missing folders on disk. Paths are built from the top down: data root, Projects folder, project
 * folder, kind folder. An empty string stands for "no such folder" at each step and is handed on,
 * so a caller needs to test only the final result. Building a path changes nothing on disk;
 * folders are made only by the tree creation, MakeKindFolder and MakeFolderPath. The data root is
 * a shared global that is read anew on each call.
 */
#include "projects/ProjectFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>

#include <sys/stat.h>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "platform/CFileSaver.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"

namespace {
// One row of the folder table. A parent's row must stand before the rows of its children, because
// the table is walked once and a child is made only when its parent is already on disk: "Load"
// comes before "SINGLE".
struct KINDFOLDER {
  const char* parent;  // relative to the project folder; "" for the project folder itself
  const char* name;
  bool forceOrBuffer;  // only in the full set
};

// In the order they are created.
constexpr std::array<KINDFOLDER, 17> kKindFolders{{
    {"", "Load", false},
    {"Load", "SINGLE", false},
    {"Load", "BALANCE", false},
    {"Load", "TRACTION", false},
    {"Load", "COMBPLAT", false},
    {"Load", "ADJUST", false},
    {"Load", "MEAS", false},
    {"", "ACC", false},
    {"ACC", "VR3", false},
    {"", "Sound", false},
    {"", "NADR", false},
    {"", "YX", false},
    {"", "Escalators", false},
    {"", "BRKForce", true},
    {"", "Buffer", true},
    {"", "OSTREL", false},
    {"", "Fenwyn", false},
}};

// The folder `name` inside `parent` (which exists): the existing one whatever its case, or a
// new one spelt as given. Empty when it neither exists nor can be made.
QString EnsureFolder(const QString& parent, const QString& name) {
  const QString path = JoinPathNoCase(parent, name);
  const QFileInfo info(path);
  // A file that holds the name also counts as existing, so it gives an empty result instead of a
  // try at mkdir.
  if (info.exists()) return info.isDir() ? path : QString();
  const QString exact = QDir(parent).filePath(name);
  return QDir().mkdir(exact) ? exact : QString();
}
}  // namespace

QString ProjectsFolder() {
  if (g_strDataRoot.isEmpty()) return {};
  return JoinPathNoCase(g_strDataRoot, QStringLiteral("Projects"));
}

QString ProjectDataDirName(int DataID) { return QStringLiteral("projdt%1").arg(DataID); }

bool IsPlainFolderName(const QString& dataDir) {
  if (dataDir.isEmpty() || dataDir == QLatin1String(".") || dataDir == QLatin1String("..")) return false;
  // The backslash is refused on every platform, even where a file system would allow it in a name.
  for (const QChar c : dataDir)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.isNull()) return false;
  return true;
}

QString ProjectFolderOfDataDir(const QString& dataDir) {
  const QString projects = ProjectsFolder();
  if (projects.isEmpty() || !IsPlainFolderName(dataDir)) return {};
  return JoinPathNoCase(projects, dataDir);
}

bool IsInsideProjectFolder(const QString& path, int DataID) {
  if (DataID < 0 || path.isEmpty()) return false;
  const QString projectFolder = ProjectFolderOfDataDir(ProjectDataDirName(DataID));
  if (projectFolder.isEmpty()) return false;
  // The canonical path has its links resolved, so links above the project folder do not disturb
  // the comparison below. It is empty when the folder does not exist.
  const QString root = QFileInfo(projectFolder).canonicalFilePath();
  if (root.isEmpty()) return false;
  // Walk from the path up to the project folder: every step must be a real entry, no link.
  QFileInfo step(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
  if (!step.exists()) return false;
  // The bound ends the walk for very deep paths: an entry more than 64 levels below the project
  // folder is answered with false.
  for (int depth = 0; depth < 64; ++depth) {
    if (step.isSymLink()) return false;
    const QFileInfo parent(step.absolutePath());
    // The parent is compared, not the step itself, so the project folder does not count as inside
    // itself. For projdt7/Load/SINGLE/x the walk tests x, SINGLE and Load for links, then meets
    // projdt7 as parent.
    if (parent.canonicalFilePath() == root) return !parent.isSymLink();
    if (parent.absoluteFilePath() == step.absoluteFilePath()) return false;  // reached "/"
    step = parent;
  }
  return false;
}

int MakeFolderPath(const QString& path) {
  if (path.isEmpty()) return ENOENT;
  if (QFileInfo(path).isDir()) return 0;
  const QString parent = QFileInfo(path).absolutePath();
  if (parent != QFileInfo(path).absoluteFilePath()) {
    if (const int error = MakeFolderPath(parent); error != 0) return error;
  }
  if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) return 0;
  // errno is kept at once, since the folder test that follows may overwrite it.
  const int error = errno;
  // Made meanwhile by someone else: the folder is there.
  return error == EEXIST && QFileInfo(path).isDir() ? 0 : error;
}

QString FolderNotMadeText(const QString& path, int error) {
  // "The folder %1 cannot be made: %2."
  return UiTextOfId(1458).arg(QDir::toNativeSeparators(path), SaveFailureReason(error));
}

bool CreateProjectFolderTree(const QString& projectFolder, PROJECTFOLDERS which) {
  if (projectFolder.isEmpty()) return false;
  const QFileInfo project(projectFolder);
  if (!project.exists()) QDir().mkpath(projectFolder);
  // Asked with a fresh QFileInfo, because `project` may still hold the state from before mkpath.
  if (!QFileInfo(projectFolder).isDir()) return false;
  bool all = true;
  for (const KINDFOLDER& folder : kKindFolders) {
    if (folder.forceOrBuffer && which != PROJECTFOLDERS::All) continue;
    const QString parent = ProjectSubFolder(projectFolder, QLatin1String(folder.parent));
    // A parent that could not be made fails its children too: with a file named "Load", its six
    // subfolders are passed over and the result is false.
    if (!QFileInfo(parent).isDir() || EnsureFolder(parent, QLatin1String(folder.name)).isEmpty()) all = false;
  }
  return all;
}

QString ProjectSubFolder(const QString& projectFolder, const QString& relative) {
  if (relative.isEmpty()) return projectFolder;
  return JoinPathNoCase(projectFolder, relative);
}

QString KindFolderIn(const QString& projectFolder, int kind, const QString& escalatorSet) {
  switch (kind) {
    case MEASKIND_LOAD_SINGLE:
    case MEASKIND_LOAD_ADJUST:
    case MEASKIND_LOAD_BALANCE:
    case MEASKIND_LOAD_MEAS:
    case MEASKIND_LOAD_TRACTION:
    case MEASKIND_LOAD_COMBPLATE:
    case MEASKIND_RIDE:
    case MEASKIND_SOUND:
    case MEASKIND_NADR:
    case MEASKIND_CALDRIX:
    case MEASKIND_FORCE:
    case MEASKIND_OSTREL:
    case MEASKIND_FENWYN:
    case MEASKIND_BUFFER:
    case MEASKIND_ESC_HANDRAIL:
    case MEASKIND_ESC_STEPS:
      break;
    default:
      return {};
  }
  const MEASKINDINFO* info = FindMeasKind(kind);
  if (projectFolder.isEmpty() || !info || !info->folder) return {};
  QString relative = QString::fromLatin1(info->folder);
  if (kind == MEASKIND_ESC_HANDRAIL || kind == MEASKIND_ESC_STEPS) {
    // The set name becomes one path component, so it must not add levels or climb out of
    // "Escalators".
    if (!IsPlainFolderName(escalatorSet)) return {};
    relative = QStringLiteral("Escalators/%1/%2").arg(escalatorSet, relative);
  }
  return ProjectSubFolder(projectFolder, relative);
}

QString MakeKindFolder(const QString& projectFolder, int kind, const QString& escalatorSet) {
  const QString folder = KindFolderIn(projectFolder, kind, escalatorSet);
  if (folder.isEmpty()) return {};
  // mkpath would also make a missing project folder, hence the test that it is there first.
  if (!QFileInfo(folder).isDir() && QFileInfo(projectFolder).isDir()) QDir().mkpath(folder);
  return QFileInfo(folder).isDir() ? folder : QString();
}

QString ProjectKindFolder(int kind, int DataID, const QString& escalatorSet) {
  if (kind == MEASKIND_FORCE) return {};
  return KindFolderIn(ProjectFolderOfDataDir(ProjectDataDirName(DataID)), kind, escalatorSet);
}
