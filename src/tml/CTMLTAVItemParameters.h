#pragma once
// The record "Parameters": the load device's parameter block (TAVParameters.h).
// Payload: the 286 block bytes, then the uint16 byte sum of those bytes (wrapping), low
// byte first; 288 bytes. A block whose sum does not match is not taken.
#include <QString>

#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"
#include "tml/TAVParameters.h"

class CTMLTAVItemParameters : public CTMLItem {
public:
  static constexpr int kBlockLength = 286;
  // The part of the block that Decode copies into the image; the rest stays in the payload.
  static constexpr int kDecodedLength = 268;

  CTMLTAVItemParameters() : CTMLItem("Parameters") {}

  // Valid when the payload holds the block and its sum and the sum matches; block bytes
  // 0..267 are copied into the image. A failed Decode leaves the image as it was.
  bool Decode() override;
  // The image becomes `block`, its sum field the byte sum of the first block bytes, and
  // the payload the block bytes (in the image's order) followed by the sum. Valid.
  bool SetParameters(const TAVPARAMETERS& block);

  // Last calibration (block bytes 261..263: day, month, year - 2000), midnight. An invalid
  // item gives the date 0; bytes that form no date give an invalid date.
  COleDateTime GetCalibDate() const;
  // Production date (block bytes 264..266), the same way.
  COleDateTime GetProductionDate() const;
  // Whether the item is valid and the flag word has any bit of `mask`.
  bool HasFlag(std::uint32_t mask) const noexcept;
  // The six serial bytes as 12 upper-case hexadecimal digits with a blank after the fourth
  // ("0002 0A1B2C3D"); empty when the item is invalid.
  QString GetSerialText() const;
  // The character table the device writes its texts in (block byte 0).
  int GetCharTable() const noexcept { return m_Block.data[TAVPARAMETERS::kCharTable]; }

  // Six serial bytes as "%02X%02X %02X%02X%02X%02X" (13 characters).
  static QString FormatSerial(const std::uint8_t* serial);
  // The 16-bit wrapping byte sum of `data`.
  static std::uint16_t ByteSum(const std::uint8_t* data, std::size_t size) noexcept;

  TAVPARAMETERS m_Block;
  int m_nBlockLength = kBlockLength;

private:
  COleDateTime DateAt(int offset) const;
  std::size_t BlockLength() const noexcept;
};
