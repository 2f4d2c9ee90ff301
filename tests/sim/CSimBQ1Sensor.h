#pragma once
// The USB pressure sensor, device side. One-letter commands answered with replies that
// begin with the same letter:
//   'C' 0x02 a b  select registers a, b     → 'C' 0x02 a b CR LF
//   'C' ' '       read the selected pair    → 'C' ' ' reg[a] reg[b] CR LF
//   'I'           info (newer firmware)     → 'I' x x x day month year-2000 CR LF
//   'V'           version                   → 'V' x and 7 characters of version text
//   'X' 'Z' 'S'   stop, zero, start stream  → the letter, CR, LF
// After 'S' the sensor streams 45-byte frames until 'X': 'D', counter (u16 BE), 20 samples
// (u16 BE), CR, LF. Every reply and every frame is one reply of CSimDevice, so the
// harness's faults apply to them.
#include <array>
#include <cstdint>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "sim/CSimDevice.h"

class CSimBQ1Sensor : public CSimDevice {
public:
  CSimBQ1Sensor();
  ~CSimBQ1Sensor() override;

  void SetRegister(uint8_t reg, uint8_t value);
  // Day, month and year - 2000 of the info reply; nothing: the sensor ignores 'I'.
  void SetInfoDate(std::optional<std::array<uint8_t, 3>> dayMonthYear);
  // The seven characters of the version reply.
  void SetVersionText(const std::string& text);
  // The counts of the last sample of every frame (the other samples differ from it).
  void SetPressureCounts(uint16_t counts);
  // The counts of the last sample as a function of program time (ms) since the stream
  // started; replaces SetPressureCounts while set (an empty function ends it).
  void SetPressureProfile(std::function<uint16_t(int64_t)> profile);
  // After a stop command the stream goes on for this many frames, sent back to back (1 ms of
  // program time apart; a sensor that lags behind with a backlog). The replies to commands that
  // come meanwhile follow the backlog; a start among them starts the stream anew once it is
  // sent. A repeated stop neither lengthens nor cuts a tail under way; 0 also ends one under
  // way at once. A tail's frames are due at fixed program times, however busy the machine.
  void SetFramesAfterStop(int frames);
  // After a stop command the stream goes on at its frame period for this long (program time;
  // kSendsOn: for good), with the replies behind it as above. 0 also ends a tail under way.
  void SetSendingAfterStop(int64_t ms);
  static constexpr int64_t kSendsOn = INT64_MAX;
  // The start command is neither answered nor followed by a stream.
  void SetIgnoreStart(bool ignore);
  // Program time between frames of the stream.
  void SetFramePeriod(int64_t ms);
  // Frames end in something other than CR before the LF.
  void SetBadFrameEnd(bool bad);
  // Every frame carries this counter; nothing: the counter counts up, passing over values
  // with a CR or LF byte so that the stream can always be aligned on its line ends.
  void SetFixedCounter(std::optional<uint16_t> counter);

  // The counter of the frame the stream sends after the one with `counter`.
  static uint16_t CounterAfter(uint16_t counter);
  // Frames as the stream sent them, back to back (45 bytes each): the number of the first one
  // whose counter does not follow the frame before it (frames left out between them), or
  // nothing.
  static std::optional<size_t> FirstGap(std::span<const uint8_t> frames);

  // Pulled out: the stream ends and the link drops (Reconnect plugs it in again, not streaming).
  void Unplug();

  bool Streaming() const;
  // A stop's tail is under way.
  bool InTail() const;
  int FramesSent() const;
  // Letters of the one-letter commands received, in order ('C' once per register command).
  std::string Commands() const;
  // How many of them were `letter`.
  int CommandCount(char letter) const;

protected:
  void OnReceive(std::span<const uint8_t> bytes) override;

private:
  void StreamLoop();
  std::vector<uint8_t> FrameLocked();
  void SendFrameLocked();
  // A stop while streaming: the tail that was set, or the stream's end.
  void StopLocked();
  // The tail is over: the replies held behind it go out, and a start among them starts anew.
  void EndTailLocked();
  // Takes one command from the front of m_pending; false when it is not complete yet.
  bool TakeCommandLocked();

  mutable std::mutex m_simLock;
  std::condition_variable m_wake;
  std::array<uint8_t, 256> m_registers{};
  std::optional<std::array<uint8_t, 3>> m_info;
  std::string m_version = " 1.00  ";
  uint16_t m_counts = 4950;
  int64_t m_framePeriodMs = 20;
  bool m_bBadFrameEnd = false;
  bool m_bStreaming = false;
  bool m_bStop = false;
  uint16_t m_frameCounter = 0;
  std::optional<uint16_t> m_fixedCounter;
  int m_nFrames = 0;
  std::function<uint16_t(int64_t)> m_profile;
  int64_t m_streamStartMs = 0;
  int m_nFramesAfterStop = 0;
  int64_t m_sendingAfterStopMs = 0;
  // A tail under way: frames left (back to back) or its end in program time (at the period),
  // when its next frame is due and the time between its frames.
  bool m_bTail = false;
  int m_nTailLeft = 0;
  std::optional<int64_t> m_tailEndMs;
  int64_t m_tailNextMs = 0;
  int64_t m_tailPeriodMs = 1;
  std::vector<uint8_t> m_afterTail;  // replies waiting behind the backlog
  bool m_bStartAfterTail = false;
  bool m_bIgnoreStart = false;
  uint8_t m_selectA = 0;
  uint8_t m_selectB = 0;
  std::vector<uint8_t> m_pending;
  std::string m_commands;
  std::thread m_stream;
};
