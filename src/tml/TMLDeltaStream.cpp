#include "tml/TMLDeltaStream.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/Endian.h"

namespace tmldelta {
namespace {

// The fixed shape of a coding. Interleaved codings: [n widths if packed] [header] then
// groups of n masks and 8 x (the n differences). The channel-sequential XYZ coding has
// its own walk (DecodeXYZ).
struct Shape {
  int channels;
  std::size_t header;      // starts (and the traction factors) in front of the groups
  std::size_t slot;        // bytes of an unpacked difference
  std::size_t sampleSize;  // bytes of one decoded sample of all channels
};

Shape ShapeOf(Coding coding, int channels) noexcept {
  switch (coding) {
    case Coding::Int32: return {1, 4, 4, 4};
    case Coding::XYZ: return {3, 6, 2, 6};
    case Coding::XYZInterleaved: return {3, 6, 2, 6};
    case Coding::Channels: {
      const auto n = static_cast<std::size_t>(channels);
      return {channels, 2 * n, 2, 2 * n};
    }
    case Coding::Traction: return {4, 28, 4, 16};
  }
  return {1, 4, 4, 4};
}

// The w low-order bytes of a difference, zero-extended.
inline std::uint32_t LoadLow(const std::uint8_t* p, std::size_t w) noexcept {
  switch (w) {
    case 0: return 0;
    case 1: return p[0];
    case 2: return endian::LoadU16LE(p);
    case 3: return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
    default: return endian::LoadU32LE(p);
  }
}

// LoadLow for a width known when compiling.
template <std::size_t W>
inline std::uint32_t LoadWidth(const std::uint8_t* p) noexcept {
  if constexpr (W == 0) {
    return 0;
  } else if constexpr (W == 1) {
    return p[0];
  } else if constexpr (W == 2) {
    return endian::LoadU16LE(p);
  } else if constexpr (W == 3) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
  } else {
    return endian::LoadU32LE(p);
  }
}

// LoadLow as one four-byte load and a mask; at least four bytes must be readable at `p`.
inline std::uint32_t LoadLowFromFour(const std::uint8_t* p, std::size_t w) noexcept {
  static constexpr std::uint32_t kMask[5] = {0, 0xFFu, 0xFFFFu, 0xFFFFFFu, 0xFFFFFFFFu};
  return endian::LoadU32LE(p) & kMask[w];
}

// The value plus the difference when bit k of the mask is set, else minus it, without a
// branch: the difference is negated as ~d + 1 when the bit is clear.
inline std::uint32_t Step(std::uint32_t value, std::uint32_t difference, std::uint8_t mask, int k) noexcept {
  const std::uint32_t subtract = ((static_cast<std::uint32_t>(mask) >> k) & 1u) - 1u;
  return value + ((difference ^ subtract) - subtract);
}

template <std::size_t ValueSize>
inline void StoreValue(std::uint8_t* p, std::uint32_t value) noexcept {
  if constexpr (ValueSize == 4) endian::StoreU32LE(p, value);
  else endian::StoreU16LE(p, static_cast<std::uint16_t>(value));
}

// The groups of an interleaved stream whose channels all store W bytes per difference.
template <std::size_t ValueSize, std::size_t W>
void DecodeEqualWidthGroups(std::size_t n, std::size_t groups, std::uint32_t* value, const std::uint8_t* in,
                            std::uint8_t* out) noexcept {
  std::array<std::uint8_t, kMaxChannels> mask{};
  for (std::size_t g = 0; g < groups; ++g) {
    for (std::size_t c = 0; c < n; ++c) mask[c] = in[c];
    in += n;
    for (int k = 0; k < 8; ++k) {
      for (std::size_t c = 0; c < n; ++c, in += W, out += ValueSize) {
        value[c] = Step(value[c], LoadWidth<W>(in), mask[c], k);
        StoreValue<ValueSize>(out, value[c]);
      }
    }
  }
}

// The groups of an interleaved stream with channels of different widths. Groups that have
// at least four bytes of stream behind them read each difference with one masked load;
// the last ones byte by byte.
template <std::size_t ValueSize>
void DecodeMixedWidthGroups(const StreamLayout& layout, std::uint32_t* value, const std::uint8_t* in,
                            std::uint8_t* out) noexcept {
  const auto n = static_cast<std::size_t>(layout.channels);
  std::size_t widthSum = 0;
  for (std::size_t c = 0; c < n; ++c) widthSum += layout.widths[c];
  const std::size_t groupSize = n + 8 * widthSum;
  const std::size_t slack = (4 + groupSize - 1) / groupSize;  // groups that hold the last four bytes
  const std::size_t fast = layout.groups > slack ? layout.groups - slack : 0;
  std::array<std::uint8_t, kMaxChannels> mask{};
  for (std::size_t g = 0; g < layout.groups; ++g) {
    for (std::size_t c = 0; c < n; ++c) mask[c] = in[c];
    in += n;
    for (int k = 0; k < 8; ++k) {
      for (std::size_t c = 0; c < n; ++c, out += ValueSize) {
        const std::size_t w = layout.widths[c];
        value[c] = Step(value[c], g < fast ? LoadLowFromFour(in, w) : LoadLow(in, w), mask[c], k);
        in += w;
        StoreValue<ValueSize>(out, value[c]);
      }
    }
  }
}

// Int32, XYZInterleaved, Channels. Reads a group's masks before writing, and every store
// lands at or below the position of the difference just read, so `out` may be `in`.
template <std::size_t ValueSize>
void DecodeIntegerGroups(const StreamLayout& layout, const Shape& shape, const std::uint8_t* in, std::uint8_t* out) noexcept {
  const auto n = static_cast<std::size_t>(layout.channels);
  in += layout.packed ? n : 0;
  std::array<std::uint32_t, kMaxChannels> value{};
  for (std::size_t c = 0; c < n; ++c) {
    value[c] = ValueSize == 4 ? endian::LoadU32LE(in + 4 * c) : endian::LoadU16LE(in + 2 * c);
  }
  in += shape.header;
  for (std::size_t c = 0; c < n; ++c, out += ValueSize) StoreValue<ValueSize>(out, value[c]);

  bool equal = true;
  for (std::size_t c = 1; c < n; ++c) equal = equal && layout.widths[c] == layout.widths[0];
  if (!equal) {
    DecodeMixedWidthGroups<ValueSize>(layout, value.data(), in, out);
    return;
  }
  switch (layout.widths[0]) {
    case 0: DecodeEqualWidthGroups<ValueSize, 0>(n, layout.groups, value.data(), in, out); break;
    case 1: DecodeEqualWidthGroups<ValueSize, 1>(n, layout.groups, value.data(), in, out); break;
    case 2: DecodeEqualWidthGroups<ValueSize, 2>(n, layout.groups, value.data(), in, out); break;
    case 3: DecodeEqualWidthGroups<ValueSize, 3>(n, layout.groups, value.data(), in, out); break;
    default: DecodeEqualWidthGroups<ValueSize, 4>(n, layout.groups, value.data(), in, out); break;
  }
}

// Traction: the header is read whole before the first sample overwrites it; a step's four
// differences are read before its 16-byte sample is written, which ends at or below them.
void DecodeTraction(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept {
  std::size_t pos = layout.packed ? 4 : 0;
  float factor[3];
  float value[3];
  for (int c = 0; c < 3; ++c) factor[c] = endian::LoadF32LE(in + pos + 4 * c);
  std::uint32_t counter = endian::LoadU32LE(in + pos + 12);
  for (int c = 0; c < 3; ++c) value[c] = factor[c] * static_cast<float>(endian::LoadI16LE(in + pos + 16 + 4 * c));
  pos += 28;
  const auto storeSample = [&](std::size_t at) {
    endian::StoreU32LE(out + at, counter);
    for (int c = 0; c < 3; ++c) endian::StoreF32LE(out + at + 4 + 4 * c, value[c]);
  };
  storeSample(0);
  std::size_t outPos = 16;
  for (std::size_t g = 0; g < layout.groups; ++g) {
    const std::uint8_t mask[4] = {in[pos], in[pos + 1], in[pos + 2], in[pos + 3]};
    pos += 4;
    for (int k = 0; k < 8; ++k) {
      counter = Step(counter, LoadLow(in + pos, layout.widths[0]), mask[0], k);
      pos += layout.widths[0];
      for (int c = 0; c < 3; ++c) {
        // An int16 in the low half of its slot; the slot's high bytes are not part of it.
        const std::uint32_t slot = LoadLow(in + pos, layout.widths[c + 1]);
        pos += layout.widths[c + 1];
        const float step = factor[c] * static_cast<float>(static_cast<std::int16_t>(slot & 0xFFFFu));
        value[c] = (mask[c + 1] >> k) & 1u ? value[c] + step : value[c] - step;
      }
      storeSample(outPos);
      outPos += 16;
    }
  }
}

// A decoded sample's first four and last two bytes, each written with one store (on a
// little-endian host the values' bytes are already in file order).
inline void StoreSampleXYZ(std::uint8_t* out, std::uint32_t v0, std::uint32_t v1, std::uint32_t v2) noexcept {
  const std::uint32_t low = (v0 & 0xFFFFu) | (v1 << 16);
  const auto high = static_cast<std::uint16_t>(v2);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &low, 4);
    std::memcpy(out + 4, &high, 2);
  } else {
    endian::StoreU32LE(out, low);
    endian::StoreU16LE(out + 4, high);
  }
}

