#pragma once
// A named set of ride-quality limits, one row of table Limits.
#include <QString>

#include <array>

// Number of limits in a set.
inline constexpr int kLimitCount = 20;

// The columns of table Limits that hold the limits, in the order of LIMITSETDEF::limits.
// Limits are stored in SI units (m/s², m/s³, dB(A), percent); 0 means no limit.
extern const std::array<const char*, kLimitCount> kLimitColumnNames;

// The unit a limit is kept in: an acceleration (limits 0..13, 16, 17), the jerk (15), or a
// value that no unit setting changes (14 sound level in dB(A), 18 and 19 percentages).
enum LIMITUNITKIND { LIMITUNIT_ACCELERATION, LIMITUNIT_JERK, LIMITUNIT_FIXED };
LIMITUNITKIND LimitUnitKind(int limit);

struct LIMITSETDEF {
  QString name;
  std::array<double, kLimitCount> limits{};

  // Empty name, every limit 0.
  void Clear() {
    name.clear();
    limits.fill(0.0);
  }
  friend bool operator==(const LIMITSETDEF&, const LIMITSETDEF&) = default;
};
