/*
 * Turns the coded acceleration payload into plain samples and scales single axis values out of it.
 * The coding flags have to be set before Decode, which picks the decoder by them; GetSampleCount
 * and GetValue then rely on the plain layout.
 */
#include "tml/CTMLQVItemContinousData.h"

#include "platform/Endian.h"
#include "tml/TMLDeltaStream.h"

namespace {
constexpr double kScaledRange = 39.2266;  // m/s^2 over the full uint16 range (+-2 g)
constexpr double kUnscaledRange = 4.0;
constexpr double kMidScale = 32767.5;
constexpr double kFullScale = 65535.0;
}  // namespace

bool CTMLQVItemContinousData::Decode() {
  m_bValid = m_pData && m_nLength >= kSampleSize;
  if (!m_bValid) return false;
  if (m_bXorCoded) {
    DecodeRunningXor(2, 3);
  } else if (m_bDeltaCoded) {
    // The decoder's result replaces the coded length, since the sample count is computed from
    // m_nLength.
    m_nLength = m_bExt ? DecodeDeltaXYZ(m_bPacked) : DecodeDeltaXYZInterleaved(m_bPacked);
  }
  return true;
}

std::optional<CTMLItem::PackedStream> CTMLQVItemContinousData::PackedStreamFor(std::uint32_t length) const {
  // Only the channel-by-channel layout is offered as a packed stream; the interleaved one is left
  // to Decode.
  if (length < kSampleSize || !m_bExt || !IsPackedDelta()) return std::nullopt;
  return PackedStream{tmldelta::Coding::XYZ, 3};
}

int CTMLQVItemContinousData::GetSampleCount() const {
  return m_bValid && m_pData ? static_cast<int>(m_nLength / kSampleSize) : 0;
}

double CTMLQVItemContinousData::GetValue(std::uint32_t index, int axis) const {
  // Only whole samples: a cut-off last sample is not read.
  if (!m_bValid || !m_pData || axis < 0 || axis > 2 || index >= m_nLength / kSampleSize) return 0.0;
  const std::uint16_t raw = endian::LoadU16LE(m_pData.get() + std::size_t{index} * kSampleSize + 2 * axis);
  // Centred between two raw values, so no raw value gives exactly 0. Scaled, 65535 gives 32767.5 x
  // 39.2266 / 65535 = 19.6133 and 0 gives -19.6133.
  return (raw - kMidScale) * (m_bScaled ? kScaledRange : kUnscaledRange) / kFullScale;
}
