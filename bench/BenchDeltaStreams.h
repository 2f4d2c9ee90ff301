#pragma once
// Delta-group sample streams for the benchmarks (the coding is described in
// tml/TMLDeltaStream.h).
#include <cstddef>
#include <cstdint>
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

}  // namespace benchdelta
