// Fuzz target for the imports of older ride recordings: the input is converted in memory as
// a hand-terminal download file and as a PMT analyser file, so that every read of the
// header, the records, the trailer, the tables and the samples meets cut and corrupt data.
#include <QString>

#include <cstddef>
#include <cstdint>

#include "evaluation/DldImport.h"
#include "evaluation/PmtImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  QString error;
  CONVERTEDRIDE download;
  if (ConvertDldBytes(bytes, COleDateTime(2024, 1, 2, 3, 4, 5), QStringLiteral("FUZZ"), download, error)) {
    (void)download.Count();
  }
  CONVERTEDRIDE analyser;
  if (ConvertPmtBytes(bytes, QStringLiteral("fuzz"), analyser, error)) (void)analyser.sound.size();
  return 0;
}
