#pragma once
// Delta-group sample streams of the wear-monitor records, and their running-XOR form.
//
// A channel is stored as its start value followed by groups of eight differences. Each
// group carries one sign mask per channel: bit k (bit 0 first) belongs to the k-th
// difference of the group, set = add, clear = subtract. Differences are unsigned
// magnitudes; sums wrap at the width of the value. All numbers are little-endian.
//
// Packed streams put one width byte per channel in front and store every difference in
// its channel's w low-order bytes (0 <= w <= the difference's slot); sign masks, starts and
// the traction header are never packed. A packed stream must end exactly after its last
// group; an unpacked one may end with an incomplete group, which is ignored.
//
// Layouts (n channels, g groups; the packed form has the n width bytes first):
//   Int32            start int32, then g x (mask, 8 x int32 difference)
//                    -> start, 8 values per group                      4 + 32g bytes
//   XYZ              channel by channel: start uint16, g x (mask, 8 x uint16 difference)
//                    -> X, Y, Z interleaved                             6 + 48g bytes
//   XYZInterleaved   3 starts, then g x (3 masks, 8 x (X, Y, Z differences))
//                    -> X, Y, Z interleaved                             6 + 48g bytes
//   Channels         n starts (uint16), then g x (n masks, 8 x (n differences))
//                    -> samples of n channels                           2n + 16ng bytes
//   Traction         header of 28 bytes: float factors 1..3, int32 counter start, three
//                    int16 starts in 4-byte slots; then g x (4 masks, 8 x (int32 counter
//                    difference, three int16 differences in 4-byte slots))
//                    -> samples of int32 counter and three floats       16 + 128g bytes
//                    (value = factor x int16, summed in single precision)
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tmldelta {

enum class Coding { Int32, XYZ, XYZInterleaved, Channels, Traction };

inline constexpr int kMaxChannels = 255;

// A stream whose sizes have been checked against the bytes that hold it.
struct StreamLayout {
  Coding coding = Coding::Int32;
  bool packed = false;
  int channels = 1;
  // Bytes per stored difference and channel (the slot size when not packed).
  std::array<std::uint8_t, kMaxChannels> widths{};
  std::size_t groups = 0;
  std::size_t decodedSize = 0;
  // Whether the stream can be decoded within one buffer of bufferSize bytes that holds it
  // from streamOffset on and the samples from 0 on: each value is then written only over
  // bytes already read. Plain streams start at 0 and their samples take no more room than
  // they do; a packed one lies behind the room its samples grow into. The
  // channel-sequential XYZ coding needs a buffer of its own for the samples.
  bool inPlace = false;
  std::size_t streamOffset = 0;
  std::size_t bufferSize = 0;
};

// Checks a stream of `coding` held in `stream`: the channel count (1 to 255, only for
// Channels; the others have their own), the widths of a packed stream (none larger than
// its slot), that the starts are there, that a packed stream has no bytes beyond its last
// group, and that the decoded size fits a record. Nothing when the stream is not valid.
std::optional<StreamLayout> Inspect(Coding coding, std::span<const std::uint8_t> stream, bool packed, int channels = 1);
// The same check from the stream's length and its first bytes, which hold at least the
// width bytes of a packed stream: for streams read piece by piece.
std::optional<StreamLayout> Inspect(Coding coding, std::size_t size, std::span<const std::uint8_t> head, bool packed,
                                    int channels = 1);

// Decodes a stream that Inspect accepted. `out` holds layout.decodedSize bytes; when
// layout.inPlace it may be the start of the buffer that holds the stream at
// out + layout.streamOffset.
void Decode(const StreamLayout& layout, const std::uint8_t* in, std::uint8_t* out) noexcept;

// Part of a channel-sequential XYZ stream (coding XYZ) that Inspect accepted, for streams
// read piece by piece: `groups` groups of each channel, channel c's starting at
// `channel[c]` (its mask), decoded on from the running values in `value` (the starts
// before the first group; updated) into 8 x `groups` interleaved samples at `out`.
void DecodeXYZGroups(const StreamLayout& layout, const std::uint8_t* const* channel, std::size_t groups,
                     std::uint32_t* value, std::uint8_t* out) noexcept;

// Running XOR, in place: samples of `channels` values of `valueSize` bytes (1, 2 or 4);
// each stored value is the XOR of the true value and the channel's previous true value (0
// before the first), so the true value is the XOR of all stored values so far. Bytes of an
// incomplete last sample are left as they are.
void DecodeRunningXor(std::span<std::uint8_t> samples, std::size_t valueSize, std::size_t channels) noexcept;

// Sign-delta traction entries, in place. The first 16 bytes are the first entry (uint32
// counter, three float32 values); then groups of 132 bytes: 4 sign bytes (counter, value 1,
// value 2, value 3), then 8 entries of 16 bytes holding magnitudes (uint32, 3 x float32).
// Entry k of a group is the previous entry with each value increased by its magnitude when
// bit k of that value's sign byte is set, else decreased (the counter wraps, the values sum
// in single precision). Only whole groups are decoded. Answers the decoded size,
// 16 + 128 x groups, or 0 when not even the first entry is there.
std::size_t DecodeSignDeltaTraction(std::span<std::uint8_t> stream) noexcept;

}  // namespace tmldelta
