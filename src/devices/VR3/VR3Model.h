#pragma once
// What sets the instruments of the acceleration-device family apart on the link: USB ids,
// identification texts and the profile key of the remembered Bluetooth port. One entry per
// instrument; the device classes branch on nothing else.
#include <cstdint>

struct VR3MODEL {
  uint16_t wVendorId;
  uint16_t wProductId;
  const char* szManufacturer;
  const char* szProduct;
  const char* szArticleNumber;
  const char* szBluetoothKey;  // key in the profile section "Bluetooth"
  int nFirmwareImage;          // number of the firmware image file ("<number>.hex")
};

enum VR3MODELID : int {
  VR3MODEL_VR3 = 0,  // the ride-quality acceleration recorder
  VR3MODEL_KL2 = 1,  // the sensor unit of the lift inspection system
};

inline constexpr VR3MODEL g_VR3Models[] = {
    {0x10C4, 0x8982, "Korvane", "Acceleration sensor", "619273", "VR3", 354},
    {0x10C4, 0x8A79, "Korvane testing systems GmbH", "Acceleration sensor KL2", "738415", "KL2", 355},
};

// The entry of the instrument with this product id; the acceleration device for any other.
inline constexpr const VR3MODEL& VR3ModelOfProduct(uint16_t productId) {
  for (const VR3MODEL& model : g_VR3Models)
    if (model.wProductId == productId) return model;
  return g_VR3Models[VR3MODEL_VR3];
}
