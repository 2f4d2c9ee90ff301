#pragma once
// The ride analyser's port object: its serial port (115200 baud, 8N1) with the request and
// answer exchanges of the device's text protocol. Commands travel as ASCII without a
// terminating zero, followed by one CR byte; binary values in answers are little-endian.
//
// Every exchange needs the port to be open and answers true or false; none shows a message
// or retries, the caller decides what to report. Waits are taken from the program clock.
#include <cstdint>

#include "devices/CSerialPort.h"

class CGKDevice : public CSerialPort {
public:
  // The line speed of the link.
  static constexpr int kBaudRate = 115200;
  // Draining queued input: reads of at most this many bytes ...
  static constexpr int kDrainChunk = 130;
  // ... and at most this many of them before the line counts as never quiet.
  static constexpr int kDrainReads = 29;
  // Waiting for a short binary answer: this many looks at the queue, this far apart.
  static constexpr int kAnswerPolls = 30;
  static constexpr int kAnswerPollMs = 100;

  CGKDevice();
  ~CGKDevice() override;

  // Reads the 32-bit hardware option word (bit 0x8 switches the device's Bluetooth on).
  // Discards and drains queued input, sends "get_hwoption" CR and expects 4 bytes, least
  // significant first, and CR. False, with `option` unchanged, when the port is not open,
  // the input cannot be cleared, the command is not sent in full, or the answer is short or
  // does not end in CR.
  bool GetHwOption(uint32_t& option);

  // Reads queued input away in reads of up to kDrainChunk bytes; false when input is still
  // queued after kDrainReads reads (a line that keeps talking).
  bool DrainInput();
  // Discards queued input (false when that fails or the port is closed), then drains it.
  bool ClearInput();
  // Looks at the queue up to `polls` times, `pauseMs` of program time apart, until at least
  // `count` bytes are queued; true when they are.
  bool WaitQueued(int count, int polls, int pauseMs) const;
  // Writes a command: its text, then CR, nothing left out. True when every byte went out.
  bool WriteCommand(const char* text);
  // Reads exactly `count` queued bytes; false when fewer are queued.
  bool ReadExactly(uint8_t* buffer, int count);
};
