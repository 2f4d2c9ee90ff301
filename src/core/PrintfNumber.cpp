#include "core/PrintfNumber.h"

#include <QRegularExpression>

#include <cmath>

QString PrintfFixed(double value, int decimals) { return QString::fromStdString(PrintfFixedString(value, decimals)); }

QLocale UiLanguageLocale() {
  // The default locale, not QLocale::system(): start-up sets the default to the UI language.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QString UserDecimalSeparator() {
  const QString separator = UiLanguageLocale().decimalPoint();
  return separator.isEmpty() ? QStringLiteral(".") : separator;
}

std::optional<double> ReadUiNumber(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  double value = UiLanguageLocale().toDouble(trimmed, &ok);
  if (!ok) value = QLocale::c().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString PrintfFixedForUser(double value, int decimals) {
  QString text = PrintfFixed(value, decimals);
  // A small negative figure that rounds to zero ("-0", "-0.0") is zero on paper: no sign.
  static const QRegularExpression negativeZero(QStringLiteral("^-0(\\.0*)?$"));
  if (negativeZero.match(text).hasMatch()) text.remove(0, 1);
  return text.replace(QLatin1Char('.'), UserDecimalSeparator());
}

QString WithUiDecimalSeparator(QString text) {
  static const QRegularExpression pointBetweenDigits(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  return text.replace(pointBetweenDigits, UserDecimalSeparator());
}

QString UiShortDateFormat() {
  QString format = UiLanguageLocale().dateFormat(QLocale::ShortFormat);
  // Qt's short forms write the year in two digits ("M/d/yy", "dd.MM.yy").
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QString UiTimeFormat() {
  // The long form is the one with seconds; it may also name the time zone ('t'), which a
  // wall-clock time of a recording does not have.
  QString format = UiLanguageLocale().timeFormat(QLocale::LongFormat);
  format.remove(QLatin1Char('t'));
  return format.simplified();
}

QString UiDateText(const QDate& date) {
  return date.isValid() ? UiLanguageLocale().toString(date, UiShortDateFormat()) : QString();
}

QString UiTimeText(const QTime& time) {
  return time.isValid() ? UiLanguageLocale().toString(time, UiTimeFormat()) : QString();
}

QString UiDateTimeText(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return QString();
  return UiDateText(dateTime.date()) + QLatin1Char(' ') + UiTimeText(dateTime.time());
}
