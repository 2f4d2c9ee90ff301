#include "tml/CTMLItem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "platform/CFile.h"
#include "platform/Endian.h"
#include "tml/TMLDeltaStream.h"
#include "tml/TMLText.h"

CTMLItem::CTMLItem(std::string_view tag) { SetTag(tag); }

CTMLItem::~CTMLItem() = default;

bool CTMLItem::Decode() { return false; }

bool CTMLItem::Encode() { return false; }

void CTMLItem::Clear() {
  m_nLength = 0;
  m_nExtra = 0;
}

void CTMLItem::SetTag(std::string_view tag) noexcept {
  const std::size_t n = std::min<std::size_t>(tag.size(), kTagSize - 1);
  std::memcpy(m_szTag, tag.data(), n);
  m_szTag[n] = '\0';
}

bool CTMLItem::Reserve(std::size_t capacity) {
  if (capacity <= m_nCapacity && m_pData) return true;
  tmlpayload::Block buffer = tmlpayload::Allocate(capacity);
  if (!buffer) return false;
  const std::size_t keep = m_pData ? std::min<std::size_t>(std::size_t{m_nLength} + m_nExtra, m_nCapacity) : 0;
  if (keep > 0) std::memcpy(buffer.get(), m_pData.get(), keep);
  m_pData = std::move(buffer);
  m_nCapacity = capacity;
  return true;
}

bool CTMLItem::SetLength(std::uint32_t length) {
  if (!Reserve(length)) return false;
  // Bytes that were beyond the old payload read as 0, not as stale content.
  if (length > m_nLength) std::memset(m_pData.get() + m_nLength, 0, length - m_nLength);
  m_nLength = length;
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
  m_nLength = length;
  return true;
}

std::uint64_t CTMLItem::RecordSize() const noexcept {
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
  const std::int64_t start = file.GetPosition();
  if (!file.Write(header.data(), static_cast<std::int64_t>(tagLength + kHeaderSize))) return false;
  m_nLengthPos = start + 1;
  return true;
}

bool CTMLItem::AppendTextSubRecord(std::string_view tag, const QString& text) {
  m_nExtra = 0;
  if (text.isEmpty()) return true;
  const std::uint64_t textBytes = 2 * static_cast<std::uint64_t>(text.size());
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
  m_nExtra = static_cast<std::uint32_t>(extra);
  return true;
}

bool CTMLItem::Write(CFile& file) {
  if (!m_pData) return true;
  if (!file.IsWriting()) return false;
  if (!WriteHeader(file, m_nLength)) return false;
  const std::int64_t bytes = std::int64_t{m_nLength} + m_nExtra;
  if (!file.Write(m_pData.get(), bytes)) return false;
  m_nWrittenSize = RecordSize();
  return true;
}

bool CTMLItem::WriteHeaderOnly(CFile& file) {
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
  return file.Seek(here) && written;
}

bool CTMLItem::Rewrite(CFile& file) {
  if (!m_bValid || !file.IsWriting() || m_nLengthPos < 1 || !m_pData) return false;
  // A record of another size would overwrite the records behind it.
  if (RecordSize() != m_nWrittenSize) return false;
  const std::int64_t here = file.GetPosition();
  if (!file.Seek(m_nLengthPos - 1)) return false;
  const bool written = Write(file);
  return file.Seek(here) && written;
}

std::uint32_t CTMLItem::DecodeDeltaStream(tmldelta::Coding coding, int channels, bool packed) {
  if (!m_pData) return 0;
  const auto layout = tmldelta::Inspect(coding, GetPayload(), packed, channels);
  if (!layout) return 0;
  const auto size = static_cast<std::uint32_t>(layout->decodedSize);
  if (layout->inPlace) {
    tmldelta::Decode(*layout, m_pData.get(), m_pData.get());
  } else {
    if (!m_pDecoded || m_nDecodedCapacity < size) {
      m_pDecoded.reset();  // the old block goes before the larger one is taken
      m_nDecodedCapacity = 0;
      m_pDecoded = tmlpayload::Allocate(size);
      if (!m_pDecoded) return 0;
      m_nDecodedCapacity = std::max<std::size_t>(size, 1);
    }
    tmldelta::Decode(*layout, m_pData.get(), m_pDecoded.get());
    std::swap(m_pData, m_pDecoded);
    std::swap(m_nCapacity, m_nDecodedCapacity);
  }
  m_nLength = size;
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
  tmldelta::DecodeRunningXor(std::span<std::uint8_t>(m_pData.get(), m_nLength), valueSize, channels);
}

bool TMLWriteEndOfFile(CFile& file) {
  if (!file.IsWriting()) return false;
  static constexpr std::uint8_t kEnd[15] = {'<', 0, 0, 0, 0, 'E', 'n', 'd', 'O', 'f', 'F', 'i', 'l', 'e', '>'};
  return file.Write(kEnd, sizeof kEnd);
}
