#pragma once
// A serial port opened by its number ("COM n"; the serial-port map gives the device path),
// set to 8 data bits, no parity and one stop bit, written byte by byte and read only as far
// as bytes are already queued. The port is opened exclusively.
//
// Open, Configure, Write, Read, PurgeInput, QueuedInput, WaitForInput and the modem lines are
// virtual so that a test can stand in for a line that a pseudo-terminal cannot produce (input
// that never stops coming, modem lines, replies from memory).
#include <QString>

#include <cstdint>

#include "devices/ISerialLineControl.h"

class CSerialPort : public ISerialLineControl {
public:
  CSerialPort();
  virtual ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  // Opens port `port`; true at once when this object has a port open already.
  virtual bool Open(int port);
  // Sets 8N1 at `baud` on a raw line (no echo, no line editing; flow control stays as the
  // port had it). With `keepState` the line settings are left exactly as they are. The
  // four middle values are not used. A failure closes the port.
  virtual bool Configure(int baud, int unused1, int unused2, int unused3, int unused4, bool keepState);
  // Writes `length` bytes one at a time, leaving out zero bytes when `skipNul` is set.
  // Returns the number of bytes dealt with (written or left out): `length` unless the
  // port failed or stayed blocked; 0 when not open or the length is not positive.
  virtual int Write(const uint8_t* data, int length, bool skipNul);
  // Reads what is queued, at most `max` bytes; 0 when not open or nothing is queued.
  virtual int Read(uint8_t* buffer, int max);
  // Discards queued input; true when there was nothing to discard or the port is closed.
  virtual bool PurgeInput();
  // Discards queued input and unsent output.
  bool Purge();
  // Number of queued input bytes, or -1.
  virtual int QueuedInput() const;
  // Waits up to `ms` of program time for input to be queued.
  virtual void WaitForInput(int64_t ms) const;
  // Discards queued input and closes the port; true also when nothing was open.
  bool Close();
  bool IsOpen() const { return m_bOpen != 0; }

  // The modem lines (TIOCMBIS/TIOCMBIC, TIOCSBRK/TIOCCBRK, TIOCMGET on the open port).
  bool SetDtr(bool on) override;
  bool SetRts(bool on) override;
  bool SetBreak(bool on) override;
  std::optional<bool> Cts() override;

  // Read directly by the pages that drive modem lines and poll the input queue.
  int m_hPort = -1;      // file descriptor, -1 while closed
  int m_bOpen = 0;       // non-zero while open
  QString m_strPort;     // "COM<n>" after Open

private:
  int64_t m_nWriteTimeoutMs = 0;  // per byte, set by Configure
};
