/*
 * Undoes the coding of the door currents, leaving four interleaved 16-bit channels, 4 x 2 = 8
 * bytes per sample; only the delta branch changes m_nLength.
 */
#include "tml/CTMLQVItemDoorCurrentData.h"

#include "tml/TMLDeltaStream.h"

bool CTMLQVItemDoorCurrentData::Decode() {
  m_bValid = m_pData && m_nLength >= kSampleSize;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(2, 4);
  } else if (m_bDeltaCoded) {
    m_nLength = DecodeDeltaChannels(4, m_bPacked);
  }
  return true;
}

std::optional<CTMLItem::PackedStream> CTMLQVItemDoorCurrentData::PackedStreamFor(std::uint32_t length) const {
  if (length < kSampleSize || !IsPackedDelta()) return std::nullopt;
  // Has to name the same four channels that Decode passes to its delta decoder.
  return PackedStream{tmldelta::Coding::Channels, 4};
}
