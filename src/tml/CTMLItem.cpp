/*
 * Moves one tagged record between file and memory and unpacks its sample streams. Loading goes
 * through ReadAndDecode, which either reads the payload and calls the virtual Decode, or unpacks a
 * stream while reading it. Writing puts the header, the payload and an appended sub-record at the
 * current position and remembers where the length field lies and how large the record was.
 * PatchLength and Rewrite depend on those two values, so they work only after a write. The payload
 * length, the extra length and the buffer capacity are shared by all of these paths and have to
 * change together.
 */
#include "tml/CTMLItem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/CFile.h"
#include "platform/Endian.h"
#include "tml/TMLDeltaStream.h"
#include "tml/TMLText.h"

namespace {
// Groups of each channel of a packed XYZ stream read and decoded at a time: the three
// pieces (at most 17 bytes a group) and the samples made of them stay in the processor's
// second-level cache.
constexpr std::size_t kPackedXYZPieceGroups = 8192;
// One decoded sample: three int16 values, X, Y, Z.
constexpr std::size_t kXYZSampleSize = 6;
}  // namespace

CTMLItem::CTMLItem(std::string_view tag) { SetTag(tag); }

CTMLItem::~CTMLItem() = default;

bool CTMLItem::Decode() { return false; }

bool CTMLItem::Encode() { return false; }

// The buffer stays, so a later Write still puts out a record, with a payload length of 0.
void CTMLItem::Clear() {
  m_nLength = 0;
  m_nExtra = 0;
}

void CTMLItem::SetTag(std::string_view tag) noexcept {
  // One byte is left for the terminator, because the sizes and header offsets below come from
  // strlen on this field.
  const std::size_t n = std::min<std::size_t>(tag.size(), kTagSize - 1);
  std::memcpy(m_szTag, tag.data(), n);
  m_szTag[n] = '\0';
}

bool CTMLItem::Reserve(std::size_t capacity) {
  if (capacity <= m_nCapacity && m_pData) return true;
  tmlpayload::Block buffer = tmlpayload::Allocate(capacity);
  if (!buffer) return false;
  // A sub-record behind the payload is part of the content and has to survive the move to a larger
  // buffer.
  const std::size_t keep = m_pData ? std::min<std::size_t>(std::size_t{m_nLength} + m_nExtra, m_nCapacity) : 0;
  if (keep > 0) std::memcpy(buffer.get(), m_pData.get(), keep);
  m_pData = std::move(buffer);
  m_nCapacity = capacity;
  return true;
}

bool CTMLItem::ReserveEmpty(std::size_t capacity) {
  // The old content is not kept: a buffer too small goes before the larger one is taken.
  m_nLength = 0;
  m_nExtra = 0;
  if (m_pData && m_nCapacity >= capacity) return true;
  m_pData.reset();
  m_nCapacity = 0;
  m_pData = tmlpayload::Allocate(capacity);
  if (!m_pData) return false;
  m_nCapacity = std::max<std::size_t>(capacity, 1);
  return true;
}

bool CTMLItem::SetLength(std::uint32_t length) {
  if (!Reserve(length)) return false;
  // Bytes that were beyond the old payload read as 0, not as stale content.
  if (length > m_nLength) std::memset(m_pData.get() + m_nLength, 0, length - m_nLength);
  m_nLength = length;
  // The zeroed bytes may have overwritten a sub-record, so it has to be built again after the
  // length changes.
  m_nExtra = 0;
  return true;
}

bool CTMLItem::SetPayload(const void* data, std::uint32_t length) {
  if (!Reserve(length)) return false;
  if (length > 0) std::memcpy(m_pData.get(), data, length);
  m_nLength = length;
  m_nExtra = 0;
  return true;
}

bool CTMLItem::ReadPayload(CFile& file, std::uint32_t length) {
  // Checked before reserving, so a damaged length field cannot cause an allocation larger than the
  // file could fill.
  if (length > file.Remaining()) {
    m_nLength = 0;
    m_nExtra = 0;
    return false;
  }
  // The old content is not kept: skip the copy Reserve would make.
  m_nLength = 0;
  m_nExtra = 0;
  if (!Reserve(length)) return false;
  if (!file.ReadExact(m_pData.get(), length)) return false;
  // Set only after the full read, so a partly filled buffer never counts as payload.
  m_nLength = length;
  return true;
}

