#pragma once
// The record "SyncTable" of a sync file: n = N / 14 entries (a remainder is ignored),
// little-endian:
//   0   uint16   running number of the entry
//   2   6 bytes  id of the device that sent the event
//   8   int16    the sender's event number
//   10  uint32   the logging device's counter when the event happened (0: not recorded)
#include <cstdint>

#include "tml/CTMLItem.h"
#include "tml/SyncItemDef.h"

class CTMLSyncItemTable : public CTMLItem {
public:
  static constexpr std::uint32_t kEntrySize = 14;

  CTMLSyncItemTable() : CTMLItem("SyncTable") {}

  // The payload is used as stored; valid.
  bool Decode() override {
    m_bValid = true;
    return true;
  }

  std::uint32_t GetCount() const noexcept { return m_bValid && m_pData ? m_nLength / kEntrySize : 0; }
  // Entry `index`; false when not valid or index >= the count.
  bool GetEntry(std::uint32_t index, SYNCITEMDEF& entry, std::uint16_t& runningNumber) const noexcept;
  // The first entry whose sender id is `entry`'s and whose sender event number is
  // `senderIndex`; it replaces `entry`. False, `entry` unchanged, when there is none.
  bool FindEntry(std::int16_t senderIndex, SYNCITEMDEF& entry) const noexcept;
  // The 14 bytes of an entry as a writer appends them to the record.
  static void EncodeEntry(const SYNCITEMDEF& entry, std::uint8_t* out) noexcept;
};