// The three channels of the channel-sequential XYZ coding (W0, W1, W2 bytes per difference),
// walked side by side from their own positions in the stream: each output sample is written
// whole, once, in order, and the three running sums are independent of each other.
template <std::size_t W0, std::size_t W1, std::size_t W2>
void DecodeXYZChannels(const std::uint8_t* const* channel, std::size_t groups, std::uint32_t* value,
                       std::uint8_t* out) noexcept {
  const std::uint8_t* p0 = channel[0];
  const std::uint8_t* p1 = channel[1];
  const std::uint8_t* p2 = channel[2];
  std::uint32_t v0 = value[0], v1 = value[1], v2 = value[2];
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint8_t m0 = *p0++, m1 = *p1++, m2 = *p2++;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k, p0 += W0, p1 += W1, p2 += W2, out += 6) {
      v0 = Step(v0, LoadWidth<W0>(p0), m0, k);
      v1 = Step(v1, LoadWidth<W1>(p1), m1, k);
      v2 = Step(v2, LoadWidth<W2>(p2), m2, k);
      StoreSampleXYZ(out, v0, v1, v2);
    }
  }
  value[0] = v0;
  value[1] = v1;
  value[2] = v2;
}

using XYZCHANNELSPROC = void (*)(const std::uint8_t* const*, std::size_t, std::uint32_t*, std::uint8_t*) noexcept;

