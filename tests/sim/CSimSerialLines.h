#pragma once
// The modem lines of the pseudo-terminals that quillon-sim carries devices on, by the
// terminal's path. A pseudo-terminal has no modem lines, so the stand-in ioctl of quillon-e2e
// sends the host's line requests over the socket (OP_SERIAL_LINES) and the device attached
// here answers them.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "sim/SimUsbWire.h"

class ISimModemLineDevice {
public:
  virtual ~ISimModemLineDevice() = default;
  // One request (`bits` as TIOCM_*): the lines after it, or nothing when the device is
  // unplugged.
  virtual std::optional<uint32_t> Lines(simwire::LINEACTION action, uint32_t bits) = 0;
};

class CSimSerialLines {
public:
  // `device` answers for the terminal at `path` until it is detached.
  void Attach(const std::string& path, ISimModemLineDevice* device);
  void Detach(const std::string& path);
  // The answer to one request and the lines after it.
  std::pair<simwire::LINEANSWER, uint32_t> Apply(const std::string& path, simwire::LINEACTION action, uint32_t bits);

private:
  std::mutex m_lock;  // held while a device answers, so that it is not detached meanwhile
  std::map<std::string, ISimModemLineDevice*> m_devices;
};
