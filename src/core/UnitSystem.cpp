/*
 * Looks up a unit's text, decimals and conversion factor in one table per quantity, with the unit
 * index as the row number. For a from/to factor, ToBase gives the size of one `from` unit in the
 * base unit, and the quantity's FromBase function expresses that in the `to` unit. An unknown
 * index counts as the base unit at both ends. Pressure and piston area only go from the base unit
 * to another. The tables are constant, and the one profile read is in IsImperialDistance.
 */
#include "core/UnitSystem.h"
#include "core/SettingDefaults.h"


#include <array>
#include <cmath>

namespace {
// One unit of a quantity: its text, its decimals and its factor to the base unit.
struct UNITROW {
  const char* szName;  // UTF-8
  int nDecimals;
  double dToBase;
};

// The one bounds check for all tables; nullptr stands for an index outside, and each caller picks
// its own fallback.
template <size_t N>
const UNITROW* Row(const std::array<UNITROW, N>& table, int unit) {
  return unit >= 0 && static_cast<size_t>(unit) < N ? &table[static_cast<size_t>(unit)] : nullptr;
}

template <size_t N>
QString NameOf(const std::array<UNITROW, N>& table, int unit) {
  const UNITROW* row = Row(table, unit);
  return row ? QString::fromUtf8(row->szName) : QString();
}

template <size_t N>
int DecimalsOf(const std::array<UNITROW, N>& table, int unit, int otherwise = 0) {
  const UNITROW* row = Row(table, unit);
  return row ? row->nDecimals : otherwise;
}

template <size_t N>
double ToBase(const std::array<UNITROW, N>& table, int unit) {
  const UNITROW* row = Row(table, unit);
  return row ? row->dToBase : 1.0;
}

// Feet per metre for speed, distance and jerk; acceleration uses 0.3048 m exactly.
constexpr double kFeetPerMetre = 3.2808399;
constexpr double kInchesPerMetre = 39.3700787;
constexpr double kMilesPer1000Km = 621.371192;
constexpr double kGravity = 9.80665;

// Row order is the enum order and the index stored in the profile, so moving a row would give
// stored settings another unit. That holds for the tables below too.
const std::array<UNITROW, 6> kAcceleration{{
    {"m/s²", 2, 1.0},
    {"mg", 0, 0.00980665},
    {"g", 3, kGravity},
    {"Gal", 0, 0.01},
    {"cm/s²", 0, 0.01},
    {"ft/s²", 1, 0.3048},
}};
const std::array<UNITROW, 3> kJerk{{
    {"m/s³", 0, 1.0},
    {"ft/s³", 0, 1.0 / kFeetPerMetre},
    {"cm/s³", 0, 0.01},
}};
// In the mph row, 1000 km are 1,000,000 m and 621.371192 miles, which makes one mph 0.44704 m/s.
const std::array<UNITROW, 6> kSpeed{{
    {"m/s", 2, 1.0},
    {"fps", 1, 1.0 / kFeetPerMetre},
    {"m/min", 0, 1.0 / 60.0},
    {"fpm", 0, 1.0 / (kFeetPerMetre * 60.0)},
    {"km/h", 3, 1.0 / 3.6},
    {"mph", 3, 1000000.0 / (60.0 * 60.0 * kMilesPer1000Km)},
}};
const std::array<UNITROW, 4> kDistance{{
    {"m", 2, 1.0},
    {"ft", 1, 1.0 / kFeetPerMetre},
    {"mm", 0, 0.001},
    {"in.", 1, 1.0 / kInchesPerMetre},
}};
// kN with 206/21 m/s² as gravity; the pound as 44/97 kg.
const std::array<UNITROW, 5> kLoad{{
    {"kg", 0, 1.0},
    {"kN", 2, 1000.0 * 21.0 / 206.0},
    {"lbs", 0, 44.0 / 97.0},
    {"tn.sh.", 2, 2000.0 * 44.0 / 97.0},
    {"tn.l.", 2, 2240.0 * 44.0 / 97.0},
}};
// The base is mm here but m in kDistance, so the two tables' factors can't be exchanged.
const std::array<UNITROW, 3> kDiameter{{
    {"mm", 0, 1.0},
    {"in.", 1, 25.4},
    {"m", 3, 1000.0},
}};
const std::array<UNITROW, 2> kRopeDiameter{{
    {"mm", 1, 1.0},
    {"in.", 2, 25.4},
}};
// Pressure and piston area carry the factor from the base unit to the unit instead.
const std::array<UNITROW, 5> kPressure{{
    {"kPa", 0, 1.0},
    {"bar", 0, 0.01},
    {"Torr", 0, 7.500616827044658},
    {"psi", 0, 0.14503773773000644},
    {"ksi", 0, 0.00014503773773000015},
}};
const std::array<UNITROW, 3> kPistonArea{{
    {"mm²", 0, 1.0},
    {"cm²", 0, 0.01},
    {"in²", 0, 1.0 / 645.16},
}};

// The "to" step of each quantity: what is done to a base-unit value to express it in the
// unit, in the order the operations have always been applied (it matters in the last bits).
double AccFromBase(double v, int unit) {
  switch (unit) {
    case ACC_MG: return v * 1000.0 / kGravity;
    case ACC_G: return v / kGravity;
    case ACC_GAL:
    case ACC_CMS2: return v * 100.0;
    case ACC_FTS2: return v / 0.3048;
    default: return v;
  }
}

double JerkFromBase(double v, int unit) {
  switch (unit) {
    case JERK_FTS3: return v * kFeetPerMetre;
    case JERK_CMS3: return v * 100.0;
    default: return v;
  }
}

double SpeedFromBase(double v, int unit) {
  switch (unit) {
    case SPEED_FPS: return v * kFeetPerMetre;
    case SPEED_MMIN: return v * 60.0;
    case SPEED_FPM: return v * kFeetPerMetre * 60.0;
    case SPEED_KMH: return v * 60.0 * 60.0 / 1000.0;
    // 10 m/s × 3600 = 36000 m/h, and × 621.371192 / 1,000,000 gives 22.37 mph.
    case SPEED_MPH: return v * 60.0 * 60.0 * kMilesPer1000Km / 1000000.0;
    default: return v;
  }
}

double DistanceFromBase(double v, int unit) {
  switch (unit) {
    case DIST_FT: return v * kFeetPerMetre;
    case DIST_MM: return v * 1000.0;
    case DIST_IN: return v * kInchesPerMetre;
    default: return v;
  }
}

double LoadFromBase(double v, int unit) {
  switch (unit) {
    // 1000 kg give 1000 × 206 / 21 / 1000 = 9.8095 kN.
    case LOAD_KN: return v * 206.0 / 21.0 / 1000.0;
    // 44 kg give 97 lbs; the two tons below divide the pounds by 2000 and 2240.
    case LOAD_LBS: return v * 97.0 / 44.0;
    case LOAD_TNSH: return v * 97.0 / 44.0 / 2000.0;
    case LOAD_TNL: return v * 97.0 / 44.0 / 2240.0;
    default: return v;
  }
}

double DiameterFromBase(double v, int unit) {
  switch (unit) {
    case DIA_IN: return v / 25.4;
    case DIA_M: return v / 1000.0;
    default: return v;
  }
}
}  // namespace

