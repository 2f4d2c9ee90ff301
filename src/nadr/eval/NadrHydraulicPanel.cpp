/*
 * Gathers factors, decimals and names for a set of display units, and converts between numbers and
 * typed text. A base value times its factor gives the displayed value, so typed input goes back by
 * division, and NadrHydTruncated then makes it fit an int column.
 */
#include "nadr/eval/NadrHydraulicPanel.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "core/PrintfNumber.h"

namespace {
// mm², cm², in².
int NadrHydAreaDecimals(int unit) { return unit == 1 ? 2 : unit == 2 ? 3 : 0; }
}  // namespace

NADRHYDPANELUNITS NadrHydPanelUnitsOf(int load, int area, int pressure, int diameter) {
  NADRHYDPANELUNITS units;
  units.load = load;
  units.area = area;
  units.pressure = pressure;
  units.diameter = diameter;
  units.loadFactor = GetLoadUnitFactor(0, load);
  units.areaFactor = GetAreaUnitFactor(area);
  units.pressureFactor = GetPressureUnitFactor(pressure);
  units.diameterFactor = GetDiameterUnitFactor(0, diameter);
  units.loadDecimals = GetLoadUnitDecimals(load);
  units.areaDecimals = NadrHydAreaDecimals(area);
  units.pressureDecimals = NadrPressureDecimals(pressure);
  // An index outside 0..4 gets an empty text here instead of reaching GetLoadUnitName.
  units.loadText = load >= 0 && load < 5 ? GetLoadUnitName(load) : QString();
  return units;
}

NADRHYDPANELUNITS NadrHydPanelUnitsFromProfile() {
  return NadrHydPanelUnitsOf(ReadSettingInt("Units", "Load"), ReadSettingInt("Units", "PistonArea"),
                             ReadSettingInt("Units", "Pressure"), ReadSettingInt("Units", "Diameter"));
}

QString NadrHydNumberText(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

std::optional<double> ParseNadrHydNumber(const QString& text) { return ReadUiNumber(text); }

std::optional<int> ParseNadrHydInteger(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  int value = UiLanguageLocale().toInt(trimmed, &ok);
  // The C locale is tried only when the user's locale rejects the text. A number beyond the int
  // range fails in both and gives an empty result.
  if (!ok) value = QLocale::c().toInt(trimmed, &ok);
  if (!ok) return std::nullopt;
  return value;
}

std::optional<int> NadrHydTruncated(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Six decimals are far below any unit's resolution and far above a quotient's last bits.
  const double settled = std::round(value * 1e6) / 1e6;
  const double whole = std::trunc(settled);
  // Checked before the cast, since converting an out-of-range double to int is undefined.
  if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(whole);
}
