#pragma once
// What the fuzz targets of the device classes share: the input's leading bytes as the
// operation and its arguments, the rest as the instrument's replies (FuzzLink.h), and a device
// object opened on the fuzzed bridge.
#include <cstddef>
#include <cstdint>
#include <span>

#include "devices/USB/CHIDDevice.h"

// The first `count` bytes of the input as arguments (0 where the input is shorter), the rest
// as replies.
struct FUZZCALL {
  FUZZCALL(const std::uint8_t* data, std::size_t size, std::size_t count)
      : args(data, size < count ? size : count), replies(data + args.size(), size - args.size()) {}
  std::uint8_t Arg(std::size_t i) const { return i < args.size() ? args[i] : 0; }
  std::uint32_t Arg16(std::size_t i) const { return Arg(i) | std::uint32_t(Arg(i + 1)) << 8; }
  std::span<const std::uint8_t> args;
  std::span<const std::uint8_t> replies;
};

// Opens `device` on the fuzzed bridge (a CFuzzHidBackend must be installed).
inline bool OpenOnFuzzBridge(CHIDDevice& device) {
  device.m_nTransport = TRANSPORT_HID;
  return device.Open(0, 0x10C4, 0xEA80);
}
