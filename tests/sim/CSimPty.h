#pragma once
// Carries a simulated device over a pseudo-terminal: the host opens the terminal's path
// (through the serial-port map, like any serial port) and the device answers on the other
// side. A thread moves the bytes and sends the device's output when it is due.
#include <QString>

#include <termios.h>

#include <atomic>
#include <thread>

class CSimDevice;

// The two ends of a new pseudo-terminal set raw (no echo, no line editing, no CR/LF changes),
// and the path the host opens; master -1 when none could be opened.
struct SIMPTYENDS {
  int master = -1;
  int slave = -1;
  QString path;
};
SIMPTYENDS SimOpenRawPty();

class CSimPty {
public:
  explicit CSimPty(CSimDevice& device);
  ~CSimPty();
  CSimPty(const CSimPty&) = delete;
  CSimPty& operator=(const CSimPty&) = delete;

  bool IsValid() const { return !m_strPath.isEmpty(); }
  // The terminal's path, as the host opens it.
  QString Path() const { return m_strPath; }
  // Points serial port `number` at this terminal in the serial-port map.
  void MapToPort(int number) const;
  // The terminal's line settings as the host side sees them.
  bool LineSettings(termios* settings) const;
  // Every byte the device has sent so far is in the host's input queue (or read): none waits
  // in the device's outbox, in this link or on its way through the terminal. Once a device
  // has fallen quiet, a purge of the host's input then discards all it sent.
  bool HasHandedOverAll() const;
  // Every byte the host has written so far has reached the device: none waits in the terminal
  // or in this link. After it, a byte the device has not received was never sent.
  bool HasTakenAllFromHost() const;

private:
  void Run();
  // Returns when the host has read every byte sent to it (or has stopped reading).
  void WaitUntilHostReadAll() const;

  CSimDevice& m_device;
  int m_nMaster = -1;
  int m_nSlave = -1;  // held open so the terminal keeps its settings and never hangs up on its own
  int m_nWake = -1;
  QString m_strPath;
  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bCarrying{false};  // output taken from the device and not yet written whole
  std::atomic<bool> m_bTaking{false};    // the host's bytes read from the terminal, not yet handed to the device
  std::thread m_thread;
};