// The walk for widths w0, w1, w2 (each 0..2), from a table indexed by 9·w0 + 3·w1 + w2.
template <std::size_t... I>
constexpr std::array<XYZCHANNELSPROC, sizeof...(I)> XYZChannelProcs(std::index_sequence<I...>) {
  return {&DecodeXYZChannels<I / 9, I / 3 % 3, I % 3>...};
}
constexpr auto kXYZChannelProcs = XYZChannelProcs(std::make_index_sequence<27>());

// Channel-sequential XYZ into interleaved samples: the output of a channel lands where the
// later channels' input still lies, so `out` is a buffer of its own.
void DecodeXYZ(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept {
  in += layout.packed ? 3 : 0;
  const std::uint8_t* channel[3];
  std::uint32_t value[3];
  for (std::size_t c = 0; c < 3; ++c) {
    value[c] = endian::LoadU16LE(in);
    endian::StoreU16LE(out + 2 * c, static_cast<std::uint16_t>(value[c]));
    channel[c] = in + 2;
    in = channel[c] + layout.groups * (1 + 8 * std::size_t{layout.widths[c]});
  }
  DecodeXYZGroups(layout, channel, layout.groups, value, out + 6);
}

}  // namespace

std::optional<StreamLayout> Inspect(Coding coding, std::span<const std::uint8_t> stream, bool packed, int channels) {
  return Inspect(coding, stream.size(), stream, packed, channels);
}

