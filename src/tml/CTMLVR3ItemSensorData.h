#pragma once
// The records "Sensordatax", "Sensordatay", "Sensordataz" and "SensordataZ" of the
// acceleration-device file: the recorder's sensor data, carried through unchanged.
#include "tml/CTMLItem.h"

class CTMLVR3ItemSensorData : public CTMLItem {
public:
  explicit CTMLVR3ItemSensorData(std::string_view tag) : CTMLItem(tag) {}

  // The payload is kept as it is; valid.
  bool Decode() override {
    m_bValid = true;
    return true;
  }
};
