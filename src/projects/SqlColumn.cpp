/*
 * Turns column values of whatever type the driver delivers into the program's integers, doubles,
 * texts and dates. The ReadSqlColumn overloads find the column by name and pass its value to the
 * converters, which answer with a default instead of failing. A false from ReadSqlColumn therefore
 * means a missing column, not an unreadable value.
 */
#include "projects/SqlColumn.h"

#include <QMetaType>

#include <cmath>
#include <limits>

#include "core/DateTextReading.h"
#include "platform/LocalZoneOfThread.h"

namespace {
int IntFromDouble(double value) {
  // NaN would pass both range tests below and reach the cast, which is undefined for it.
  // Infinities also give 0 here and are not clamped.
  if (!std::isfinite(value)) return 0;
  value = std::trunc(value);
  // The range is tested before the cast, because converting a double outside the int range is
  // undefined. 3e9 gives 2147483647.
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

int IntFromLongLong(qlonglong value) {
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}
}  // namespace

QDateTime DateTimeFromSql(const QVariant& value) {
  if (value.isNull()) return {};
  switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
      // The fields as stored; a local time the zone skips comes as an invalid date-time that
      // still holds them.
      const QDateTime dt = value.toDateTime();
      return dt.date().isValid() && dt.time().isValid() ? LocalDateTime(dt.date(), dt.time()) : QDateTime();
    }
    case QMetaType::QDate:
      return LocalMidnight(value.toDate());
    case QMetaType::QString:
      return ReadIsoDateTimeText(value.toString());
    default:
      return {};
  }
}

int IntFromSql(const QVariant& value) {
  if (value.isNull()) return 0;
  switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
      return IntFromDouble(value.toDouble());
    case QMetaType::QString: {
      const QString text = value.toString().trimmed();
      bool ok = false;
      const qlonglong whole = text.toLongLong(&ok);
      // Text that is no 64-bit whole number is tried as a floating-point number next: "12.7" gives
      // 12, "1e3" gives 1000, and a whole number with too many digits ends up clamped.
      if (ok) return IntFromLongLong(whole);
      const double number = text.toDouble(&ok);  // C locale
      return ok ? IntFromDouble(number) : 0;
    }
    case QMetaType::ULongLong:
      // Compared as unsigned, since a value above the qlonglong range could turn negative on the
      // way and be clamped to the wrong end.
      return value.toULongLong() > static_cast<qulonglong>(std::numeric_limits<int>::max())
                 ? std::numeric_limits<int>::max()
                 : static_cast<int>(value.toULongLong());
    // Takes the remaining types, such as int and qlonglong; a type that does not convert to a
    // number gives 0.
    default: {
      bool ok = false;
      const qlonglong whole = value.toLongLong(&ok);
      return ok ? IntFromLongLong(whole) : 0;
    }
  }
}

double DoubleFromSql(const QVariant& value) {
  if (value.isNull()) return 0.0;
  bool ok = false;
  const double number = value.metaType().id() == QMetaType::QString
                            ? value.toString().trimmed().toDouble(&ok)
                            : value.toDouble(&ok);
  return ok && std::isfinite(number) ? number : 0.0;
}

bool ReadSqlColumn(const QSqlRecord& row, const char* column, int& out) {
  const int index = row.indexOf(QLatin1String(column));
  // indexOf gives -1 for an unknown name; it compares names without regard to case.
  if (index < 0) return false;
  out = IntFromSql(row.value(index));
  return true;
}

bool ReadSqlColumn(const QSqlRecord& row, const char* column, double& out) {
  const int index = row.indexOf(QLatin1String(column));
  if (index < 0) return false;
  out = DoubleFromSql(row.value(index));
  return true;
}

bool ReadSqlColumn(const QSqlRecord& row, const char* column, QString& out) {
  const int index = row.indexOf(QLatin1String(column));
  if (index < 0) return false;
  const QVariant value = row.value(index);
  // NULL and a stored empty text both come out empty, so the caller cannot tell them apart.
  out = value.isNull() ? QString() : value.toString();
  return true;
}

bool ReadSqlColumn(const QSqlRecord& row, const char* column, QDateTime& out) {
  const int index = row.indexOf(QLatin1String(column));
  if (index < 0) return false;
  out = DateTimeFromSql(row.value(index));
  return true;
}
