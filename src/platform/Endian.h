/*
 * Builds numbers from single bytes with shifts, and takes them apart the same way, so the result
 * does not depend on the host's byte order and the pointer needs no alignment. Signed and
 * floating-point versions go through the unsigned codec of the same width and keep its bit
 * pattern.
 */
#pragma once
// Little- and big-endian codecs for fixed-width numbers in byte buffers. The caller
// guarantees that the bytes are there; CByteReader is the checked way to read outside data.
#include <bit>
#include <cstdint>
#include <cstring>

namespace endian {

inline std::uint16_t LoadU16LE(const std::uint8_t* p) noexcept {
  // The bytes 34 12 (hex) give 0x1234.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t LoadU32LE(const std::uint8_t* p) noexcept {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t LoadU64LE(const std::uint8_t* p) noexcept {
  // The low half comes first. The high half must be widened to 64 bits before the shift, since
  // shifting a 32-bit value by 32 is undefined.
  return static_cast<std::uint64_t>(LoadU32LE(p)) | (static_cast<std::uint64_t>(LoadU32LE(p + 4)) << 32);
}
inline std::uint16_t LoadU16BE(const std::uint8_t* p) noexcept {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t LoadU32BE(const std::uint8_t* p) noexcept {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
// The bytes FE FF load as 0xFFFE, which becomes -2.
inline std::int16_t LoadI16LE(const std::uint8_t* p) noexcept { return static_cast<std::int16_t>(LoadU16LE(p)); }
inline std::int32_t LoadI32LE(const std::uint8_t* p) noexcept { return static_cast<std::int32_t>(LoadU32LE(p)); }
// Reinterprets the bits without converting the number: 00 00 80 3F loads as 0x3F800000, which is
// 1.0f in IEEE 754.
inline float LoadF32LE(const std::uint8_t* p) noexcept { return std::bit_cast<float>(LoadU32LE(p)); }
inline double LoadF64LE(const std::uint8_t* p) noexcept { return std::bit_cast<double>(LoadU64LE(p)); }

inline void StoreU16LE(std::uint8_t* p, std::uint16_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void StoreU32LE(std::uint8_t* p, std::uint32_t v) noexcept {
  // The cast keeps only the low 8 bits of each shifted value, so p[0] gets the lowest byte.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU64LE(std::uint8_t* p, std::uint64_t v) noexcept {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void StoreU16BE(std::uint8_t* p, std::uint16_t v) noexcept {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void StoreU32BE(std::uint8_t* p, std::uint32_t v) noexcept {
  // The shifts run 24, 16, 8, 0, which puts the highest byte first.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
inline void StoreI16LE(std::uint8_t* p, std::int16_t v) noexcept { StoreU16LE(p, static_cast<std::uint16_t>(v)); }
inline void StoreI32LE(std::uint8_t* p, std::int32_t v) noexcept { StoreU32LE(p, static_cast<std::uint32_t>(v)); }
inline void StoreF32LE(std::uint8_t* p, float v) noexcept { StoreU32LE(p, std::bit_cast<std::uint32_t>(v)); }
inline void StoreF64LE(std::uint8_t* p, double v) noexcept { StoreU64LE(p, std::bit_cast<std::uint64_t>(v)); }

}  // namespace endian
