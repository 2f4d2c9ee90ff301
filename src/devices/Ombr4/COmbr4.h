#pragma once
// The optical input box on a serial port: four optical inputs with no data protocol. The
// host latches the inputs with a DTR pulse and then reads them one at a time from CTS,
// clocking the box on to the next input with one 'x' on the data line.
//
// Its user opens the port (profile "Ombr4"/"Port", default 1), wakes the box, polls
// ReadInputs (every 100 ms while idle, back to back while recording) and, when a read gives
// kNoPort or a recording ends, closes, waits 20 ms and opens and wakes again. One thread
// uses an object.
#include <memory>

#include "devices/CSerialPort.h"

class COmbr4 {
public:
  // The input word while no port is open.
  static constexpr int kNoPort = 0xFFFF;
  static constexpr int kBaudRate = 115200;

  // `port` stands in for the serial port (tests); by default a real one.
  explicit COmbr4(std::unique_ptr<CSerialPort> port = nullptr);
  virtual ~COmbr4();
  COmbr4(const COmbr4&) = delete;
  COmbr4& operator=(const COmbr4&) = delete;

  // The port number of the profile ("Ombr4"/"Port", default 1).
  static int ProfilePort();
  // Opens port `number` and configures it for 115200 Bd, keeping the port's line settings;
  // false when either fails (the port is then closed).
  bool Open(int number);
  // Wakes the box: clears break, DTR and RTS, then seven RTS pulses, then 200 ms of rest.
  void Wake();
  // Bits 0..3 are inputs 1..4 (1: CTS was on when the input was sampled); kNoPort when the
  // port is not open. Takes about 41 ms. A box that is missing reads as all inputs off.
  int ReadInputs();
  // Drops DTR and RTS and closes the port; nothing when it is not open.
  void Close();
  bool IsOpen() const { return m_pPort->IsOpen(); }

private:
  std::unique_ptr<CSerialPort> m_pPort;
};
