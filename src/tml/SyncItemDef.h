#pragma once
// One entry of a sync table in memory: which device sent a sync event, the sender's event
// number, and the counter of the device that logged it.
#include <array>
#include <cstdint>

struct SYNCITEMDEF {
  std::uint16_t wIndex = 0;                 // running number of the entry
  std::array<std::uint8_t, 6> bySenderID{};  // id of the device that sent the event
  std::int16_t nSenderIndex = 0;            // the sender's event number
  std::int16_t nReserved = 0;               // always 0
  std::uint32_t dwCounter = 0;              // the logging device's counter; 0: not recorded

  friend bool operator==(const SYNCITEMDEF&, const SYNCITEMDEF&) = default;
};
