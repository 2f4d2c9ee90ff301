#pragma once
// The force converter: a USBXpress box that reads a strain-gauge force sensor, with the
// serial string "BRK000". One-letter commands: 'C' asks for the three calibration constants
// (reply 'C', three int32 LE, CR, LF), 'M' starts a stream of 9-byte samples ('D', two bytes
// not used, int32 LE raw reading, CR, LF), 'X' stops it. The bridge signal in mV/V is
// raw / c1 x 1000 / (c2 / c3).
//
// Failures come back as results only: FindDevice -1, Open and ReadConstants false,
// ReadSample kNoSample. One thread uses an object.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/SiUSBXp.h"

// What one attempt to take a sample from the stream brought.
enum class BRKSTREAM {
  Sample,    // a valid sample
  NoSample,  // none this time (no 'D' in the bytes looked at, or a broken sample); try again
  Lost,      // the converter is gone or failed
};

class CBRKDevice {
public:
  static constexpr double kNoSample = -99999.0;
  static constexpr uint32_t kTimeoutMs = 1000;

  CBRKDevice() = default;
  ~CBRKDevice();
  CBRKDevice(const CBRKDevice&) = delete;
  CBRKDevice& operator=(const CBRKDevice&) = delete;

  // Index of the first USBXpress device whose serial string is exactly "BRK000", or -1.
  // Closes a held handle first.
  int FindDevice();
  // Opens device `index` (closing a held handle first) and sets the read and write time-outs
  // to 1000 ms; false leaves the handle null.
  bool Open(int index);
  void Close();
  bool IsOpen() const { return m_hDevice != nullptr; }

  // Stops a running stream and reads the three constants; false when no complete reply came
  // or the constants cannot scale a reading (c1 or c3 of 0 would make every force infinite).
  bool ReadConstants();
  // One signal in mV/V, or kNoSample on any failure (also when c2 is 0).
  double ReadSample();

  // The stream of a recording: StartStream, then ReadStreamSample as long as samples are
  // wanted, then StopStream.
  bool StartStream();
  // One sample of the stream into `signal` (mV/V; the raw reading unscaled when c2 is 0).
  BRKSTREAM ReadStreamSample(double& signal);
  void StopStream();

  // The signal of a raw reading with the given constants; nothing when c2 / c3 is 0 or the
  // result is not a finite number.
  static std::optional<double> SignalOf(int32_t raw, int32_t c1, int32_t c2, int32_t c3);

  // c1, c2, c3 as read; all 1 until then.
  std::array<int32_t, 3> m_nConstants{1, 1, 1};

private:
  bool Flush();
  bool WriteLetter(uint8_t letter);
  // Reads single bytes until 'D', at most `reads` reads; Lost when a read failed for another
  // reason than its time-out.
  BRKSTREAM AwaitSampleMark(int reads);
  // The 8 bytes after 'D' and the raw reading they carry; nothing when they are no sample.
  std::optional<int32_t> ReadSampleBody();

  SI_HANDLE m_hDevice = nullptr;
};
