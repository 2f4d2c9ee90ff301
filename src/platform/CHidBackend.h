#pragma once
// The HID access under the HID-to-UART layer: list the HID devices of a vendor and product
// id, open one, and move raw reports. The program uses the hidapi backend; tests put a
// simulated bridge chip in its place (SetHidBackend in HidUart.h).
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One HID device found by Enumerate.
struct HID_DEVICE_ENTRY {
  std::string path;               // what Open takes
  std::optional<QString> serial;  // empty when the serial string could not be read
};

// One open HID device. Report buffers begin with the report id.
class CHidReportPort {
public:
  virtual ~CHidReportPort() = default;
  // Sends an output report; bytes sent or -1.
  virtual int Write(std::span<const uint8_t> report) = 0;
  // Waits up to `timeoutMs` real milliseconds for an input report (0: only look);
  // its length, 0 on time-out, -1 when the device failed or is gone.
  virtual int Read(std::span<uint8_t> buffer, int timeoutMs) = 0;
  // Sends a feature report; bytes sent or -1.
  virtual int SetFeature(std::span<const uint8_t> report) = 0;
  // Fetches the feature report whose id is in report[0]; its length including the id, or -1.
  virtual int GetFeature(std::span<uint8_t> report) = 0;
};

class CHidBackend {
public:
  virtual ~CHidBackend() = default;
  // The devices with these ids in a stable order, or nothing when HID access failed.
  virtual std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t vendorId, uint16_t productId) = 0;
  virtual std::unique_ptr<CHidReportPort> Open(const std::string& path) = 0;
};
