#pragma once
// Delta-group sample streams for the benchmarks (the coding is described in
// tml/TMLDeltaStream.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace benchdelta {

// A packed channel-sequential XYZ stream of 1 + 8 x `groups` samples, widths 1, 1, 2; a
// sawtooth of differences so that the masks and values vary.
inline std::vector<std::uint8_t> PackedXYZ(std::size_t groups) {
  const std::uint8_t widths[3] = {1, 1, 2};
  std::vector<std::uint8_t> out(widths, widths + 3);
  out.reserve(3 + 3 * (2 + groups * 17));
  for (int c = 0; c < 3; ++c) {
    out.push_back(0x00);
    out.push_back(0x80);
    for (std::size_t g = 0; g < groups; ++g) {
      out.push_back(static_cast<std::uint8_t>(0x5A ^ g));
      for (int k = 0; k < 8; ++k) {
        for (int b = 0; b < widths[c]; ++b) out.push_back(static_cast<std::uint8_t>((g + k + b) & 0x3F));
      }
    }
  }
  return out;
}

// A packed interleaved stream (Int32, XYZInterleaved, Channels, Traction): one width byte
// per channel, `header`, then `groups` groups of one mask per channel and 8 x (each
// channel's difference in its width). Masks and differences come from a small
// multiply-with-carry generator, so that adds and subtracts mix as in measured signals;
// differences stay below a quarter of their width's range.
inline std::vector<std::uint8_t> PackedInterleaved(std::initializer_list<std::uint8_t> widths,
                                                   const std::vector<std::uint8_t>& header, std::size_t groups,
                                                   std::uint32_t seed) {
  std::size_t widthSum = 0;
  for (const std::uint8_t w : widths) widthSum += w;
  std::vector<std::uint8_t> out(widths);
  out.insert(out.end(), header.begin(), header.end());
  const std::size_t start = out.size();
  out.resize(start + groups * (widths.size() + 8 * widthSum));
  std::uint8_t* p = out.data() + start;
  std::uint64_t state = seed | 1u;
  const auto next = [&state] {
    state = 4294957665ull * (state & 0xFFFFFFFFull) + (state >> 32);
    return static_cast<std::uint32_t>(state);
  };
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t c = 0; c < widths.size(); ++c) *p++ = static_cast<std::uint8_t>(next());
    for (int k = 0; k < 8; ++k) {
      for (const std::uint8_t w : widths) {
        const std::uint32_t d = w == 0 ? 0 : next() >> (34 - 8 * w);
        for (int b = 0; b < w; ++b) *p++ = static_cast<std::uint8_t>(d >> (8 * b));
      }
    }
  }
  return out;
}

// n little-endian uint16 starts.
inline std::vector<std::uint8_t> Starts16(std::size_t n, std::uint16_t value) {
  std::vector<std::uint8_t> out;
  for (std::size_t c = 0; c < n; ++c) out.insert(out.end(), {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
  return out;
}

// The 28-byte traction header: three float factors, the counter start, three int16 starts
// in 4-byte slots.
inline std::vector<std::uint8_t> TractionHeader() {
  std::vector<std::uint8_t> out(28, 0);
  const float factors[3] = {0.01f, 0.05f, 0.1f};
  std::memcpy(out.data(), factors, sizeof factors);  // little-endian hosts
  out[12] = 0x10;
  for (int c = 0; c < 3; ++c) out[16 + 4 * c] = static_cast<std::uint8_t>(0x20 + c);
  return out;
}

}  // namespace benchdelta
