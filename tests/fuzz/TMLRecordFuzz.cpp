// Fuzz target for the TML record loop: any bytes, both forms, several record-selection
// words. The first byte of the input picks the keyboard layout of the id record.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "FuzzDeviceTables.h"
#include "TMLFuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FillDeviceTablesOnce();
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int layout = size > 0 ? data[0] % 16 : 0;  // 14 and 15 are outside the table
  for (const std::uint32_t flags : {0xFFFFFFFFu, 0x1u, 0xFEu, 0u}) {
    for (const auto form : {CTMLFileBase::ParseForm::Device, CTMLFileBase::ParseForm::Open}) {
      CTMLFuzzFile file(form);
      file.m_Index.m_nKeyboardLayout = layout;
      (void)file.ParseBytes(bytes, flags);
      file.Touch();
    }
  }
  return 0;
}
