/*
 * Derives the size of one combined sample from the firmware version, and from that the number of
 * whole samples held. Decode fixes m_nRecordSize from m_fVersion, so the version has to be set
 * before it; the samples themselves stay in the payload as they are.
 */
#include "tml/CTMLQVItemCombinedContinousData.h"

namespace {
// Firmware versions are floats: 4.1226 itself carries the sample time (its float value lies
// just above 4.1226), and 5.132 and 5.1321 carry their parts.
constexpr float kSampleTimeFrom = 4.1226f;
constexpr float kTractionFrom = 5.132f;
constexpr float kRopesFrom = 5.1321f;
constexpr std::int32_t kBaseSize = 13;
constexpr std::int32_t kTimeSize = 4;
constexpr std::int32_t kTractionSize = 80;
constexpr std::int32_t kRopeSize6 = 12;
}  // namespace

// The parts add up: 5.0 gives 13 + 4 = 17, 5.132f gives 17 + 80 = 97 and 5.1321f gives 97 + 12 =
// 109. The -1 of an unknown version passes no threshold and gives 13.
std::int32_t CTMLQVItemCombinedContinousData::RecordSizeFor(float version) noexcept {
  std::int32_t size = kBaseSize;
  if (version >= kSampleTimeFrom) size += kTimeSize;
  if (version >= kTractionFrom) size += kTractionSize;
  if (version >= kRopesFrom) size += kRopeSize6;
  return size;
}

bool CTMLQVItemCombinedContinousData::HasSampleTime() const noexcept { return m_fVersion >= kSampleTimeFrom; }
bool CTMLQVItemCombinedContinousData::HasTraction() const noexcept { return m_fVersion >= kTractionFrom; }
bool CTMLQVItemCombinedContinousData::HasRopes() const noexcept { return m_fVersion >= kRopesFrom; }

bool CTMLQVItemCombinedContinousData::Decode() {
  m_nRecordSize = ComputeRecordSize();
  m_bValid = m_pData != nullptr;
  return m_bValid;
}

std::uint32_t CTMLQVItemCombinedContinousData::GetSampleCount() const noexcept {
  if (!m_bValid || !m_pData || m_nRecordSize <= 0) return 0;
  // The division drops a cut-off last sample: 30 bytes at 13 each count as 2.
  return m_nLength / static_cast<std::uint32_t>(m_nRecordSize);
}
