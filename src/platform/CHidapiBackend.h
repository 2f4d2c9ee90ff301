#pragma once
// HID access through hidapi over the kernel's hidraw devices. Safe from any thread: hidapi
// itself is not, so the backend serialises its calls (see CHidapiBackend.cpp).
#include "platform/CHidBackend.h"

class CHidapiBackend : public CHidBackend {
public:
  std::optional<std::vector<HID_DEVICE_ENTRY>> Enumerate(uint16_t vendorId, uint16_t productId) override;
  std::unique_ptr<CHidReportPort> Open(const std::string& path) override;
};
