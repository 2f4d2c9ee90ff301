#include "PlantedOverReadReader.h"

#include "platform/Endian.h"

std::uint32_t PlantedReadTrailingWord(const std::uint8_t* data, std::size_t size) {
  // The fault: the word is taken to end two bytes after the block does.
  return size < 2 ? 0 : endian::LoadU32LE(data + size - 2);
}
