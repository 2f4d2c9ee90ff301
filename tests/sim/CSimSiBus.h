#pragma once
// Simulated USBXpress devices in place of libusb: the bus lists its devices with their
// serial-number strings and passes bytes to and from simulated devices; it keeps the line
// settings the host made. It installs itself as the USBXpress backend while it lives.
// A device that drops its link (CSimDevice::Disconnect) is unplugged: it leaves the list
// and every call on an open handle fails.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/CSiBackend.h"

class CSimDevice;

class CSimSiBus : public CSiBackend {
public:
  struct LINE {
    uint32_t baud = 0;
    std::optional<uint16_t> lineControl;
    std::optional<SI_FLOW_CONTROL> flow;
  };

  CSimSiBus();
  ~CSimSiBus() override;
  CSimSiBus(const CSimSiBus&) = delete;
  CSimSiBus& operator=(const CSimSiBus&) = delete;

  // Attaches a device; `serial` empty: its serial string cannot be read. `device` (may be
  // null: nothing answers) must outlive the bus. Returns its path.
  std::string AddDevice(std::optional<std::string> serial, CSimDevice* device, std::string description = {});
  // Makes every listing fail, as when USB access is not possible.
  void SetEnumerationFails(bool fails);
  // Opening this device fails (another program holds it).
  void SetOpenFails(const std::string& path, bool fails);
  // While held, every listing waits (as a driver call that does not return) until the hold
  // ends, or at most 60 s of real time, a bound only a hang reaches.
  void HoldEnumeration(bool hold);
  // Listings waiting in the hold now.
  int HeldEnumerations() const;

  LINE Line(const std::string& path) const;
  // How many times the host opened this device, and how many of those are still open.
  int OpenCount(const std::string& path) const;
  int OpenNow(const std::string& path) const;

  std::optional<std::vector<SI_DEVICE_ENTRY>> Enumerate() override;
  std::unique_ptr<CSiPort> Open(const std::string& path) override;

  struct Slot;

private:
  std::shared_ptr<Slot> Find(const std::string& path) const;

  mutable std::mutex m_lock;
  std::condition_variable m_holdChanged;
  std::vector<std::shared_ptr<Slot>> m_slots;
  bool m_bEnumerationFails = false;
  bool m_bHoldEnumeration = false;
  int m_nHeldEnumerations = 0;
};
