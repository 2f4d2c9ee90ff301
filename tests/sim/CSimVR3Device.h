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
//   'A'              starts the record stream: 1000 records a second of 'S', the record
//                    counter (u32 LE), x, y, z and six second-z samples (u16 LE), 0x13
//   'X'              ends the stream; 'X'
//
// "<>" is not a command. SetRequiredLine of the harness makes it answer only at one baud
// rate and flow control, as an instrument set to another line setting would.
#include <array>
#include <memory>

#include "sim/CSimTAVDevice.h"

class CSimVR3Device : public CSimTAVDevice {
public:
  static constexpr size_t kParameterBlockLength = 189;

  CSimVR3Device();

  ~CSimVR3Device() override;
  void SetStatusWord(uint16_t status);
  // Rate, first counter and faults of the record stream.
  CSimRecordStream& AccelStream() { return *m_pAccelStream; }
  // The raw samples of the record with `counter`: x, y, z around 32768 and the second z.
  static std::array<uint16_t, 9> AccelSamples(uint32_t counter);

protected:
  size_t OnCommand(std::span<const uint8_t> input) override;

private:
  uint16_t m_wStatus = 0x0101;
  std::unique_ptr<CSimRecordStream> m_pAccelStream;
};
