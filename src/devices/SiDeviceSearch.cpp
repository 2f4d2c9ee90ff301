/*
 * Walks the USBXpress device indexes upwards, skips a device whose serial string cannot be read,
 * and stops at the first string the caller's predicate accepts.
 */
#include "devices/SiDeviceSearch.h"

#include "platform/SiUSBXp.h"

int FindSiDeviceBySerial(const std::function<bool(const std::string&)>& matches, std::string* serial) {
  uint32_t count = 0;
  if (SI_GetNumDevices(&count) != SI_SUCCESS) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    std::string text;
    if (SI_GetProductString(i, &text, SI_RETURN_SERIAL_NUMBER) != SI_SUCCESS) continue;
    if (!matches(text)) continue;
    if (serial) *serial = std::move(text);
    return static_cast<int>(i);
  }
  return -1;
}
