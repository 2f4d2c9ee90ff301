/*
 * Files a finished recording by building its folder and name, making the folder and moving the
 * temporary file into it. A number from NextRecordingNumber is not reserved, so if its name is
 * taken before the move, the move fails instead of overwriting.
 */
#include "pages/RecordingStore.h"

#include <QDir>
#include <QFileInfo>

#include "core/FileHelpers.h"
#include "platform/FileMove.h"
#include "projects/ProjectFolders.h"

QString StoreRecordingInProject(const QString& temporary, const QString& projectFolder, const QString& kind,
                                const QString& sub, uint32_t number, const QString& extension) {
  // A project that is not there is not made here: its folder belongs to the project page.
  if (projectFolder.isEmpty() || !QFileInfo(projectFolder).isDir()) return {};
  const QString folder = ProjectSubFolder(projectFolder, sub.isEmpty() ? kind : kind + QLatin1Char('/') + sub);
  if (!QDir().mkpath(folder)) return {};
  const QString target = QDir(folder).filePath(RecordingFileName(number, extension));
  return MoveFileNoReplace(temporary, target).ok() ? target : QString();
}

QString RecordingFileName(uint32_t number, const QString& extension) {
  // Number 26 with TML gives 0000001A.TML; only the digits are upper-cased, the extension keeps
  // its case.
  return QStringLiteral("%1").arg(number, 8, 16, QLatin1Char('0')).toUpper() + QLatin1Char('.') + extension;
}

uint32_t NextRecordingNumber(const QString& projectFolder) { return FindHighestTMLNumber(0, projectFolder) + 1; }
