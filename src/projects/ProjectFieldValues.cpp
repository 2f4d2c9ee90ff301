#include "projects/ProjectFieldValues.h"

#include <QLocale>

#include <cmath>
#include <string>

#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"

namespace {
// The number at the start of text in C form: the user's decimal separator becomes a point.
std::optional<double> LeadingNumber(const QString& text) {
  const QString separator = QLocale().decimalPoint();
  int i = 0;
  while (i < text.size() && text.at(i).isSpace()) ++i;
  std::string number;
  if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) number += static_cast<char>(text.at(i++).unicode());
  bool digits = false, point = false;
  while (i < text.size()) {
    const QChar c = text.at(i);
    if (c >= u'0' && c <= u'9') {
      number += static_cast<char>(c.unicode());
      digits = true;
    } else if (!point && (c == u'.' || QString(c) == separator)) {
      number += '.';
      point = true;
    } else {
      break;
    }
    ++i;
  }
  if (!digits) return std::nullopt;
  const double value = QLocale::c().toDouble(QString::fromStdString(number == "." ? "0" : number));
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// A whole number at the start of text (after an optional sign), as "%d" reads it.
std::optional<int> LeadingInt(const QString& text, int& pos) {
  int i = pos;
  bool negative = false;
  if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) negative = text.at(i++) == u'-';
  long long value = 0;
  const int start = i;
  while (i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9') {
    value = value * 10 + (text.at(i).unicode() - u'0');
    if (value > 1000000000LL) return std::nullopt;
    ++i;
  }
  if (i == start) return std::nullopt;
  pos = i;
  return static_cast<int>(negative ? -value : value);
}
}  // namespace

std::optional<float> ParseFieldNumber(const QString& text) {
  const auto value = LeadingNumber(text);
  if (!value) return std::nullopt;
  const float single = static_cast<float>(*value);
  if (!std::isfinite(single)) return std::nullopt;
  return single;
}

std::optional<float> ParseInchFractionMm(const QString& text) {
  QString compact = text;
  compact.remove(u' ');
  int pos = 0;
  const auto numerator = LeadingInt(compact, pos);
  if (!numerator || pos >= compact.size() || compact.at(pos) != u'/') return std::nullopt;
  ++pos;
  const auto denominator = LeadingInt(compact, pos);
  if (!denominator || *denominator == 0) return std::nullopt;
  const float inches = static_cast<float>(*numerator) / static_cast<float>(*denominator);
  return static_cast<float>(inches * GetMmPerInch());
}

QString FormatFieldNumber(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

QString ConvertFieldText(const QString& text, double factor, int decimals) {
  const auto value = ParseFieldNumber(text);
  if (!value) return text;
  return FormatFieldNumber(static_cast<float>(*value * factor), decimals);
}

PROJECTFIELDUNITS PROJECTFIELDUNITS::FromProfile() {
  PROJECTFIELDUNITS units;
  units.speed = ReadSettingInt("Units", "Speed");
  units.load = ReadSettingInt("Units", "Load");
  units.diameter = ReadSettingInt("Units", "Diameter");
  units.ropeDiameter = ReadSettingInt("Units", "RopeDiameter");
  units.distance = ReadSettingInt("Units", "Distance");
  return units;
}

PROJECTEDITS ProjectEditsFromFields(const PROJECTFIELDTEXTS& f, const PROJECTFIELDUNITS& units,
                                    const PROJECTRECORD& stored) {
  auto converted = [](const QString& text, double factor) -> std::optional<float> {
    const auto value = ParseFieldNumber(text);
    if (!value) return std::nullopt;
    return static_cast<float>(*value * factor);
  };
  PROJECTEDITS e;
  e.Name = f.Name;
  e.aFabriknummer = f.aFabriknummer;
  e.aStrasse = f.aStrasse;
  e.aPLZ = f.aPLZ;
  e.aOrt = f.aOrt;
  e.aCountry = f.aCountry;
  e.Bemerkung = f.Bemerkung;
  e.ratedSpeed = converted(f.ratedSpeed, GetSpeedUnitFactor(units.speed, SPEED_MS));
  e.ratedLoad = converted(f.ratedLoad, GetLoadUnitFactor(units.load, LOAD_KG));
  e.stichmass = converted(f.stichmass, GetDiameterUnitFactor(units.diameter, DIA_MM));
  if (units.ropeDiameter == ROPEDIA_MM)
    e.ropeDia_mm = ParseFieldNumber(f.ropeDia).value_or(0.0f);
  else if (units.ropeDiameter == ROPEDIA_IN)
    e.ropeDia_mm = ParseInchFractionMm(f.ropeDia).value_or(0.0f);
  e.limitID = f.limitID;
  e.Installation_Type = (!f.liftButton && f.escalatorButton) ? 1 : 0;
  e.Elevator_Type = stored.Elevator_Type;
  e.escalator_angle = ParseFieldNumber(f.escalatorAngle);
  const double distance = GetDistanceUnitFactor(units.distance, DIST_M);
  e.escalator_length = converted(f.escalatorLength, distance);
  e.escalator_width = converted(f.escalatorWidth, distance);
  e.escalator_direction = f.upButton ? 0 : f.downButton ? 1 : f.bothButton ? 2 : 0;
  return e;
}
