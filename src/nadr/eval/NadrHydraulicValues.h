#pragma once
// How the hydraulic tests' results are presented, shared by the result panel, the pressure
// charts and the report sections: pressures in the profile's pressure unit, pressure factors
// against the static pressure at rated load, the weight a pressure carries on the piston area,
// the duration of a recording, and the result lines of each hydraulic test kind.
#include <QString>

#include <array>
#include <cstdint>

#include "nadr/eval/NadrProjectNumbers.h"

class CNadrEval;

// The display units of profile "Units": "Pressure" (0 kPa, 1 bar, 2 Torr, 3 psi, 4 ksi) and
// "Load" (0 kg, 1 kN, 2 lbs, 3 tn.sh., 4 tn.l.).
struct NADRHYDUNITS {
  int pressureUnit = 0;
  double pressureFactor = 1.0;  // from kPa
  QString pressureText;
  int pressureDecimals = 0;
  int loadUnit = 0;
  double loadFactor = 1.0;      // from kg
  QString loadText;
  int loadDecimals = 0;
};

NADRHYDUNITS NadrHydraulicUnits(int pressureUnit, int loadUnit);
// The units the profile selects.
NADRHYDUNITS NadrHydraulicUnitsOfProfile();

// Decimals of a pressure unit: 1 for bar, 3 for ksi, none for the others.
int NadrPressureDecimals(int pressureUnit);
// A pressure in kPa in the display unit with its decimals (no unit text).
QString NadrPressureText(double kPa, const NADRHYDUNITS& units);
// A pressure divided by a static pressure at rated load (kPa); empty without that pressure.
NADRNUMBER NadrPressureFactor(double kPa, NADRNUMBER reference);
// The factor with one decimal, "-" without the static pressure.
QString NadrPressureFactorText(double kPa, NADRNUMBER reference);
// "Factor (given)" or "Factor (meas.)" in the user's language.
QString NadrPressureFactorLabel(bool measured);
// "Factor": the title of the factor axis.
QString NadrPressureFactorTitle();
// The weight in kg that a pressure (kPa) carries on a piston area (mm²): pressure in Pa times
// the area in m² divided by standard gravity. Empty without the area.
NADRNUMBER NadrWeightByPressure(double kPa, NADRNUMBER areaMm2);
// A weight in kg in the load unit with its decimals (no unit text).
QString NadrWeightText(double kg, const NADRHYDUNITS& units);
// The length of the pressure recording (row 19) in s, "%.1f".
QString NadrRecordingDurationText(const CNadrEval& eval);

// The numbers the hydraulic figures of one test set are computed from: the project's numbers
// and the mean pressure of the set's own static-pressure test. The static pressure measured at
// rated load belongs to the set that measured it: another set, made later, neither has it nor
// changes it.
struct NADRHYDNUMBERS {
  NADRPROJECTNUMBERS project;
  std::optional<double> staticPressureMean;  // kPa; empty when the set has no static-pressure result
};

// The static pressure at rated load that a static-pressure test measured with the car empty: its
// mean pressure plus the pressure the rated load adds on the total effective piston area,
// ratedLoad × g / (area / 1000) × SuspOut / SuspIn in kPa for the area in mm², each part cut to
// whole kPa (held to the int range the project stores). Empty without the rated load, the area
// or the suspension; `missing` gets the NADRLIFTNUMBER bits of those that lack.
NADRNUMBER NadrMeasuredStaticPressure(double meanKPa, const NADRPROJECTNUMBERS& numbers, unsigned* missing = nullptr);
// The measured static pressure at rated load that the set's factors divide by; empty, with
// NADRNUMBER_MEASURED_STATIC_PRESSURE in `missing`, when the set has no static-pressure result.
NADRNUMBER NadrSetMeasuredStaticPressure(const NADRHYDNUMBERS& numbers, unsigned* missing = nullptr);

// One result line of a hydraulic test: label, value and, for pressures, weights and the
// duration, a unit. Factor lines have no unit.
struct NADRHYDLINE {
  bool shown = false;
  bool hasUnit = false;
  QString label;
  QString value;
  QString unit;
};
// Lines 1..7 (index 0 stays empty) of test kind `code` ('A'..'J') from the kind's result
// block, as it stands; no line for another code. A figure that needs a number the set lacks
// (the static pressure at rated load a factor divides by, given or measured, the rated load,
// piston area and suspension the measured one is computed from, the piston area a weight rests
// on) reads "-" without a unit, and the note below the lines names the number. The
// static-pressure test shows the static pressure at rated load it measured itself.
struct NADRHYDLINES : std::array<NADRHYDLINE, 8> {
  QString note;
};
NADRHYDLINES NadrHydraulicLines(std::uint8_t code, const CNadrEval& eval, const NADRHYDNUMBERS& numbers,
                                const NADRHYDUNITS& units);
