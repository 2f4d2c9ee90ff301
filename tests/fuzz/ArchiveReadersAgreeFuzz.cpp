// Fuzz target holding the archive's own directory reader (ArchiveLayout.h) against the ZIP
// library: the input is the whole archive file, up to 128 KiB (CMakeLists.txt), so that it
// reaches past the 64 KiB tail in which the readers look for the end record; a seed above
// that size holds two end records the readers take differently. Whenever the import opens it
// (OpenImportArchive), both readers take the file on their own and list the same entries:
// the same names and stated sizes, and each entry's packed bytes, as the library reads them,
// are the bytes the layout reader places at that entry's data offset. Whatever else the file
// holds, the import refuses it with a reason.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/UiTextsForTest.h"
#include "projects/ArchiveLayout.h"
#include "projects/ArchiveOpen.h"

// A refusal is told through the UI texts; no catalogue is loaded here, so each text is its id's
// marker, never empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillUiTextsWithIds();
  return 0;
}

namespace {
// The packed bytes of entry `index` as the library reads them; false when it cannot.
bool LibraryPacked(zip_t* archive, zip_uint64_t index, QByteArray& packed) {
  ZipFilePtr file(zip_fopen_index(archive, index, ZIP_FL_COMPRESSED | ZIP_FL_ENCRYPTED));
  if (!file) return false;
  char buffer[4096];
  for (;;) {
    const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
    if (read < 0) return false;
    if (read == 0) return true;
    packed.append(buffer, static_cast<qsizetype>(read));
  }
}

// Whether the library finds every entry's packed data where the layout reader places it.
// An entry whose data the library cannot read fails the import there, writing nothing wrong.
bool SamePackedData(zip_t* archive, const std::vector<ARCHIVELAYOUTENTRY>& layout, const QByteArray& file) {
  for (zip_uint64_t i = 0; i < layout.size(); ++i) {
    QByteArray packed;
    if (!LibraryPacked(archive, i, packed)) continue;
    const ARCHIVELAYOUTENTRY& entry = layout[i];
    if (packed != file.mid(static_cast<qsizetype>(entry.dataOffset), static_cast<qsizetype>(entry.packed))) return false;
  }
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("fuzz.cpf"));
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes);
  file.close();

  std::vector<ARCHIVELAYOUTENTRY> layout;
  QString layoutError;
  const bool layoutTakes = ReadArchiveLayout(path, layout, layoutError);
  int code = 0;
  const ZipPtr library(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));

  QString error;
  const ZipPtr opened = OpenImportArchive(path, error);
  if (!opened) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  if (!layoutTakes || !library || !error.isEmpty()) std::abort();
  if (!ZipListsLayout(library.get(), layout) || !SamePackedData(library.get(), layout, bytes)) std::abort();
  return 0;
}
