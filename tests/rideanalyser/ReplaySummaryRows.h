#pragma once
// One row of the replay's summary table as the message box gets it: the figure's name in
// the UI language and its value with the unit.
#include <QString>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"

inline QString ReplaySummaryRow(int nameId, const QString& value) {
  return QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>").arg(UiTextOfId(nameId).toHtmlEscaped(), value);
}

// A number of the summary: printf's rounding with the user's decimal separator.
inline QString ReplayDecimals(double value, int decimals) { return PrintfFixedForUser(value, decimals); }
