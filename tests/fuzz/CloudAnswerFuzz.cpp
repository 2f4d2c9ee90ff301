// Fuzz target for what the wear monitor's cloud answers to a device action: the answer
// envelope and, inside it, the raw data file list.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "core/UiTextsForTest.h"
#include "wearmonitor/CloudAnswer.h"

// A failure is told through the UI texts; no catalogue is loaded here, so each text is its
// id's marker, never empty.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FillUiTextsWithIds();
  return 0;
}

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
    // Each entry's size is the 32-bit little-endian number at offset 14 of its 18 bytes.
    for (qsizetype i = 0; i < entries.size(); ++i) {
      const auto* wire = reinterpret_cast<const std::uint8_t*>(list.constData()) + 18 * i + 14;
      const quint64 stated = wire[0] | wire[1] << 8 | wire[2] << 16 | static_cast<quint64>(wire[3]) << 24;
      if (entries[i].strFileName.size() > 14 || entries[i].nSize != stated) __builtin_trap();
    }
  }
  return 0;
}
