#pragma once
// The system's time zone read once for a long run of conversions on one thread. Local times
// otherwise follow the system's zone at once: each conversion asks the C library, which looks
// at the system's zone file again (a laptop that changes zone while the program runs dates
// what it records in the new one). Filling the project tree converts thousands of file dates;
// the fill makes one of these, so that its dates share the zone of its start and the file is
// not looked at for each.
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>

class CLocalZoneOfThread {
public:
  // From now until its end, local times made on this thread (LocalDateTime, LocalNow, and so
  // COleDateTime's and the sensor list's) are in the system's zone as it is now. Without a
  // system zone that Qt can name, or where Qt's zone and the C library's local time differ,
  // nothing changes.
  CLocalZoneOfThread();
  ~CLocalZoneOfThread();
  CLocalZoneOfThread(const CLocalZoneOfThread&) = delete;
  CLocalZoneOfThread& operator=(const CLocalZoneOfThread&) = delete;

private:
  QTimeZone m_zone;
  const QTimeZone* m_outer = nullptr;  // the zone of an enclosing one on this thread
};

// A local date and time: in the zone of the innermost CLocalZoneOfThread living on this thread,
// else in the system's zone as it is now. A time the zone skips (inside a spring-forward gap)
// stays the date and time given, at the zone's distance from UTC before the gap: a device's
// clock reading shows as recorded.
QDateTime LocalDateTime(QDate date, QTime time);
// A date as a local time: its midnight, the same way (a midnight the zone skips stays 00:00 of
// that date). Invalid for an invalid date.
QDateTime LocalMidnight(QDate date);
// The current local date and time, the same way.
QDateTime LocalNow();
