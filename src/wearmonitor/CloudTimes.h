#pragma once
// Times of the wear report: periods are local calendar days, the cloud speaks UTC. Times are
// carried as UTC milliseconds since 1970 between the two.
#include <QDate>
#include <QJsonValue>

#include "platform/COleDateTime.h"

// The UTC milliseconds of a local date and time.
qint64 LocalToUtcMs(const COleDateTime& local);
// A value whose calendar fields are the UTC time of `utcMs` (to the second), for requests.
COleDateTime UtcMsToRequestTime(qint64 utcMs);
// The DATE (days since 1899-12-30, UTC) of `utcMs`, milliseconds kept.
COleDateTime UtcMsToDate(qint64 utcMs);
// The local calendar day of `utcMs`.
QDate LocalDateOfUtcMs(qint64 utcMs);
// An ISO 8601 text of the cloud ("2019-08-20T11:59:05.400Z"); a text without a zone is UTC.
// False for anything else.
bool ParseCloudTimestamp(const QJsonValue& value, qint64& utcMs);