bool CTMLItem::ReadAndDecode(CFile& file, std::uint32_t length) {
  if (const auto stream = PackedStreamFor(length)) {
    // Channel-sequential streams have their own reader because each output sample needs bytes from
    // three distant places in the file.
    const StreamRead read =
        stream->coding == tmldelta::Coding::XYZ ? ReadPackedXYZ(file, length) : ReadPackedStream(file, length, *stream);
    switch (read) {
      // Decode is not called on this path, so the valid flag is set here.
      case StreamRead::Decoded: m_bValid = true; return true;
      // Read whole as before: Decode then finds the stream refused.
      case StreamRead::NotValid: break;
      case StreamRead::Failed: Clear(); return false;
    }
  }
  if (!ReadPayload(file, length)) return false;
  // The result is not passed on: true means the payload was read, and IsValid tells whether it
  // made sense.
  Decode();
  return true;
}

// With no stream named, ReadAndDecode always takes the plain path; a derived item opts in by
// overriding this.
std::optional<CTMLItem::PackedStream> CTMLItem::PackedStreamFor(std::uint32_t) const { return std::nullopt; }

CTMLItem::StreamRead CTMLItem::ReadPackedStream(CFile& file, std::uint32_t length, const PackedStream& stream) {
  const std::int64_t start = file.GetPosition();
  if (length > file.Remaining()) return StreamRead::NotValid;
  std::uint8_t head[tmldelta::kMaxChannels];
  const std::size_t headSize = std::min<std::size_t>(length, sizeof head);
  // The head is read only for inspection. Seeking back lets the whole stream be read into its
  // final place, and also leaves the file where ReadPayload must start if the layout is refused.
  if (!file.ReadExact(head, static_cast<std::int64_t>(headSize)) || !file.Seek(start)) return StreamRead::Failed;
  const auto layout = tmldelta::Inspect(stream.coding, length, std::span<const std::uint8_t>(head, headSize), true,
                                        stream.channels);
  if (!layout || !layout->inPlace) return StreamRead::NotValid;

  // The size covers the samples and the stream behind them; the stream goes to streamOffset and
  // the samples then grow from the buffer's start.
  if (!ReserveEmpty(layout->bufferSize)) return StreamRead::Failed;
  std::uint8_t* in = m_pData.get() + layout->streamOffset;
  if (!file.ReadExact(in, length)) return StreamRead::Failed;
  tmldelta::Decode(*layout, in, m_pData.get());
  // From here the payload means samples, not the stream that was read.
  m_nLength = static_cast<std::uint32_t>(layout->decodedSize);
  return StreamRead::Decoded;
}

CTMLItem::StreamRead CTMLItem::ReadPackedXYZ(CFile& file, std::uint32_t length) {
  const std::int64_t start = file.GetPosition();
  std::uint8_t widths[3];
  if (length < sizeof widths || length > file.Remaining()) return StreamRead::NotValid;
  if (!file.ReadExact(widths, sizeof widths)) return StreamRead::Failed;
  const auto layout = tmldelta::Inspect(tmldelta::Coding::XYZ, length, widths, true, 3);
  // ReadPayload starts at the current position, so a refused stream must be rewound past the three
  // width bytes.
  if (!layout) return file.Seek(start) ? StreamRead::NotValid : StreamRead::Failed;

  if (!ReserveEmpty(layout->decodedSize)) return StreamRead::Failed;
  std::uint8_t* out = m_pData.get();
  std::size_t groupBytes[3];
  std::int64_t next[3];  // file position of each channel's next group
  std::uint32_t value[3];
  std::int64_t pos = start + static_cast<std::int64_t>(sizeof widths);
  for (std::size_t c = 0; c < 3; ++c) {
    // A group is one byte followed by eight slots of the channel's width: width 1 takes 9 bytes,
    // width 2 takes 17.
    groupBytes[c] = 1 + 8 * std::size_t{layout->widths[c]};
    std::uint8_t first[2];
    if (!file.Seek(pos) || !file.ReadExact(first, 2)) return StreamRead::Failed;
    value[c] = endian::LoadU16LE(first);
    // The channel's first value is stored uncoded and goes straight into sample 0, at byte 0, 2 or
    // 4.
    std::memcpy(out + 2 * c, first, 2);
    next[c] = pos + 2;
    // Skips this channel's groups to find the next channel. With widths 1, 1, 2 and 100 groups, X
    // starts at start + 3, Y at start + 905 and Z at start + 1807.
    pos = next[c] + static_cast<std::int64_t>(layout->groups * groupBytes[c]);
  }
  out += kXYZSampleSize;
  const std::size_t pieceGroups = std::min(layout->groups, kPackedXYZPieceGroups);
  // Holds the same number of groups from each channel side by side. With no groups the size would
  // be 0, so at least one byte is requested.
  const auto piece = std::make_unique_for_overwrite<std::uint8_t[]>(
      std::max<std::size_t>(pieceGroups * (groupBytes[0] + groupBytes[1] + groupBytes[2]), 1));
  for (std::size_t done = 0; done < layout->groups;) {
    // The last round takes what is left: 10000 groups are handled as 8192 and then 1808.
    const std::size_t groups = std::min(pieceGroups, layout->groups - done);
    const std::uint8_t* channel[3];
    std::uint8_t* at = piece.get();
    for (std::size_t c = 0; c < 3; ++c) {
      const std::size_t bytes = groups * groupBytes[c];
      // Each channel is resumed at its own saved position, since reading the previous channel
      // moved the file.
      if (!file.Seek(next[c]) || !file.ReadExact(at, static_cast<std::int64_t>(bytes))) return StreamRead::Failed;
      channel[c] = at;
      at += bytes;
      next[c] += static_cast<std::int64_t>(bytes);
    }
    // The deltas continue from the values in `value`, which is why it lives outside the loop and
    // spans the pieces.
    tmldelta::DecodeXYZGroups(*layout, channel, groups, value, out);
    // One group adds eight samples, 48 bytes.
    out += 8 * kXYZSampleSize * groups;
    done += groups;
  }
  // Places the file by the record's length, where the caller expects the next record.
  if (!file.Seek(start + length)) return StreamRead::Failed;
  m_nLength = static_cast<std::uint32_t>(layout->decodedSize);
  return StreamRead::Decoded;
}

