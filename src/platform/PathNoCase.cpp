#include "platform/PathNoCase.h"

#include <QDir>
#include <QFileInfo>

QString FindPathNoCase(const QString& path) {
  if (path.isEmpty() || QFileInfo::exists(path)) return path;
  const QString clean = QDir::cleanPath(path);
  const QStringList parts = clean.split('/', Qt::KeepEmptyParts);
  QString resolved = clean.startsWith('/') ? QStringLiteral("/") : QString();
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
    for (const QString& entry : entries) {
      if (entry.compare(part, Qt::CaseInsensitive) == 0) {
        match = entry;
        break;
      }
    }
    if (match.isEmpty()) return path;
    resolved = resolved.isEmpty() ? match : resolved.endsWith('/') ? resolved + match : resolved + '/' + match;
  }
  return resolved;
}

QString JoinPathNoCase(const QString& folder, const QString& relative) {
  QString rel = relative;
  rel.replace('\\', '/');
  while (rel.startsWith('/')) rel.remove(0, 1);
  return FindPathNoCase(QDir(folder).filePath(rel));
}
