/*
 * Passes a modem-line request to the device attached at a terminal's path, and tells a path
 * without a device apart from a device that is unplugged.
 */
#include "sim/CSimSerialLines.h"

void CSimSerialLines::Attach(const std::string& path, ISimModemLineDevice* device) {
  std::lock_guard lock(m_lock);
  // Attaching to a path already in use replaces the earlier device.
  m_devices[path] = device;
}

void CSimSerialLines::Detach(const std::string& path) {
  std::lock_guard lock(m_lock);
  m_devices.erase(path);
}

std::pair<simwire::LINEANSWER, uint32_t> CSimSerialLines::Apply(const std::string& path, simwire::LINEACTION action,
                                                                 uint32_t bits) {
  std::lock_guard lock(m_lock);
  const auto found = m_devices.find(path);
  if (found == m_devices.end()) return {simwire::LINES_NOT_SIMULATED, 0};
  const std::optional<uint32_t> lines = found->second->Lines(action, bits);
  if (!lines) return {simwire::LINES_UNPLUGGED, 0};
  return {simwire::LINES_DONE, *lines};
}
