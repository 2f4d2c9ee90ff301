#pragma once
// A reader with a fault made on purpose, standing for a library function that reads outside
// data through the shared inline readers of platform/Endian.h: it reads the last four bytes of
// a block that may be shorter than the caller thinks, two bytes past its end. The test build
// must report it from an ordinary test program and from a fuzz harness, both of whose own code
// calls the same inline reader (so that the linker sees a copy of it in the program's own
// objects too). Built only for those checks, never into the program.
#include <cstddef>
#include <cstdint>

std::uint32_t PlantedReadTrailingWord(const std::uint8_t* data, std::size_t size);
