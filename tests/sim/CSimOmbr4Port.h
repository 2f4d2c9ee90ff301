#pragma once
// The optical input box (CSimOmbr4Box) behind a serial port, in place of the port object
// itself, for tests that run in one process. The fake keeps the box's log of the line changes
// and what reached the data line. Thread-safe: a test may change the inputs while a device
// thread polls.
#include <mutex>
#include <string>
#include <vector>

#include "devices/CSerialPort.h"
#include "sim/CSimOmbr4Box.h"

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
  CSimOmbr4Box m_box;
  mutable std::mutex m_simLock;
  bool m_bOpenFails = false;
  std::vector<uint8_t> m_written;
  std::vector<int> m_opened;
  int m_nBaud = 0;
  bool m_bKeepState = false;
};
