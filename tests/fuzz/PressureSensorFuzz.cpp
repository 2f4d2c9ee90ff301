// Fuzz target for the replies of the USB pressure sensor: register pairs, the info and version
// replies, the dates and serial number made from registers, and the frames of its pressure
// stream. Byte 0 picks what is asked; the rest are the replies (FuzzLink.h).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "FuzzDevice.h"
#include "FuzzLink.h"
#include "devices/BQ1/CBQ1Device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FUZZCALL call(data, size, 1);
  CFuzzSiBackend bus(call.replies);
  CBQ1Device sensor;
  switch (call.Arg(0) % 7) {
    case 0: (void)sensor.GetFirmwareVersion(); break;
    case 1: (void)sensor.GetProductionDate().GetStatus(); break;
    case 2: (void)sensor.GetCalibrationDate().GetStatus(); break;
    case 3: (void)sensor.GetSerialNumber(); break;
    case 4: {
      const float pressure = sensor.ReadPressure();
      if (std::isnan(pressure)) __builtin_trap();
      break;
    }
    case 5:
      if (sensor.Open(sensor.FindDevice())) {
        std::uint8_t a = 0, b = 0;
        (void)sensor.ReadRegisterPair(2, 3, a, b);
      }
      break;
    default:
      if (sensor.Open(sensor.FindDevice()) && sensor.StartMeasurement()) (void)sensor.StopMeasurement();
      break;
  }
  return 0;
}
