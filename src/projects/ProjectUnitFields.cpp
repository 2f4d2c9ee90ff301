#include "projects/ProjectUnitFields.h"

#include <charconv>
#include <string>

#include "app/UnitSystem.h"

namespace {

// The leading number of a text, read in the C locale after leading blanks, as a scan with
// "%f" reads it: what follows the number is ignored.
std::optional<float> LeadingFloat(const QString& text) {
  std::string s = text.trimmed().toStdString();
  std::size_t start = 0;
  if (!s.empty() && s[0] == '+') start = 1;
  float value = 0.0f;
  const auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  if (ec != std::errc() || ptr == s.data() + start) return std::nullopt;
  return value;
}

// A leading whole number with an optional sign; pos moves behind it.
std::optional<int> LeadingInt(const std::string& s, std::size_t& pos) {
  std::size_t start = pos;
  if (start < s.size() && s[start] == '+') ++start;
  int value = 0;
  const auto [ptr, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  if (ec != std::errc() || ptr == s.data() + start) return std::nullopt;
  pos = static_cast<std::size_t>(ptr - s.data());
  return value;
}

}  // namespace

QString ConvertRopeDiameterText(const QString& text, int previousUnit, int newUnit) {
  if (previousUnit == newUnit) return text;
  if (previousUnit == ROPEDIA_MM && newUnit == ROPEDIA_IN) {
    const std::optional<float> mm = LeadingFloat(text);
    int numerator = 0;
    int denominator = 0;
    if (!mm || !RopeDiaToInchFraction(*mm, numerator, denominator)) return QString();
    return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
  }
  if (previousUnit == ROPEDIA_IN && newUnit == ROPEDIA_MM) {
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    const std::string s = compact.toStdString();
    std::size_t pos = 0;
    const std::optional<int> numerator = LeadingInt(s, pos);
    if (!numerator || pos >= s.size() || s[pos] != '/') return QString();
    ++pos;
    const std::optional<int> denominator = LeadingInt(s, pos);
    if (!denominator || *denominator == 0) return QString();
    const float mm = static_cast<float>(GetMmPerInch()) * (static_cast<float>(*numerator) / static_cast<float>(*denominator));
    return QString::asprintf("%.1f", static_cast<double>(mm));
  }
  return QString();
}

std::optional<QString> ConvertDistanceText(const QString& text, int previousUnit, int newUnit) {
  const std::optional<float> value = LeadingFloat(text);
  if (!value) return std::nullopt;
  const float converted = *value * static_cast<float>(GetDistanceUnitFactor(previousUnit, newUnit));
  return QString::asprintf("%.*f", GetDistanceUnitDecimals(newUnit), static_cast<double>(converted));
}
