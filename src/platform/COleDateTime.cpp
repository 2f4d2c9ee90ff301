/*
 * Converts between calendar fields and a count of days held in a double. SetDateTime checks the
 * fields and encodes them; Split decodes them again, and the field getters and ToQDateTime all go
 * through it. Both directions use whole days from 1970-01-01 in between, shifted by kEpochDays to
 * the 1899 origin. Nothing decoded is kept, so each getter repeats the whole calculation.
 */
#include "platform/COleDateTime.h"

#include <cmath>
#include <cstdint>

#include "platform/LocalZoneOfThread.h"

namespace {
// Days from 1970-01-01 of a proleptic Gregorian date, and back (civil calendar arithmetic).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
  // Years are counted from March, which puts the leap day last; January and February therefore
  // belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down by 399 first to get the
  // floor.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days since 1 March. For May the month index is 2 and (153 * 2 + 2) / 5 gives 61, the days of
  // March and April.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) noexcept {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Day 1460 is the leap day ending year 3: 1460 -
  // 1 = 1459 gives 3, where a plain division would give 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool IsLeap(int y) noexcept { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) noexcept {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

constexpr std::int64_t kEpochDays = -25569;  // 1899-12-30 counted from 1970-01-01
constexpr double kMinDate = -657434.0;        // 0100-01-01
constexpr double kMaxDate = 2958466.0;        // 10000-01-01, exclusive
}  // namespace

COleDateTime::COleDateTime(DATE dt) noexcept : m_dt(dt) {
  // Written as a negated range so that NaN, which fails every comparison, also becomes invalid.
  // The number itself stays in m_dt.
  if (!(dt >= kMinDate && dt < kMaxDate)) m_status = invalid;
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() { return FromQDateTime(LocalNow()); }

// A valid QDateTime with a year outside 100 to 9999 also comes back invalid, through SetDateTime.
COleDateTime COleDateTime::FromQDateTime(const QDateTime& dateTime) noexcept {
  COleDateTime value;
  if (!dateTime.isValid()) {
    value.m_status = invalid;
    return value;
  }
  const QDate d = dateTime.date();
  const QTime t = dateTime.time();
  value.SetDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
  return value;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept {
  // The month test must come before DaysInMonth, which uses the month as an array index unchecked.
  const bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                  day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                  second >= 0 && second <= 59;
  if (!ok) {
    // Only the status changes; m_dt keeps its earlier number.
    m_status = invalid;
    return 1;
  }
  const std::int64_t rel = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochDays;
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // The time is added to the magnitude, away from zero: 1899-12-28 18:00 has rel -2 and time 0.75,
  // giving -2.75.
  m_dt = rel >= 0 ? static_cast<double>(rel) + time : static_cast<double>(rel) - time;
  m_status = valid;
  return 0;
}

bool COleDateTime::Split(Fields& out) const noexcept {
  if (m_status != valid || !(m_dt >= kMinDate && m_dt < kMaxDate)) return false;
  const double whole = std::trunc(m_dt);
  // The fraction's size is the time whatever the sign: -2.75 gives 0.75, or 64800 seconds, which
  // is 18:00. Rounding absorbs the small error of a fraction stored in binary.
  std::int64_t seconds = std::llround(std::fabs(m_dt - whole) * 86400.0);
  std::int64_t days = kEpochDays + static_cast<std::int64_t>(whole);
  if (seconds >= 86400) {  // rounded up to the next midnight
    seconds -= 86400;
    // Forward for negative values too, as the time always runs forward within its day: 1.999999
    // rounds to 86400 seconds and becomes day 2, 00:00.
    days += 1;
  }
  CivilFromDays(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  // 1970-01-01 was a Thursday (5 when Sunday is 1).
  out.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
  return true;
}

// kError is -1, which no decoded field can be, so callers can tell it from a real value.
int COleDateTime::GetYear() const noexcept {
  Fields f{};
  return Split(f) ? f.year : kError;
}
int COleDateTime::GetMonth() const noexcept {
  Fields f{};
  return Split(f) ? f.month : kError;
}
int COleDateTime::GetDay() const noexcept {
  Fields f{};
  return Split(f) ? f.day : kError;
}
int COleDateTime::GetHour() const noexcept {
  Fields f{};
  return Split(f) ? f.hour : kError;
}
int COleDateTime::GetMinute() const noexcept {
  Fields f{};
  return Split(f) ? f.minute : kError;
}
int COleDateTime::GetSecond() const noexcept {
  Fields f{};
  return Split(f) ? f.second : kError;
}
int COleDateTime::GetDayOfWeek() const noexcept {
  Fields f{};
  return Split(f) ? f.dayOfWeek : kError;
}

QDateTime COleDateTime::ToQDateTime() const {
  Fields f{};
  if (!Split(f)) return QDateTime();
  return LocalDateTime(QDate(f.year, f.month, f.day), QTime(f.hour, f.minute, f.second));
}
