// Fuzz target for the check of firmware images in Intel-HEX text.
#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "devices/CIntelHexImage.h"

namespace {
int Digit(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  CIntelHexImage image;
  if (image.Parse(bytes)) {
    // Every accepted line is ':' + pairs + '\r' whose bytes sum to 0, the last one the end record.
    for (const QByteArray& line : image.Lines()) {
      if (line.size() < 12 || line[0] != ':' || line.back() != '\r') __builtin_trap();
      unsigned sum = 0;
      for (qsizetype i = 1; i + 1 < line.size() - 1; i += 2) sum += unsigned(Digit(line[i]) * 16 + Digit(line[i + 1]));
      if ((sum & 0xFF) != 0) __builtin_trap();
    }
    if (!image.Lines().back().startsWith(":00000001")) __builtin_trap();
  }
  return 0;
}
