/*
 * Undoes the running XOR or the delta coding of a stream with one 16-bit channel.
 */
#include "tml/CTMLQVLoadItemContinousData.h"

#include "tml/TMLDeltaStream.h"

bool CTMLQVLoadItemContinousData::Decode() {
  m_bValid = m_pData && m_nLength >= kSampleSize;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(2, 1);
  } else if (m_bDeltaCoded) {
    // The stored length is replaced by the decoded one, since the two can differ.
    m_nLength = DecodeDeltaChannels(1, m_bPacked);
  }
  return true;
}

std::optional<CTMLItem::PackedStream> CTMLQVLoadItemContinousData::PackedStreamFor(std::uint32_t length) const {
  if (length < kSampleSize || !IsPackedDelta()) return std::nullopt;
  return PackedStream{tmldelta::Coding::Channels, 1};
}
