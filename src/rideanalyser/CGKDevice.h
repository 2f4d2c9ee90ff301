#pragma once
// The ride analyser's port object: its serial port (115200 baud, 8N1) with the request and
// answer exchanges of the device's text protocol. Commands travel as ASCII without a
// terminating zero, followed by one CR byte; binary values in answers are little-endian.
//
// Every exchange needs the port to be open and answers true or false; none shows a message
// or retries, the caller decides what to report. Waits are taken from the program clock.
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "devices/CSerialPort.h"
#include "rideanalyser/LimitMatrix.h"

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
  // The text answers (limit matrix, password) are awaited this long ...
  static constexpr int64_t kTextAnswerMs = 5000;
  // ... and may grow to this many bytes before they count as garbage.
  static constexpr int kMaxTextAnswer = 64 * 1024;
  // A written setting gets this long before it is read back.
  static constexpr int64_t kSettleMs = 1000;
  // The echo of the calibration factors: looks at the queue this far apart.
  static constexpr int kCalibEchoPollMs = 50;
  // Once part of an answer is queued, the queue is looked at again this far apart: its rest
  // follows within a few byte times at kBaudRate.
  static constexpr int kAnswerRestPauseMs = 2;

  CGKDevice();
  ~CGKDevice() override;

  // Reads the 32-bit hardware option word (bit 0x8 switches the device's Bluetooth on).
  // Discards and drains queued input, sends "get_hwoption" CR and expects 4 bytes, least
  // significant first, and CR. False, with `option` unchanged, when the port is not open,
  // the input cannot be cleared, the command is not sent in full, or the answer is short or
  // does not end in CR.
  bool GetHwOption(uint32_t& option);

  // Reads the limit matrix: names in column order, values in row order (index r × 6 + c),
  // in m/s². Discards queued input, sends "get_limitmatrix" CR and collects the answer
  // (NUL and CR dropped) for up to kTextAnswerMs, parsing it whenever the queue runs empty.
  // False, with `names` and `rowValues` unchanged, on a time-out, an answer longer than
  // kMaxTextAnswer or a name field longer than kLimitNameRoom.
  bool GetLimitMatrix(LIMITVALUES& rowValues, LIMITNAMES& names);
  // Writes the limit matrix (values in column order, index c × 16 + r, in m/s²): the names
  // each followed by ";", LF, sixteen rows of "%f;" LF, CR. After kSettleMs the matrix is read
  // back; true when every value agrees at three decimals and every name exactly. A name that
  // IsLimitNameText refuses would break the answer's fields: nothing is sent then.
  bool SetLimitMatrix(const LIMITVALUES& columnValues, const LIMITNAMES& names);
  // Reads the device password: "get_password" CR, answered by its text and CR within
  // kTextAnswerMs (NUL bytes dropped). The device sends it in clear; callers never show it.
  bool GetPassword(QString& password);
  // Sends "set_password=", the password and CR and reads it back after kSettleMs; true when
  // the device answers exactly the new password. A password with NUL, CR or LF or a
  // character above 255 cannot travel as one command: nothing is sent then.
  bool SetPassword(const QString& password);
  // Writes the temperature factors of the X, Y and Z axes: "set_calibTemp=", three floats
  // little-endian, CR; true when the device echoes the three floats exactly and CR.
  bool SetCalibTemp(float x, float y, float z);

  // Reads queued input away in reads of up to kDrainChunk bytes; false when input is still
  // queued after kDrainReads reads (a line that keeps talking).
  bool DrainInput();
  // Discards queued input (false when that fails or the port is closed), then drains it.
  bool ClearInput();
  // Discards queued input; false when that fails or the port is closed.
  bool DiscardInput();
  // Waits until at least `count` bytes are queued; true when they are. It returns as soon as
  // they are there and gives up (polls - 1) × `pauseMs` of program time after the call, the
  // span of `polls` looks `pauseMs` apart.
  bool WaitQueued(int count, int polls, int pauseMs) const;
  // Writes a command: its text, then CR, nothing left out. True when every byte went out.
  bool WriteCommand(const char* text);
  // Writes bytes as they are; true when every byte went out.
  bool WriteBytes(std::string_view bytes);
  // Reads exactly `count` queued bytes; false when fewer are queued.
  bool ReadExactly(uint8_t* buffer, int count);

private:
  // Collects a text answer for up to kTextAnswerMs, byte by byte, NUL bytes dropped. With
  // `untilCR` a CR ends the answer (true). Otherwise CR bytes are dropped too, and `check`
  // sees the text whenever the queue has run empty after new bytes: 1 complete (true),
  // 0 wait for more, -1 give up (false). An answer past kMaxTextAnswer bytes gives false.
  bool CollectTextAnswer(std::string& text, bool untilCR, const std::function<int(const std::string&)>& check);
};
