/*
 * Turns a stored traction payload into plain entries, with the coding flags choosing the decoder,
 * and counts the whole entries. Delta decoding replaces m_nLength with the decoded length, so
 * GetSampleCount is meaningful only after Decode.
 */
#include "tml/CTMLQVItemTractionData.h"

#include <span>

#include "tml/TMLDeltaStream.h"

bool CTMLQVItemTractionData::Decode() {
  m_bValid = m_pData && m_nLength >= kEntrySize;
  // Entries of 80 bytes are returned as stored, whatever coding flags are set.
  if (!m_bValid || m_b80) return m_bValid;
  if (m_bXorCoded) {
    DecodeRunningXor(4, 4);
  } else if (m_bDeltaCoded) {
    if (m_bExt) {
      m_nLength = DecodeDeltaTraction(m_bPacked);
    } else if (m_bPacked) {
      // Zero length keeps the item valid but without entries.
      m_nLength = 0;
    } else {
      m_nLength = static_cast<std::uint32_t>(
          tmldelta::DecodeSignDeltaTraction(std::span<std::uint8_t>(m_pData.get(), m_nLength)));
    }
  }
  return true;
}

int CTMLQVItemTractionData::GetSampleCount() const noexcept {
  return m_bValid && m_pData ? static_cast<int>(m_nLength / GetEntrySize()) : 0;
}

std::optional<CTMLItem::PackedStream> CTMLQVItemTractionData::PackedStreamFor(std::uint32_t length) const {
  if (length < kEntrySize || m_b80 || !m_bExt || !IsPackedDelta()) return std::nullopt;
  return PackedStream{tmldelta::Coding::Traction, 4};
}
