#pragma once
// The record "Parameters" of the inspection-system test file: the test-control unit's
// parameter block (DOVPARAMETERS.h) followed by its checksum, 1556 bytes:
//   0..1553   the block in its stored form
//   1554..1555 uint16 little-endian: the bitwise complement of the 16-bit sum of bytes 0..1553
// A record with fewer bytes or a wrong checksum stays invalid. The payload is written as
// it was read, so an unchanged record goes back to the file byte for byte.
#include <QString>

#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"
#include "tml/DOVParameters.h"

class CTMLDOVItemParameters : public CTMLItem {
public:
  static constexpr std::uint32_t kRecordSize = 1556;

  CTMLDOVItemParameters() : CTMLItem("Parameters") {}

  // Checks the length and the checksum and fills m_Parameters; valid when both hold.
  bool Decode() override;
  // Builds the 1556-byte payload with its checksum from `parameters`; valid. False, the
  // item left invalid, when no buffer can be had.
  bool SetParameters(const DOVPARAMETERS& parameters);
  // Writes `standard` into byte 223 of the payload as read and its checksum anew, every other
  // byte (also any behind the 1556) as it was. False, nothing changed, when not valid.
  bool SetStandardCode(std::uint8_t standard);

  // The six serial bytes as 12 hexadecimal digits, a blank after the fourth
  // ("0A1B 2C3D4E5F"); empty when not valid.
  QString GetSerialText() const;
  // Byte 222: 0 metric, 1 imperial; -1 when not valid.
  int GetUnitSystem() const noexcept { return m_bValid ? m_Parameters.byUnitSystem : -1; }
  // Byte 223: the standard code (NadrCodes.h); -1 when not valid.
  int GetStandard() const noexcept { return m_bValid ? m_Parameters.byStandard : -1; }
  // The keyboard layout of the device character tables that the unit's typed texts use:
  // the character-set code, except that the codes 2 and 3 stand for the layouts 12 and 4.
  // The code itself stays as stored. 0 when not valid.
  int GetCharLayout() const noexcept;
  // Last calibration and production date at 00:00 (2000 + year byte); an impossible day or
  // month gives an invalid value. Invalid when the item is not valid.
  COleDateTime GetCalibDate() const noexcept;
  COleDateTime GetProdDate() const noexcept;
  // Whether the option word selects the two-year calibration interval.
  bool HasTwoYearCalibration() const noexcept {
    return m_bValid && (m_Parameters.nOptions & kDOVOptionTwoYearCalibration) != 0;
  }

  // The stored character-set codes that name another layout.
  static int CharLayoutOfCode(std::uint8_t code) noexcept;

  DOVPARAMETERS m_Parameters;
  std::uint16_t m_wChecksum = 0;
};
