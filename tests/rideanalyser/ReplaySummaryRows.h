#pragma once
// One row of the replay's summary table as the message box gets it: the figure's name in
// the UI language and its value with the unit.
#include <QLocale>
#include <QString>

#include "core/LanguageStrings.h"

inline QString ReplaySummaryRow(int nameId, const QString& value) {
  return QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>").arg(UiTextOfId(nameId).toHtmlEscaped(), value);
}

inline QString ReplayDecimals(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }
