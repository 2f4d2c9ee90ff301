#pragma once
// Reading the columns of a result row by name. An empty (NULL) column reads as 0 or an empty
// text; a column that the row does not have fails the read.
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// An integer from a column value. Floating-point values are truncated toward zero; values
// beyond the int range are clamped to it; anything that is no number reads as 0.
int IntFromSql(const QVariant& value);
// A double from a column value; anything that is no finite number reads as 0.
double DoubleFromSql(const QVariant& value);

// A date and time from a date or date-time column, as a wall-clock value (its date and time
// fields as a local time, LocalDateTime: one the zone skips stays as stored; no time-zone
// conversion); text in the ISO form ("2024-05-17", "2024-05-17T08:30:00",
// "2024-05-17 08:30:00.000", an offset ignored) is read as well. NULL, and anything that is no
// date, reads as an invalid QDateTime.
QDateTime DateTimeFromSql(const QVariant& value);

// Each returns false, leaving out unchanged, when row has no column of that name.
bool ReadSqlColumn(const QSqlRecord& row, const char* column, int& out);
bool ReadSqlColumn(const QSqlRecord& row, const char* column, double& out);
bool ReadSqlColumn(const QSqlRecord& row, const char* column, QString& out);
bool ReadSqlColumn(const QSqlRecord& row, const char* column, QDateTime& out);
