#pragma once
// The USB access under the USBXpress layer: list the USBXpress devices, open one, and move
// bytes and line settings. The program uses the libusb backend; tests put simulated devices
// in its place (SetSiBackend in SiUSBXp.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One USBXpress device found by Enumerate.
struct SI_DEVICE_ENTRY {
  std::string path;  // what Open takes
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::optional<std::string> serial;       // empty when the string could not be read
  std::optional<std::string> description;  // the product string, empty likewise
};

// Handshake settings of a UART device, as SI_SetFlowControl takes them.
struct SI_FLOW_CONTROL {
  uint8_t cts = 0;
  uint8_t rts = 0;
  uint8_t dtr = 0;
  uint8_t dsr = 0;
  uint8_t dcd = 0;
  bool xonXoff = false;
};

// One open USBXpress device.
class CSiPort {
public:
  virtual ~CSiPort() = default;
  // Hands bytes to the device, waiting up to `timeoutMs` real milliseconds; the number of
  // bytes taken (fewer on a time-out), or -1 when the device failed or is gone.
  virtual int Write(std::span<const uint8_t> bytes, int timeoutMs) = 0;
  // Waits up to `timeoutMs` real milliseconds for bytes from the device (0: only look); the
  // number read, 0 when none came, -1 when the device failed or is gone.
  virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
  // Empties the device's own transmit and/or receive buffer.
  virtual bool Purge(bool transmit, bool receive) = 0;
  // UART settings, for devices that have a UART behind the USB side.
  virtual bool SetBaudRate(uint32_t baud) = 0;
  virtual bool SetLineControl(uint16_t lineControl) = 0;
  virtual bool SetFlowControl(const SI_FLOW_CONTROL& flow) = 0;
};

class CSiBackend {
public:
  virtual ~CSiBackend() = default;
  // The attached devices in a stable order, or nothing when USB access failed.
  virtual std::optional<std::vector<SI_DEVICE_ENTRY>> Enumerate() = 0;
  virtual std::unique_ptr<CSiPort> Open(const std::string& path) = 0;
};
