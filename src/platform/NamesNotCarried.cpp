/*
 * Reads the folder with readdir to get the names' raw bytes, and keeps those that change when
 * decoded to a QString and encoded again.
 */
#include "platform/NamesNotCarried.h"

#include <QDir>
#include <QFile>

#include <dirent.h>

QByteArrayList NamesNotCarried(const QString& folder) {
  QByteArrayList names;
  DIR* dir = ::opendir(QFile::encodeName(folder).constData());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (QFile::encodeName(QFile::decodeName(name)) != name) names << name;
  }
  ::closedir(dir);
  return names;
}

QString ShownNotCarriedPath(const QString& folder, const QByteArray& name) {
  return QDir(folder).filePath(QString::fromUtf8(name));
}
