#pragma once
// The modem lines of a serial port: the two outputs DTR and RTS, the break condition and the
// CTS input. Devices without a data protocol of their own (the optical input box) are driven
// through these lines; the serial port implements them, a test puts a fake in its place.
#include <optional>

class ISerialLineControl {
public:
  virtual ~ISerialLineControl() = default;
  // Raises (true) or drops DTR; false when the port is closed or the driver refused.
  virtual bool SetDtr(bool on) = 0;
  // Raises (true) or drops RTS; false likewise.
  virtual bool SetRts(bool on) = 0;
  // Starts (true) or ends the break condition on the data line; false likewise.
  virtual bool SetBreak(bool on) = 0;
  // The CTS input; nothing when the port is closed or the line cannot be read (a
  // pseudo-terminal carries no modem lines).
  virtual std::optional<bool> Cts() = 0;
};
