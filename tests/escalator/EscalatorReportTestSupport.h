#pragma once
// What the campaign report's tests share.
#include <QString>
#include <QStringList>

#include "reports/ReportValueFormat.h"

namespace escalatortest {

// A text written with decimal points, with the separator reports use in this locale.
inline QString Local(QString text) { return text.replace(QLatin1Char('.'), ReportDecimalSeparator()); }
inline QStringList Local(QStringList lines) {
  for (QString& line : lines) line = Local(line);
  return lines;
}

}  // namespace escalatortest
