#include "reports/BalancingText.h"

#include <optional>

#include "core/PrintfNumber.h"
#include "reports/LoadReportEvaluation.h"

QString BalancingPercentText(double car, double counterweight, double rated) {
  const std::optional<double> factor = BalancingFactor(car, counterweight, rated);
  if (!factor) return QStringLiteral("-");
  QString text = PrintfFixedForUser(*factor * 100.0, 0);
  // A car a little heavier than the counterweight rounds to "-0": no sign on a zero.
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}
