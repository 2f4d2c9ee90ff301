// Fuzz target for the replies the instruments' classes read their identity and settings from:
// version bytes, parameter blocks with their checksums, the channel table and the status of
// the load device, the test-control unit and the acceleration device and sensor unit; every
// value the pages show is then read from what came. Byte 0 picks the instrument and what is
// asked; the rest are the replies (FuzzLink.h).
#include <cstddef>
#include <cstdint>

#include "FuzzDevice.h"
#include "FuzzLink.h"
#include "devices/TAV/CDOVDevice.h"
#include "devices/TAV/CTAVDevice.h"
#include "devices/VR3/CKL2Device.h"
#include "devices/VR3/CVR3Device.h"

namespace {
void ShowLoadDevice(CTAVDevice& device) {
  (void)device.GetDeviceIdText();
  (void)device.GetCalibrationDate().isValid();
  (void)device.GetMemorySize();
  (void)device.GetBatteryCapacity();
  (void)device.VerifyParameterChecksum();
}

void AskLoadDevice(CTAVDevice& device, std::uint8_t what) {
  switch (what % 6) {
    case 0: (void)device.GetVersion(); break;
    case 1: (void)device.GetVersionText(); break;
    case 2: (void)device.ReadParameters(); break;
    case 3: (void)device.ReadChannelTable(); break;
    case 4: (void)device.GetStatus(); break;
    default: (void)device.EnterFileSystemMode(); break;
  }
  ShowLoadDevice(device);
}

void AskAccelerationDevice(CVR3Device& device, std::uint8_t what) {
  switch (what % 4) {
    case 0: (void)device.GetVersion(); break;
    case 1: (void)device.ReadParameters(); break;
    case 2: (void)device.GetStatus(); break;
    default: (void)device.EnterFileSystemMode(); break;
  }
  (void)device.GetDeviceIdText();
  (void)device.HasTwoYearCalibration();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FUZZCALL call(data, size, 1);
  CFuzzHidBackend bridge(call.replies);
  const std::uint8_t pick = call.Arg(0);
  switch (pick % 4) {
    case 0: {
      CTAVDevice device;
      if (OpenOnFuzzBridge(device)) AskLoadDevice(device, pick / 4);
      break;
    }
    case 1: {
      CDOVDevice device;
      if (OpenOnFuzzBridge(device)) AskLoadDevice(device, pick / 4);
      break;
    }
    case 2: {
      CVR3Device device;
      if (OpenOnFuzzBridge(device)) AskAccelerationDevice(device, pick / 4);
      break;
    }
    default: {
      CKL2Device device;
      if (OpenOnFuzzBridge(device)) AskAccelerationDevice(device, pick / 4);
      break;
    }
  }
  return 0;
}
