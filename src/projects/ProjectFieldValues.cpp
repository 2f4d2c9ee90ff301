#include "projects/ProjectFieldValues.h"

#include <cmath>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"

namespace {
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
  const std::optional<double> value = ReadUiNumber(text);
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
  if (!denominator || *denominator == 0 || pos != compact.size()) return std::nullopt;
  const float inches = static_cast<float>(*numerator) / static_cast<float>(*denominator);
  return static_cast<float>(inches * GetMmPerInch());
}

QString FormatFieldNumber(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

QString ConvertFieldText(const QString& text, double factor, int decimals) {
  const auto value = ParseFieldNumber(text);
  if (!value) return text;
  return FormatFieldNumber(static_cast<float>(*value * factor), decimals);
}

namespace {
// The catalogue texts of the refusals: "is not a number" and "is negative".
constexpr int kFieldTextNotANumber = 1695;
constexpr int kFieldTextNegative = 1696;
}  // namespace

PROJECTFIELDNUMBER JudgeFieldNumber(const QString& text, std::optional<double> value, bool negativeAllowed) {
  PROJECTFIELDNUMBER judged;
  if (text.trimmed().isEmpty()) return judged;
  if (!value)
    judged.refusal = PROJECTFIELDREFUSAL::NotANumber;
  else if (!negativeAllowed && *value < 0.0)
    judged.refusal = PROJECTFIELDREFUSAL::Negative;
  else
    judged.value = *value;
  return judged;
}

QString FieldRefusalText(PROJECTFIELDREFUSAL reason, const QString& caption, const QString& text) {
  const int textId = reason == PROJECTFIELDREFUSAL::Negative ? kFieldTextNegative : kFieldTextNotANumber;
  return UiTextOfId(textId).arg(caption, text.trimmed());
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

QString ProjectFieldShownText(PROJECTFIELD field, double stored, const PROJECTFIELDUNITS& units) {
  switch (field) {
    case PROJECTFIELD::RatedSpeed:
      return FormatFieldNumber(stored * GetSpeedUnitFactor(SPEED_MS, units.speed), GetSpeedUnitDecimals(units.speed));
    case PROJECTFIELD::RatedLoad:
      return FormatFieldNumber(stored * GetLoadUnitFactor(LOAD_KG, units.load), GetLoadUnitDecimals(units.load));
    case PROJECTFIELD::RailDistance:
      return FormatFieldNumber(stored * GetDiameterUnitFactor(DIA_MM, units.diameter),
                               GetDiameterUnitDecimals(units.diameter));
    case PROJECTFIELD::Inclination: return FormatFieldNumber(stored, 2);
    case PROJECTFIELD::EscalatorLength:
    case PROJECTFIELD::EscalatorWidth:
      return FormatFieldNumber(stored * GetDistanceUnitFactor(DIST_M, units.distance),
                               GetDistanceUnitDecimals(units.distance));
    case PROJECTFIELD::RopeDiameter: {
      if (stored == 0.0) return QString();
      if (units.ropeDiameter == ROPEDIA_MM) return FormatFieldNumber(stored, 1);
      int numerator = 0;
      int denominator = 0;
      if (units.ropeDiameter == ROPEDIA_IN && RopeDiaToInchFraction(stored, numerator, denominator))
        return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
      return QString();
    }
  }
  return QString();
}

double ProjectFieldStored(const PROJECTRECORD& record, PROJECTFIELD field) {
  switch (field) {
    case PROJECTFIELD::RatedSpeed: return record.ratedSpeed;
    case PROJECTFIELD::Inclination: return record.escalator_angle;
    case PROJECTFIELD::RatedLoad: return record.ratedLoad;
    case PROJECTFIELD::EscalatorLength: return record.escalator_length;
    case PROJECTFIELD::EscalatorWidth: return record.escalator_width;
    case PROJECTFIELD::RopeDiameter: return record.ropeDia_mm;
    case PROJECTFIELD::RailDistance: return record.stichmass;
  }
  return 0.0;
}

namespace {
// The fields of one installation type: the lift's rated load, rope diameter and rail
// distance, the escalator's length and width.
bool ProjectFieldOfOtherType(PROJECTFIELD field, int installationType) {
  switch (field) {
    case PROJECTFIELD::RatedLoad:
    case PROJECTFIELD::RopeDiameter:
    case PROJECTFIELD::RailDistance: return installationType != 0;
    case PROJECTFIELD::EscalatorLength:
    case PROJECTFIELD::EscalatorWidth: return installationType != 1;
    default: return false;
  }
}
}  // namespace

namespace {
// How `field` reads its text into stored units: the number in the field's display unit times
// the factor to the stored unit, or an inch fraction; none when the text holds no number (or
// none beyond single precision in stored units).
std::optional<float> ReadFieldText(PROJECTFIELD field, const QString& text, const PROJECTFIELDUNITS& units) {
  auto converted = [&text](double factor) {
    std::optional<float> value = ParseFieldNumber(text);
    if (value) value = static_cast<float>(*value * factor);
    if (value && !std::isfinite(*value)) value.reset();  // beyond single precision in stored units
    return value;
  };
  switch (field) {
    case PROJECTFIELD::RatedSpeed: return converted(GetSpeedUnitFactor(units.speed, SPEED_MS));
    case PROJECTFIELD::Inclination: return ParseFieldNumber(text);
    case PROJECTFIELD::RatedLoad: return converted(GetLoadUnitFactor(units.load, LOAD_KG));
    case PROJECTFIELD::EscalatorLength:
    case PROJECTFIELD::EscalatorWidth: return converted(GetDistanceUnitFactor(units.distance, DIST_M));
    case PROJECTFIELD::RopeDiameter:
      return units.ropeDiameter == ROPEDIA_IN ? ParseInchFractionMm(text) : ParseFieldNumber(text);
    case PROJECTFIELD::RailDistance: return converted(GetDiameterUnitFactor(units.diameter, DIA_MM));
  }
  return std::nullopt;
}

// Only the inclination may be negative.
bool FieldMayBeNegative(PROJECTFIELD field) { return field == PROJECTFIELD::Inclination; }

// Whether the page reads `field` in `units`: the rope diameter only in mm and inch fractions.
bool FieldReadable(PROJECTFIELD field, const PROJECTFIELDUNITS& units) {
  return field != PROJECTFIELD::RopeDiameter || units.ropeDiameter == ROPEDIA_MM || units.ropeDiameter == ROPEDIA_IN;
}
}  // namespace

std::optional<double> ReadProjectField(PROJECTFIELD field, const QString& text, const PROJECTFIELDUNITS& units) {
  if (text.trimmed().isEmpty() || !FieldReadable(field, units)) return std::nullopt;
  const std::optional<float> value = ReadFieldText(field, text, units);
  const PROJECTFIELDNUMBER judged = JudgeFieldNumber(text, value, FieldMayBeNegative(field));
  if (judged.refusal) return std::nullopt;
  return static_cast<float>(judged.value);
}

PROJECTFIELDSREAD ProjectEditsFromFields(const PROJECTFIELDTEXTS& f, const PROJECTFIELDUNITS& units) {
  PROJECTFIELDSREAD read;
  PROJECTEDITS& e = read.edits;
  e.Installation_Type = (!f.liftButton && f.escalatorButton) ? 1 : 0;
  // One number field in stored units: a value typed and shown in another unit since is taken
  // as typed; empty is 0 (not entered); a text that is no number, or a negative value where
  // only zero or more makes sense, refuses the save. A field of the other installation type is
  // hidden: what it cannot give leaves its column as stored. A field the user did not change
  // (no text) is not read, nor is the rope diameter in a unit the page does not read.
  auto number = [&](PROJECTFIELD field, const std::optional<QString>& text) -> std::optional<float> {
    if (const auto typed = f.typed.find(field); typed != f.typed.end()) return static_cast<float>(typed->second);
    if (!text || !FieldReadable(field, units)) return std::nullopt;
    const PROJECTFIELDNUMBER judged =
        JudgeFieldNumber(*text, ReadFieldText(field, *text, units), FieldMayBeNegative(field));
    if (!judged.refusal) return static_cast<float>(judged.value);
    if (!ProjectFieldOfOtherType(field, e.Installation_Type) && !read.refused)
      read.refused = PROJECTFIELDREFUSED{field, *judged.refusal, *text};
    return std::nullopt;
  };
  e.Name = f.Name;
  e.aFabriknummer = f.aFabriknummer;
  e.aStrasse = f.aStrasse;
  e.aPLZ = f.aPLZ;
  e.aOrt = f.aOrt;
  e.aCountry = f.aCountry;
  e.Bemerkung = f.Bemerkung;
  // In the order of the page, so that the first refused field is the topmost.
  e.ratedSpeed = number(PROJECTFIELD::RatedSpeed, f.ratedSpeed);
  e.escalator_angle = number(PROJECTFIELD::Inclination, f.escalatorAngle);
  e.ratedLoad = number(PROJECTFIELD::RatedLoad, f.ratedLoad);
  e.escalator_length = number(PROJECTFIELD::EscalatorLength, f.escalatorLength);
  e.escalator_width = number(PROJECTFIELD::EscalatorWidth, f.escalatorWidth);
  e.ropeDia_mm = number(PROJECTFIELD::RopeDiameter, f.ropeDia);
  e.stichmass = number(PROJECTFIELD::RailDistance, f.stichmass);
  e.limitID = f.limitID;
  e.escalator_direction = f.upButton ? 0 : f.downButton ? 1 : f.bothButton ? 2 : 0;
  return read;
}
