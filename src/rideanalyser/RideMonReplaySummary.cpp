/*
 * Builds the HTML table that ends a replay, from the run's figures and the load and rope values
 * passed in. Each row pairs a translated name with a value, and a shared formatter puts "-" where
 * nothing was found.
 */
#include "rideanalyser/RideMonReplaySummary.h"

#include <QStringList>

#include <cmath>
#include <utility>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "rideanalyser/RideMonReplay.h"
#include "rideanalyser/RideMonRuntime.h"

namespace {

// A figure of the summary with its unit, every one in the same number format; "-" for a figure
// the unit did not find (no travel, no door cycle for the door time, NaN or the unit's "no
// value" marker).
QString ReplayFigure(bool found, double value, int decimals, const QString& unit) {
  // `found` is needed besides the value tests because a figure that was never set is 0, which
  // would otherwise look like a real result.
  if (!found || !std::isfinite(value) || value == RIDEMON_NO_LOAD) return QStringLiteral("-");
  return PrintfFixedForUser(value, decimals) + QLatin1Char(' ') + unit;
}

}  // namespace

QString RideMonReplaySummaryTable(const RIDEMONREPLAYFIGURES& f, double seconds, int meanLoadKg, int ropePercent,
                                  int ropeKg) {
  const bool found = f.travels > 0;
  const QString kg = QStringLiteral("kg"), metresPerSecond = QStringLiteral("m/s");
  // The percentage and the kilograms share one cell, so a single missing value turns the whole
  // cell into "-".
  const bool ropeFound = found && ropePercent != RIDEMON_NO_LOAD && ropeKg != RIDEMON_NO_LOAD;
  const std::pair<QString, QString> rows[] = {
      {UiTextOfId(947), ReplayFigure(true, seconds, 0, QStringLiteral("s"))},
      {UiTextOfId(687), PrintfFixedForUser(f.travels, 0)},
      {UiTextOfId(879), ReplayFigure(found, f.weight, 0, kg)},
      {UiTextOfId(948), ReplayFigure(found, meanLoadKg, 0, kg)},
      {UiTextOfId(949), UiTextOfId(f.levelled ? 259 : 260)},
      {UiTextOfId(689), PrintfFixedForUser(f.doorCycles, 0)},
      {UiTextOfId(950), ReplayFigure(f.doorCycles > 0, f.doorTime, 2, QStringLiteral("s"))},
      {UiTextOfId(880), ropeFound ? ReplayFigure(true, ropePercent, 0, QStringLiteral("%")) + QStringLiteral(" / ") +
                                        ReplayFigure(true, ropeKg, 0, kg)
                                  : QStringLiteral("-")},
      {UiTextOfId(951), ReplayFigure(found, f.maxSpeed, 2, metresPerSecond)},
      {UiTextOfId(952), ReplayFigure(found, f.v95Speed, 2, metresPerSecond)},
  };
  QString table = QStringLiteral("<table cellspacing=\"2\">");
  for (const auto& [name, value] : rows) {
    // Both texts are escaped because a translated name may contain "<" or "&". Passing them to one
    // arg call also keeps a "%2" inside a name from being replaced.
    table += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                 .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
  }
  return table + QStringLiteral("</table>");
}
