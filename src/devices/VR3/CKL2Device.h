#pragma once
// The sensor unit of the lift inspection system: the acceleration device's protocol with
// the unit's own USB identity and its own remembered Bluetooth port.
#include "devices/VR3/CVR3Device.h"

class CKL2Device : public CVR3Device {
public:
  CKL2Device();
  ~CKL2Device() override;
};
