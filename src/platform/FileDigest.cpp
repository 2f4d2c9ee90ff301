#include "platform/FileDigest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Reads the whole file into the hash; false when it cannot be opened or read to its end.
bool HashFileContent(const QString& path, QCryptographicHash& hash) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  if (!hash.addData(&file)) return false;
  return file.atEnd() && file.error() == QFileDevice::NoError;
}

}  // namespace

QByteArray ContentDigest(const QString& path) {
  const QFileInfo info(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (info.isFile()) return HashFileContent(path, hash) ? hash.result() : QByteArray();
  if (!info.isDir()) return {};
  QStringList files;
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  std::sort(files.begin(), files.end());
  const QDir root(path);
  for (const QString& file : files) {
    hash.addData(root.relativeFilePath(file).toUtf8());
    hash.addData(QByteArray::number(QFileInfo(file).size()));
    if (!HashFileContent(file, hash)) return {};
  }
  return hash.result();
}
