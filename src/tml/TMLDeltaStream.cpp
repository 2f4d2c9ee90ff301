#include "tml/TMLDeltaStream.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/Endian.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// DecodeEqualWidthGroups for N channels known when compiling: the running values stay in
// registers (the byte stores of the samples could otherwise change them, as far as the
// compiler knows), and the steps of the channels run side by side.
template <std::size_t ValueSize, std::size_t W, std::size_t N>
void DecodeFixedChannelGroups(std::size_t groups, const std::uint32_t* start, const std::uint8_t* in,
                              std::uint8_t* out) noexcept {
  std::uint32_t value[N];
  for (std::size_t c = 0; c < N; ++c) value[c] = start[c];
  for (std::size_t g = 0; g < groups; ++g) {
    std::uint8_t mask[N];
    for (std::size_t c = 0; c < N; ++c) mask[c] = in[c];
    in += N;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      for (std::size_t c = 0; c < N; ++c, in += W, out += ValueSize) {
        value[c] = Step(value[c], LoadWidth<W>(in), mask[c], k);
        StoreValue<ValueSize>(out, value[c]);
      }
    }
  }
}

#if defined(__SSE2__)
// N channels of 16-bit values with W-byte differences (N x W = 4, 6, 8 or 12 bytes a
// step), all channels of a step at once in the 16-bit lanes of one register: the difference
// is negated where the step's mask bit is clear (x ^ -1 + 1) and added, with the
// wrap-around of 16-bit values. Reads exactly the stream's bytes.
template <std::size_t N, std::size_t W>
inline __m128i LoadLanes16(const std::uint8_t* p) noexcept {
  // Whole loads of 2, 4 and 8 bytes put together in a register: bytes copied one piece at
  // a time into memory and read back as one would stall the processor.
  constexpr std::size_t kBytes = N * W;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  if constexpr (kBytes == 4) {
    low = endian::LoadU32LE(p);
  } else if constexpr (kBytes == 6) {
    low = endian::LoadU32LE(p) | (std::uint64_t{endian::LoadU16LE(p + 4)} << 32);
  } else {
    low = endian::LoadU64LE(p);
    if constexpr (kBytes == 12) high = endian::LoadU32LE(p + 8);
  }
  const __m128i x = _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  if constexpr (W == 1) return _mm_unpacklo_epi8(x, _mm_setzero_si128());
  return x;
}

template <std::size_t N, std::size_t W>
void DecodeLaneGroups(std::size_t groups, std::uint32_t* value, const std::uint8_t* in, std::uint8_t* out) noexcept {
  static_assert(N == 4 || N == 6);
  alignas(16) std::uint16_t start[8] = {};
  for (std::size_t c = 0; c < N; ++c) start[c] = static_cast<std::uint16_t>(value[c]);
  __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(start));
  const __m128i zero = _mm_setzero_si128();
  for (std::size_t g = 0; g < groups; ++g) {
    const __m128i masks = LoadLanes16<N, 1>(in);
    in += N;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k, in += N * W, out += 2 * N) {
      const __m128i subtract = _mm_cmpeq_epi16(_mm_and_si128(masks, _mm_set1_epi16(static_cast<short>(1 << k))), zero);
      const __m128i d = LoadLanes16<N, W>(in);
      v = _mm_add_epi16(v, _mm_sub_epi16(_mm_xor_si128(d, subtract), subtract));
      // Little-endian: the lanes' bytes are the sample's bytes in file order.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
      if constexpr (N == 6) {
        const auto rest = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
        std::memcpy(out + 8, &rest, 4);
      }
    }
  }
}
#endif

// The equal-width groups, by the channel counts the wear monitor's records have.
template <std::size_t ValueSize, std::size_t W>
void DecodeEqualWidth(std::size_t n, std::size_t groups, std::uint32_t* value, const std::uint8_t* in,
                      std::uint8_t* out) noexcept {
  switch (n) {
    case 1: DecodeFixedChannelGroups<ValueSize, W, 1>(groups, value, in, out); break;
    case 3: DecodeFixedChannelGroups<ValueSize, W, 3>(groups, value, in, out); break;
#if defined(__SSE2__)
    case 4:
      if constexpr (ValueSize == 2 && (W == 1 || W == 2)) DecodeLaneGroups<4, W>(groups, value, in, out);
      else DecodeFixedChannelGroups<ValueSize, W, 4>(groups, value, in, out);
      break;
    case 6:
      if constexpr (ValueSize == 2 && (W == 1 || W == 2)) DecodeLaneGroups<6, W>(groups, value, in, out);
      else DecodeFixedChannelGroups<ValueSize, W, 6>(groups, value, in, out);
      break;
#else
    case 4: DecodeFixedChannelGroups<ValueSize, W, 4>(groups, value, in, out); break;
    case 6: DecodeFixedChannelGroups<ValueSize, W, 6>(groups, value, in, out); break;
#endif
    default: DecodeEqualWidthGroups<ValueSize, W>(n, groups, value, in, out); break;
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
    case 0: DecodeEqualWidth<ValueSize, 0>(n, layout.groups, value.data(), in, out); break;
    case 1: DecodeEqualWidth<ValueSize, 1>(n, layout.groups, value.data(), in, out); break;
    case 2: DecodeEqualWidth<ValueSize, 2>(n, layout.groups, value.data(), in, out); break;
    case 3: DecodeEqualWidth<ValueSize, 3>(n, layout.groups, value.data(), in, out); break;
    default: DecodeEqualWidth<ValueSize, 4>(n, layout.groups, value.data(), in, out); break;
  }
}

