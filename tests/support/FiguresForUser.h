#pragma once
// Expected texts as the user reads them: a point between two digits is the user's decimal
// separator, so a test written with points holds in the comma locale as well.
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString FiguresForUser(QString text) {
  static const QRegularExpression point(QStringLiteral("(?<=\\d)\\.(?=\\d)"));
  return text.replace(point, QLocale::system().decimalPoint());
}

inline QStringList FiguresForUser(QStringList lines) {
  for (QString& line : lines) line = FiguresForUser(line);
  return lines;
}

}  // namespace testsupport
