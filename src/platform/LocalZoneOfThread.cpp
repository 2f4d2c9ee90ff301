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
  return t_zone ? QDateTime(date, time, *t_zone) : QDateTime(date, time);
}

QDateTime LocalNow() {
  return t_zone ? QDateTime::currentDateTimeUtc().toTimeZone(*t_zone) : QDateTime::currentDateTime();
}
