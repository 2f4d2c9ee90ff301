#include "platform/CHidapiBackend.h"

#include <hidapi/hidapi.h>

#include <cwchar>

namespace {
class CHidapiPort : public CHidReportPort {
public:
  explicit CHidapiPort(hid_device* device) : m_pDevice(device) {}
  ~CHidapiPort() override { hid_close(m_pDevice); }

  int Write(std::span<const uint8_t> report) override {
    return hid_write(m_pDevice, report.data(), report.size());
  }
  int Read(std::span<uint8_t> buffer, int timeoutMs) override {
    return hid_read_timeout(m_pDevice, buffer.data(), buffer.size(), timeoutMs);
  }
  int SetFeature(std::span<const uint8_t> report) override {
    return hid_send_feature_report(m_pDevice, report.data(), report.size());
  }
  int GetFeature(std::span<uint8_t> report) override {
    return hid_get_feature_report(m_pDevice, report.data(), report.size());
  }

private:
  hid_device* m_pDevice;
};
}  // namespace

CHidapiBackend::CHidapiBackend() : m_bInitialised(hid_init() == 0) {}

CHidapiBackend::~CHidapiBackend() {
  if (m_bInitialised) hid_exit();
}

std::optional<std::vector<HID_DEVICE_ENTRY>> CHidapiBackend::Enumerate(uint16_t vendorId, uint16_t productId) {
  if (!m_bInitialised) return std::nullopt;
  std::vector<HID_DEVICE_ENTRY> entries;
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
  if (!m_bInitialised) return nullptr;
  hid_device* device = hid_open_path(path.c_str());
  if (!device) return nullptr;
  return std::make_unique<CHidapiPort>(device);
}
