#pragma once
// A simulated HID-to-UART bridge chip in place of hidapi: it lists its devices, answers
// the feature reports of the bridge layer (UART enable, status, purge, configuration) and
// passes data reports to and from a simulated device. It installs itself as the HID
// backend while it lives.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/CHidBackend.h"

class CSimDevice;

class CSimHidBridge : public CHidBackend {
public:
  struct UARTCONFIG {
    uint32_t baud = 115200;
    uint8_t parity = 0;
    uint8_t flowControl = 0;
    uint8_t dataBits = 3;
    uint8_t stopBits = 0;
  };

  CSimHidBridge();
  ~CSimHidBridge() override;

  // Adds a bridge with these ids; `serial` empty: its serial string cannot be read.
  // `device` (may be null: nothing answers) must outlive the bridge. Returns its path.
  std::string AddDevice(uint16_t vendorId, uint16_t productId, std::optional<QString> serial, CSimDevice* device);
  // Makes every listing fail, as when HID access is not possible.
  void SetEnumerationFails(bool fails);
  // The chip reads back another baud rate or flow control than was set.
  void SetReadBackBaud(const std::string& path, std::optional<uint32_t> baud);
  void SetReadBackFlowControl(const std::string& path, std::optional<uint8_t> flowControl);

  bool UartEnabled(const std::string& path) const;
  UARTCONFIG Config(const std::string& path) const;
  // How many times the host opened this bridge.
  int OpenCount(const std::string& path) const;
  // How many of the host's opens of this bridge are not closed yet.
  int OpenNow(const std::string& path) const;
  // Number of calls into the backend so far (listing, opening, every report).
  int Calls() const { return m_nCalls; }

  std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t vendorId, uint16_t productId) override;
  std::unique_ptr<CHidReportPort> Open(const std::string& path) override;

  struct Chip;

private:
  std::shared_ptr<Chip> Find(const std::string& path) const;

  mutable std::mutex m_lock;
  std::vector<std::shared_ptr<Chip>> m_chips;
  bool m_bEnumerationFails = false;
  std::atomic<int> m_nCalls{0};
};
