// A fuzz harness over the reader with a fault made on purpose (PlantedOverReadReader.h). Its own
// code reads through the same inline function as the reader; the test build's run of its seed
// requires AddressSanitizer to report the reader's over-read (tests/fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>

#include "platform/Endian.h"
#include "PlantedOverReadReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  volatile std::uint32_t first = endian::LoadU32LE(data);  // the harness's own read, within the input
  volatile std::uint32_t trailing = PlantedReadTrailingWord(data, size);
  (void)first;
  (void)trailing;
  return 0;
}
