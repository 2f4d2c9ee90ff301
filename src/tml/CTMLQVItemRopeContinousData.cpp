/*
 * Decodes rope loads whose sample width depends on m_nCount, at 2 bytes per rope. The count has to
 * be set before Decode and kept afterwards, since GetSampleCount and GetLoad work out the layout
 * from it.
 */
#include "tml/CTMLQVItemRopeContinousData.h"

#include "tml/TMLDeltaStream.h"

#include "platform/Endian.h"

bool CTMLQVItemRopeContinousData::Decode() {
  const int ropes = m_nCount;
  // The count is checked before the length, so a negative one never reaches the unsigned product.
  m_bValid = m_pData && ropes >= 1 && ropes <= kMaxRopes && m_nLength >= 2u * static_cast<std::uint32_t>(ropes);
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(2, static_cast<std::size_t>(ropes));
  } else if (m_bDeltaCoded) {
    m_nLength = DecodeDeltaChannels(ropes, m_bPacked);
  }
  return true;
}

int CTMLQVItemRopeContinousData::GetSampleCount() const noexcept {
  // The range is tested again here, as a count of 0 would make the division below fail.
  if (!m_bValid || !m_pData || m_nCount < 1 || m_nCount > kMaxRopes) return 0;
  return static_cast<int>(m_nLength / (2u * m_nCount));
}

std::int16_t CTMLQVItemRopeContinousData::GetLoad(std::uint32_t index, int rope) const noexcept {
  if (rope < 0 || rope >= m_nCount || index >= static_cast<std::uint32_t>(GetSampleCount())) return 0;
  // Loads lie sample by sample: with 6 ropes, rope 3 of sample 2 starts at byte (2 x 6 + 3) x 2 =
  // 30.
  return endian::LoadI16LE(m_pData.get() + (std::size_t{index} * m_nCount + static_cast<std::size_t>(rope)) * 2);
}

std::optional<CTMLItem::PackedStream> CTMLQVItemRopeContinousData::PackedStreamFor(std::uint32_t length) const {
  const int ropes = m_nCount;
  // The same limits as in Decode, so a count it would refuse is not announced as a stream either.
  if (ropes < 1 || ropes > kMaxRopes || length < 2u * static_cast<std::uint32_t>(ropes) || !IsPackedDelta()) {
    return std::nullopt;
  }
  return PackedStream{tmldelta::Coding::Channels, ropes};
}
