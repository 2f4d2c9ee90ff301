#pragma once
// The optical input box as its lines see it: it latches its four inputs when DTR drops after
// having been raised and shows input 1 on CTS; every 'x' on the data line moves CTS on to the
// next input. It keeps a log of the line changes. Thread-safe: a test may change the inputs
// while a device thread polls. Carried in a test by CSimOmbr4Port (in place of the serial
// port object) and in quillon-sim over a pseudo-terminal whose modem lines the stand-in of
// quillon-e2e forwards.
#include <cstdint>
#include <mutex>
#include <string>

class CSimOmbr4Box {
public:
  // Bits 0..3: inputs 1..4 on.
  void SetInputs(int inputs);
  int Inputs() const;
  // The host's modem output lines and its data line.
  void SetDtr(bool on);
  void SetRts(bool on);
  void SetBreak(bool on);
  void Receive(uint8_t byte);
  // The input CTS shows now (logged as "C").
  bool Cts();
  // The line changes in order: "D+" "D-" DTR, "R+" "R-" RTS, "B+" "B-" break, "C" a CTS read.
  std::string LineLog() const;
  void ClearLog();

private:
  mutable std::mutex m_lock;
  int m_inputs = 0;
  int m_latched = 0;
  int m_position = 0;
  bool m_bDtr = false;
  std::string m_log;
};
