/*
 * Converts field texts between display units by reading the number, converting it and formatting
 * it again, so the result carries the rounding of the new unit.
 */
#include "projects/ProjectUnitFields.h"

#include "core/UnitSystem.h"
#include "projects/ProjectFieldValues.h"

QString ConvertRopeDiameterText(const QString& text, int previousUnit, int newUnit) {
  if (previousUnit == newUnit) return text;
  if (previousUnit == ROPEDIA_MM && newUnit == ROPEDIA_IN) {
    const std::optional<float> mm = ParseFieldNumber(text);
    int numerator = 0;
    int denominator = 0;
    if (!mm || !RopeDiaToInchFraction(*mm, numerator, denominator)) return QString();
    return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
  }
  if (previousUnit == ROPEDIA_IN && newUnit == ROPEDIA_MM) {
    const std::optional<float> mm = ParseInchFractionMm(text);
    if (!mm) return QString();
    // "5/8" is 15.875 mm and becomes 15.9 with one decimal; the lost digits do not come back when
    // the unit is changed again.
    return FormatFieldNumber(*mm, 1);
  }
  return QString();
}

std::optional<QString> ConvertDistanceText(const QString& text, int previousUnit, int newUnit) {
  const std::optional<float> value = ParseFieldNumber(text);
  if (!value) return std::nullopt;
  // 1500 in mm becomes 1.5 in m, shown with two decimals.
  const float converted = *value * static_cast<float>(GetDistanceUnitFactor(previousUnit, newUnit));
  return FormatFieldNumber(converted, GetDistanceUnitDecimals(newUnit));
}