std::uint64_t CTMLItem::RecordSize() const noexcept {
  // For example, tag "GK_OFFSET" with 6 payload bytes and no sub-record gives 6 + 9 + 6 = 21.
  return kHeaderSize + std::strlen(m_szTag) + std::uint64_t{m_nLength} + m_nExtra;
}

bool CTMLItem::WriteHeader(CFile& file, std::uint32_t length) {
  // '<', uint32 length, tag, '>'
  std::array<std::uint8_t, kHeaderSize + kTagSize> header{};
  const std::size_t tagLength = std::strlen(m_szTag);
  header[0] = '<';
  endian::StoreU32LE(header.data() + 1, length);
  std::memcpy(header.data() + 5, m_szTag, tagLength);
  header[5 + tagLength] = '>';
  // Taken before writing; the length field lies one byte behind this position.
  const std::int64_t start = file.GetPosition();
  if (!file.Write(header.data(), static_cast<std::int64_t>(tagLength + kHeaderSize))) return false;
  m_nLengthPos = start + 1;
  return true;
}

bool CTMLItem::AppendTextSubRecord(std::string_view tag, const QString& text) {
  // Any earlier sub-record is dropped first, so repeated calls replace it instead of stacking up.
  m_nExtra = 0;
  if (text.isEmpty()) return true;
  const std::uint64_t textBytes = 2 * static_cast<std::uint64_t>(text.size());
  // A 3-character tag with 5 characters of text gives 6 + 3 + 10 = 19 bytes, while the
  // sub-record's own length field says 10.
  const std::uint64_t extra = kHeaderSize + tag.size() + textBytes;
  if (textBytes > 0xFFFFFFFFull || m_nLength + extra > 0xFFFFFFFFull) return false;
  // The buffer must hold the payload and the sub-record before anything is written.
  if (!Reserve(m_nLength + extra)) return false;
  std::uint8_t* out = m_pData.get() + m_nLength;
  out[0] = '<';
  endian::StoreU32LE(out + 1, static_cast<std::uint32_t>(textBytes));
  std::memcpy(out + 5, tag.data(), tag.size());
  out[5 + tag.size()] = '>';
  tmltext::ToUtf16LE(text, out + kHeaderSize + tag.size());
  // Set last, so Write includes the sub-record only once it is complete.
  m_nExtra = static_cast<std::uint32_t>(extra);
  return true;
}

bool CTMLItem::Write(CFile& file) {
  if (!m_pData) return true;
  if (!file.IsWriting()) return false;
  // The header counts the payload alone; the sub-record bytes follow it uncounted.
  if (!WriteHeader(file, m_nLength)) return false;
  const std::int64_t bytes = std::int64_t{m_nLength} + m_nExtra;
  if (!file.Write(m_pData.get(), bytes)) return false;
  m_nWrittenSize = RecordSize();
  return true;
}

bool CTMLItem::WriteHeaderOnly(CFile& file) {
  // Zeroed so that RecordSize below covers the bare header. Data streamed behind it is not tracked
  // here; its length is entered later with PatchLength.
  m_nLength = 0;
  m_nExtra = 0;
  if (!file.IsWriting()) return false;
  if (!WriteHeader(file, 0)) return false;
  m_nWrittenSize = RecordSize();
  return true;
}

