/*
 * Hands out uninitialized payload blocks, from malloc below 2 MiB and from aligned_alloc with
 * huge-page advice from there on; free releases both kinds, so one deleter serves them.
 */
#include "tml/PayloadMemory.h"

#include <algorithm>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tmlpayload {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void Free::operator()(std::uint8_t* block) const noexcept { std::free(block); }

Block Allocate(std::size_t bytes) noexcept {
  bytes = std::max<std::size_t>(bytes, 1);
  if (bytes < kHugePage) return Block(static_cast<std::uint8_t*>(std::malloc(bytes)));
  // Keeps the size a multiple of the alignment, as aligned_alloc expects: 3 MiB becomes 4 MiB.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  auto* block = static_cast<std::uint8_t*>(std::aligned_alloc(kHugePage, rounded));
#if defined(MADV_HUGEPAGE)
  // Only advice: without huge pages the block is ordinary memory.
  if (block) madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return Block(block);
}

}  // namespace tmlpayload
