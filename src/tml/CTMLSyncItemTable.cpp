/*
 * Translates between the packed 14-byte entries of the payload and SYNCITEMDEF. Lookups decode
 * entries on demand and keep no decoded copy, so they follow the current payload.
 */
#include "tml/CTMLSyncItemTable.h"

#include <cstring>

#include "platform/Endian.h"

namespace {
SYNCITEMDEF DecodeEntry(const std::uint8_t* p) noexcept {
  SYNCITEMDEF entry;
  entry.wIndex = endian::LoadU16LE(p);
  std::memcpy(entry.bySenderID.data(), p + 2, entry.bySenderID.size());
  entry.nSenderIndex = endian::LoadI16LE(p + 8);
  // The stored entry has no such field, so it is set to a fixed value.
  entry.nReserved = 0;
  entry.dwCounter = endian::LoadU32LE(p + 10);
  return entry;
}
}  // namespace

bool CTMLSyncItemTable::GetEntry(std::uint32_t index, SYNCITEMDEF& entry, std::uint16_t& runningNumber) const noexcept {
  if (index >= GetCount()) return false;
  entry = DecodeEntry(m_pData.get() + std::size_t{index} * kEntrySize);
  runningNumber = entry.wIndex;
  return true;
}

bool CTMLSyncItemTable::FindEntry(std::int16_t senderIndex, SYNCITEMDEF& entry) const noexcept {
  const std::uint32_t count = GetCount();
  for (std::uint32_t i = 0; i < count; ++i) {
    const SYNCITEMDEF candidate = DecodeEntry(m_pData.get() + std::size_t{i} * kEntrySize);
    // `entry` is both search key and result; it is overwritten only on a match, just before
    // returning, so the key stays intact during the scan.
    if (candidate.bySenderID == entry.bySenderID && candidate.nSenderIndex == senderIndex) {
      entry = candidate;
      return true;
    }
  }
  return false;
}

// The caller provides room for 14 bytes; nReserved is not written.
void CTMLSyncItemTable::EncodeEntry(const SYNCITEMDEF& entry, std::uint8_t* out) noexcept {
  endian::StoreU16LE(out, entry.wIndex);
  std::memcpy(out + 2, entry.bySenderID.data(), entry.bySenderID.size());
  endian::StoreI16LE(out + 8, entry.nSenderIndex);
  endian::StoreU32LE(out + 10, entry.dwCounter);
}
