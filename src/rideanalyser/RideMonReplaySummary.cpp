#include "rideanalyser/RideMonReplaySummary.h"

#include <QLocale>
#include <QStringList>

#include <utility>

#include "core/LanguageStrings.h"
#include "rideanalyser/RideMonReplay.h"
#include "core/PrintfNumber.h"

namespace {
QString ReplayNumber(double value, int decimals) { return UiLanguageLocale().toString(value, 'f', decimals); }
}  // namespace

QString RideMonReplaySummaryTable(const RIDEMONREPLAYFIGURES& f, double seconds, int meanLoadKg, int ropePercent,
                                  int ropeKg) {
  const std::pair<QString, QString> rows[] = {
      {UiTextOfId(947), ReplayNumber(seconds, 0) + QStringLiteral(" s")},
      {UiTextOfId(687), QString::number(f.travels)},
      {UiTextOfId(879), ReplayNumber(f.weight, 0) + QStringLiteral(" kg")},
      {UiTextOfId(948), QString::number(meanLoadKg) + QStringLiteral(" kg")},
      {UiTextOfId(949), UiTextOfId(f.levelled ? 259 : 260)},
      {UiTextOfId(689), QString::number(f.doorCycles)},
      {UiTextOfId(950), ReplayNumber(f.doorTime, 2) + QStringLiteral(" s")},
      {UiTextOfId(880), QStringLiteral("%1 % / %2 kg").arg(ropePercent).arg(ropeKg)},
      {UiTextOfId(951), ReplayNumber(f.maxSpeed, 2) + QStringLiteral(" m/s")},
      {UiTextOfId(952), ReplayNumber(f.v95Speed, 2) + QStringLiteral(" m/s")},
  };
  QString table = QStringLiteral("<table cellspacing=\"2\">");
  for (const auto& [name, value] : rows) {
    table += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                 .arg(name.toHtmlEscaped(), value.toHtmlEscaped());
  }
  return table + QStringLiteral("</table>");
}