#if !defined(__SSE2__)
// value + step when `add`, else value - step. Both are computed and one is picked by its
// bits, without a branch: the signs of measured differences follow no pattern a branch
// predictor could learn. The sum and the difference are the very operations a branch would
// have made, so the result is the same to the bit, NaN and infinity included.
inline float AddOrSubtract(float value, float step, bool add) noexcept {
  const auto up = std::bit_cast<std::uint32_t>(value + step);
  const auto down = std::bit_cast<std::uint32_t>(value - step);
  const std::uint32_t pick = 0u - static_cast<std::uint32_t>(add);
  return std::bit_cast<float>((up & pick) | (down & ~pick));
}
#endif

// The groups [first, last) of a traction stream from `in` (the group `first`'s masks) on.
// With FourBytes every difference is read with one four-byte load and a mask, which needs
// four readable bytes behind each difference's position.
template <bool FourBytes>
void DecodeTractionGroups(const std::size_t* width, const float* factor, std::size_t first, std::size_t last,
                          std::uint32_t& counter, float* value, const std::uint8_t*& in, std::uint8_t*& out) noexcept {
  const std::size_t w0 = width[0], w1 = width[1], w2 = width[2], w3 = width[3];
  const auto load = [](const std::uint8_t* p, std::size_t w) {
    return FourBytes ? LoadLowFromFour(p, w) : LoadLow(p, w);
  };
  // An int16 in the low half of its slot; the slot's high bytes are not part of it.
  const auto int16 = [](std::uint32_t slot) { return static_cast<std::int16_t>(slot & 0xFFFFu); };
  const std::uint8_t* p = in;
  std::uint8_t* o = out;
  std::uint32_t count = counter;
#if defined(__SSE2__)
  // The three values side by side in lanes 1..3 of one register (lane 0 stays 0 and takes
  // the counter when a sample is stored): a step of all three is one multiply, one sum, one
  // difference and a pick by the sign bits. The lanes compute exactly what single-value
  // operations would.
  const __m128 f = _mm_set_ps(factor[2], factor[1], factor[0], 0.0f);
  __m128 v = _mm_set_ps(value[2], value[1], value[0], 0.0f);
  for (std::size_t g = first; g < last; ++g) {
    const std::uint32_t m0 = p[0];
    const __m128i masks = _mm_set_epi32(p[3], p[2], p[1], 0);  // lane 0 never adds: it stays 0
    p += 4;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      const std::uint32_t d0 = load(p, w0);
      p += w0;
      const std::int16_t d1 = int16(load(p, w1));
      p += w1;
      const std::int16_t d2 = int16(load(p, w2));
      p += w2;
      const std::int16_t d3 = int16(load(p, w3));
      p += w3;
      count = Step(count, d0, static_cast<std::uint8_t>(m0), k);
      const __m128 step = _mm_mul_ps(f, _mm_cvtepi32_ps(_mm_set_epi32(d3, d2, d1, 0)));
      const __m128i bit = _mm_set1_epi32(1 << k);
      const __m128 add = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(masks, bit), bit));
      v = _mm_or_ps(_mm_and_ps(add, _mm_add_ps(v, step)), _mm_andnot_ps(add, _mm_sub_ps(v, step)));
      // Little-endian: the lanes' bytes are the sample's bytes in file order.
      _mm_storeu_ps(reinterpret_cast<float*>(o), _mm_move_ss(v, _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(count)))));
      o += 16;
    }
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, v);
  for (int c = 0; c < 3; ++c) value[c] = lanes[c + 1];