QString GetAccUnitName(int unit) { return NameOf(kAcceleration, unit); }
QString GetJerkUnitName(int unit) { return NameOf(kJerk, unit); }
QString GetSpeedUnitName(int unit) { return NameOf(kSpeed, unit); }
QString GetDistanceUnitName(int unit) { return NameOf(kDistance, unit); }
QString GetLoadUnitName(int unit) { return NameOf(kLoad, unit); }
QString GetPressureUnitName(int unit) { return NameOf(kPressure, unit); }
QString GetDiameterUnitName(int unit) { return NameOf(kDiameter, unit); }
QString GetRopeDiaUnitName(int unit) { return NameOf(kRopeDiameter, unit); }
QString GetAreaUnitName(int unit) { return NameOf(kPistonArea, unit); }

// Rescale rounds to these decimals and ManualScalingFormat displays them, so the stored scaling
// and the shown one agree.
int GetAccUnitDecimals(int unit) { return DecimalsOf(kAcceleration, unit); }
int GetSpeedUnitDecimals(int unit) { return DecimalsOf(kSpeed, unit); }
int GetDistanceUnitDecimals(int unit) { return DecimalsOf(kDistance, unit); }
int GetLoadUnitDecimals(int unit) { return DecimalsOf(kLoad, unit); }
int GetDiameterUnitDecimals(int unit) { return DecimalsOf(kDiameter, unit); }
int GetRopeDiaUnitDecimals(int unit) { return DecimalsOf(kRopeDiameter, unit, 1); }

// From ft/s² to cm/s², ToBase gives 0.3048 and AccFromBase 30.48. A unit's factor to itself is
// computed the same way and may be off 1 in the last bits, so don't rely on an exact 1.
double GetAccUnitFactor(int from, int to) { return AccFromBase(ToBase(kAcceleration, from), to); }
double GetJerkUnitFactor(int from, int to) { return JerkFromBase(ToBase(kJerk, from), to); }
double GetSpeedUnitFactor(int from, int to) { return SpeedFromBase(ToBase(kSpeed, from), to); }
double GetDistanceUnitFactor(int from, int to) { return DistanceFromBase(ToBase(kDistance, from), to); }
double GetLoadUnitFactor(int from, int to) { return LoadFromBase(ToBase(kLoad, from), to); }
double GetDiameterUnitFactor(int from, int to) { return DiameterFromBase(ToBase(kDiameter, from), to); }

// For this table and the next, ToBase returns the factor away from the base, whatever its name
// says: 200 kPa × 0.01 = 2 bar.
double GetPressureUnitFactor(int unit) { return ToBase(kPressure, unit); }
double GetAreaUnitFactor(int unit) { return ToBase(kPistonArea, unit); }

bool IsImperialDistance() {
  const int unit = ReadSettingInt("Units", "Distance");
  return unit == DIST_FT || unit == DIST_IN;
}

double GetMmPerInch() { return 25.4; }

// Tries n/2, n/4 and so on up to n/64 and keeps the closest: 10 mm is 0.3937 in, which 25/64
// misses by 0.0031 and 13/32 by 0.0126, so the result is 25/64.
bool RopeDiaToInchFraction(double mm, int& numerator, int& denominator) {
  if (mm == 0.0) return false;
  const double inches = mm * 0.03937007874015748;  // 1 / 25.4
  int n = 1;
  int d = 1;
  // The search starts from 1/1, and as the fractions tried are all below 1, an inch or more never
  // finds a closer one.
  double best = std::fabs(inches - 1.0);
  for (int dd = 2; dd <= 64; dd *= 2) {
    for (int nn = 1; nn < dd; ++nn) {
      const double diff = std::fabs(inches - static_cast<double>(nn) / dd);
      // Strictly less, so an equal fraction met later, such as 2/4 after 1/2, doesn't replace the
      // reduced form.
      if (diff < best) {
        n = nn;
        d = dd;
        best = diff;
      }
    }
  }
  numerator = n;
  denominator = d;
  return true;
}
