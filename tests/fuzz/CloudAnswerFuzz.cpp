// Fuzz target for what the wear monitor's cloud answers to a device action: the answer
// envelope and, inside it, the raw data file list.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "wearmonitor/CloudAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QByteArray unpacked;
  QString error;
  if (UnpackCloudEnvelope(bytes, unpacked, error)) {
    if (unpacked.size() + 36 != bytes.size() || unpacked != bytes.mid(4, unpacked.size())) __builtin_trap();
  } else if (!unpacked.isEmpty() || error.isEmpty()) {
    __builtin_trap();
  }
  // The list as the envelope's data, and the raw input as a list with a count from its size.
  for (const QByteArray& list : {unpacked, bytes}) {
    const qint64 asked = static_cast<qint64>(size % 7);
    const QList<RAWDATAFILEDEF> entries = ParseRawDataFileList(list, asked);
    if (entries.size() > asked || entries.size() > list.size() / 18) __builtin_trap();
    for (const RAWDATAFILEDEF& entry : entries) {
      if (entry.strFileName.size() > 14 || entry.nSize > 0xFFFFFFFFull) __builtin_trap();
    }
  }
  return 0;
}
