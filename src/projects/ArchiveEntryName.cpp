#include "projects/ArchiveEntryName.h"

#include <QStringDecoder>

#include "core/LanguageStrings.h"
#include "platform/Windows1252.h"

namespace {
// "its name is not a path below the project folder", "its name is empty or has an empty
// part", "its name holds a NUL byte".
constexpr int kEntryNameNotBelowText = 1446;
constexpr int kEntryNameEmptyText = 1447;
constexpr int kEntryNameNulText = 1448;
}  // namespace

QString DecodeArchiveEntryName(const QByteArray& raw) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8(raw);
  if (!utf8.hasError()) return text;
  return DecodeWindows1252(raw);
}

bool SplitArchiveEntryName(const QString& name, ARCHIVEENTRYPATH& path, QString& why) {
  if (name.contains(QLatin1Char('\\'))) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  QStringView rest(name);
  if (rest.startsWith(QLatin1Char('/'))) rest = rest.mid(1);
  if (rest.startsWith(QLatin1Char('/'))) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  const bool folder = rest.endsWith(QLatin1Char('/'));
  if (folder) rest.chop(1);
  if (rest.isEmpty()) {
    why = UiTextOfId(kEntryNameEmptyText);
    return false;
  }
  if (rest.size() >= 2 && rest.at(1) == QLatin1Char(':') && rest.at(0).isLetter() && rest.at(0).unicode() < 128) {
    why = UiTextOfId(kEntryNameNotBelowText);
    return false;
  }
  QStringList parts;
  for (const QStringView part : rest.split(QLatin1Char('/'))) {
    if (part.isEmpty()) {
      why = UiTextOfId(kEntryNameEmptyText);
      return false;
    }
    if (part == QLatin1String(".") || part == QLatin1String("..")) {
      why = UiTextOfId(kEntryNameNotBelowText);
      return false;
    }
    if (part.contains(QChar(0))) {
      why = UiTextOfId(kEntryNameNulText);
      return false;
    }
    parts << part.toString();
  }
  path.parts = parts;
  path.folder = folder;
  return true;
}
