/*
 * Walks a borrowed span with one position: each read first compares its size with what remains,
 * then copies or decodes and advances. On failure the output stays unchanged too, so a caller may
 * try a shorter read next.
 */
#include "platform/CByteReader.h"

#include <cstring>

#include "platform/Endian.h"

bool CByteReader::ReadU8(std::uint8_t& out) noexcept {
  if (Remaining() < 1) return false;
  out = *Here();
  m_pos += 1;
  return true;
}

bool CByteReader::ReadU16LE(std::uint16_t& out) noexcept {
  if (Remaining() < 2) return false;
  out = endian::LoadU16LE(Here());
  m_pos += 2;
  return true;
}

bool CByteReader::ReadU32LE(std::uint32_t& out) noexcept {
  if (Remaining() < 4) return false;
  out = endian::LoadU32LE(Here());
  m_pos += 4;
  return true;
}

bool CByteReader::ReadI16LE(std::int16_t& out) noexcept {
  // Reads the unsigned pattern first, which does the bounds check and the advance, then converts
  // it: FE FF becomes 0xFFFE and so -2.
  std::uint16_t v = 0;
  if (!ReadU16LE(v)) return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

bool CByteReader::ReadI32LE(std::int32_t& out) noexcept {
  std::uint32_t v = 0;
  if (!ReadU32LE(v)) return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

bool CByteReader::ReadF32LE(float& out) noexcept {
  if (Remaining() < 4) return false;
  out = endian::LoadF32LE(Here());
  m_pos += 4;
  return true;
}

bool CByteReader::ReadF64LE(double& out) noexcept {
  if (Remaining() < 8) return false;
  out = endian::LoadF64LE(Here());
  m_pos += 8;
  return true;
}

bool CByteReader::ReadU16BE(std::uint16_t& out) noexcept {
  if (Remaining() < 2) return false;
  out = endian::LoadU16BE(Here());
  m_pos += 2;
  return true;
}

bool CByteReader::ReadU32BE(std::uint32_t& out) noexcept {
  if (Remaining() < 4) return false;
  out = endian::LoadU32BE(Here());
  m_pos += 4;
  return true;
}

bool CByteReader::ReadBytes(std::span<std::byte> out) noexcept { return ReadBytes(out.data(), out.size()); }

bool CByteReader::ReadBytes(void* out, std::size_t count) noexcept {
  // Comparing count with the remainder, rather than adding it to the position, cannot wrap even
  // for a huge count.
  if (Remaining() < count) return false;
  // An empty reader may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (count > 0) std::memcpy(out, Here(), count);
  m_pos += count;
  return true;
}

bool CByteReader::Skip(std::size_t count) noexcept {
  if (Remaining() < count) return false;
  m_pos += count;
  return true;
}

std::optional<CByteReader> CByteReader::Take(std::size_t count) noexcept {
  auto view = View(count);
  if (!view) return std::nullopt;
  return CByteReader(*view);
}

std::optional<std::span<const std::byte>> CByteReader::View(std::size_t count) noexcept {
  if (Remaining() < count) return std::nullopt;
  // The view points into the original data, which must outlive it.
  auto view = m_data.subspan(m_pos, count);
  m_pos += count;
  return view;
}
