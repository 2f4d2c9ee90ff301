// Fuzz target for the readers of a project archive's outside data: the project data file
// (the whole input) and the entry names (the input as a raw name). Every line the reader
// takes must have a name and a value, and every name it accepts must stay below the folder.
#include <QByteArray>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "projects/ArchiveEntryName.h"
#include "projects/ProjectDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const PROJECTDATAFILE file = ParseProjectDataFile(bytes);
  for (const PROJECTDATALINE& line : file.lines) {
    if (line.name.isEmpty() || line.value.isEmpty() || line.name.contains(QLatin1Char(';'))) std::abort();
    QVariant value;
    QString why;
    ProjectDataValue(line, value, why);
  }
  ARCHIVEENTRYPATH path;
  QString why;
  if (SplitArchiveEntryName(DecodeArchiveEntryName(bytes), path, why)) {
    if (path.parts.isEmpty()) std::abort();
    for (const QString& part : path.parts)
      if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String(".") ||
          part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')))
        std::abort();
  }
  return 0;
}
