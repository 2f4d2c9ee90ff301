#pragma once
// The offline limit file: the limit matrix written as text, with CR LF line ends and 8-bit
// characters, laid out like the device's answer to "get_limitmatrix":
//   line 1      the six names, each followed by ";" (an empty name as one blank);
//   lines 2-17  rows 0..15, per column the value in m/s² as "%f;", or "--.--;" for a cell
//               that holds exactly 0.
// Numbers always use a point.
#include <QByteArray>
#include <QString>

#include "rideanalyser/LimitMatrix.h"

// The file's text for values in column order (index c × 16 + r) in the display unit;
// `displayFactor` converts m/s² into that unit.
QByteArray LimitMatrixFileText(const LIMITVALUES& columnValues, const LIMITNAMES& names, double displayFactor);

// Writes the text to `path` (replacing a file there only once the whole text is written);
// false, with the system's reason in `error`, when it cannot be written.
bool WriteLimitMatrixFile(const QString& path, const QByteArray& text, QString* error = nullptr);
