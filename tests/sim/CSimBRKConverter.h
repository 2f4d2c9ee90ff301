#pragma once
// The force converter, device side, on the simulated USBXpress bus:
//   'C'  constants              → 'C', c1, c2, c3 (int32 LE), CR, LF
//   'M'  start the sample stream: a 9-byte sample at once and then one every period:
//        'D', a counter (u16 LE), the raw reading (int32 LE), CR, LF
//   'X'  stop the stream
// Every reply and every sample is one reply of CSimDevice, so the harness's faults apply.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "sim/CSimDevice.h"

class CSimBRKConverter : public CSimDevice {
public:
  CSimBRKConverter();
  ~CSimBRKConverter() override;

  void SetConstants(int32_t c1, int32_t c2, int32_t c3);
  // The raw reading of every sample from now on.
  void SetRaw(int32_t raw);
  // Program time between two samples of the stream (the converter sends about 5.25 a second).
  void SetSamplePeriod(int64_t ms);
  // Samples end in something other than CR before the LF.
  void SetBadSampleEnd(bool bad);
  // The converter ignores 'C'.
  void SetIgnoreConstants(bool ignore);

  bool Streaming() const;
  int SamplesSent() const;
  // The command letters received, in order.
  std::string Commands() const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  void StreamLoop();
  void SendSampleLocked();

  mutable std::mutex m_simLock;
  std::condition_variable m_wake;
  std::array<int32_t, 3> m_constants{1000, 2000, 1};
  int32_t m_raw = 0;
  int64_t m_periodMs = 190;
  bool m_bBadEnd = false;
  bool m_bIgnoreConstants = false;
  bool m_bStreaming = false;
  bool m_bStop = false;
  uint16_t m_counter = 0;
  int m_nSamples = 0;
  std::string m_commands;
  std::thread m_stream;
};
