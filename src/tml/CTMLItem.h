#pragma once
// One tagged record of a TML file and its payload.
//
// Record on disk, integers little-endian:
//   offset 0       '<'
//   offset 1..4    uint32 N, payload length
//   offset 5       T tag characters (ASCII, no terminator; at most 79 written, 255 read)
//   offset 5+T     '>'
//   offset 6+T     N payload bytes
//   behind them    sub-records some items append (not counted in N)
// The end record is '<', a length of 0, "EndOfFile", '>' (15 bytes).
//
// Derived items interpret the payload in Decode and build it in their setters or Encode.
// The payload buffer only grows, so that loading many files reuses it. Sample streams are
// decoded within it, so that an item holds its samples and nothing beside them.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/CByteReader.h"
#include "tml/PayloadMemory.h"

class CFile;
class QString;
namespace tmldelta {
enum class Coding;
}

class CTMLItem {
public:
  static constexpr int kTagSize = 80;        // tag field with its terminator
  static constexpr int kMaxReadTag = 255;    // longest tag a reader accepts
  static constexpr std::size_t kHeaderSize = 6;  // '<', length, '>' around the tag

  explicit CTMLItem(std::string_view tag = {});
  virtual ~CTMLItem();
  CTMLItem(const CTMLItem&) = delete;
  CTMLItem& operator=(const CTMLItem&) = delete;

  // Interprets the payload and sets the valid flag; the base answers false.
  virtual bool Decode();
  // Prepares the payload for writing (sub-records, re-encoded blocks); the base answers false.
  virtual bool Encode();
  // Writes the record at the file's position. An item that never had a payload buffer
  // writes nothing and answers true.
  virtual bool Write(CFile& file);
  // Forgets the payload length; the valid flag stays as it is.
  virtual void Clear();

  bool IsValid() const noexcept { return m_bValid; }
  // Writes the record header with a length of 0 (the start of a streamed record).
  bool WriteHeaderOnly(CFile& file);
  // Writes `length` into the length field of the record last written by Write or
  // WriteHeaderOnly, then returns to the current position. The item's length is not changed.
  bool PatchLength(CFile& file, std::uint32_t length);
  // Writes the record again over its earlier copy; only when the item is valid and the
  // record still has the size it was written with.
  bool Rewrite(CFile& file);

  std::string_view GetTag() const noexcept { return std::string_view(m_szTag); }
  // Sets the tag; a tag longer than 79 characters is cut.
  void SetTag(std::string_view tag) noexcept;

  // Payload access. GetData() is null until the item first had a payload.
  bool HasBuffer() const noexcept { return m_pData != nullptr; }
  std::uint32_t GetLength() const noexcept { return m_nLength; }
  const std::uint8_t* GetData() const noexcept { return m_pData.get(); }
  std::uint8_t* GetData() noexcept { return m_pData.get(); }
  std::span<const std::uint8_t> GetPayload() const noexcept { return {m_pData.get(), m_pData ? m_nLength : 0u}; }
  CByteReader GetReader() const noexcept { return CByteReader(m_pData.get(), m_pData ? m_nLength : 0u); }
  // Bytes of appended sub-records behind the payload.
  std::uint32_t GetExtra() const noexcept { return m_nExtra; }

  // Makes the buffer hold at least `length` bytes, keeping its content (new bytes are 0),
  // and sets the payload length. False, changing nothing, when memory runs out.
  bool SetLength(std::uint32_t length);
  // Copies `length` bytes as the payload.
  bool SetPayload(const void* data, std::uint32_t length);
  // Reads a payload of `length` bytes from the file; false when the file does not hold
  // that many bytes (nothing is allocated then) or the read fails. The payload length is
  // 0 after a failure.
  bool ReadPayload(CFile& file, std::uint32_t length);
  // Reads the record's payload of `length` bytes from the file and interprets it, leaving the
  // file behind the payload; false when the payload cannot be read. The base reads it with
  // ReadPayload and calls Decode; a packed stream that PackedStreamFor names is decoded
  // while it is read instead (see ReadPackedStream, ReadPackedXYZ), with the same result.
  virtual bool ReadAndDecode(CFile& file, std::uint32_t length);

  void SetValid(bool valid) noexcept { m_bValid = valid; }

  // Coding of sample payloads (set by the file classes before Decode).
  bool IsXorCoded() const noexcept { return m_bXorCoded; }
  void SetXorCoded(bool on) noexcept { m_bXorCoded = on; }
  bool IsDeltaCoded() const noexcept { return m_bDeltaCoded; }
  void SetDeltaCoded(bool on) noexcept { m_bDeltaCoded = on; }
  bool IsPacked() const noexcept { return m_bPacked; }
  void SetPacked(bool on) noexcept { m_bPacked = on; }

