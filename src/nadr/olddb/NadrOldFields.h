#pragma once
// Fields of the older inspection program's database as the conversion of its measurements
// reads them: calibration dates in either of the two forms the program stored, sensor
// serials as hexadecimal text, the date in a measurement's title and the graph files' paths.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

class QSqlQuery;

#include <array>
#include <cstdint>

// Day, month and year (two digits) of a calibration date stored as "DD.MM.YY" or, when it
// holds a "/", as "M/D/YY" with one or two digits for month and day. A text of fewer than
// six characters stands for 01.01.01; a part that holds no number gives 0.
std::array<std::uint8_t, 3> OldCalibrationDate(const QString& text);

// The six serial bytes of a sensor number written as hexadecimal digits: padded on the
// left with "0" to twelve digits, the first twelve read in pairs; reading stops at the first
// pair that is not hexadecimal and the bytes not read stay 0.
std::array<std::uint8_t, 6> OldSensorSerial(const QString& text);

// The date and time in a measurement title such as "Messung 12.03.2007 10:15:00": the title
// without "Lift drive " and "Messung ", read as a date and time (ReadDateTimeText, `locale`
// the process locale: a two-digit year around today). Invalid when it does not read.
QDateTime OldMeasurementDate(const QString& title, const QLocale& locale = QLocale::system());

// The path of `relative` (a name from the older database, its parts separated by "\" or "/")
// below `root`, each part found whatever its case on disk. Empty, so that nothing is read,
// when a part is "..", the name is rooted or carries a drive, or no name is left.
QString OldRelativePath(const QString& root, const QStringList& relative);

// Runs "SELECT <columns> FROM <table> WHERE DataID = <id>" on a forward-only query and moves
// to its first row; false when it fails or has no row. The id, an integer, is written into
// the statement: the MDB Tools ODBC driver parses no "?" parameters, and a forward-only
// cursor is the one kind it offers.
bool SelectOldRowById(QSqlQuery& query, const QString& columns, const char* table, int id);
