/*
 * Places measurement files in folders without replacing what is there, and makes names for new
 * files. MoveMeasurement and CopyIntoFolder share one scheme: NumberedPath turns a counter into a
 * candidate name, and a placement that reports Exists sends the loop on to the next number. A
 * moved measurement takes its sync file along under a matching name, or is put back if that fails.
 * PlainFileName and UniqueExportPath serve exports, one cleaning a text and the other finding a
 * free name.
 */
#include "projects/MeasurementFiles.h"

#include <QDir>
#include <QFileInfo>

#include "core/LanguageStrings.h"
#include "platform/FileDigest.h"
#include "platform/FileMove.h"
#include "platform/PathNoCase.h"
#include "projects/MeasKind.h"

namespace {

// More numbered names than any folder holds; past it the placement gives up.
constexpr int kMaxNumbered = 9999;

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// The sync file name of a measurement moved to `newPath`: its base name with the sync
// file's own extension.
QString SyncPathFor(const QString& newPath, const QString& syncPath) {
  const QString ext = QFileInfo(syncPath).suffix();
  const QFileInfo meas(newPath);
  const QString name = meas.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot in first place starts the name and is no extension, so such a name is kept whole. With
  // "b.tml" as the new name and "a.snc" as the sync file the result is "b.snc".
  const QString base = dot > 0 ? name.left(dot) : name;
  return meas.dir().filePath(base + QLatin1Char('.') + ext);
}

}  // namespace

QString FindSyncFile(const QString& measurementPath) {
  const QFileInfo meas(measurementPath);
  // A measurement that is a folder has no sync file.
  if (!meas.isFile()) return {};
  const QString name = meas.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return {};
  const QString sync = meas.dir().filePath(name.left(dot) + QStringLiteral(".SNC"));
  const QString found = FindPathNoCase(sync);
  return QFileInfo(found).isFile() ? found : QString();
}

// For "a.tml" this tries "a.SNC" first and then "a.tml.SNC", both in any letter case.
QString FindImportSyncFile(const QString& source) {
  const QString sync = FindSyncFile(source);
  if (!sync.isEmpty()) return sync;
  const QString whole = FindPathNoCase(source + QStringLiteral(".SNC"));
  return QFileInfo(whole).isFile() ? whole : QString();
}

MEASFILERESULT MoveMeasurement(const QString& path, int kind, const QString& targetFolder,
                               bool forceCopy) {
  MEASFILERESULT result;
  // MEASKIND_OSTREL_REMOTE passes IsMeasurementKind but has no file on disk to move, so it is
  // refused separately.
  if (!IsMeasurementKind(kind) || kind == MEASKIND_OSTREL_REMOTE) {
    result.error = UiTextOfId(1245);
    return result;
  }
  const QFileInfo source(path);
  if (!source.exists()) {
    result.error = UiTextOfId(1532).arg(FileNameOf(path));
    return result;
  }
  if (targetFolder.isEmpty() || !QFileInfo(targetFolder).isDir()) {
    result.error = UiTextOfId(1246).arg(targetFolder);
    return result;
  }
  // Canonical paths resolve links, so the same folder is recognised under another path. Without
  // this test the file would find its own name taken and look for a numbered one.
  if (QFileInfo(targetFolder).canonicalFilePath() == source.dir().canonicalPath()) {
    result.error = UiTextOfId(1533).arg(FileNameOf(path));
    return result;
  }
  const QString sync = FindSyncFile(path);
  // Taken before the move, since the file may no longer be at path afterwards.
  const QByteArray digest = ContentDigest(path);
  const QString plain = QDir(targetFolder).filePath(FileNameOf(path));
  for (int counter = 0; counter <= kMaxNumbered; ++counter) {
    const QString target = NumberedPath(plain, counter);
    const QString syncTarget = sync.isEmpty() ? QString() : SyncPathFor(target, sync);
    // A name whose sync file name is taken is passed over, so that no sync file is replaced.
    if (!syncTarget.isEmpty() && QFileInfo::exists(FindPathNoCase(syncTarget))) continue;
    const FILEPLACERESULT moved = MoveFileNoReplace(path, target, forceCopy);
    // The placement itself tells that the name is taken, so a file that appears between two steps
    // only costs one more number.
    if (moved.status == FILEPLACE::Exists) continue;
    if (!moved.ok()) {
      result.error = moved.error;
      return result;
    }
    if (!syncTarget.isEmpty()) {
      const FILEPLACERESULT syncMoved = MoveFileNoReplace(sync, syncTarget, forceCopy);
      if (!syncMoved.ok()) {
        // Put the measurement back so that it stays together with its sync file.
        const FILEPLACERESULT back = MoveFileNoReplace(target, path, forceCopy);
        result.error = syncMoved.error;
        // If the way back fails too, ok is true and error is set as well, so a caller has to look
        // at both.
        if (!back.ok()) {
          result.ok = true;  // the measurement did move; only its sync file stayed behind
          result.path = target;
        }
        return result;
      }
    }
    result.ok = true;
    result.path = target;
    // An empty digest proves nothing, and two empty ones would compare equal, so it never counts
    // as read back.
    result.readBack = !digest.isEmpty() && ContentDigest(target) == digest;
    return result;
  }
  // Reached only when all 10,000 candidates, counters 0 to 9999, were passed over.
  result.error = UiTextOfId(1247).arg(FileNameOf(path), targetFolder);
  return result;
}

