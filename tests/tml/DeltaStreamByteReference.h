/*
 * Decodes start values and groups of eight differences into one flat run of little-endian samples
 * with the channels interleaved, as a plain yardstick for faster decoders. Decode derives the
 * channel count, header size and value width from the kind, checks the lengths, and then walks the
 * groups in the layout of that kind. A group has one mask byte per channel, whose bit k tells
 * whether difference k is added or subtracted. Integer sums run in 32-bit unsigned arithmetic, so
 * they wrap.
 */
#pragma once
// The delta-group stream decoders as they first were written: every difference read byte
// by byte at its channel's width, every sum and sign taken one at a time, each stream
// decoded into a buffer of its own. The optimised decoders must give the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace deltaref {

enum class Kind { Int32, XYZ, XYZInterleaved, Channels, Traction };

// Reads low byte first. A width of 0 gives 0, and w must not exceed 4, or the shift would leave
// the 32 bits.
inline std::uint32_t Low(const std::uint8_t* p, std::size_t w) {
  std::uint32_t v = 0;
  for (std::size_t b = 0; b < w; ++b) v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
  return v;
}

// Keeps only the low `size` bytes, which cuts a sum back to the channel's width: with size 2,
// 0xFFFF + 1 = 0x10000 is written as 00 00.
inline void Put(std::vector<std::uint8_t>& out, std::uint32_t v, std::size_t size) {
  for (std::size_t b = 0; b < size; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

inline std::uint32_t Apply(std::uint32_t value, std::uint32_t d, std::uint8_t mask, int k) {
  return (mask >> k) & 1u ? value + d : value - d;
}

// The decoded samples, or nothing for a stream the decoders refuse.
inline std::optional<std::vector<std::uint8_t>> Decode(Kind kind, const std::vector<std::uint8_t>& s, bool packed,
                                                       int channelCount = 1) {
  std::size_t n = 1, header = 4, slot = 4, valueSize = 4;
  switch (kind) {
    case Kind::Int32: break;
    case Kind::XYZ:
    case Kind::XYZInterleaved: n = 3, header = 6, slot = 2, valueSize = 2; break;
    case Kind::Channels:
      if (channelCount < 1 || channelCount > 255) return std::nullopt;
      n = static_cast<std::size_t>(channelCount), header = 2 * n, slot = 2, valueSize = 2;
      break;
    case Kind::Traction: n = 4, header = 28, slot = 4; break;
  }
  const std::size_t prefix = packed ? n : 0;
  if (s.size() < prefix + header) return std::nullopt;
  std::vector<std::size_t> w(n, slot);
  std::size_t widthSum = 0;
  for (std::size_t c = 0; c < n; ++c) {
    // A packed width of 0 is allowed: the channel has no difference bytes and each difference
    // reads as 0.
    if (packed) w[c] = s[c];
    if (w[c] > slot) return std::nullopt;
    widthSum += w[c];
  }
  const std::size_t body = s.size() - prefix - header;
  // Unpacked XYZ has groups of 3 + 8 * 6 = 51 bytes. The divisor is never zero, as n is at least
  // 1. A packed body must be whole groups; an unpacked one may end in a remainder, which is
  // ignored.
  const std::size_t groups = body / (n + 8 * widthSum);
  if (packed && body != groups * (n + 8 * widthSum)) return std::nullopt;
  const std::uint8_t* p = s.data() + prefix;
  std::vector<std::uint8_t> out;

  if (kind == Kind::Traction) {
    float factor[3], value[3];
    std::memcpy(factor, p, 12);
    std::uint32_t counter = Low(p + 12, 4);
    for (int c = 0; c < 3; ++c) value[c] = factor[c] * static_cast<float>(static_cast<std::int16_t>(Low(p + 16 + 4 * c, 2)));
    p += 28;
    const auto store = [&] {
      Put(out, counter, 4);
      for (float v : value) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Put(out, bits, 4);
      }
    };
    store();
    for (std::size_t g = 0; g < groups; ++g) {
      const std::uint8_t* mask = p;
      p += 4;
      for (int k = 0; k < 8; ++k) {
        counter = Apply(counter, Low(p, w[0]), mask[0], k);
        p += w[0];
        for (int c = 0; c < 3; ++c) {
          // A one-byte 0xFF counts as 255, a two-byte 0xFFFF as -1.
          const float step = factor[c] * static_cast<float>(static_cast<std::int16_t>(Low(p, w[c + 1]) & 0xFFFFu));
          p += w[c + 1];
          // Each step is added on its own, since float rounding depends on the order of the sums.
          if ((mask[c + 1] >> k) & 1u) value[c] = value[c] + step;
          else value[c] = value[c] - step;
        }
        store();
      }
    }
    return out;
  }

  if (kind == Kind::XYZ) {
    // Channel by channel: each channel's start and groups, then the next channel's.
    std::vector<std::vector<std::uint32_t>> series(3);
    for (std::size_t c = 0; c < 3; ++c) {
      std::uint32_t v = Low(p, 2);
      p += 2;
      series[c].push_back(v);
      for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t mask = *p++;
        for (int k = 0; k < 8; ++k, p += w[c]) series[c].push_back(v = Apply(v, Low(p, w[c]), mask, k));
      }
    }
    // Turns the three separate series into x, y, z per sample.
    for (std::size_t i = 0; i < series[0].size(); ++i) {
      for (std::size_t c = 0; c < 3; ++c) Put(out, series[c][i], 2);
    }
    return out;
  }
  std::vector<std::uint32_t> value(n);
  for (std::size_t c = 0; c < n; ++c) value[c] = Low(p + valueSize * c, valueSize);
  p += header;
  for (std::size_t c = 0; c < n; ++c) Put(out, value[c], valueSize);
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint8_t* mask = p;
    p += n;
    for (int k = 0; k < 8; ++k) {
      for (std::size_t c = 0; c < n; ++c) {
        value[c] = Apply(value[c], Low(p, w[c]), mask[c], k);
        p += w[c];
        Put(out, value[c], valueSize);
      }
    }
  }
  return out;
}

}  // namespace deltaref
