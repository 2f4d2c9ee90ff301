/*
 * Lists simulated devices and carries bytes between them and the host, with one slot per device
 * that the bus, the open ports and the device's output listener share. A host write goes straight
 * into the device; a read waits on the slot, and the listener wakes it. The bus lock guards the
 * slot list and the enumeration switches, while each slot's own lock guards its line settings and
 * open counts.
 */
#include "sim/CSimSiBus.h"

#include <algorithm>
#include <chrono>

#include "platform/SiUSBXp.h"
#include "sim/CSimDevice.h"
#include "sim/SimDueOutput.h"

// The path, strings and device pointer are set before the slot joins the list and stay as they
// are, so they are read without the slot's lock. A port shares ownership, so closing it after the
// bus is gone still finds valid counts.
struct CSimSiBus::Slot {
  std::string path;
  std::optional<std::string> serial;
  std::string description;
  CSimDevice* device = nullptr;

  std::mutex lock;
  std::condition_variable output;  // the device has output or dropped the link
  LINE line;
  bool openFails = false;
  int opened = 0;
  int openNow = 0;

  bool Gone() const { return device && device->IsDisconnected(); }
};

namespace {
class CSimSiPort : public CSiPort {
public:
  explicit CSimSiPort(std::shared_ptr<CSimSiBus::Slot> slot) : m_slot(std::move(slot)) {}
  ~CSimSiPort() override {
    // Only openNow goes down: a device opened twice and closed once shows opened 2 and openNow 1.
    std::lock_guard lock(m_slot->lock);
    --m_slot->openNow;
  }

  int Write(std::span<const uint8_t> bytes, int) override {
    if (m_slot->Gone()) return -1;
    // With no device behind the slot the write still succeeds in full, and nothing answers it.
    if (m_slot->device) m_slot->device->HostSent(bytes);
    return static_cast<int>(bytes.size());
  }

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    if (buffer.empty()) return -1;
    std::unique_lock lock(m_slot->lock);
    // The lock goes along with the condition variable because the listener needs the same lock to
    // signal new output. The buffer's size is passed as the limit that the copy below relies on.
    const auto bytes = TakeDueOutput(m_slot->device, buffer.size(), timeoutMs, lock, m_slot->output);
    if (!bytes) return -1;
    std::copy(bytes->begin(), bytes->end(), buffer.begin());
    return static_cast<int>(bytes->size());
  }

  bool Purge(bool, bool receive) override {
    if (m_slot->Gone()) return false;
    // Only received bytes can be waiting, as Write hands its bytes to the device at once.
    if (receive && m_slot->device) m_slot->device->DiscardDue();
    return true;
  }

  bool SetBaudRate(uint32_t baud) override {
    if (m_slot->Gone()) return false;
    std::lock_guard lock(m_slot->lock);
    m_slot->line.baud = baud;
    return true;
  }

  bool SetLineControl(uint16_t lineControl) override {
    if (m_slot->Gone()) return false;
    std::lock_guard lock(m_slot->lock);
    m_slot->line.lineControl = lineControl;
    return true;
  }

  bool SetFlowControl(const SI_FLOW_CONTROL& flow) override {
    if (m_slot->Gone()) return false;
    std::lock_guard lock(m_slot->lock);
    m_slot->line.flow = flow;
    return true;
  }

private:
  std::shared_ptr<CSimSiBus::Slot> m_slot;
};
}  // namespace

CSimSiBus::CSimSiBus() { SetSiBackend(this); }

CSimSiBus::~CSimSiBus() {
  // The backend is withdrawn before the listeners, so that no new listing or open is directed here
  // while the bus goes.
  SetSiBackend(nullptr);
  std::lock_guard lock(m_lock);
  for (const auto& slot : m_slots)
    if (slot->device) slot->device->SetOutputListener({});
}

std::string CSimSiBus::AddDevice(std::optional<std::string> serial, CSimDevice* device, std::string description) {
  auto slot = std::make_shared<Slot>();
  std::lock_guard lock(m_lock);
  // Slots are not removed, so the count gives each device its own path: sim-usbxpress-0, then
  // sim-usbxpress-1.
  slot->path = "sim-usbxpress-" + std::to_string(m_slots.size());
  slot->serial = std::move(serial);
  slot->description = std::move(description);
  slot->device = device;
  if (device) {
    // The listener keeps the slot alive: a device that sends on its own thread may call a
    // copy of it while the bus is going.
    device->SetOutputListener([slot] {
      // Taking the lock orders the wake-up after a reader's check of the outbox.
      std::lock_guard slotLock(slot->lock);
      slot->output.notify_all();
    });
  }
  m_slots.push_back(slot);
  return slot->path;
}

void CSimSiBus::SetEnumerationFails(bool fails) {
  std::lock_guard lock(m_lock);
  m_bEnumerationFails = fails;
}

// Returns shared ownership, so that callers take the slot's lock after the bus lock is released
// and do not hold both.
std::shared_ptr<CSimSiBus::Slot> CSimSiBus::Find(const std::string& path) const {
  std::lock_guard lock(m_lock);
  for (const auto& slot : m_slots)
    if (slot->path == path) return slot;
  return nullptr;
}

void CSimSiBus::SetOpenFails(const std::string& path, bool fails) {
  if (auto slot = Find(path)) {
    std::lock_guard lock(slot->lock);
    slot->openFails = fails;
  }
}

CSimSiBus::LINE CSimSiBus::Line(const std::string& path) const {
  auto slot = Find(path);
  if (!slot) return {};
  std::lock_guard lock(slot->lock);
  return slot->line;
}

int CSimSiBus::OpenCount(const std::string& path) const {
  auto slot = Find(path);
  if (!slot) return 0;
  std::lock_guard lock(slot->lock);
  return slot->opened;
}

int CSimSiBus::OpenNow(const std::string& path) const {
  auto slot = Find(path);
  if (!slot) return 0;
  std::lock_guard lock(slot->lock);
  return slot->openNow;
}

void CSimSiBus::HoldEnumeration(bool hold) {
  {
    std::lock_guard lock(m_lock);
    m_bHoldEnumeration = hold;
  }
  m_holdChanged.notify_all();
}

int CSimSiBus::HeldEnumerations() const {
  std::lock_guard lock(m_lock);
  return m_nHeldEnumerations;
}

std::optional<std::vector<SI_DEVICE_ENTRY>> CSimSiBus::Enumerate() {
  std::unique_lock lock(m_lock);
  if (m_bHoldEnumeration) {
    ++m_nHeldEnumerations;
    // The wait releases m_lock, so the hold can be ended and the waiting listings counted
    // meanwhile. If the time runs out, the listing goes on although the hold is still set.
    m_holdChanged.wait_for(lock, std::chrono::seconds(60), [this] { return !m_bHoldEnumeration; });
    --m_nHeldEnumerations;
  }
  // Checked after the hold, so a failure switched on while a listing waits applies to that listing
  // too.
  if (m_bEnumerationFails) return std::nullopt;
  std::vector<SI_DEVICE_ENTRY> entries;
  for (const auto& slot : m_slots)
    if (!slot->Gone()) entries.push_back({slot->path, 0x10C4, 0xEA61, slot->serial, slot->description});
  return entries;
}

std::unique_ptr<CSiPort> CSimSiBus::Open(const std::string& path) {
  auto slot = Find(path);
  if (!slot || slot->Gone()) return nullptr;
  {
    std::lock_guard lock(slot->lock);
    // A refused open leaves both counts as they were.
    if (slot->openFails) return nullptr;
    ++slot->opened;
    ++slot->openNow;
  }
  return std::make_unique<CSimSiPort>(slot);
}
