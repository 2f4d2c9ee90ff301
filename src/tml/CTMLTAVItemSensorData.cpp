/*
 * Converts the twelve sensor entries between their stored bytes and m_Sensors, and turns single
 * entries into texts and dates for display. DecodeEntry and EncodeEntry must mirror each other
 * byte for byte, or a written record would read back differently. Access to a single entry goes
 * through Has, which tests validity and the index before the array is touched.
 */
#include "tml/CTMLTAVItemSensorData.h"

#include <cstring>

#include "core/LanguageStrings.h"
#include "tml/CTMLTAVItemParameters.h"

namespace {
constexpr int kUnknownTypeText = 156;  // UI string id

// Entry bytes 0..13 as stored, 14..15 the int16 high byte first.
void DecodeEntry(const std::uint8_t* p, TAVSENSORENTRY& e) noexcept {
  std::memcpy(e.bySerial, p, TAVSENSORENTRY::kSerialSize);
  e.byCalibDay = p[6];
  e.byCalibMonth = p[7];
  e.byCalibYear = p[8];
  e.byParameter = p[9];
  e.byType = p[10];
  e.byActive = p[11];
  e.byFlag = p[12];
  e.byReserved = p[13];
  // The bytes 0x01, 0x2C give 300; 0xFF, 0xFE give 65534, which the cast turns into -2.
  e.nValue = static_cast<std::int16_t>((p[14] << 8) | p[15]);
}

void EncodeEntry(const TAVSENSORENTRY& e, std::uint8_t* p) noexcept {
  std::memcpy(p, e.bySerial, TAVSENSORENTRY::kSerialSize);
  p[6] = e.byCalibDay;
  p[7] = e.byCalibMonth;
  p[8] = e.byCalibYear;
  p[9] = e.byParameter;
  p[10] = e.byType;
  p[11] = e.byActive;
  p[12] = e.byFlag;
  p[13] = e.byReserved;
  // Going through the unsigned type splits negative values by their bit pattern: -2 becomes
  // 0xFFFE, stored as 0xFF, 0xFE.
  const auto value = static_cast<std::uint16_t>(e.nValue);
  p[14] = static_cast<std::uint8_t>(value >> 8);
  p[15] = static_cast<std::uint8_t>(value);
}
}  // namespace

bool CTMLTAVItemSensorData::Decode() {
  m_bValid = false;
  // The length is tested before the loop, so the entries are replaced all together or not at all.
  if (!m_pData || m_nLength < kLength) return false;
  for (int i = 0; i < kChannels; ++i) DecodeEntry(m_pData.get() + i * TAVSENSORENTRY::kSize, m_Sensors[i]);
  m_bValid = true;
  return true;
}

bool CTMLTAVItemSensorData::SetSensorData(const std::array<TAVSENSORENTRY, kChannels>& sensors) {
  if (!SetLength(kLength)) return false;
  m_Sensors = sensors;
  for (int i = 0; i < kChannels; ++i) EncodeEntry(m_Sensors[i], m_pData.get() + i * TAVSENSORENTRY::kSize);
  m_bValid = true;
  return true;
}

int CTMLTAVItemSensorData::GetSensorCount() const noexcept {
  int count = 0;
  // Since the valid flag plays no part, a failed Decode still leaves the count of the earlier
  // entries.
  for (const TAVSENSORENTRY& e : m_Sensors) count += e.byActive != 0 ? 1 : 0;
  return count;
}

TAVSENSORENTRY CTMLTAVItemSensorData::GetSensor(int i) const noexcept { return Has(i) ? m_Sensors[i] : TAVSENSORENTRY{}; }

QString CTMLTAVItemSensorData::GetSensorTypeName(int i) const {
  if (!Has(i)) return QString();
  // The position in the table is the type code, so new names belong at the end. The null at 0 is
  // not reached, as the test below starts at 1.
  static constexpr const char* kTypes[] = {nullptr, "QJX1", "QJX2", "QJX-XL", "QJX-XL", "QJX-Belt",
                                           "QJ(X)2000", "QJ1", "CKL1", "CKL1 Input"};
  const int type = m_Sensors[i].byType;
  if (type >= 1 && type < static_cast<int>(std::size(kTypes))) return QString::fromLatin1(kTypes[type]);
  return UiTextOfId(kUnknownTypeText);
}

QString CTMLTAVItemSensorData::GetSensorSerialText(int i) const {
  return Has(i) ? CTMLTAVItemParameters::FormatSerial(m_Sensors[i].bySerial) : QString();
}

COleDateTime CTMLTAVItemSensorData::GetCalibDate(int i) const {
  if (!Has(i)) return COleDateTime();
  COleDateTime date;
  date.SetDate(2000 + m_Sensors[i].byCalibYear, m_Sensors[i].byCalibMonth, m_Sensors[i].byCalibDay);
  return date;
}
