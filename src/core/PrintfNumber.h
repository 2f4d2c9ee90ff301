#pragma once
// Numbers as C's printf writes them with "%.<decimals>f": the exact binary value rounded to
// that many places, an exact tie to the even digit (1.25 -> "1.2", 0.375 -> "0.38"), in the
// C form (a point, no grouping), "nan" and "inf" as printf spells them. Qt's own formatting
// rounds a tie away from zero, so every text the program builds with a printf format goes
// through here.
//
// Texts a user reads (screens, reports) follow the UI language, whatever the process locale:
// start-up makes the UI language Qt's default locale (the system's when none is chosen), and
// the "ForUser"/"Ui" functions below take the decimal sign and the month names from it. Files
// the program writes keep the C form (PrintfFixed, PrintfFixedString).
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <string>

#include "platform/PrintfFixedText.h"

// "%.<decimals>f" of value (PrintfFixedString) as a QString.
QString PrintfFixed(double value, int decimals);

// The locale of the UI language, with figures written without thousands groups, as printf
// writes them.
QLocale UiLanguageLocale();
// The UI language's decimal separator; "." when the language names none.
QString UserDecimalSeparator();
// A number a user typed, read as the UI language writes numbers (German "1.260" is 1260 and
// "1,26" is 1.26; English "1,260" is 1260) and, failing that, in the C form ("1.6" under
// German); blanks around it are allowed. Nothing for any other text (also "12a" and an empty
// one) and for a value that is not finite.
std::optional<double> ReadUiNumber(const QString& text);
// "%.<decimals>f" of value as above, its point replaced by the UI language's decimal
// separator: a figure shown on screen or printed in a report. A negative figure that rounds to
// zero prints as zero, without a sign.
QString PrintfFixedForUser(double value, int decimals);
// A text written with points between digits (a formula such as "fNLx0.9"), each such point
// replaced by the UI language's decimal separator.
QString WithUiDecimalSeparator(QString text);
// Dates and times for the user, in the UI language's order and separators: the short date
// with the year in four digits ("30.05.2026", "5/30/2026"), the time with seconds
// ("14:05:00", "2:05:00 PM"), and both joined by a blank; empty for an invalid value.
QString UiDateText(const QDate& date);
QString UiTimeText(const QTime& time);
QString UiDateTimeText(const QDateTime& dateTime);
// The forms behind them, for date pickers and the like.
QString UiShortDateFormat();
QString UiTimeFormat();
