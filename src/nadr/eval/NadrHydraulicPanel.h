#pragma once
// The numbers of the hydraulic test view's panel and of the cylinder catalogue: the display
// units (read once from the profile), values shown in the user's locale and typed numbers
// read back into the stored base units (kg, mm², kPa, mm).
#include <QString>

#include <optional>

struct NADRHYDPANELUNITS {
  int load = 0;       // "Units"/"Load": kg, kN, lbs, tn.sh., tn.l.
  int area = 0;       // "Units"/"PistonArea": mm², cm², in²
  int pressure = 0;   // "Units"/"Pressure": kPa, bar, Torr, psi, ksi
  int diameter = 0;   // "Units"/"Diameter"
  // Base unit to display unit.
  double loadFactor = 1.0;
  double areaFactor = 1.0;
  double pressureFactor = 1.0;
  double diameterFactor = 1.0;
  int loadDecimals = 0;
  int areaDecimals = 0;
  int pressureDecimals = 0;
  QString loadText;  // "kg", "kN", "lbs", "tn.sh.", "tn.l."; empty for another index
};

// The profile's units with their factors and decimals.
NADRHYDPANELUNITS NadrHydPanelUnitsFromProfile();
// The same for given unit indices (tests, and the profile reader).
NADRHYDPANELUNITS NadrHydPanelUnitsOf(int load, int area, int pressure, int diameter);

// `value` with `decimals` decimals in the user's locale, without group separators.
QString NadrHydNumberText(double value, int decimals);

// A typed number: the user's locale first ("41,25" under German), then the C locale
// ("41.25"); surrounding blanks allowed. Empty for anything else and for a value that is not
// finite.
std::optional<double> ParseNadrHydNumber(const QString& text);
// A typed whole number as the locale or C reads it; empty otherwise.
std::optional<int> ParseNadrHydInteger(const QString& text);

// A value in base units stored in an int column: cut to a whole number after rounding away
// the last bits of a quotient (33.09 cm² / 0.01 stays 3309 mm², not 3308). Empty when the
// value is not finite or outside the int range.
std::optional<int> NadrHydTruncated(double value);
