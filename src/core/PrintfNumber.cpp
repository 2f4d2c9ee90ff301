#include "core/PrintfNumber.h"

#include <QRegularExpression>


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

QString PrintfFixedForUser(double value, int decimals) {
  return PrintfFixed(value, decimals).replace(QLatin1Char('.'), UserDecimalSeparator());
}

QString WithUiDecimalSeparator(QString text) {
  static const QRegularExpression pointBetweenDigits(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  return text.replace(pointBetweenDigits, UserDecimalSeparator());
}

QString UiDateText(const QDate& date) {
  return date.isValid() ? UiLanguageLocale().toString(date, QLocale::ShortFormat) : QString();
}

QString UiDateTimeText(const QDateTime& dateTime) {
  return dateTime.isValid() ? UiLanguageLocale().toString(dateTime, QLocale::ShortFormat) : QString();
}
