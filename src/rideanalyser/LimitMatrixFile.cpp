#include "rideanalyser/LimitMatrixFile.h"

#include <QSaveFile>

#include "platform/FileWrite.h"

QByteArray LimitMatrixFileText(const LIMITVALUES& columnValues, const LIMITNAMES& names, double displayFactor) {
  QByteArray text;
  for (const QString& name : names) {
    text += name.isEmpty() ? QByteArray(" ") : name.toLatin1();
    text += ';';
  }
  text += "\r\n";
  for (int r = 0; r < kLimitRows; ++r) {
    for (int c = 0; c < kLimitColumns; ++c) {
      const float value = columnValues[c * kLimitRows + r];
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
  QSaveFile file(path);
  const bool written = file.open(QIODevice::WriteOnly) && WriteAll(file, text.constData(), text.size()) && file.commit();
  if (!written && error) *error = file.errorString();
  return written;
}
