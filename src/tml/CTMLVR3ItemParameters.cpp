/*
 * Holds a recorder's calibration block and uses it to turn raw counts into accelerations, texts
 * and dates. Both ways of filling it end in Decode, which checks the payload and replaces zero
 * gains and an unset axis matrix. The conversions and getters depend on the valid flag it sets and
 * answer a neutral value without it.
 */
#include "tml/CTMLVR3ItemParameters.h"

#include <cstdio>

namespace {
void SetIdentity(VR3CONFIGBLOCK& block) noexcept {
  // Three rows of three, row after row; RawToAcceleration takes the row of an axis from element 3
  // x axis.
  block.fAxis = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

COleDateTime DateOf(const std::array<std::uint8_t, 3>& dmy) noexcept {
  COleDateTime date;
  date.SetDate(2000 + dmy[2], dmy[1], dmy[0]);
  return date;
}
}  // namespace

CTMLVR3ItemParameters::CTMLVR3ItemParameters() : CTMLItem("Parameters") {
  SetIdentity(m_Block);
  m_Block.wGain = {1, 1, 1, 1};
}

void CTMLVR3ItemParameters::NormalizeForUse() noexcept {
  if (m_Block.fAxis[0] == 0.0f) SetIdentity(m_Block);
  for (std::uint16_t& gain : m_Block.wGain) {
    if (gain == 0) gain = 1;
  }
}

bool CTMLVR3ItemParameters::Decode() {
  m_bValid = false;
  if (!m_pData) return false;
  VR3CONFIGBLOCK block;
  // Read into a local block, so a refused payload leaves the previous calibration in m_Block.
  if (!ReadVR3ConfigBlock(GetPayload(), block)) return false;
  m_Block = block;
  NormalizeForUse();
  m_bValid = true;
  return true;
}

bool CTMLVR3ItemParameters::SetParameters(VR3CONFIGBLOCK block) {
  if (!SetLength(VR3CONFIGBLOCK::kSize)) return false;
  WriteVR3ConfigBlock(block, std::span<std::uint8_t, VR3CONFIGBLOCK::kSize>(m_pData.get(), VR3CONFIGBLOCK::kSize));
  // Reading the new payload back takes it through the same checks and replacements as a loaded
  // one, while the payload itself keeps any zero gain it was given.
  return Decode();
}

double CTMLVR3ItemParameters::RawToAcceleration(std::uint8_t axis, std::uint16_t r0, std::uint16_t r1,
                                                std::uint16_t r2, std::uint16_t r3, bool raw) const noexcept {
  if (!m_bValid || axis > 3) return 0.0;
  const auto scaled = [this](int k, std::uint16_t r) {
    // Widened to signed 32 bits, since a count below the offset has to give a negative difference.
    const std::int32_t diff = static_cast<std::int32_t>(r) - static_cast<std::int32_t>(m_Block.wOffset[k]);
    // m_Block is public and can change after Decode, so a zero gain is caught here as well.
    const std::uint16_t gain = m_Block.wGain[k] == 0 ? 1 : m_Block.wGain[k];
    // With offset 1000 and gain 1000, a count of 1500 gives 500 x 2 x 9.80665 / 1000 = 9.80665.
    return static_cast<double>(diff) * 2.0 * kGravity / gain;
  };
  // Channel 3 stands alone: the axis matrix covers only channels 0..2.
  if (axis == 3) {
    const double a = scaled(3, r3);
    return raw ? a : a - kGravity;
  }
  const double c[3] = {scaled(0, r0), scaled(1, r1), scaled(2, r2)};
  if (raw) return c[axis];
  const float* row = &m_Block.fAxis[3u * axis];
  double a = double(row[0]) * c[0] + double(row[1]) * c[1] + double(row[2]) * c[2];
  if (axis == 2) a -= kGravity;
  return a;
}

QString CTMLVR3ItemParameters::GetSerialText() const {
  if (!m_bValid) return QString();
  const auto& s = m_Block.bySerial;
  // The text needs 12 digits, a blank and the closing zero, 14 bytes in all.
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X %02X%02X%02X%02X", s[0], s[1], s[2], s[3], s[4], s[5]);
  return QString::fromLatin1(text);
}

COleDateTime CTMLVR3ItemParameters::GetCalibDate() const noexcept {
  return m_bValid ? DateOf(m_Block.byCalibDate) : COleDateTime(0.0);
}

COleDateTime CTMLVR3ItemParameters::GetProdDate() const noexcept {
  return m_bValid ? DateOf(m_Block.byProdDate) : COleDateTime(0.0);
}

std::uint8_t CTMLVR3ItemParameters::FixedDeviceType(const VR3CONFIGBLOCK& block) noexcept {
  if (block.bySerial[0] == 0x00 && block.bySerial[1] == 0x36) {
    if (block.bySerial[2] == 0x01) return 0;
    if (block.bySerial[2] == 0x00) return 1;
  }
  return block.byDeviceType;
}

std::uint32_t CTMLVR3ItemParameters::GetDeviceType() const noexcept {
  // The stored type is a single byte, so the value for an invalid item cannot be mistaken for a
  // type.
  return m_bValid ? FixedDeviceType(m_Block) : 0xFFFFFFFFu;
}
