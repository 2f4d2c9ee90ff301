#pragma once
// A leak made on purpose, for the programs that show the leak checker reports it: a block made
// with operator new, filled, and its only pointer dropped. Always inlined, so the checker's stack
// names the function that calls it right above operator new (and this one, as inlined into it).
#include <cstddef>
#include <cstring>
#include <new>

namespace testsupport {

// Holds a planted pointer for a moment, so that the compiler cannot leave the block out.
inline void* volatile g_pPlantedBlock = nullptr;

[[gnu::always_inline]] inline void DropNewBlock(std::size_t size) {
  void* block = ::operator new(size);
  std::memset(block, 0x5a, size);
  g_pPlantedBlock = block;
  g_pPlantedBlock = nullptr;  // the only pointer to the block is gone
}

}  // namespace testsupport
