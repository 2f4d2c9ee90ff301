#pragma once
// The record "Parameters" of the acceleration-device file: the recorder's calibration block
// (VR3ConfigBlock.h) with its byte sum, and the conversion of raw counts to m/s^2.
#include <QString>

#include "platform/COleDateTime.h"
#include "tml/CTMLItem.h"
#include "tml/VR3ConfigBlock.h"

class CTMLVR3ItemParameters : public CTMLItem {
public:
  static constexpr double kGravity = 9.80665;

  CTMLVR3ItemParameters();

  // Invalid when the payload is shorter than 191 bytes or its sum is wrong; the fields
  // come from the first 191 bytes. A first axis element of 0 stands for the identity
  // matrix and a gain of 0 for 1.
  bool Decode() override;
  // Builds the 191-byte payload from the block with its sum (the stored wChecksum is
  // ignored); the fields then read as Decode would read them back. Valid.
  bool SetParameters(VR3CONFIGBLOCK block);

  // Acceleration in m/s^2 of `axis` from the raw counts of channels 0..3:
  //   c_k = (r_k - wOffset[k]) x 2 x 9.80665 / wGain[k]
  // axis 3: c_3, minus 9.80665 unless `raw`; axes 0..2: c_axis when `raw`, otherwise the
  // axis matrix row applied to (c_0, c_1, c_2), minus 9.80665 for Z (axis 2).
  // 0 when the item is not valid or the axis is above 3.
  double RawToAcceleration(std::uint8_t axis, std::uint16_t r0, std::uint16_t r1, std::uint16_t r2,
                           std::uint16_t r3, bool raw) const noexcept;

  // The serial as 12 hexadecimal digits with a blank after the fourth ("0036 01020304");
  // empty when not valid.
  QString GetSerialText() const;
  // Calibration and production dates (0:00); the zero date when not valid; an invalid
  // value when the block's bytes are no date.
  COleDateTime GetCalibDate() const noexcept;
  COleDateTime GetProdDate() const noexcept;
  // The device type after the serial fix-up (FixedDeviceType); all bits set when not valid.
  std::uint32_t GetDeviceType() const noexcept;
  // Stores the fixed device type in the block.
  void ApplyDeviceTypeFixup() noexcept { m_Block.byDeviceType = FixedDeviceType(m_Block); }
  // Recorders with a serial beginning 00 36 carry their type in the third serial byte:
  // 01 is the recorder (0), 00 its older model (1); any other value keeps the stored type.
  static std::uint8_t FixedDeviceType(const VR3CONFIGBLOCK& block) noexcept;

  VR3CONFIGBLOCK m_Block;

private:
  void NormalizeForUse() noexcept;
};
