#pragma once
// A simulated acceleration device (or sensor unit): the load device's byte protocol without
// the PC session.
//
//   'B'              two status bytes, low byte first — always answered
//   'V'              9 bytes: "VR3 V", major, ?, tenths, hundredths
//   'P'              'P', the 189-byte block, its 16-bit byte sum low byte first
//   'W' 00 00 BF block sum
//                    the block and its sum, low byte first; "WO" when it fits, else "WE"
//   'T' yyMMddHHmmss sets the clock; "TO"
//   'Q'              releases the instrument; no answer
//
// "<>" is not a command. SetRequiredLine of the harness makes it answer only at one baud
// rate and flow control, as an instrument set to another line setting would.
#include "sim/CSimTAVDevice.h"

class CSimVR3Device : public CSimTAVDevice {
public:
  static constexpr size_t kParameterBlockLength = 189;

  CSimVR3Device();

  void SetStatusWord(uint16_t status);

protected:
  size_t OnCommand(std::span<const uint8_t> input) override;

private:
  uint16_t m_wStatus = 0x0101;
};