bool CTMLItem::PatchLength(CFile& file, std::uint32_t length) {
  // A length field lies behind a '<', so position 0 means "never written".
  if (!file.IsWriting() || m_nLengthPos < 1) return false;
  const std::int64_t here = file.GetPosition();
  std::uint8_t bytes[4];
  endian::StoreU32LE(bytes, length);
  if (!file.Seek(m_nLengthPos)) return false;
  const bool written = file.Write(bytes, 4);
  // The seek comes first in the expression so that the position is restored even after a failed
  // write.
  return file.Seek(here) && written;
}

bool CTMLItem::Rewrite(CFile& file) {
  // Without a buffer, Write would answer true and write nothing, so that case is refused here.
  if (!m_bValid || !file.IsWriting() || m_nLengthPos < 1 || !m_pData) return false;
  // A record of another size would overwrite the records behind it.
  if (RecordSize() != m_nWrittenSize) return false;
  const std::int64_t here = file.GetPosition();
  // The record starts at the '<', one byte before its length field.
  if (!file.Seek(m_nLengthPos - 1)) return false;
  const bool written = Write(file);
  return file.Seek(here) && written;
}

std::uint32_t CTMLItem::DecodeDeltaStream(tmldelta::Coding coding, int channels, bool packed) {
  if (!m_pData) return 0;
  // Inspection comes before any change, so a refused stream leaves the payload intact.
  const auto layout = tmldelta::Inspect(coding, GetPayload(), packed, channels);
  if (!layout) return 0;
  const auto size = static_cast<std::uint32_t>(layout->decodedSize);
  if (layout->inPlace) {
    // The stream moves to where its samples can grow in front of it, within the payload
    // buffer when that is large enough, else into a larger one that replaces it.
    const std::size_t streamSize = m_nLength;
    // When a larger buffer is needed, the stream is copied directly to its offset, so it moves
    // only once.
    if (m_nCapacity < layout->bufferSize) {
      tmlpayload::Block buffer = tmlpayload::Allocate(layout->bufferSize);
      if (!buffer) return 0;
      std::memcpy(buffer.get() + layout->streamOffset, m_pData.get(), streamSize);
      m_pData = std::move(buffer);
      m_nCapacity = std::max<std::size_t>(layout->bufferSize, 1);
    } else if (layout->streamOffset > 0) {
      // Source and destination can overlap, hence memmove.
      std::memmove(m_pData.get() + layout->streamOffset, m_pData.get(), streamSize);
    }
    tmldelta::Decode(*layout, m_pData.get() + layout->streamOffset, m_pData.get());
  } else {
    // Channel-sequential XYZ: the samples go into a buffer of their own, which then
    // replaces the stream's.
    tmlpayload::Block buffer = tmlpayload::Allocate(size);
    if (!buffer) return 0;
    tmldelta::Decode(*layout, m_pData.get(), buffer.get());
    m_pData = std::move(buffer);
    m_nCapacity = std::max<std::size_t>(size, 1);
  }
  m_nLength = size;
  // Decoding has overwritten or replaced whatever followed the stream, so no sub-record remains.
  m_nExtra = 0;
  return size;
}

std::uint32_t CTMLItem::DecodeDeltaInt32(bool packed) {
  return DecodeDeltaStream(tmldelta::Coding::Int32, 1, packed);
}

std::uint32_t CTMLItem::DecodeDeltaXYZ(bool packed) {
  return DecodeDeltaStream(tmldelta::Coding::XYZ, 3, packed);
}

std::uint32_t CTMLItem::DecodeDeltaXYZInterleaved(bool packed) {
  return DecodeDeltaStream(tmldelta::Coding::XYZInterleaved, 3, packed);
}

std::uint32_t CTMLItem::DecodeDeltaChannels(int channels, bool packed) {
  return DecodeDeltaStream(tmldelta::Coding::Channels, channels, packed);
}

std::uint32_t CTMLItem::DecodeDeltaTraction(bool packed) {
  return DecodeDeltaStream(tmldelta::Coding::Traction, 4, packed);
}

void CTMLItem::DecodeRunningXor(std::size_t valueSize, std::size_t channels) noexcept {
  if (!m_pData) return;
  // The length stays the same, since each value is replaced by one of equal size.
  tmldelta::DecodeRunningXor(std::span<std::uint8_t>(m_pData.get(), m_nLength), valueSize, channels);
}

bool TMLWriteEndOfFile(CFile& file) {
  if (!file.IsWriting()) return false;
  // A header with length 0 and a 9-character tag: 6 + 9 = 15 bytes.
  static constexpr std::uint8_t kEnd[15] = {'<', 0, 0, 0, 0, 'E', 'n', 'd', 'O', 'f', 'F', 'i', 'l', 'e', '>'};
  return file.Write(kEnd, sizeof kEnd);
}
