#pragma once
// The USB pressure sensor of the hydraulic-lift tests, a USBXpress device with the serial
// string "381926". A byte protocol: a command is one letter (a register read adds bytes
// after its 'C'), the reply begins with the same letter. Every exchange empties both
// buffers, writes the command, polls the receive queue until the reply is there and reads it.
//
// Operations that need the sensor find and open it when no handle is held. Results on
// failure: FindDevice -1, ReadPressure -100, GetFirmwareVersion 0, GetSerialNumber an empty
// text, the dates the zero date (the value 0, valid); a date whose bytes form no calendar
// date has the invalid status. One thread uses an object at a time.
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

#include "platform/COleDateTime.h"
#include "platform/SiUSBXp.h"

class CBQ1Device {
public:
  CBQ1Device() = default;
  ~CBQ1Device();
  CBQ1Device(const CBQ1Device&) = delete;
  CBQ1Device& operator=(const CBQ1Device&) = delete;

  // Index of the first USBXpress device whose serial string is exactly "381926", or -1.
  // Closes a held handle first.
  int FindDevice();
  // Opens device `index`; closes a held handle first.
  bool Open(int index);
  // Closes a held handle.
  void Close();
  bool IsOpen() const { return m_hDevice != nullptr; }
  // The open handle (null when closed), for a caller that reads the frame stream itself.
  SI_HANDLE Handle() const { return m_hDevice; }

  // Reads registers a and b (one byte each). Needs an open handle.
  bool ReadRegisterPair(uint8_t a, uint8_t b, uint8_t& valueA, uint8_t& valueB);
  // Stops, zeroes and starts the sensor; it then streams 45-byte pressure frames.
  bool StartMeasurement();
  // Stops the stream: empties both buffers, then the stop and its answer. Needs an open handle.
  bool StopMeasurement();
  // Sends the stop alone, for a caller that reads the stream itself: the frames still on their
  // way stay queued, and the answer ('X' CR LF) follows the last of them. Needs an open handle.
  bool SendStop();
  // The sensor answered the last stop and was not started since: it sends nothing more. A
  // lagging sensor answers a stop only once its backlog is sent.
  bool StreamStopped() const { return m_bStopAnswered; }

  // Closes the handle when done.
  COleDateTime GetProductionDate();
  // Closes the handle when the sensor answered the info command; leaves it open otherwise.
  COleDateTime GetCalibrationDate();
  // "0116" followed by the eight hexadecimal digits of the serial registers; closes the handle.
  QString GetSerialNumber();
  // One frame of the stream: the pressure of its last sample in bar, or -100. Leaves the
  // handle open.
  float ReadPressure();
  // The firmware version, or 0; closes the handle.
  float GetFirmwareVersion();

  // Pressure in bar of one sample: 4950 counts are 0 bar, 57574 counts 250 bar.
  static double PressureFromCounts(uint16_t counts);

private:
  bool FindAndOpen();
  bool Flush();
  bool Write(std::span<const uint8_t> bytes);
  bool ReadExact(std::span<uint8_t> buffer);
  // Asks the receive queue until it holds `want` bytes, pausing `pauseMs` between asks, at
  // most `pauses` pauses; with `finalAsk` the queue is asked once more after the last pause.
  // The count of the last ask, or nothing when an ask failed.
  std::optional<uint32_t> PollQueue(uint32_t want, int pauses, int pauseMs, bool finalAsk);
  // Flush, one letter, a reply of three bytes that begins with the letter.
  bool LetterExchange(uint8_t letter);
  // One half of a register read: the command and a reply that begins with its two bytes.
  bool RegisterExchange(std::span<const uint8_t> command, std::vector<uint8_t>& reply);
  // The date of the early sensors that carry none in their registers, looked up by serial
  // text and, for one serial text, sub-serial text; `fallback` when the sensor is not listed.
  // Nothing when the serial registers cannot be read.
  std::optional<COleDateTime> EarlySensorDate(const COleDateTime& fallback);
  // Reads registers (first, first + 1) and (first + 2, first + 3); `last3` gets the last three.
  bool ReadDateRegisters(uint8_t first, uint8_t last3[3]);

  SI_HANDLE m_hDevice = nullptr;
  bool m_bStopAnswered = false;
};
