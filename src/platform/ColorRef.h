#pragma once
// A colour as the program stores it (profile values, chart and channel colours):
// red | green << 8 | blue << 16.
#include <cstdint>

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept {
  return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr std::uint8_t GetRValue(COLORREF colour) noexcept { return static_cast<std::uint8_t>(colour); }
constexpr std::uint8_t GetGValue(COLORREF colour) noexcept { return static_cast<std::uint8_t>(colour >> 8); }
constexpr std::uint8_t GetBValue(COLORREF colour) noexcept { return static_cast<std::uint8_t>(colour >> 16); }
