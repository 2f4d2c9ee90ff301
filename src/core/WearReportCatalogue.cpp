#include "core/WearReportCatalogue.h"
#include "platform/ReadableFile.h"

#include <QFile>

namespace {
// Two hexadecimal digits; -1 when either is not one.
int HexPair(char high, char low) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  const int h = digit(high);
  const int l = digit(low);
  return (h < 0 || l < 0) ? -1 : h * 16 + l;
}
}  // namespace

bool ReadWearReportCatalogue(const QString& path, QString* table) {
  QFile file(path);
  if (!OpenFileForReading(file)) return false;
  while (!file.atEnd()) {
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.size() <= 7 || line[6] != '=') continue;
    const int group = HexPair(line[2], line[3]);
    const int id = HexPair(line[4], line[5]);
    if (group < 0 || id < 0) continue;
    // Positions count bytes; the text itself is the system's 8-bit encoding, UTF-8 here.
    table[group * 256 + id] = QString::fromUtf8(line.mid(7));
  }
  return true;
}
