#include "core/DateTextReading.h"

#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "platform/LocalZoneOfThread.h"

namespace {

constexpr int kTwoDigitYearsBack = 80;  // the window's first year: today's year - 80

// A date found at the start of a text, and what follows it (trimmed; empty when
// nothing).
struct DATEANDREST {
  QDate date;
  QString rest;
};

// A date form of numbers only ("dd.MM.yy", "M/d/yy", "d.M.yyyy") as a pattern
// that takes a day and a month of one or two digits and a year of two or four,
// whatever the form's own widths; the date's groups and the rest's. None for a
// form with names or other fields.
struct NUMERICFORM {
  QRegularExpression pattern;
  int dayGroup = 0;
  int monthGroup = 0;
  int yearGroup = 0;
  int restGroup = 0;
};

std::optional<NUMERICFORM> NumericFormOf(const QString& format) {
  NUMERICFORM form;
  QString pattern = QStringLiteral("^\\s*");
  int group = 0;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format.at(i);
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run) == c) ++run;
    i += run;
    if (c == QLatin1Char('d') && run <= 2 && form.dayGroup == 0) {
      pattern += QStringLiteral("(\\d{1,2})");
      form.dayGroup = ++group;
    } else if (c == QLatin1Char('M') && run <= 2 && form.monthGroup == 0) {
      pattern += QStringLiteral("(\\d{1,2})");
      form.monthGroup = ++group;
    } else if (c == QLatin1Char('y') && (run == 2 || run == 4) && form.yearGroup == 0) {
      pattern += QStringLiteral("(\\d{4}|\\d{2})");
      form.yearGroup = ++group;
    } else if (c.isLetter() || c == QLatin1Char('\'')) {
      // Names, weekdays, eras, quoted text: the locale reads those forms.
      return std::nullopt;
    } else {
      pattern += QRegularExpression::escape(QString(run, c));
    }
  }
  if (form.dayGroup == 0 || form.monthGroup == 0 || form.yearGroup == 0) return std::nullopt;
  pattern += QStringLiteral("(?:\\s+(.*?))?\\s*$");
  form.restGroup = ++group;
  form.pattern = QRegularExpression(pattern);
  return form;
}

std::optional<DATEANDREST> ReadNumericForm(const NUMERICFORM& form, const QString& text, int thisYear) {
  const QRegularExpressionMatch match = form.pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const QString yearText = match.captured(form.yearGroup);
  int year = yearText.toInt();
  if (yearText.size() == 2) year = YearOfTwoDigits(year, thisYear);
  const QDate date(year, match.captured(form.monthGroup).toInt(), match.captured(form.dayGroup).toInt());
  if (!date.isValid()) return std::nullopt;
  return DATEANDREST{date, match.captured(form.restGroup)};
}

// A date that Qt read in `format`: where the form writes the year in two digits, Qt took it
// for 19xx; the year in the window instead.
QDate WithYearInWindow(const QDate& read, const QString& format, int thisYear) {
  if (!read.isValid() || format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy"))) return read;
  return QDate(YearOfTwoDigits(read.year() % 100, thisYear), read.month(), read.day());
}

// The locales whose forms are read, in this order: the UI language (Qt's default locale),
// the process locale, then the program's other UI languages, so that a date typed under one UI
// language still reads after a switch to the other. English writes month/day/year with
// slashes and German day.month.year with points, so the two never read one text two ways;
// where the process locale's form reads a text too, the UI language's reading comes first.
std::vector<QLocale> ReadingLocales(const QLocale& processLocale) {
  std::vector<QLocale> locales{QLocale(), processLocale};
  for (const QLocale& ui : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)})
    if (std::find(locales.begin(), locales.end(), ui) == locales.end()) locales.push_back(ui);
  return locales;
}

// The date forms tried after ISO: the short and long forms of the reading locales in their
// order, then the points form.
std::vector<std::pair<QLocale, QString>> DateForms(const QLocale& processLocale) {
  std::vector<std::pair<QLocale, QString>> forms;
  for (const QLocale& locale : ReadingLocales(processLocale))
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat})
      forms.emplace_back(locale, locale.dateFormat(type));
  forms.emplace_back(QLocale::c(), QStringLiteral("d.M.yyyy"));
  return forms;
}

