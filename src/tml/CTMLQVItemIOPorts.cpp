/*
 * Decodes port states whose sample size can change on the way. m_nSampleSize selects the record
 * form before decoding and becomes 4 once a delta stream is expanded. GetSampleCount and GetSample
 * step through the payload by it, so it has to match the layout the payload has at that moment.
 */
#include "tml/CTMLQVItemIOPorts.h"

#include "tml/TMLDeltaStream.h"

CTMLQVItemIOPorts::CTMLQVItemIOPorts() : CTMLItem("QV_StatusIO") {
  // The unsigned 1 keeps the shift defined up to the last input, 1u << 31.
  for (std::size_t i = 0; i < m_dwMask.size(); ++i) m_dwMask[i] = 1u << i;
}

bool CTMLQVItemIOPorts::Decode() {
  // Any size other than 4 falls back to 1, which also rules out a zero divisor in GetSampleCount
  // after Decode.
  if (m_nSampleSize != kExtendedSampleSize) m_nSampleSize = kBasicSampleSize;
  const auto size = static_cast<std::uint32_t>(m_nSampleSize);
  m_bValid = m_pData && m_nLength >= size;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(size, 1);
  } else if (m_bDeltaCoded) {
    m_nLength = DecodeDeltaInt32(m_bPacked);
    // The decoded stream holds 32-bit states, also when the record was a basic one.
    m_nSampleSize = kExtendedSampleSize;
  }
  return true;
}

int CTMLQVItemIOPorts::GetSampleCount() const noexcept {
  return m_bValid && m_pData ? static_cast<int>(m_nLength / static_cast<std::uint32_t>(m_nSampleSize)) : 0;
}

std::uint32_t CTMLQVItemIOPorts::GetSample(std::uint32_t index) const noexcept {
  if (index >= static_cast<std::uint32_t>(GetSampleCount())) return 0;
  const std::uint8_t* p = m_pData.get() + std::size_t{index} * static_cast<std::size_t>(m_nSampleSize);
  std::uint32_t value = 0;
  // The first byte is the lowest: the bytes 1, 2, 0, 0 give 1 + 2 x 256 = 513.
  for (int b = 0; b < m_nSampleSize; ++b) value |= static_cast<std::uint32_t>(p[b]) << (8 * b);
  return value;
}

std::optional<CTMLItem::PackedStream> CTMLQVItemIOPorts::PackedStreamFor(std::uint32_t length) const {
  // Applies the same fallback as Decode, because this is asked before Decode has settled
  // m_nSampleSize.
  const std::uint32_t size = m_nSampleSize == kExtendedSampleSize ? kExtendedSampleSize : kBasicSampleSize;
  if (length < size || !IsPackedDelta()) return std::nullopt;
  return PackedStream{tmldelta::Coding::Int32, 1};
}

bool CTMLQVItemIOPorts::ReadAndDecode(CFile& file, std::uint32_t length) {
  // Asked before the read, because the answer depends on m_nSampleSize, which decoding can change.
  const bool packed = PackedStreamFor(length).has_value();
  if (!CTMLItem::ReadAndDecode(file, length)) return false;
  // A stream decoded while it was read holds 32-bit states, as Decode leaves them.
  if (packed && m_bValid) m_nSampleSize = kExtendedSampleSize;
  return true;
}