#else
  float v1 = value[0], v2 = value[1], v3 = value[2];
  for (std::size_t g = first; g < last; ++g) {
    const std::uint32_t m0 = p[0], m1 = p[1], m2 = p[2], m3 = p[3];
    p += 4;
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) {
      count = Step(count, load(p, w0), static_cast<std::uint8_t>(m0), k);
      p += w0;
      v1 = AddOrSubtract(v1, factor[0] * static_cast<float>(int16(load(p, w1))), (m1 >> k) & 1u);
      p += w1;
      v2 = AddOrSubtract(v2, factor[1] * static_cast<float>(int16(load(p, w2))), (m2 >> k) & 1u);
      p += w2;
      v3 = AddOrSubtract(v3, factor[2] * static_cast<float>(int16(load(p, w3))), (m3 >> k) & 1u);
      p += w3;
      endian::StoreU32LE(o, count);
      endian::StoreF32LE(o + 4, v1);
      endian::StoreF32LE(o + 8, v2);
      endian::StoreF32LE(o + 12, v3);
      o += 16;
    }
  }
  value[0] = v1;
  value[1] = v2;
  value[2] = v3;
#endif
  counter = count;
  in = p;
  out = o;
}

// Traction: the header is read whole before the first sample overwrites it; a step's four
// differences are read before its 16-byte sample is written.
void DecodeTraction(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept {
  in += layout.packed ? 4 : 0;
  float factor[3];
  float value[3];
  for (int c = 0; c < 3; ++c) factor[c] = endian::LoadF32LE(in + 4 * c);
  std::uint32_t counter = endian::LoadU32LE(in + 12);
  for (int c = 0; c < 3; ++c) value[c] = factor[c] * static_cast<float>(endian::LoadI16LE(in + 16 + 4 * c));
  in += 28;
  endian::StoreU32LE(out, counter);
  for (int c = 0; c < 3; ++c) endian::StoreF32LE(out + 4 + 4 * c, value[c]);
  out += 16;
  const std::size_t width[4] = {layout.widths[0], layout.widths[1], layout.widths[2], layout.widths[3]};
  // Every group has its four masks, so only the last one lacks four bytes behind its end.
  const std::size_t fast = layout.groups > 0 ? layout.groups - 1 : 0;
  DecodeTractionGroups<true>(width, factor, 0, fast, counter, value, in, out);
  DecodeTractionGroups<false>(width, factor, fast, layout.groups, counter, value, in, out);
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

// How far the writing of an interleaved stream's samples can run ahead of its reading, when
// both start at the same place: the room a stream decoded within its own buffer must have
// in front of it. The decoders read a group's masks first, then per step each channel's
// difference before its value is stored (the traction decoder stores a step's whole sample
// after its four differences), and they read the starts before storing them. What a write
// runs ahead grows or shrinks by the same amount from one group to the next and from one
// step to the next, so it is greatest in the first or the last group, in step 0 or 7.
std::size_t WriteLead(const StreamLayout& layout, const Shape& shape) noexcept {
  const auto n = static_cast<std::int64_t>(layout.channels);
  std::int64_t widthSum = 0;
  for (std::int64_t c = 0; c < n; ++c) widthSum += layout.widths[static_cast<std::size_t>(c)];
  const std::int64_t groupSize = n + 8 * widthSum;
  const auto sample = static_cast<std::int64_t>(shape.sampleSize);
  const std::int64_t head = (layout.packed ? n : 0) + static_cast<std::int64_t>(shape.header);
  const auto groups = static_cast<std::int64_t>(layout.groups);
  std::int64_t lead = sample - head;
  for (const std::int64_t g : {std::int64_t{0}, groups - 1}) {
    if (g < 0) continue;
    for (const std::int64_t k : {0, 7}) {
      const std::int64_t written = sample * (1 + 8 * g + k);
      const std::int64_t read = head + g * groupSize + n + k * widthSum;
      if (layout.coding == Coding::Traction) {
        lead = std::max(lead, written + sample - (read + widthSum));
        continue;
      }
      const auto valueSize = static_cast<std::int64_t>(shape.slot);
      std::int64_t readOfStep = 0;
      for (std::int64_t c = 0; c < n; ++c) {
        readOfStep += layout.widths[static_cast<std::size_t>(c)];
        lead = std::max(lead, written + valueSize * (c + 1) - (read + readOfStep));
      }
    }
  }
  return static_cast<std::size_t>(std::max<std::int64_t>(lead, 0));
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
  layout.inPlace = coding != Coding::XYZ;
  if (layout.inPlace) {
    layout.streamOffset = WriteLead(layout, shape);
    layout.bufferSize = std::max(layout.decodedSize, layout.streamOffset + size);
  }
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
