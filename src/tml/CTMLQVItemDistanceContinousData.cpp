/*
 * Undoes the coding of the distance samples, leaving plain 32-bit counts in the payload; the XOR
 * flag is tested first and so wins over the delta flag.
 */
#include "tml/CTMLQVItemDistanceContinousData.h"

#include "tml/TMLDeltaStream.h"

bool CTMLQVItemDistanceContinousData::Decode() {
  m_bValid = m_pData && m_nLength >= kSampleSize;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(4, 1);
  } else if (m_bDeltaCoded) {
    m_nLength = DecodeDeltaInt32(m_bPacked);
  }
  return true;
}

std::optional<CTMLItem::PackedStream> CTMLQVItemDistanceContinousData::PackedStreamFor(std::uint32_t length) const {
  if (length < kSampleSize || !IsPackedDelta()) return std::nullopt;
  // Coding and channel count correspond to the DecodeDeltaInt32 call in Decode.
  return PackedStream{tmldelta::Coding::Int32, 1};
}
