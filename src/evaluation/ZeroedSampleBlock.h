#pragma once
// The engine's per-sample arrays: blocks that read as zero until written, without being
// written first. A long recording's arrays are hundreds of megabytes, of which one open
// writes only the few its loader fills: a large block is mapped fresh from the system, whose
// pages are zero and cost nothing until touched; a small one comes zeroed from calloc.
#include <cstddef>
#include <memory>

// Gives a block back the way TakeZeroedBytes took it.
struct ZEROEDBLOCKFREE {
  std::size_t bytes = 0;
  void operator()(void* block) const noexcept;
};

template <class T>
using ZeroedSamples = std::unique_ptr<T[], ZEROEDBLOCKFREE>;

// `bytes` of memory that reads as zero, or null when memory is short (or bytes is 0).
void* TakeZeroedBytes(std::size_t bytes) noexcept;

// n values of T (a trivial type whose all-zero bytes are the value 0), all 0; empty when
// memory is short or n is 0.
template <class T>
ZeroedSamples<T> TakeZeroedSamples(std::size_t n) noexcept {
  if (n == 0 || n > static_cast<std::size_t>(-1) / sizeof(T)) return ZeroedSamples<T>(nullptr, ZEROEDBLOCKFREE{});
  const std::size_t bytes = n * sizeof(T);
  return ZeroedSamples<T>(static_cast<T*>(TakeZeroedBytes(bytes)), ZEROEDBLOCKFREE{bytes});
}
