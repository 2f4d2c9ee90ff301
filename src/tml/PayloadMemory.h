#pragma once
// Memory for record payloads, which may be tens of megabytes and are overwritten whole by
// the file read or the decoder that fills them, so nothing is zeroed here. A large block is
// aligned to 2 MiB and offered transparent huge pages where the system has them: touching
// it for the first time then faults in 2 MiB at a time instead of 4 KiB.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tmlpayload {

struct Free {
  void operator()(std::uint8_t* block) const noexcept;
};
using Block = std::unique_ptr<std::uint8_t[], Free>;

// A block of at least `bytes` bytes (at least 1), or null when memory runs out.
Block Allocate(std::size_t bytes) noexcept;

}  // namespace tmlpayload
