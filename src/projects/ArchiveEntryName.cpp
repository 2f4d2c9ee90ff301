#include "projects/ArchiveEntryName.h"

#include <QStringDecoder>

#include "platform/Windows1252.h"

QString DecodeArchiveEntryName(const QByteArray& raw) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(raw);
  if (!utf8.hasError()) return text;
  return DecodeWindows1252(raw);
}

bool SplitArchiveEntryName(const QString& name, ARCHIVEENTRYPATH& path, QString& why) {
  if (name.contains(QLatin1Char('\\'))) {
    why = QStringLiteral("a backslash in the name");
    return false;
  }
  QStringView rest(name);
  if (rest.startsWith(QLatin1Char('/'))) rest = rest.mid(1);
  if (rest.startsWith(QLatin1Char('/'))) {
    why = QStringLiteral("an absolute path");
    return false;
  }
  const bool folder = rest.endsWith(QLatin1Char('/'));
  if (folder) rest.chop(1);
  if (rest.isEmpty()) {
    why = QStringLiteral("no name");
    return false;
  }
  if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter() && rest.at(0).unicode() < 128) {
    why = QStringLiteral("a drive letter");
    return false;
  }
  QStringList parts;
  for (const QStringView part : rest.split(QLatin1Char('/'))) {
    if (part.isEmpty()) {
      why = QStringLiteral("an empty part");
      return false;
    }
    if (part == QLatin1String(".") || part == QLatin1String("..")) {
      why = QStringLiteral("a '.' or '..' part");
      return false;
    }
    if (part.contains(QChar(0))) {
      why = QStringLiteral("a NUL character");
      return false;
    }
    parts << part.toString();
  }
  path.parts = parts;
  path.folder = folder;
  return true;
}
