/*
 * Builds the limit text row by row from column-ordered values and passes finished text to the file
 * saver.
 */
#include "rideanalyser/LimitMatrixFile.h"


#include "platform/CFileSaver.h"

QByteArray LimitMatrixFileText(const LIMITVALUES& columnValues, const LIMITNAMES& names, double displayFactor) {
  QByteArray text;
  for (const QString& name : names) {
    text += name.isEmpty() ? QByteArray(" ") : name.toLatin1();
    text += ';';
  }
  text += "\r\n";
  for (int r = 0; r < kLimitRows; ++r) {
    for (int c = 0; c < kLimitColumns; ++c) {
      // Column 1, row 2 sits at index kLimitRows + 2.
      const float value = columnValues[c * kLimitRows + r];
      // Tested before the division, so tiny nonzero limits still go through the formatter.
      if (value == 0.0f)
        text += "--.--";
      else
        text += FormatLimitValue(value / displayFactor);
      text += ';';
    }
    text += "\r\n";
  }
  return text;
}

bool WriteLimitMatrixFile(const QString& path, const QByteArray& text, QString* error) {
  return SaveFileBytes(path, text, error);
}
