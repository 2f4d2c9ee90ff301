/*
 * Resolves a path one component at a time against the disk, taking the exact spelling first and
 * listing the folder only when that fails. CFolderNoCase lists its folder once and uses that to
 * skip look-ups that cannot succeed.
 */
#include "platform/PathNoCase.h"

#include <QDir>
#include <QFileInfo>

QString FindPathNoCase(const QString& path) {
  if (path.isEmpty() || QFileInfo::exists(path)) return path;
  const QString clean = QDir::cleanPath(path);
  const QStringList parts = clean.split('/', Qt::KeepEmptyParts);
  QString resolved = clean.startsWith('/') ? QStringLiteral("/") : QString();
  // An absolute path splits with an empty first part ("/a/b" gives "", "a", "b"), so the walk
  // starts at 1.
  int i = clean.startsWith('/') ? 1 : 0;
  for (; i < parts.size(); ++i) {
    const QString& part = parts[i];
    const QString base = resolved.isEmpty() ? QStringLiteral(".") : resolved;
    const QString exact = resolved.isEmpty() ? part
                          : resolved.endsWith('/') ? resolved + part
                                                   : resolved + '/' + part;
    if (QFileInfo::exists(exact)) {
      resolved = exact;
      continue;
    }
    const QStringList entries =
        QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString match;
    // Of several entries that differ only in case, the first one listed wins.
    for (const QString& entry : entries) {
      if (entry.compare(part, Qt::CaseInsensitive) == 0) {
        match = entry;
        break;
      }
    }
    // One component without a match gives back the whole path as passed in, not the part resolved
    // so far.
    if (match.isEmpty()) return path;
    resolved = resolved.isEmpty() ? match : resolved.endsWith('/') ? resolved + match : resolved + '/' + match;
  }
  return resolved;
}

namespace {
// A relative name as the joins take it: '/' between components, none in front.
QString JoinableRelative(const QString& relative) {
  // A leading slash would make QDir::filePath take the name as absolute and ignore the folder:
  // "\Sub\a.txt" becomes "Sub/a.txt".
  QString rel = relative;
  rel.replace('\\', '/');
  while (rel.startsWith('/')) rel.remove(0, 1);
  return rel;
}
}  // namespace

QString JoinPathNoCase(const QString& folder, const QString& relative) {
  return FindPathNoCase(QDir(folder).filePath(JoinableRelative(relative)));
}

CFolderNoCase::CFolderNoCase(const QString& folder) : m_folder(folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) m_foldedEntries.insert(entry.toCaseFolded());
  m_listed = true;
}

QString CFolderNoCase::Join(const QString& relative) const {
  const QString rel = JoinableRelative(relative);
  const QString first = rel.section('/', 0, 0);
  // A first component that no entry matches in any case: nothing below it exists, and the
  // look-up would keep the program's spelling.
  if (m_listed && !first.isEmpty() && first != QLatin1String(".") && first != QLatin1String("..") &&
      !m_foldedEntries.contains(first.toCaseFolded()))
    return QDir(m_folder).filePath(rel);
  // Also reached when the folder was not listed, so a folder spelled in another case is still
  // found.
  return JoinPathNoCase(m_folder, rel);
}
