#pragma once
// Switching off the ride analyser's Bluetooth function: read its hardware option word, clear
// bit 0x8 and write the word back, then read it once more to see that the device took it.
// The administration page runs this on a fresh port object and shows the outcome.
#include <QString>

#include <cstdint>

class CGKDevice;

enum class FENWYNBLUETOOTH {
  Disabled,       // the device holds the word without the Bluetooth bit
  ConnectFailed,  // the port could not be opened or set up
  ReadFailed,     // the option word could not be read (before or after the write)
  WriteFailed,    // the word was not written, not echoed, or not kept by the device
};

// The bit of the option word that switches the device's Bluetooth on.
inline constexpr uint32_t kFenwynBluetoothBit = 0x8;

// Runs the whole command on `device` (a closed port object) with serial port `port`. Stops at
// the first failure; the port stays open for the caller's port object to close.
FENWYNBLUETOOTH DisableFenwynBluetooth(CGKDevice& device, int port);

// Writes the option word: clears and drains queued input, sends "set_hwoption=", the word's
// four bytes least significant first, and CR, and expects the same four bytes and CR back.
bool WriteFenwynHwOption(CGKDevice& device, uint32_t option);

// The message text of an outcome.
QString FenwynBluetoothText(FENWYNBLUETOOTH result);
