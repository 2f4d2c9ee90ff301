/*
 * Converts between twelve digit bytes and a date-time, two digits for each of six fields.
 */
#include "tml/CTMLVR3ItemDateTime.h"

bool CTMLVR3ItemDateTime::Decode() {
  m_bValid = false;
  if (!m_pData || m_nLength < kLength) return false;
  const std::uint8_t* b = m_pData.get();
  // Tens digit first: the bytes 2, 4 give 24, which as field 0 means the year 2024.
  const auto field = [b](int i) { return 10 * b[2 * i] + b[2 * i + 1]; };
  COleDateTime value;
  // Set through a local value, so a refused date leaves m_dtDateTime as it was.
  if (value.SetDateTime(2000 + field(0), field(1), field(2), field(3), field(4), field(5)) != 0) return false;
  m_dtDateTime = value;
  m_bValid = true;
  return true;
}

bool CTMLVR3ItemDateTime::SetDateTime(const COleDateTime& dateTime) {
  if (!dateTime.IsValid()) return false;
  const int year = dateTime.GetYear();
  // Two digits can only express the years 2000 to 2099.
  if (year < 2000 || year > 2099) return false;
  const int fields[6] = {year - 2000, dateTime.GetMonth(), dateTime.GetDay(),
                         dateTime.GetHour(), dateTime.GetMinute(), dateTime.GetSecond()};
  if (!SetLength(kLength)) return false;
  for (int i = 0; i < 6; ++i) {
    m_pData[2 * i] = static_cast<std::uint8_t>(fields[i] / 10);
    m_pData[2 * i + 1] = static_cast<std::uint8_t>(fields[i] % 10);
  }
  // Rebuilt from the six whole fields, so it holds what the payload can express and nothing below
  // a second.
  m_dtDateTime.SetDateTime(year, fields[1], fields[2], fields[3], fields[4], fields[5]);
  m_bValid = true;
  return true;
}
