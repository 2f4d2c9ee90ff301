/*
 * Stands in for the HID backend: Open hands out report ports, and each port turns data and feature
 * reports into calls on a simulated device. Per-bridge state sits in a Chip shared by the bridge
 * and its ports, so a port keeps its Chip alive. The bridge lock guards the list of chips, while
 * each chip's own lock guards its settings and open counts and pairs with the condition variable
 * that wakes readers. The device reports new output through a listener that takes the chip lock.
 */
#include "sim/CSimHidBridge.h"

#include <algorithm>

#include "platform/HidUart.h"
#include "sim/CSimDevice.h"
#include "sim/SimDueOutput.h"

struct CSimHidBridge::Chip {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  std::optional<QString> serial;
  CSimDevice* device = nullptr;

  std::mutex lock;
  std::condition_variable output;  // the device has output or dropped the link
  bool enabled = false;
  UARTCONFIG config;
  std::optional<uint32_t> readBackBaud;
  std::optional<uint8_t> readBackFlow;
  int opened = 0;
  int openNow = 0;
};

namespace {
constexpr uint8_t kMaxData = 63;

// Hardware flow control is on only for the RTS/CTS constant; any other stored value counts as off.
SIMLINE LineOf(const CSimHidBridge::UARTCONFIG& config) {
  return {static_cast<int>(config.baud), config.flowControl == HID_UART_RTS_CTS_FLOW_CONTROL};
}

// The call counter is a reference to the bridge's own, so a port may be used only while the bridge
// lives.
class CSimHidPort : public CHidReportPort {
public:
  CSimHidPort(std::shared_ptr<CSimHidBridge::Chip> chip, std::atomic<int>& calls) : m_chip(std::move(chip)), m_calls(calls) {}
  ~CSimHidPort() override {
    std::lock_guard lock(m_chip->lock);
    --m_chip->openNow;
  }

  // Byte 0 is the count of data bytes, 1 to 63, and bytes behind them are padding. A 64-byte
  // report with count 5 passes 5 bytes on and returns 64.
  int Write(std::span<const uint8_t> report) override {
    ++m_calls;
    if (Gone()) return -1;
    if (report.empty()) return -1;
    const size_t count = report[0];
    if (count < 1 || count > kMaxData || count > report.size() - 1) return -1;
    bool enabled;
    {
      // The lock is released before HostSent: the output listener takes the same non-recursive
      // lock, so a device that answered from inside the call would deadlock.
      std::lock_guard lock(m_chip->lock);
      enabled = m_chip->enabled;
    }
    // With the UART off the chip drops what it is given.
    if (enabled && m_chip->device) m_chip->device->HostSent(report.subspan(1, count));
    return static_cast<int>(report.size());
  }

  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    ++m_calls;
    if (buffer.size() < 2) return -1;
    std::unique_lock lock(m_chip->lock);
    // One byte of the buffer is kept for the count, so a 20-byte buffer takes at most 19 data
    // bytes. Ten bytes of output give buffer[0] = 10 and a return of 11.
    const auto bytes =
        TakeDueOutput(m_chip->device, std::min<size_t>(kMaxData, buffer.size() - 1), timeoutMs, lock, m_chip->output);
    if (!bytes) return -1;
    if (bytes->empty()) return 0;
    buffer[0] = static_cast<uint8_t>(bytes->size());
    std::copy(bytes->begin(), bytes->end(), buffer.begin() + 1);
    return static_cast<int>(bytes->size() + 1);
  }

  // Runs with the chip lock held, so DiscardDue and SetLine must not fire the output listener on
  // this thread.
  int SetFeature(std::span<const uint8_t> report) override {
    ++m_calls;
    if (Gone() || report.empty()) return -1;
    std::lock_guard lock(m_chip->lock);
    switch (report[0]) {
      case 0x41:
        if (report.size() < 2) return -1;
        m_chip->enabled = report[1] != 0;
        break;
      case 0x43:
        if (report.size() < 2) return -1;
        // Only bit 0x02 has an effect; other bits are accepted and ignored.
        if ((report[1] & 0x02) && m_chip->device) m_chip->device->DiscardDue();
        break;
      case 0x50:
        if (report.size() < 9) return -1;
        // The baud rate comes high byte first: 00 01 C2 00 is 115200.
        m_chip->config.baud = uint32_t(report[1]) << 24 | uint32_t(report[2]) << 16 | uint32_t(report[3]) << 8 | report[4];
        m_chip->config.parity = report[5];
        m_chip->config.flowControl = report[6];
        m_chip->config.dataBits = report[7];
        m_chip->config.stopBits = report[8];
        if (m_chip->device) m_chip->device->SetLine(LineOf(m_chip->config));
        break;
      default:
        return -1;
    }
    return static_cast<int>(report.size());
  }

