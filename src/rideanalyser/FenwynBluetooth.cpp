#include "rideanalyser/FenwynBluetooth.h"

#include "core/LanguageStrings.h"
#include "platform/Endian.h"
#include "rideanalyser/CGKDevice.h"

namespace {
constexpr uint8_t kBluetoothCR = 0x0D;
}  // namespace

bool WriteFenwynHwOption(CGKDevice& device, uint32_t option) {
  if (!device.ClearInput()) return false;
  // Request: offset 0..12 "set_hwoption=", 13..16 the word little-endian, 17 CR. The word is
  // binary, so zero bytes are sent as they are.
  uint8_t request[18] = {'s', 'e', 't', '_', 'h', 'w', 'o', 'p', 't', 'i', 'o', 'n', '='};
  endian::StoreU32LE(request + 13, option);
  request[17] = kBluetoothCR;
  device.Write(request, static_cast<int>(sizeof request), false);
  // A lost or cut command shows as a missing answer.
  if (!device.WaitQueued(5, CGKDevice::kAnswerPolls, CGKDevice::kAnswerPollMs)) return false;
  uint8_t echo[5];
  return device.ReadExactly(echo, 5) && echo[4] == kBluetoothCR && endian::LoadU32LE(echo) == option;
}

FENWYNBLUETOOTH DisableFenwynBluetooth(CGKDevice& device, int port) {
  if (!device.Open(port) || !device.Configure(CGKDevice::kBaudRate, 0, 0, 0, 0, false))
    return FENWYNBLUETOOTH::ConnectFailed;
  uint32_t option = 0;
  if (!device.GetHwOption(option)) return FENWYNBLUETOOTH::ReadFailed;
  const uint32_t wanted = option & ~kFenwynBluetoothBit;
  if (!WriteFenwynHwOption(device, wanted)) return FENWYNBLUETOOTH::WriteFailed;
  // The echo only shows that the device heard the word; the word read back shows that it
  // kept it.
  uint32_t kept = 0;
  if (!device.GetHwOption(kept)) return FENWYNBLUETOOTH::ReadFailed;
  if (kept != wanted) return FENWYNBLUETOOTH::WriteFailed;
  return FENWYNBLUETOOTH::Disabled;
}

QString FenwynBluetoothText(FENWYNBLUETOOTH result) {
  switch (result) {
    case FENWYNBLUETOOTH::Disabled: return UiTextOfId(1192);
    case FENWYNBLUETOOTH::ConnectFailed: return UiTextOfId(1121);
    case FENWYNBLUETOOTH::ReadFailed: return UiTextOfId(1193);
    case FENWYNBLUETOOTH::WriteFailed: break;
  }
  return UiTextOfId(1194);
}