std::optional<DATEANDREST> ReadDateAndRest(const QString& text, const QLocale& processLocale, const QDate& today) {
  static const QRegularExpression iso(QStringLiteral("^\\s*(\\d{4}-\\d{2}-\\d{2})(?:(?:T|\\s+)(.*?))?\\s*$"));
  if (const QRegularExpressionMatch match = iso.match(text); match.hasMatch()) {
    const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
    if (date.isValid()) return DATEANDREST{date, match.captured(2)};
  }
  for (const auto& [locale, format] : DateForms(processLocale)) {
    if (const std::optional<NUMERICFORM> form = NumericFormOf(format)) {
      if (const std::optional<DATEANDREST> read = ReadNumericForm(*form, text, today.year())) return read;
    } else if (const QDate date = WithYearInWindow(locale.toDate(text.trimmed(), format), format, today.year());
               date.isValid()) {
      return DATEANDREST{date, QString()};
    }
  }
  return std::nullopt;
}

// A locale's form with a time, without the zone ('t'): a wall-clock time names none.
QString WithoutZone(QString format) { return format.remove(QLatin1Char('t')).simplified(); }

// A time of day after a date: ISO (with seconds or milliseconds), the reading
// locales' forms, or hours and minutes.
QTime ReadTimeText(const QString& text, const QLocale& processLocale) {
  if (const QTime time = QTime::fromString(text, Qt::ISODateWithMs); time.isValid()) return time;
  for (const QLocale& locale : ReadingLocales(processLocale))
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
      const QString format = WithoutZone(locale.timeFormat(type));
      if (const QTime time = locale.toTime(text, format); time.isValid()) return time;
    }
  for (const char* format : {"H:mm:ss", "H:mm"})
    if (const QTime time = QTime::fromString(text, QLatin1String(format)); time.isValid()) return time;
  return {};
}

}  // namespace

int YearOfTwoDigits(int twoDigits, int thisYear) {
  const int first = thisYear - kTwoDigitYearsBack;
  return first + ((twoDigits - first) % 100 + 100) % 100;
}

QDate ReadDateText(const QString& text, const QLocale& processLocale, const QDate& today) {
  const std::optional<DATEANDREST> read = ReadDateAndRest(text, processLocale, today);
  return read && read->rest.isEmpty() ? read->date : QDate();
}

QDateTime ReadIsoDateTimeText(const QString& text) {
  // Date and time taken apart from the zone: Qt would read a local time the zone skips as
  // none, and a local midnight it skips as the day's first hour.
  static const QRegularExpression iso(QStringLiteral(
      "^\\s*(\\d{4}-\\d{2}-\\d{2})(?:(?:T|\\s+)(\\d{2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?)(?:Z|[+-]\\d{2}(?::?\\d{2})?)?)?\\s*$"));
  const QRegularExpressionMatch match = iso.match(text);
  if (!match.hasMatch()) return {};
  const QDate date = QDate::fromString(match.captured(1), Qt::ISODate);
  const QTime time = match.hasCaptured(2) ? QTime::fromString(match.captured(2), Qt::ISODateWithMs) : QTime(0, 0);
  return date.isValid() && time.isValid() ? LocalDateTime(date, time) : QDateTime();
}

QDateTime ReadDateTimeText(const QString& text, const QLocale& processLocale, const QDate& today) {
  if (const QDateTime dateTime = ReadIsoDateTimeText(text); dateTime.isValid()) return dateTime;
  const std::optional<DATEANDREST> read = ReadDateAndRest(text, processLocale, today);
  if (read) {
    const QTime time = read->rest.isEmpty() ? QTime(0, 0) : ReadTimeText(read->rest, processLocale);
    if (time.isValid()) return LocalDateTime(read->date, time);
  }
  // The forms with names and their time ("17 Dec 2026 14:05:00", "Thursday, 17 December 2026
  // 14:05:00").
  for (const QLocale& locale : ReadingLocales(processLocale))
    for (const QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
      const QString format = WithoutZone(locale.dateTimeFormat(type));
      // A time the zone skips reads as an invalid date-time that still holds what was read.
      const QDateTime dateTime = locale.toDateTime(text.trimmed(), format);
      const QDate date = WithYearInWindow(dateTime.date(), format, today.year());
      if (date.isValid()) return LocalDateTime(date, dateTime.time());
    }
  return {};
}
