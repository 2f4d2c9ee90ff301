/*
 * Reads single samples straight from the stored records, checking each record's frame on access
 * because Decode accepts any payload.
 */
#include "tml/CTMLSoundItemContinousData.h"

#include "platform/Endian.h"
#include "tml/TMLText.h"

namespace {
constexpr std::uint32_t kTimeOffset = 1;
constexpr std::uint32_t kLevelOffset = 5;
constexpr std::uint32_t kLevelSize = 8;
}  // namespace

bool CTMLSoundItemContinousData::GetSample(std::uint32_t index, double& time, double& level) const noexcept {
  if (index >= GetSampleCount()) return false;
  const std::uint8_t* record = m_pData.get() + std::size_t{index} * kRecordSize;
  if (record[0] != 'N' || record[13] != '\n' || record[14] != '\r') return false;
  // Milliseconds become seconds, so a stored 1500 gives 1.5; the level is scanned only afterwards.
  time = endian::LoadU32LE(record + kTimeOffset) / 1000.0;
  const auto value = tmltext::ScanFloat(tmltext::AsText(record + kLevelOffset, kLevelSize), ":");
  if (!value) return false;
  level = *value;
  return true;
}
