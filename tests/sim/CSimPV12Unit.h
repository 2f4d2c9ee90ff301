#pragma once
// The 12-channel load-weighing unit, device side (host side: devices/PV12/CPV12Device.h):
//   'V'                      → 'V' ' ' and the four version characters, CR
//   'D'                      → 'D', the 128-byte image, CR
//   'W', 128 bytes, "PROG"   → the image is taken, answer "PO" (or the set answer); 'Y' ends
//   'X'                      stops the stream
//   'B' 'S'                  streams 40-byte load frames until 'X'
// Every reply and every frame is one reply of CSimDevice, so the harness's faults apply.
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/CSimDevice.h"

// The program clock's speed for a test while the unit streams to the host: fifty times slower
// than real time, and the unit's frames come as much slower. The host gives the first frame
// after its alignment half a second of program time, which then lasts 25 s of real time: no
// stall of the simulator's thread on a loaded machine outlasts it and ends the stream.
inline constexpr double kSimPV12StreamClockSpeed = 0.02;

class CSimPV12Unit : public CSimDevice {
public:
  CSimPV12Unit();
  ~CSimPV12Unit() override;

  // The wire image the unit answers 'D' with (its checksum as given).
  void SetImage(const std::array<uint8_t, 128>& image);
  std::array<uint8_t, 128> Image() const;
  // The last image written with a complete "W ... PROG" sequence, and how many were written.
  std::optional<std::array<uint8_t, 128>> WrittenImage() const;
  int WriteCount() const;
  void SetVersionText(const std::string& fourCharacters);
  // The two bytes the unit answers "PROG" with.
  void SetProgAnswer(const std::string& twoBytes);
  // Whether a written image replaces the one 'D' answers with (default yes).
  void SetKeepsWrittenImage(bool keeps);

  // The loads (kg) and status bytes of the frames sent from now on.
  void SetLoads(const std::array<int16_t, 12>& loads);
  void SetStatus(int channel, uint8_t status);
  // Program time between frames.
  void SetFramePeriod(int64_t ms);
  // The stream falls silent after this many more frames (nothing: it keeps streaming).
  void SetFramesLeft(std::optional<int> frames);
  // The next frame begins with this byte instead of 'L' (a bad frame).
  void SendOneBadFrame();
  // Bytes sent once right after the next 'S', before the first frame (noise on the line).
  void SetStreamPrefix(std::vector<uint8_t> bytes);
  // The unit goes on sending frames after 'X' (a unit that does not stop).
  void SetIgnoresStop(bool ignores);

  bool Streaming() const;
  int FramesSent() const;
  // The stream has sent the last of the frames SetFramesLeft allowed: from now on it is silent.
  bool FellSilent() const;
  // The letters of the commands received, in order ("W" once per write sequence).
  std::string Commands() const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  void StreamLoop();
  std::vector<uint8_t> FrameLocked();
  void HandleByteLocked(uint8_t byte);

  mutable std::mutex m_simLock;
  std::condition_variable m_wake;
  std::array<uint8_t, 128> m_image{};
  std::optional<std::array<uint8_t, 128>> m_written;
  int m_nWrites = 0;
  std::string m_version = "1.05";
  std::string m_progAnswer = "PO";
  bool m_bKeepsWritten = true;
  std::array<int16_t, 12> m_loads{};
  std::array<uint8_t, 12> m_status{};
  int64_t m_framePeriodMs = 10;
  std::optional<int> m_framesLeft;
  bool m_bBadNext = false;
  bool m_bIgnoresStop = false;
  std::vector<uint8_t> m_prefix;
  bool m_bStreaming = false;
  bool m_bStop = false;
  int m_nFrames = 0;
  // Receiving an image: bytes still expected after 'W' (image and "PROG").
  std::vector<uint8_t> m_incoming;
  bool m_bReceivingImage = false;
  std::string m_commands;
  std::thread m_stream;
};
