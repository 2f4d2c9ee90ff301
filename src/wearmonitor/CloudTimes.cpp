/*
 * Converts between local time, DATE values, cloud timestamps and UTC milliseconds, the common form
 * that every conversion here starts from or ends in.
 */
#include "wearmonitor/CloudTimes.h"

#include <QDateTime>

namespace {
constexpr qint64 kCloudTimesMsPerDay = 86400000;
constexpr double kCloudTimesEpochDate = 25569.0;  // 1970-01-01 as a DATE
}  // namespace

qint64 LocalToUtcMs(const COleDateTime& local) { return local.ToQDateTime().toMSecsSinceEpoch(); }

COleDateTime UtcMsToRequestTime(qint64 utcMs) {
  const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC);
  return COleDateTime(utc.date().year(), utc.date().month(), utc.date().day(), utc.time().hour(), utc.time().minute(),
                      utc.time().second());
}

COleDateTime UtcMsToDate(qint64 utcMs) {
  // 43200000 ms, half a day, gives 25569.5; the cast to double keeps the fraction of the day.
  return COleDateTime(kCloudTimesEpochDate + static_cast<double>(utcMs) / kCloudTimesMsPerDay);
}

QDate LocalDateOfUtcMs(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).date(); }

bool ParseCloudTimestamp(const QJsonValue& value, qint64& utcMs) {
  if (!value.isString()) return false;
  QDateTime time = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
  if (!time.isValid()) return false;
  // Qt reads a text without a zone as local time; setTimeSpec keeps the clock fields and only
  // relabels them as UTC.
  if (time.timeSpec() == Qt::LocalTime) time.setTimeSpec(Qt::UTC);
  utcMs = time.toMSecsSinceEpoch();
  return true;
}