std::optional<StreamLayout> Inspect(Coding coding, std::size_t size, std::span<const std::uint8_t> head, bool packed,
                                    int channels) {
  if (coding == Coding::Channels) {
    if (channels < 1 || channels > kMaxChannels) return std::nullopt;
  }
  const Shape shape = ShapeOf(coding, channels);
  StreamLayout layout;
  layout.coding = coding;
  layout.packed = packed;
  layout.channels = shape.channels;
  const auto n = static_cast<std::size_t>(shape.channels);
  const std::size_t prefix = packed ? n : 0;
  if (size < prefix + shape.header || head.size() < prefix) return std::nullopt;

  std::size_t widthSum = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t w = packed ? head[c] : shape.slot;
    if (w > shape.slot) return std::nullopt;
    layout.widths[c] = static_cast<std::uint8_t>(w);
    widthSum += w;
  }
  const std::size_t groupSize = n + 8 * widthSum;
  const std::size_t body = size - prefix - shape.header;
  layout.groups = body / groupSize;
  if (packed && body != layout.groups * groupSize) return std::nullopt;

  layout.decodedSize = shape.sampleSize * (1 + 8 * layout.groups);
  if (layout.decodedSize > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  layout.inPlace = !packed && coding != Coding::XYZ;
  return layout;
}

void Decode(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept {
  switch (layout.coding) {
    case Coding::Int32:
    case Coding::XYZInterleaved:
    case Coding::Channels: {
      const Shape shape = ShapeOf(layout.coding, layout.channels);
      if (shape.slot == 4) DecodeIntegerGroups<4>(layout, shape, in, out);
      else DecodeIntegerGroups<2>(layout, shape, in, out);
      break;
    }
    case Coding::XYZ: DecodeXYZ(layout, in, out); break;
    case Coding::Traction: DecodeTraction(layout, in, out); break;
  }
}

void DecodeXYZGroups(const StreamLayout& layout, const std::uint8_t* const* channel, std::size_t groups,
                     std::uint32_t* value, std::uint8_t* out) noexcept {
  kXYZChannelProcs[9 * layout.widths[0] + 3 * layout.widths[1] + layout.widths[2]](channel, groups, value, out);
}

void DecodeRunningXor(std::span<std::uint8_t> samples, std::size_t valueSize, std::size_t channels) noexcept {
  if (valueSize == 0 || channels == 0 || channels > samples.size() / valueSize) return;
  // The XOR of multi-byte values is the XOR of their bytes, so each byte of a sample is the
  // running XOR of the same byte of all samples so far.
  const std::size_t stride = valueSize * channels;
  const std::size_t end = samples.size() / stride * stride;
  for (std::size_t i = stride; i < end; ++i) samples[i] ^= samples[i - stride];
}

std::size_t DecodeSignDeltaTraction(std::span<std::uint8_t> stream) noexcept {
  constexpr std::size_t kEntry = 16;
  constexpr std::size_t kGroup = 4 + 8 * kEntry;
  if (stream.size() < kEntry) return 0;
  std::uint8_t* const p = stream.data();
  const std::size_t groups = (stream.size() - kEntry) / kGroup;
  std::uint32_t counter = endian::LoadU32LE(p);
  float value[3] = {endian::LoadF32LE(p + 4), endian::LoadF32LE(p + 8), endian::LoadF32LE(p + 12)};
  // Group g is read from 16 + 132g and written to 16 + 128g: every entry is read before it
  // is written, and a write never reaches bytes not yet read.
  std::size_t in = kEntry;
  std::size_t out = kEntry;
  for (std::size_t g = 0; g < groups; ++g) {
    const std::uint8_t sign[4] = {p[in], p[in + 1], p[in + 2], p[in + 3]};
    in += 4;
    for (int k = 0; k < 8; ++k, in += kEntry, out += kEntry) {
      counter = Step(counter, endian::LoadU32LE(p + in), sign[0], k);
      for (int c = 0; c < 3; ++c) {
        const float magnitude = endian::LoadF32LE(p + in + 4 + 4 * c);
        value[c] = (sign[c + 1] >> k) & 1u ? value[c] + magnitude : value[c] - magnitude;
      }
      endian::StoreU32LE(p + out, counter);
      for (int c = 0; c < 3; ++c) endian::StoreF32LE(p + out + 4 + 4 * c, value[c]);
    }
  }
  return kEntry + groups * 8 * kEntry;
}

}  // namespace tmldelta
