#pragma once
// The framework's date-time value: a DATE (double days since 1899-12-30 00:00; the
// fraction is the time of day, also for negative values, where -1.25 is 1899-12-29 06:00)
// and a status. Files store it as the DATE followed by the int32 status.
#include <QDateTime>

#include <cstdint>

using DATE = double;

class COleDateTime {
public:
  enum DateTimeStatus : std::int32_t { valid = 0, invalid = 1, null = 2 };
  // Answer of the Get operations of a value that is not valid.
  static constexpr int kError = -1;

  COleDateTime() noexcept = default;
  COleDateTime(DATE dt) noexcept;  // NOLINT: a DATE converts implicitly, as in the framework
  COleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;

  // The current local time, to the second (in the zone of a CLocalZoneOfThread on this thread).
  static COleDateTime GetCurrentTime();
  // The local date and time of `dateTime` (seconds; milliseconds are dropped); an invalid
  // QDateTime gives an invalid value.
  static COleDateTime FromQDateTime(const QDateTime& dateTime) noexcept;

  // Sets date and time; years 100 to 9999. Answers 0 when the value is valid, else
  // leaves the status invalid and answers 1.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
  int SetDate(int year, int month, int day) noexcept { return SetDateTime(year, month, day, 0, 0, 0); }

  DateTimeStatus GetStatus() const noexcept { return m_status; }
  void SetStatus(DateTimeStatus status) noexcept { m_status = status; }
  bool IsValid() const noexcept { return m_status == valid; }

  // Calendar fields, the time rounded to the nearest second; kError when not valid.
  int GetYear() const noexcept;
  int GetMonth() const noexcept;
  int GetDay() const noexcept;
  int GetHour() const noexcept;
  int GetMinute() const noexcept;
  int GetSecond() const noexcept;
  // 1 = Sunday .. 7 = Saturday; kError when not valid.
  int GetDayOfWeek() const noexcept;

  // The local date and time (in the zone of a CLocalZoneOfThread on this thread); an invalid
  // QDateTime when this value is not valid.
  QDateTime ToQDateTime() const;

  DATE m_dt = 0.0;
  DateTimeStatus m_status = valid;

  friend bool operator==(const COleDateTime& a, const COleDateTime& b) noexcept {
    return a.m_status == b.m_status && a.m_dt == b.m_dt;
  }

private:
  struct Fields {
    int year, month, day, hour, minute, second, dayOfWeek;
  };
  bool Split(Fields& out) const noexcept;
};