  // The caller puts the report id in byte 0 and the reply is written behind it in the same buffer.
  int GetFeature(std::span<uint8_t> report) override {
    ++m_calls;
    if (Gone() || report.empty()) return -1;
    std::lock_guard lock(m_chip->lock);
    switch (report[0]) {
      case 0x41:
        if (report.size() < 2) return -1;
        report[1] = m_chip->enabled ? 1 : 0;
        return 2;
      case 0x42: {
        if (report.size() < 7) return -1;
        // Capped to fit the two count bytes, high byte first: 300 waiting bytes read as 1, 44.
        const size_t rx = std::min<size_t>(m_chip->device ? m_chip->device->DueCount() : 0, 0xFFFF);
        report[1] = 0;
        report[2] = 0;
        report[3] = static_cast<uint8_t>(rx >> 8);
        report[4] = static_cast<uint8_t>(rx);
        report[5] = 0;
        report[6] = 0;
        return 7;
      }
      case 0x50: {
        if (report.size() < 9) return -1;
        // An override changes only what is read back; the stored configuration and the device's
        // line keep the value that was set.
        const uint32_t baud = m_chip->readBackBaud.value_or(m_chip->config.baud);
        report[1] = static_cast<uint8_t>(baud >> 24);
        report[2] = static_cast<uint8_t>(baud >> 16);
        report[3] = static_cast<uint8_t>(baud >> 8);
        report[4] = static_cast<uint8_t>(baud);
        report[5] = m_chip->config.parity;
        report[6] = m_chip->readBackFlow.value_or(m_chip->config.flowControl);
        report[7] = m_chip->config.dataBits;
        report[8] = m_chip->config.stopBits;
        return 9;
      }
      default:
        return -1;
    }
  }

private:
  // A chip without a device never counts as gone.
  bool Gone() const { return m_chip->device && m_chip->device->IsDisconnected(); }

  std::shared_ptr<CSimHidBridge::Chip> m_chip;
  std::atomic<int>& m_calls;
};
}  // namespace

CSimHidBridge::CSimHidBridge() { SetHidBackend(this); }

CSimHidBridge::~CSimHidBridge() {
  // Unregistered first; then the listeners are cleared, because they hold raw Chip pointers that
  // may dangle once the chips are released.
  SetHidBackend(nullptr);
  std::lock_guard lock(m_lock);
  for (const auto& chip : m_chips)
    if (chip->device) chip->device->SetOutputListener({});
}

std::string CSimHidBridge::AddDevice(uint16_t vendorId, uint16_t productId, std::optional<QString> serial,
                                     CSimDevice* device) {
  auto chip = std::make_shared<Chip>();
  std::lock_guard lock(m_lock);
  // Chips are never removed, so the list size gives a unique path: "sim-hid-0", then "sim-hid-1".
  chip->path = "sim-hid-" + std::to_string(m_chips.size());
  chip->vendorId = vendorId;
  chip->productId = productId;
  chip->serial = std::move(serial);
  chip->device = device;
  if (device) {
    device->SetLine(LineOf(chip->config));
    Chip* raw = chip.get();
    device->SetOutputListener([raw] {
      // Taking the lock orders the wake-up after a reader's check of the outbox.
      std::lock_guard chipLock(raw->lock);
      raw->output.notify_all();
    });
  }
  m_chips.push_back(chip);
  return chip->path;
}

void CSimHidBridge::SetEnumerationFails(bool fails) {
  std::lock_guard lock(m_lock);
  m_bEnumerationFails = fails;
}

// Returns a shared pointer with the bridge lock already released, so callers take the chip lock
// without holding both.
std::shared_ptr<CSimHidBridge::Chip> CSimHidBridge::Find(const std::string& path) const {
  std::lock_guard lock(m_lock);
  for (const auto& chip : m_chips)
    if (chip->path == path) return chip;
  return nullptr;
}

// An empty value ends the override; an unknown path is ignored.
void CSimHidBridge::SetReadBackBaud(const std::string& path, std::optional<uint32_t> baud) {
  if (auto chip = Find(path)) {
    std::lock_guard lock(chip->lock);
    chip->readBackBaud = baud;
  }
}

void CSimHidBridge::SetReadBackFlowControl(const std::string& path, std::optional<uint8_t> flowControl) {
  if (auto chip = Find(path)) {
    std::lock_guard lock(chip->lock);
    chip->readBackFlow = flowControl;
  }
}

bool CSimHidBridge::UartEnabled(const std::string& path) const {
  auto chip = Find(path);
  if (!chip) return false;
  std::lock_guard lock(chip->lock);
  return chip->enabled;
}

CSimHidBridge::UARTCONFIG CSimHidBridge::Config(const std::string& path) const {
  auto chip = Find(path);
  if (!chip) return {};
  std::lock_guard lock(chip->lock);
  return chip->config;
}

int CSimHidBridge::OpenCount(const std::string& path) const {
  auto chip = Find(path);
  if (!chip) return 0;
  std::lock_guard lock(chip->lock);
  return chip->opened;
}

int CSimHidBridge::OpenNow(const std::string& path) const {
  auto chip = Find(path);
  if (!chip) return 0;
  std::lock_guard lock(chip->lock);
  return chip->openNow;
}

// No value means the listing failed, while an empty list means nothing matched. Disconnected
// devices are left out.
std::optional<std::vector<HID_DEVICE_ENTRY>> CSimHidBridge::Enumerate(uint16_t vendorId, uint16_t productId) {
  ++m_nCalls;
  std::lock_guard lock(m_lock);
  if (m_bEnumerationFails) return std::nullopt;
  std::vector<HID_DEVICE_ENTRY> entries;
  for (const auto& chip : m_chips)
    if (chip->vendorId == vendorId && chip->productId == productId && !(chip->device && chip->device->IsDisconnected()))
      entries.push_back({chip->path, chip->serial});
  return entries;
}

// Does not check for a disconnected device; the port's writes and feature reports then fail
// instead. Only openNow falls again, in the port's destructor.
std::unique_ptr<CHidReportPort> CSimHidBridge::Open(const std::string& path) {
  ++m_nCalls;
  auto chip = Find(path);
  if (!chip) return nullptr;
  {
    std::lock_guard lock(chip->lock);
    ++chip->opened;
    ++chip->openNow;
  }
  return std::make_unique<CSimHidPort>(chip, m_nCalls);
}

