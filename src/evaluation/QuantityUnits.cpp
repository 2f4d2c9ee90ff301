#include "evaluation/QuantityUnits.h"
#include "core/SettingDefaults.h"

#include <QString>

#include <array>
#include <span>

namespace {

struct UNITROW {
  const char* key;                 // profile key in "Units"; nullptr: a fixed unit
  std::span<const double> factors;  // by unit index
  std::span<const int> decimals;
};

// Acceleration: m/s², mg, g, Gal, cm/s², ft/s².
constexpr std::array kAccFactors{1.0, 101.97162129779284, 0.10197162129779283, 100.0, 100.0, 3.280839895013123};
constexpr std::array kAccDecimals{2, 0, 3, 0, 0, 1};
// Speed: m/s, fps, m/min, fpm, km/h, mph.
constexpr std::array kSpeedFactors{1.0, 3.2808399, 60.0, 196.850394, 3.6, 2.2369362920544};
constexpr std::array kSpeedDecimals{2, 1, 0, 0, 3, 3};
// Distance: m, ft, mm, in.
constexpr std::array kDistanceFactors{1.0, 3.2808399, 1000.0, 39.3700787};
constexpr std::array kDistanceDecimals{2, 1, 0, 1};
// Jerk: m/s³, ft/s³, cm/s³.
constexpr std::array kJerkFactors{1.0, 3.2808399, 100.0};
constexpr std::array kJerkDecimals{2, 1, 0};
// Sound level (stored unit, one decimal) and the further channels 27..31 (no decimals).
constexpr std::array kFixedFactor{1.0};
constexpr std::array kOneDecimal{1};
constexpr std::array kNoDecimals{0};

const UNITROW* RowOf(int quantity) {
  static const UNITROW acceleration{"Acceleration", kAccFactors, kAccDecimals};
  static const UNITROW speed{"Speed", kSpeedFactors, kSpeedDecimals};
  static const UNITROW distance{"Distance", kDistanceFactors, kDistanceDecimals};
  static const UNITROW jerk{"Jerk", kJerkFactors, kJerkDecimals};
  static const UNITROW sound{nullptr, kFixedFactor, kOneDecimal};
  static const UNITROW channel{nullptr, kFixedFactor, kNoDecimals};
  switch (quantity) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 9: case 10: case 11: case 12:
    case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23:
    case 24: case 26:
      return &acceleration;
    case 7: return &speed;
    case 8: case 32: return &distance;
    case 13: return &jerk;
    case 25: return &sound;
    case 27: case 28: case 29: case 30: case 31: return &channel;
    default: return nullptr;
  }
}

// The unit index the profile holds for a row; 0 for the fixed units.
int UnitIndex(const UNITROW& row) {
  if (row.key == nullptr) return 0;
  return ReadSettingInt("Units", row.key);
}

}  // namespace

double GetQuantityUnitFactor(int quantity) {
  const UNITROW* row = RowOf(quantity);
  if (row == nullptr) return 1.0;
  const int unit = UnitIndex(*row);
  return unit >= 0 && unit < static_cast<int>(row->factors.size()) ? row->factors[unit] : 1.0;
}

int GetQuantityDecimals(int quantity) {
  const UNITROW* row = RowOf(quantity);
  if (row == nullptr) return 0;
  const int unit = UnitIndex(*row);
  return unit >= 0 && unit < static_cast<int>(row->decimals.size()) ? row->decimals[unit] : 0;
}

int GetQuantityUnitIndex(int quantity) {
  const UNITROW* row = RowOf(quantity);
  return row == nullptr ? 0 : UnitIndex(*row);
}
