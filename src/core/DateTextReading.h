#pragma once
// Dates that a user typed or that a file keeps as text, read whatever UI language or process
// locale wrote them:
// - ISO ("2026-12-17", with a time "2026-12-17T14:05:00" or "2026-12-17 14:05:00");
// - the short form of the UI language, of the process locale and of the program's other UI
//   language (English or German), with a year of two or of four digits ("17.12.26" and
//   "17.12.2026", "12/17/26" and "12/17/2026"), so that a date typed under one UI language
//   reads under the other; the UI language's reading first;
// - day.month.year with points, which no locale writes in another order ("17.12.2026" in an
//   English UI);
// - the long forms of these, with their month and day names ("Thursday, December 17, 2026").
// A two-digit year is the year ending in those digits within today's year - 80 .. today's
// year + 19: in 2026, "26" is 2026, "45" is 2045, "46" is 1946 and "99" is 1999. (Qt alone
// reads every two-digit year as 19xx, and a four-digit year not at all where the form has two.)
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The year that a two-digit year (0..99) stands for in the window around
// thisYear.
int YearOfTwoDigits(int twoDigits, int thisYear);

// The date of a text (blanks around it ignored); invalid when it reads in none
// of the forms. processLocale is QLocale::system() but for tests; the UI
// language is Qt's default locale.
QDate ReadDateText(const QString& text, const QLocale& processLocale = QLocale::system(),
                   const QDate& today = QDate::currentDate());

// A date with or without a time after it ("17.12.26 14:05", "12/17/26 2:05 PM",
// the long forms with their time, ISO); a date alone is its midnight. A local
// time with the date and time read (LocalDateTime: one the zone skips stays as
// written); invalid when the text reads in none of the forms.
QDateTime ReadDateTimeText(const QString& text, const QLocale& processLocale = QLocale::system(),
                           const QDate& today = QDate::currentDate());

// ISO alone: a date ("2026-12-17", its midnight) or a date and time ("2026-12-17T14:05",
// "2026-12-17 14:05:00.250"), an offset or "Z" after the time ignored. The date and time as
// written, as a local time (LocalDateTime); invalid for any other text.
QDateTime ReadIsoDateTimeText(const QString& text);
