/*
 * Plays the instrument's side of either link from a reply queue that the backend owns. A port's
 * Write ignores what the command says and only has the queue release its next reply; Read then
 * hands out the pending bytes, framed as reports on the HID port and raw on the USBXpress port.
 * Ports hold a reference to the queue, so none may be used after its backend is gone, and a port
 * opened later goes on where the input stood.
 */
#include "FuzzLink.h"

#include <algorithm>
#include <array>

#include "platform/CClock.h"
#include "platform/HidUart.h"
#include "platform/SiUSBXp.h"

namespace {
constexpr uint8_t kReportStatus = 0x42;
constexpr uint8_t kReportPurge = 0x43;
constexpr uint8_t kReportConfig = 0x50;
constexpr size_t kMaxDataPerReport = 63;
}  // namespace

bool CFuzzReplies::Release() {
  m_bLookedEmpty = false;
  // A length takes two bytes, so a single byte left over counts as the end of the input and is
  // dropped.
  if (m_nNext + 2 > m_input.size()) {
    m_nNext = m_input.size();
    return false;
  }
  const size_t length = m_input[m_nNext] | size_t(m_input[m_nNext + 1]) << 8;
  m_nNext += 2;
  // A length of 5 with 3 bytes left yields those 3 and still counts as a reply. They go behind
  // whatever is pending, so unread replies run together.
  const size_t taken = std::min(length, m_input.size() - m_nNext);
  m_pending.insert(m_pending.end(), m_input.begin() + static_cast<std::ptrdiff_t>(m_nNext),
                   m_input.begin() + static_cast<std::ptrdiff_t>(m_nNext + taken));
  m_nNext += taken;
  return taken > 0;
}

size_t CFuzzReplies::Read(uint8_t* buffer, size_t count, int timeoutMs, bool looksRelease) {
  // If Release brings bytes, no time passes. Otherwise the whole time-out is added to the manual
  // clock, which a host loop waiting for its deadline depends on to end.
  if (m_pending.empty() && timeoutMs > 0 && !Release()) {
    CClock::Get().Advance(timeoutMs);
    return 0;
  }
  if (m_pending.empty() && timeoutMs <= 0 && looksRelease) {
    // The first empty look only sets the flag, the second calls Release. If that reply was silence
    // the flag is set again, so the very next look takes another one.
    if (m_bLookedEmpty) Release();
    m_bLookedEmpty = m_pending.empty();
  }
  const size_t n = std::min(count, m_pending.size());
  std::copy_n(m_pending.begin(), n, buffer);
  m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
  return n;
}

CFuzzManualTime::CFuzzManualTime() { CClock::Get().SetManual(true); }
CFuzzManualTime::~CFuzzManualTime() { CClock::Get().SetManual(false); }

namespace {
class CFuzzHidPort : public CHidReportPort {
public:
  explicit CFuzzHidPort(CFuzzReplies& replies) : m_replies(replies) {}
  int Write(std::span<const uint8_t> report) override {
    m_replies.Release();
    return static_cast<int>(report.size());
  }
  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    if (buffer.size() < 2) return 0;
    // Byte 0 is kept for the data count: with 100 bytes pending, a 64-byte buffer gets 63 of them,
    // the call returns 64 and 37 stay for the next report.
    const size_t n = m_replies.Read(buffer.data() + 1, std::min(buffer.size() - 1, kMaxDataPerReport), timeoutMs);
    if (n == 0) return 0;
    buffer[0] = static_cast<uint8_t>(n);
    return static_cast<int>(n + 1);
  }
  int SetFeature(std::span<const uint8_t> report) override {
    if (report.empty()) return -1;
    if (report[0] == kReportConfig) m_config.assign(report.begin(), report.end());
    // Only pending bytes are dropped; replies not yet released stay in the input.
    if (report[0] == kReportPurge && report.size() > 1 && (report[1] & 0x02)) m_replies.Purge();
    return static_cast<int>(report.size());
  }
  int GetFeature(std::span<uint8_t> report) override {
    if (report.size() < 9) return -1;
    if (report[0] == kReportConfig && m_config.size() == 9) {
      std::copy(m_config.begin(), m_config.end(), report.begin());
      return 9;
    }
    if (report[0] == kReportStatus) {
      // The count goes out high byte first, so 300 pending bytes read as 0x01, 0x2C. The cap keeps
      // a longer queue from wrapping to a small number.
      const size_t rx = std::min<size_t>(m_replies.Pending(), 0xFFFF);
      const std::array<uint8_t, 7> status{kReportStatus, 0, 0, uint8_t(rx >> 8), uint8_t(rx), 0, 0};
      std::copy(status.begin(), status.end(), report.begin());
      return 7;
    }
    return -1;
  }

private:
  CFuzzReplies& m_replies;
  std::vector<uint8_t> m_config;
};

class CFuzzSiPort : public CSiPort {
public:
  explicit CFuzzSiPort(CFuzzReplies& replies) : m_replies(replies) {}
  int Write(std::span<const uint8_t> bytes, int) override {
    m_replies.Release();
    return static_cast<int>(bytes.size());
  }
  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    return static_cast<int>(m_replies.Read(buffer.data(), buffer.size(), timeoutMs, true));
  }
  bool Purge(bool, bool receive) override {
    if (receive) m_replies.Purge();
    return true;
  }
  bool SetBaudRate(uint32_t) override { return true; }
  bool SetLineControl(uint16_t) override { return true; }
  bool SetFlowControl(const SI_FLOW_CONTROL&) override { return true; }

private:
  CFuzzReplies& m_replies;
};
}  // namespace

CFuzzHidBackend::CFuzzHidBackend(std::span<const uint8_t> input) : m_replies(input) { SetHidBackend(this); }
// The body runs before the members are destroyed, so the backend is unregistered while its queue
// and the manual time still exist.
CFuzzHidBackend::~CFuzzHidBackend() { SetHidBackend(nullptr); }

std::optional<std::vector<HID_DEVICE_ENTRY>> CFuzzHidBackend::Enumerate(uint16_t, uint16_t) {
  return std::vector<HID_DEVICE_ENTRY>{{"fuzz", QStringLiteral("FUZZ0001")}};
}

std::unique_ptr<CHidReportPort> CFuzzHidBackend::Open(const std::string&) {
  return std::make_unique<CFuzzHidPort>(m_replies);
}

CFuzzSiBackend::CFuzzSiBackend(std::span<const uint8_t> input) : m_replies(input) { SetSiBackend(this); }
CFuzzSiBackend::~CFuzzSiBackend() { SetSiBackend(nullptr); }

std::optional<std::vector<SI_DEVICE_ENTRY>> CFuzzSiBackend::Enumerate() {
  SI_DEVICE_ENTRY entry;
  entry.path = "fuzz";
  entry.vendorId = 0x10C4;
  entry.productId = 0xEA61;
  entry.serial = "381926";
  entry.description = "USB pressure sensor";
  return std::vector<SI_DEVICE_ENTRY>{entry};
}

std::unique_ptr<CSiPort> CFuzzSiBackend::Open(const std::string&) { return std::make_unique<CFuzzSiPort>(m_replies); }
