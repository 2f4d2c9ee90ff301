#pragma once
// HID access through hidapi over the kernel's hidraw devices.
#include "platform/CHidBackend.h"

class CHidapiBackend : public CHidBackend {
public:
  CHidapiBackend();
  ~CHidapiBackend() override;
  std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t vendorId, uint16_t productId) override;
  std::unique_ptr<CHidReportPort> Open(const std::string& path) override;

private:
  bool m_bInitialised = false;
};
