#include "evaluation/ZeroedSampleBlock.h"

#include "platform/HugePages.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Under AddressSanitizer every block comes from calloc, so that its bounds stay checked
// (the sanitizer's calloc maps large blocks fresh as well).
#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_ZEROED_BY_CALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_ZEROED_BY_CALLOC 1
#endif
#endif
#if !defined(QUILLON_ZEROED_BY_CALLOC) && !(defined(__linux__) && defined(MAP_ANONYMOUS))
#define QUILLON_ZEROED_BY_CALLOC 1
#endif

namespace {

#if !defined(QUILLON_ZEROED_BY_CALLOC)
// From this size on a block is mapped on its own; below it calloc's zeroing costs little.
constexpr std::size_t kMappedFrom = std::size_t{1} << 20;

bool IsMappedBlock(std::size_t bytes) { return bytes >= kMappedFrom; }
#endif

}  // namespace

void* TakeZeroedBytes(std::size_t bytes) noexcept {
  if (bytes == 0) return nullptr;
#if !defined(QUILLON_ZEROED_BY_CALLOC)
  if (IsMappedBlock(bytes)) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return nullptr;
    AdviseHugePages(block, bytes);
    return block;
  }
#endif
  return std::calloc(1, bytes);
}

void ZEROEDBLOCKFREE::operator()(void* block) const noexcept {
  if (block == nullptr) return;
#if !defined(QUILLON_ZEROED_BY_CALLOC)
  if (IsMappedBlock(bytes)) {
    munmap(block, bytes);
    return;
  }
#endif
  std::free(block);
}
