#include "platform/CHidapiBackend.h"

#include <hidapi/hidapi.h>

#include <cwchar>
#include <mutex>

namespace {
// hidapi keeps state of the whole process (its start-up, its last error) that hid_init,
// hid_enumerate and hid_open_path change without a lock of their own; two threads searching
// at once free the same error text twice. So the library is started once per process and
// every call that lists, opens or closes devices holds this object's lock. Calls on one open
// device touch only that device and hold the device's own lock instead, so a read waiting on
// one bridge never stalls another page's device search.
class CHidapiLibrary {
public:
  static CHidapiLibrary& Get() {
    static CHidapiLibrary library;
    return library;
  }
  CHidapiLibrary(const CHidapiLibrary&) = delete;
  CHidapiLibrary& operator=(const CHidapiLibrary&) = delete;

  std::mutex& Lock() { return m_lock; }
  bool Started() const { return m_bStarted; }

private:
  CHidapiLibrary() : m_bStarted(hid_init() == 0) {}
  ~CHidapiLibrary() {
    std::lock_guard lock(m_lock);
    if (m_bStarted) hid_exit();
  }

  std::mutex m_lock;
  const bool m_bStarted;
};

class CHidapiPort : public CHidReportPort {
public:
  explicit CHidapiPort(hid_device* device) : m_pDevice(device) {}
  ~CHidapiPort() override {
    std::lock_guard lock(CHidapiLibrary::Get().Lock());
    hid_close(m_pDevice);
  }

  int Write(std::span<const uint8_t> report) override {
    std::lock_guard lock(m_lock);
    return hid_write(m_pDevice, report.data(), report.size());
  }
  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    std::lock_guard lock(m_lock);
    return hid_read_timeout(m_pDevice, buffer.data(), buffer.size(), timeoutMs);
  }
  int SetFeature(std::span<const uint8_t> report) override {
    std::lock_guard lock(m_lock);
    return hid_send_feature_report(m_pDevice, report.data(), report.size());
  }
  int GetFeature(std::span<uint8_t> report) override {
    std::lock_guard lock(m_lock);
    return hid_get_feature_report(m_pDevice, report.data(), report.size());
  }

private:
  std::mutex m_lock;  // one call on the device at a time
  hid_device* m_pDevice;
};
}  // namespace

std::optional<std::vector<HID_DEVICE_ENTRY>> CHidapiBackend::Enumerate(uint16_t vendorId, uint16_t productId) {
  CHidapiLibrary& library = CHidapiLibrary::Get();
  if (!library.Started()) return std::nullopt;
  std::vector<HID_DEVICE_ENTRY> entries;
  std::lock_guard lock(library.Lock());
  hid_device_info* list = hid_enumerate(vendorId, productId);
  for (hid_device_info* info = list; info; info = info->next) {
    if (!info->path) continue;
    HID_DEVICE_ENTRY entry;
    entry.path = info->path;
    if (info->serial_number)
      entry.serial = QString::fromWCharArray(info->serial_number, static_cast<qsizetype>(std::wcslen(info->serial_number)));
    entries.push_back(std::move(entry));
  }
  hid_free_enumeration(list);
  return entries;
}

std::unique_ptr<CHidReportPort> CHidapiBackend::Open(const std::string& path) {
  CHidapiLibrary& library = CHidapiLibrary::Get();
  if (!library.Started()) return nullptr;
  std::lock_guard lock(library.Lock());
  hid_device* device = hid_open_path(path.c_str());
  if (!device) return nullptr;
  return std::make_unique<CHidapiPort>(device);
}
