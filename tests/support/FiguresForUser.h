#pragma once
// Expected texts as the user reads them: a point between two digits is the decimal separator
// of the UI language (Qt's default locale, which loading a catalogue sets), so a test written
// with points holds in the German UI as well.
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString FiguresForUser(QString text) {
  static const QRegularExpression point(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  return text.replace(point, QLocale().decimalPoint());
}

inline QStringList FiguresForUser(QStringList lines) {
  for (QString& line : lines) line = FiguresForUser(line);
  return lines;
}

}  // namespace testsupport
