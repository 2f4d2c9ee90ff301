#pragma once
// A reader over a byte span for data from outside (files, device replies): a read that
// would pass the end fails and moves nothing, so every length and count taken from the
// data can be checked against Remaining() before anything is allocated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class CByteReader {
public:
  CByteReader() = default;
  explicit CByteReader(std::span<const std::byte> data) noexcept : m_data(data) {}
  CByteReader(const void* data, std::size_t size) noexcept
      : m_data(static_cast<const std::byte*>(data), size) {}

  [[nodiscard]] std::size_t Remaining() const noexcept { return m_data.size() - m_pos; }
  [[nodiscard]] std::size_t Position() const noexcept { return m_pos; }
  [[nodiscard]] std::size_t Size() const noexcept { return m_data.size(); }
  [[nodiscard]] bool AtEnd() const noexcept { return m_pos == m_data.size(); }

  [[nodiscard]] bool ReadU8(std::uint8_t& out) noexcept;
  [[nodiscard]] bool ReadU16LE(std::uint16_t& out) noexcept;
  [[nodiscard]] bool ReadU32LE(std::uint32_t& out) noexcept;
  [[nodiscard]] bool ReadI16LE(std::int16_t& out) noexcept;
  [[nodiscard]] bool ReadI32LE(std::int32_t& out) noexcept;
  [[nodiscard]] bool ReadF32LE(float& out) noexcept;
  [[nodiscard]] bool ReadF64LE(double& out) noexcept;
  [[nodiscard]] bool ReadU16BE(std::uint16_t& out) noexcept;
  [[nodiscard]] bool ReadU32BE(std::uint32_t& out) noexcept;
  // Copies exactly out.size() bytes.
  [[nodiscard]] bool ReadBytes(std::span<std::byte> out) noexcept;
  [[nodiscard]] bool ReadBytes(void* out, std::size_t count) noexcept;
  [[nodiscard]] bool Skip(std::size_t count) noexcept;
  // A sub-reader over the next `count` bytes (this reader moves past them), or nothing.
  [[nodiscard]] std::optional<CByteReader> Take(std::size_t count) noexcept;
  // The next `count` bytes without copying (this reader moves past them), or nothing.
  [[nodiscard]] std::optional<std::span<const std::byte>> View(std::size_t count) noexcept;

private:
  const std::uint8_t* Here() const noexcept { return reinterpret_cast<const std::uint8_t*>(m_data.data()) + m_pos; }

  std::span<const std::byte> m_data;
  std::size_t m_pos = 0;
};