  // Delta-group sample streams (TMLDeltaStream.h), decoded in the payload buffer. Each
  // answers the decoded length, which becomes the payload length; or 0 when the stream is
  // not valid (too short, a width larger than its slot, a packed stream whose length does
  // not fit its widths, a channel count outside 1..255) or memory runs out, and then the
  // payload is left as it was. A channel-sequential stream is decoded into a buffer of its
  // own that replaces the payload buffer; the others are decoded within the
  // payload buffer when it is large enough (else in a larger one that replaces it): the
  // stream is moved behind the room its samples grow into, and nothing of it is kept.
  std::uint32_t DecodeDeltaInt32(bool packed);
  std::uint32_t DecodeDeltaXYZ(bool packed);
  std::uint32_t DecodeDeltaXYZInterleaved(bool packed);
  std::uint32_t DecodeDeltaChannels(int channels, bool packed);
  std::uint32_t DecodeDeltaTraction(bool packed);
  // Running-XOR coded samples of `channels` values of `valueSize` bytes, in place.
  void DecodeRunningXor(std::size_t valueSize, std::size_t channels) noexcept;

  // File position of the length field of the record last written, 0 before.
  std::int64_t GetLengthPos() const noexcept { return m_nLengthPos; }

protected:
  // Makes the buffer hold at least `capacity` bytes, keeping the first
  // m_nLength + m_nExtra of them; the bytes behind them are not set (every caller
  // overwrites or zeroes what it uses).
  bool Reserve(std::size_t capacity);
  // Empties the payload and makes the buffer hold at least `capacity` bytes, none of them
  // kept; false, with no buffer, when memory runs out.
  bool ReserveEmpty(std::size_t capacity);
  // Record size on disk: header, payload, sub-records.
  std::uint64_t RecordSize() const noexcept;
  bool WriteHeader(CFile& file, std::uint32_t length);
  // Builds a text sub-record behind the payload: '<', uint32 2L, tag, '>', the L
  // characters as UTF-16LE; m_nExtra becomes its size. An empty text builds none. False,
  // with no sub-record, when it does not fit a record or memory runs out.
  bool AppendTextSubRecord(std::string_view tag, const QString& text);
  std::uint32_t DecodeDeltaStream(tmldelta::Coding coding, int channels, bool packed);
  // Delta coded, packed and not running-XOR coded: what Decode takes for a packed stream.
  bool IsPackedDelta() const noexcept { return m_bPacked && m_bDeltaCoded && !m_bXorCoded; }
  // The packed delta stream that Decode would decode from a payload of `length` bytes, given
  // the item's coding flags; nothing (the base) when Decode would do anything else.
  struct PackedStream {
    tmldelta::Coding coding;
    int channels = 1;
  };
  virtual std::optional<PackedStream> PackedStreamFor(std::uint32_t length) const;
  // A packed interleaved stream of `length` bytes read from the file into the payload buffer
  // behind the room its samples grow into, and decoded there: the item holds the samples
  // and no copy of the stream. Results as ReadPackedXYZ's.
  enum class StreamRead { Decoded, NotValid, Failed };
  StreamRead ReadPackedStream(CFile& file, std::uint32_t length, const PackedStream& stream);
  // A packed channel-sequential XYZ stream (what DecodeDeltaXYZ(true) decodes) of `length`
  // bytes, read from the file piece by piece and decoded straight into the payload buffer,
  // so that no copy of the whole stream is held. Decoded: the payload holds the samples and
  // the file is behind the stream. NotValid: a stream the decoder refuses; the file is back
  // at the stream's start and nothing else changed. Failed: the file could not be read or
  // memory ran out; the payload length is 0.
  StreamRead ReadPackedXYZ(CFile& file, std::uint32_t length);

  tmlpayload::Block m_pData;
  std::size_t m_nCapacity = 0;
  bool m_bXorCoded = false;
  bool m_bDeltaCoded = false;
  bool m_bPacked = false;
  bool m_bValid = false;
  std::uint32_t m_nLength = 0;
  std::int64_t m_nLengthPos = 0;
  std::uint64_t m_nWrittenSize = 0;  // record size when last written, for Rewrite
  char m_szTag[kTagSize] = {};
  std::uint32_t m_nExtra = 0;
};

// Writes the 15-byte end record; false when the file is not open for writing or the write fails.
bool TMLWriteEndOfFile(CFile& file);

// The end record's tag.
inline constexpr std::string_view kTMLEndOfFileTag = "EndOfFile";
