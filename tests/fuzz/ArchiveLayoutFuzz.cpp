// Fuzz target for the reader of a project archive's own directory (ArchiveLayout.h): the input
// is the whole archive file. Whatever it holds, the reader ends without a fault and, when it
// takes the file, reports no more entries than an import accepts.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/UiTextsForTest.h"
#include "projects/ArchiveLayout.h"
#include "projects/CProjectArchive.h"

// A refusal is told through the UI texts; no catalogue is loaded here, so each text is its id's
// marker, never empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillUiTextsWithIds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("fuzz.cpf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  file.close();
  std::vector<ARCHIVELAYOUTENTRY> entries;
  QString error;
  if (ReadArchiveLayout(path, entries, error)) {
    if (entries.size() > static_cast<size_t>(CProjectArchive::kMaxEntries) || !error.isEmpty()) std::abort();
  } else if (error.isEmpty()) {
    std::abort();
  }
  return 0;
}
