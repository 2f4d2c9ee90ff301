#pragma once
// The optical input box behind a serial port, in place of the port (a pseudo-terminal has no
// modem lines). The box latches its four inputs when DTR drops after having been raised and
// shows input 1 on CTS; every 'x' on the data line moves CTS on to the next input. The fake
// keeps a log of the line changes and counts what reached the data line. Thread-safe: a test
// may change the inputs while a device thread polls.
#include <mutex>
#include <string>
#include <vector>

#include "devices/CSerialPort.h"

class CSimOmbr4Port : public CSerialPort {
public:
  // Bits 0..3: inputs 1..4 on.
  void SetInputs(int inputs);
  // Opening the port fails (it does not exist or another program holds it).
  void SetOpenFails(bool fails);
  // The line changes in order: "D+" "D-" DTR, "R+" "R-" RTS, "B+" "B-" break, "C" a CTS read.
  std::string LineLog() const;
  void ClearLog();
  // Bytes written on the data line.
  std::vector<uint8_t> Written() const;
  // Port numbers the host opened, and the baud rate and keep-state flag it configured.
  std::vector<int> Opened() const;
  int ConfiguredBaud() const;
  bool ConfiguredKeepState() const;

  bool Open(int port) override;
  bool Configure(int baud, int unused1, int unused2, int unused3, int unused4, bool keepState) override;
  int Write(const uint8_t* data, int length, bool skipNul) override;
  int Read(uint8_t* buffer, int max) override;
  bool PurgeInput() override;
  int QueuedInput() const override;
  bool SetDtr(bool on) override;
  bool SetRts(bool on) override;
  bool SetBreak(bool on) override;
  std::optional<bool> Cts() override;

private:
  mutable std::mutex m_simLock;
  int m_inputs = 0;
  int m_latched = 0;
  int m_position = 0;
  bool m_bDtr = false;
  bool m_bOpenFails = false;
  std::string m_log;
  std::vector<uint8_t> m_written;
  std::vector<int> m_opened;
  int m_nBaud = 0;
  bool m_bKeepState = false;
};
