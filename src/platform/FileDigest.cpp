#include "platform/FileDigest.h"
#include "platform/ReadableFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Reads the whole file into the hash; false when it cannot be opened or read to its end.
bool DigestFileContent(const QString& path, QCryptographicHash& hash) {
  QFile file(path);
  if (!OpenFileForReading(file)) return false;
  if (!hash.addData(&file)) return false;
  return file.atEnd() && file.error() == QFileDevice::NoError;
}

// A regular file itself, not a link to one.
bool DigestablePlainFile(const QString& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
  return !error && std::filesystem::is_regular_file(status);
}

}  // namespace

QByteArray ContentDigest(const QString& path) {
  const QFileInfo info(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (DigestablePlainFile(path)) return DigestFileContent(path, hash) ? hash.result() : QByteArray();
  if (!info.isDir()) return {};
  QStringList files;
  QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next();
  std::sort(files.begin(), files.end());
  const QDir root(path);
  for (const QString& file : files) {
    // A pipe, socket, device or link in the folder is never read (a pipe may block) and
    // proves nothing.
    if (!DigestablePlainFile(file)) return {};
    hash.addData(root.relativeFilePath(file).toUtf8());
    hash.addData(QByteArray::number(QFileInfo(file).size()));
    if (!DigestFileContent(file, hash)) return {};
  }
  return hash.result();
}
