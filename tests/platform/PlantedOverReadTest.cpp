// An over-read through a shared inline reader (PlantedOverReadReader.h), made from an ordinary
// test program whose own code reads through the same inline function first. The test build's
// run requires AddressSanitizer to report it (tests/platform/CMakeLists.txt).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/Endian.h"
#include "PlantedOverReadReader.h"

int main() {
  const std::vector<std::uint8_t> block{1, 2, 3, 4, 5, 6};
  // The program's own read, within the block.
  std::printf("first word %u\n", endian::LoadU32LE(block.data()));
  std::printf("trailing word %u\n", PlantedReadTrailingWord(block.data(), block.size()));
  return 0;
}
