#pragma once
// A simulated test-control unit: the load device's command set without the PC session.
//
//   'B'              'B', status byte — always answered
//   'V'              9 bytes: "DOV V", major, ?, tenths, hundredths
//   'P'              'P', the 1554-byte block, the ones' complement of its 16-bit byte sum,
//                    low byte first
//   'W' block sum    the block and its checksum, low byte first; "WO" when it fits, else "WE"
//   'T', "DSM", 'Q'  as the load device
//
// "<>" is not a command. Block() is the 1554-byte block; Arrivals() of the harness shows
// how the host paced a written block.
#include "sim/CSimTAVDevice.h"

class CSimDOVDevice : public CSimTAVDevice {
public:
  static constexpr size_t kUnitBlockLength = 1554;

  CSimDOVDevice();

  // The ones' complement of the 16-bit byte sum of `bytes`.
  static uint16_t UnitChecksum(const std::vector<uint8_t>& bytes);

protected:
  uint16_t BlockChecksum(const std::vector<uint8_t>& block) const override;
};