// Only the given file is copied; a caller that wants the sync file along has to copy it
// separately.
MEASFILERESULT CopyIntoFolder(const QString& source, const QString& targetFolder) {
  MEASFILERESULT result;
  if (targetFolder.isEmpty() || !QFileInfo(targetFolder).isDir()) {
    result.error = UiTextOfId(1246).arg(targetFolder);
    return result;
  }
  const QString plain = QDir(targetFolder).filePath(FileNameOf(source));
  for (int counter = 0; counter <= kMaxNumbered; ++counter) {
    const QString target = NumberedPath(plain, counter);
    const FILEPLACERESULT copied = CopyFileNoReplace(source, target);
    if (copied.status == FILEPLACE::Exists) continue;
    if (!copied.ok()) {
      result.error = copied.error;
      return result;
    }
    result.ok = true;
    result.path = target;
    return result;
  }
  result.error = UiTextOfId(1247).arg(FileNameOf(source), targetFolder);
  return result;
}

QString PlainFileName(const QString& text, const QString& fallback) {
  static const QString kRefused = QStringLiteral("/\\:*?\"<>|");
  auto plain = [](const QString& in) {
    QString out;
    out.reserve(in.size());
    // Each refused character becomes one underscore before the ends are trimmed: " a/b:c. " gives
    // "a_b_c", and "/" gives "_" instead of an empty name.
    for (const QChar c : in) out += (c.unicode() < 0x20 || c.unicode() == 0x7F || kRefused.contains(c)) ? QLatin1Char('_') : c;
    qsizetype begin = 0;
    qsizetype end = out.size();
    while (begin < end && (out[begin] == QLatin1Char(' ') || out[begin] == QLatin1Char('.'))) ++begin;
    while (end > begin && (out[end - 1] == QLatin1Char(' ') || out[end - 1] == QLatin1Char('.'))) --end;
    return out.mid(begin, end - begin);
  };
  const QString name = plain(text);
  // A text of only spaces and dots trims to nothing, so the fallback is cleaned the same way, with
  // "_" as the last resort.
  if (!name.isEmpty()) return name;
  const QString other = plain(fallback);
  return other.isEmpty() ? QStringLiteral("_") : other;
}

QString UniqueExportPath(const QString& folder, const QString& name, const QString& extension,
                         QSet<QString>& used) {
  const QString plain = QDir(folder).filePath(name + extension);
  for (int counter = 0;; ++counter) {
    const QString candidate = NumberedPath(plain, counter);
    // The key is the lower-case file name without its folder, so "A.pdf" and "a.pdf" clash, and
    // one set should serve one folder only.
    const QString key = FileNameOf(candidate).toLower();
    if (used.contains(key) || QFileInfo::exists(FindPathNoCase(candidate))) continue;
    // Noting the name here keeps it from being given out twice before the caller has written the
    // first file.
    used.insert(key);
    return candidate;
  }
}
