#include "platform/LocalZoneOfThread.h"

namespace {
thread_local const QTimeZone* t_zone = nullptr;

// Whether Qt's zone answers as the C library's local time does now: the same distance from
// UTC now, in this year's January and in its July. Qt names the system's zone from the
// system's settings by itself; where that name and the zone file disagree, the fill takes
// the local time of each conversion instead.
bool AgreesWithLocalTime(const QTimeZone& zone) {
  if (!zone.isValid()) return false;
  const QDateTime now = QDateTime::currentDateTime();
  for (const QDateTime& local : {now, QDateTime(QDate(now.date().year(), 1, 15), QTime(12, 0)),
                                 QDateTime(QDate(now.date().year(), 7, 15), QTime(12, 0))})
    if (zone.offsetFromUtc(local) != local.offsetFromUtc()) return false;
  return true;
}
}  // namespace

CLocalZoneOfThread::CLocalZoneOfThread() : m_zone(QTimeZone::systemTimeZone()), m_outer(t_zone) {
  if (AgreesWithLocalTime(m_zone)) t_zone = &m_zone;
}

CLocalZoneOfThread::~CLocalZoneOfThread() { t_zone = m_outer; }

QDateTime LocalDateTime(QDate date, QTime time) {
  const auto inZone = [](QDate d, QTime t) { return t_zone ? QDateTime(d, t, *t_zone) : QDateTime(d, t); };
  const QDateTime local = inZone(date, time);
  if (local.isValid() || !date.isValid() || !time.isValid()) return local;
  // A wall-clock time the zone skips (the hour a spring-forward jumps over), as a device
  // whose clock was not yet set forward records it: kept as read, at the distance from UTC
  // the zone had before the jump (the same time of the day before), so that it shows and
  // sorts as recorded.
  const QDateTime dayBefore = inZone(date.addDays(-1), time);
  return QDateTime(date, time, Qt::OffsetFromUTC, dayBefore.isValid() ? dayBefore.offsetFromUtc() : 0);
}

QDateTime LocalMidnight(QDate date) { return date.isValid() ? LocalDateTime(date, QTime(0, 0)) : QDateTime(); }

QDateTime LocalNow() {
  return t_zone ? QDateTime::currentDateTimeUtc().toTimeZone(*t_zone) : QDateTime::currentDateTime();
}
