/*
 * Moves a temporary set under the first free name in the project and then checks the result
 * against a digest of the source. Whether a name is free is learned from the move itself, which
 * refuses an existing target, so no separate check can go stale in between.
 */
#include "nadr/files/NadrTestSetMove.h"

#include <QDir>
#include <QFileInfo>

#include "nadr/files/NadrFolderLayout.h"
#include "platform/FileDigest.h"

NADRSETMOVE NadrMoveTestSetToProject(const QString& nadrFolder, const QString& d, const QString& projectFolder,
                                     bool forceCopy) {
  const std::optional<CNadrMeasurementFolder> source = CNadrMeasurementFolder::Temporary(nadrFolder, d);
  if (!source) return {{FILEPLACE::Failed, QStringLiteral("\"%1\" is no folder name").arg(d)}, {}};
  if (!QFileInfo(source->Path()).isDir())
    return {{FILEPLACE::Failed, QStringLiteral("\"%1\" is not there any more").arg(QDir::toNativeSeparators(source->Path()))}, {}};
  // The project page makes "NADR" with the project; a project from elsewhere may lack it.
  if (QFileInfo(projectFolder).isDir()) QDir(projectFolder).mkdir(QLatin1String(kNadrStoredFolder));
  // Taken before the move, because the source is gone afterwards.
  const QByteArray digest = ContentDigest(source->Path());
  for (int suffix = 0;; ++suffix) {
    const std::optional<CNadrMeasurementFolder> target = CNadrMeasurementFolder::Stored(projectFolder, d, suffix);
    if (!target) return {{FILEPLACE::Failed, QStringLiteral("no free name for \"%1\"").arg(d)}, {}};
    FILEPLACERESULT moved = MoveFileNoReplace(source->Path(), target->Path(), forceCopy);
    // Only a taken name leads to the next suffix; any other failure ends the search with its
    // reason.
    if (moved.status == FILEPLACE::Exists) continue;
    if (!moved.ok()) return {moved, {}};
    // An empty digest never counts as a match, so readBack stays false when the source could not
    // be digested. The result still reports the move as done.
    return {moved, target->Path(), !digest.isEmpty() && ContentDigest(target->Path()) == digest};
  }
}
