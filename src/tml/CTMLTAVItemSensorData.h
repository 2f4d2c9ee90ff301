#pragma once
// The record "Sensordata": the sensors on the load device's twelve channels, twelve
// entries of 16 bytes in channel order (TAVSensorEntry.h), 192 bytes. The int16 at entry
// bytes 14..15 is stored high byte first.
//
// Sensor type codes: 1 "QJX1", 2 "QJX2", 3 and 4 "QJX-XL", 5 "QJX-Belt", 6 "QJ(X)2000",
// 7 "QJ1", 8 "CKL1", 9 "CKL1 Input"; any other code is "unknown" (UI string 156).
#include <QString>

#include <array>

#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"
#include "tml/TAVSensorEntry.h"

class CTMLTAVItemSensorData : public CTMLItem {
public:
  static constexpr int kChannels = 12;
  static constexpr std::uint32_t kLength = kChannels * TAVSENSORENTRY::kSize;

  CTMLTAVItemSensorData() : CTMLItem("Sensordata") {}

  // Valid when the payload holds the twelve entries; a short one leaves the entries as
  // they were.
  bool Decode() override;
  // The entries and the 192-byte payload become `sensors`. Valid.
  bool SetSensorData(const std::array<TAVSENSORENTRY, kChannels>& sensors);

  // Entries whose active byte is set, whether or not the item is valid.
  int GetSensorCount() const noexcept;
  // Entry i; an all-zero entry when invalid or i is outside 0..11.
  TAVSENSORENTRY GetSensor(int i) const noexcept;
  // Text of entry i's type code; empty when invalid or i is outside 0..11.
  QString GetSensorTypeName(int i) const;
  // Entry i's serial as 12 hexadecimal digits with a blank after the fourth; empty when
  // invalid or i is outside 0..11.
  QString GetSensorSerialText(int i) const;
  // Entry i's calibration date (bytes 6..8), midnight; the date 0 when invalid or i is
  // outside 0..11, an invalid date when the bytes form none.
  COleDateTime GetCalibDate(int i) const;

  std::array<TAVSENSORENTRY, kChannels> m_Sensors{};

private:
  bool Has(int i) const noexcept { return m_bValid && i >= 0 && i < kChannels; }
};
