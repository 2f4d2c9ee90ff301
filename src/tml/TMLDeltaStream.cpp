#include "tml/TMLDeltaStream.h"

#include <limits>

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

inline std::uint32_t Step(std::uint32_t value, std::uint32_t difference, std::uint8_t mask, int k) noexcept {
  return (mask >> k) & 1u ? value + difference : value - difference;
}

// Int32, XYZInterleaved, Channels. Reads a group's masks before writing, and every store
// lands at or below the position of the difference just read, so `out` may be `in`.
void DecodeIntegerGroups(const StreamLayout& layout, const Shape& shape, const std::uint8_t* in, std::uint8_t* out) noexcept {
  const auto n = static_cast<std::size_t>(layout.channels);
  const std::size_t valueSize = shape.slot;
  std::size_t pos = layout.packed ? n : 0;
  std::array<std::uint32_t, kMaxChannels> value{};
  for (std::size_t c = 0; c < n; ++c) {
    value[c] = valueSize == 4 ? endian::LoadU32LE(in + pos + 4 * c) : endian::LoadU16LE(in + pos + 2 * c);
  }
  pos += shape.header;
  std::size_t outPos = 0;
  for (std::size_t c = 0; c < n; ++c, outPos += valueSize) {
    if (valueSize == 4) endian::StoreU32LE(out + outPos, value[c]);
    else endian::StoreU16LE(out + outPos, static_cast<std::uint16_t>(value[c]));
  }
  std::array<std::uint8_t, kMaxChannels> mask{};
  for (std::size_t g = 0; g < layout.groups; ++g) {
    for (std::size_t c = 0; c < n; ++c) mask[c] = in[pos + c];
    pos += n;
    for (int k = 0; k < 8; ++k) {
      for (std::size_t c = 0; c < n; ++c) {
        const std::size_t w = layout.widths[c];
        value[c] = Step(value[c], LoadLow(in + pos, w), mask[c], k);
        pos += w;
        if (valueSize == 4) endian::StoreU32LE(out + outPos, value[c]);
        else endian::StoreU16LE(out + outPos, static_cast<std::uint16_t>(value[c]));
        outPos += valueSize;
      }
    }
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

// Channel-sequential XYZ into interleaved samples: the output of a channel lands where the
// later channels' input still lies, so `out` is a buffer of its own.
void DecodeXYZ(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept {
  std::size_t pos = layout.packed ? 3 : 0;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::size_t w = layout.widths[c];
    std::uint32_t value = endian::LoadU16LE(in + pos);
    pos += 2;
    endian::StoreU16LE(out + 2 * c, static_cast<std::uint16_t>(value));
    std::uint8_t* sample = out + 6 + 2 * c;
    for (std::size_t g = 0; g < layout.groups; ++g) {
      const std::uint8_t mask = in[pos++];
      for (int k = 0; k < 8; ++k, sample += 6) {
        value = Step(value, LoadLow(in + pos, w), mask, k);
        pos += w;
        endian::StoreU16LE(sample, static_cast<std::uint16_t>(value));
      }
    }
  }
}

}  // namespace

std::optional<StreamLayout> Inspect(Coding coding, std::span<const std::uint8_t> stream, bool packed, int channels) {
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
  const std::size_t size = stream.size();
  if (size < prefix + shape.header) return std::nullopt;

  std::size_t widthSum = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t w = packed ? stream[c] : shape.slot;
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
    case Coding::Channels: DecodeIntegerGroups(layout, ShapeOf(layout.coding, layout.channels), in, out); break;
    case Coding::XYZ: DecodeXYZ(layout, in, out); break;
    case Coding::Traction: DecodeTraction(layout, in, out); break;
  }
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
