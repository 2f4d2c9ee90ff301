/*
 * Moves the device's parameter block between the payload and the image m_Block, guarded by a byte
 * sum stored right behind the block. Both directions take the block length from BlockLength, so
 * the sum is written and looked for at the same offset. The getters read the image, not the
 * payload.
 */
#include "tml/CTMLTAVItemParameters.h"

#include <algorithm>
#include <cstring>

#include "platform/Endian.h"

std::uint16_t CTMLTAVItemParameters::ByteSum(const std::uint8_t* data, std::size_t size) noexcept {
  std::uint16_t sum = 0;
  // The cast cuts the sum back to 16 bits, so 65535 plus 1 gives 0.
  for (std::size_t i = 0; i < size; ++i) sum = static_cast<std::uint16_t>(sum + data[i]);
  return sum;
}

std::size_t CTMLTAVItemParameters::BlockLength() const noexcept {
  // The block is a prefix of the image; a length outside it is not used.
  return static_cast<std::size_t>(std::clamp(m_nBlockLength, 0, TAVPARAMETERS::kImageSize));
}

bool CTMLTAVItemParameters::Decode() {
  m_bValid = false;
  if (!m_pData) return false;
  const std::size_t n = BlockLength();
  // The two extra bytes are the sum, which is read next.
  if (m_nLength < n + 2) return false;
  // Offset 0..n-1 the block, n..n+1 the sum, little-endian.
  if (ByteSum(m_pData.get(), n) != endian::LoadU16LE(m_pData.get() + n)) return false;
  // With the default length the sum covers 286 bytes but only 268 are copied, so image bytes 268
  // to 285 keep their earlier content.
  std::memcpy(m_Block.data, m_pData.get(), std::min<std::size_t>(n, kDecodedLength));
  m_bValid = true;
  return true;
}

bool CTMLTAVItemParameters::SetParameters(const TAVPARAMETERS& block) {
  const std::size_t n = BlockLength();
  // Sizing the payload first means a failure leaves the image unchanged.
  if (!SetLength(static_cast<std::uint32_t>(n + 2))) return false;
  m_Block = block;
  m_Block.sum = ByteSum(m_Block.data, n);
  std::memcpy(m_pData.get(), m_Block.data, n);
  endian::StoreU16LE(m_pData.get() + n, m_Block.sum);
  m_bValid = true;
  return true;
}

COleDateTime CTMLTAVItemParameters::DateAt(int offset) const {
  if (!m_bValid) return COleDateTime();
  const std::uint8_t* d = m_Block.data + offset;
  COleDateTime date;
  // The bytes are stored day first, so 15, 3, 21 becomes 15 March 2021.
  date.SetDate(2000 + d[2], d[1], d[0]);
  return date;
}

COleDateTime CTMLTAVItemParameters::GetCalibDate() const { return DateAt(TAVPARAMETERS::kCalibDate); }

COleDateTime CTMLTAVItemParameters::GetProductionDate() const { return DateAt(TAVPARAMETERS::kProductionDate); }

bool CTMLTAVItemParameters::HasFlag(std::uint32_t mask) const noexcept {
  return m_bValid && (endian::LoadU32LE(m_Block.data + TAVPARAMETERS::kFlagWord) & mask) != 0;
}

QString CTMLTAVItemParameters::FormatSerial(const std::uint8_t* serial) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString text;
  text.reserve(13);
  for (int i = 0; i < TAVPARAMETERS::kSerialSize; ++i) {
    if (i == 2) text += u' ';
    // High half first: 0x2B gives "2", then "B".
    text += QLatin1Char(kHex[serial[i] >> 4]);
    text += QLatin1Char(kHex[serial[i] & 0xF]);
  }
  return text;
}

QString CTMLTAVItemParameters::GetSerialText() const {
  return m_bValid ? FormatSerial(m_Block.data + TAVPARAMETERS::kSerial) : QString();
}
