/*
 * Checks the unit tables: names, decimals, conversion factors, the imperial test and the rope
 * diameter fractions. Most tests walk a table of cases through function pointers, so one loop
 * serves several quantities, and they probe indices outside the tables as well. The fraction
 * search is also compared with a slow reference that tries every sixty-fourth. Only the imperial
 * distance test touches the profile, and it removes its key before and after.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "core/UnitSystem.h"

namespace {
using NameFn = QString (*)(int);
using DecimalsFn = int (*)(int);
using FactorFn = double (*)(int, int);

// The unit index is the position in names and in places, so the two lists must keep the same order
// and, where a decimals function is given, the same length. placesOtherwise is what that function
// returns for an index outside the table; the rope diameter gives 1 there, the others 0.
struct NAMECASE {
  const char* quantity;
  NameFn name;
  DecimalsFn decimals;  // null: the quantity has no decimals function
  std::vector<const char*> names;
  std::vector<int> places;
  int placesOtherwise;
};
}  // namespace

TEST(UnitSystemTest, NamesAndDecimalsOfEveryUnitAndEmptyOutsideTheTables) {
  const std::vector<NAMECASE> cases = {
      {"acceleration", GetAccUnitName, GetAccUnitDecimals, {"m/s²", "mg", "g", "Gal", "cm/s²", "ft/s²"}, {2, 0, 3, 0, 0, 1}, 0},
      {"jerk", GetJerkUnitName, nullptr, {"m/s³", "ft/s³", "cm/s³"}, {}, 0},
      {"speed", GetSpeedUnitName, GetSpeedUnitDecimals, {"m/s", "fps", "m/min", "fpm", "km/h", "mph"}, {2, 1, 0, 0, 3, 3}, 0},
      {"distance", GetDistanceUnitName, GetDistanceUnitDecimals, {"m", "ft", "mm", "in."}, {2, 1, 0, 1}, 0},
      {"load", GetLoadUnitName, GetLoadUnitDecimals, {"kg", "kN", "lbs", "tn.sh.", "tn.l."}, {0, 2, 0, 2, 2}, 0},
      {"pressure", GetPressureUnitName, nullptr, {"kPa", "bar", "Torr", "psi", "ksi"}, {}, 0},
      {"diameter", GetDiameterUnitName, GetDiameterUnitDecimals, {"mm", "in.", "m"}, {0, 1, 3}, 0},
      {"rope diameter", GetRopeDiaUnitName, GetRopeDiaUnitDecimals, {"mm", "in."}, {1, 2}, 1},
      {"piston area", GetAreaUnitName, nullptr, {"mm²", "cm²", "in²"}, {}, 0},
  };
  for (const NAMECASE& c : cases) {
    SCOPED_TRACE(c.quantity);
    const int count = static_cast<int>(c.names.size());
    for (int unit = 0; unit < count; ++unit) {
      EXPECT_EQ(c.name(unit), QString::fromUtf8(c.names[unit])) << unit;
      if (c.decimals) {
        EXPECT_EQ(c.decimals(unit), c.places[unit]) << unit;
      }
    }
    // count is the first index past each table, which catches a bound that is off by one. 7 lies
    // outside even the longest table, which has six units.
    for (const int outside : {-1, count, 7, 1000}) {
      EXPECT_EQ(c.name(outside), QString()) << outside;
      if (c.decimals) {
        EXPECT_EQ(c.decimals(outside), c.placesOtherwise) << outside;
      }
    }
  }
}

TEST(UnitSystemTest, FactorsBetweenUnitsMatchTheStoredConstants) {
  // A value in the unit "from" times the factor gives the value in the unit "to". An index outside
  // the table acts as the base unit: speed −1 to 2 gives the 60 of m/s to m/min, and load 1 to 5
  // gives the factor from kN to kg.
  struct CASE {
    const char* what;
    FactorFn factor;
    int from;
    int to;
    double expected;
    // The tolerance is absolute, so it is chosen to suit the size of each factor. At 1e-15 it
    // tells the two feet apart, as 0.3048 and 0.304799999536704 differ by about 4.6e-10; at 0.0 it
    // demands equality.
    double tolerance;
  };
  const CASE cases[] = {
      // speed
      {"m/s in mph", GetSpeedUnitFactor, 0, 5, 2.2369362912, 1e-9},
      {"mph in m/s", GetSpeedUnitFactor, 5, 0, 0.44704, 1e-9},
      {"mph in mph", GetSpeedUnitFactor, 5, 5, 1.0, 1e-12},
      {"fps in m/s", GetSpeedUnitFactor, 1, 0, 0.304799999536704, 1e-15},
      {"m/s in m/min", GetSpeedUnitFactor, 0, 2, 60.0, 1e-12},
      {"m/s in fpm", GetSpeedUnitFactor, 0, 3, 196.850394, 1e-9},
      {"fpm in m/s", GetSpeedUnitFactor, 3, 0, 0.0050799999922784, 1e-16},
      {"m/s in km/h", GetSpeedUnitFactor, 0, 4, 3.6, 1e-12},
      {"km/h in m/min", GetSpeedUnitFactor, 4, 2, 16.666666666666667, 1e-12},
      // load
      {"kN in kg", GetLoadUnitFactor, 1, 0, 101.94174757281553, 1e-11},
      {"1000 kg in kN", GetLoadUnitFactor, 0, 1, 9.80952380952381e-3, 1e-15},
      {"lbs in kg", GetLoadUnitFactor, 2, 0, 0.4536082474226804, 1e-15},
      {"kg in lbs", GetLoadUnitFactor, 0, 2, 2.2045454545454546, 1e-14},
      {"tn.sh. in kg", GetLoadUnitFactor, 3, 0, 907.2164948453608, 1e-10},
      {"tn.l. in kg", GetLoadUnitFactor, 4, 0, 1016.0824742268042, 1e-10},
      {"tn.l. in tn.sh.", GetLoadUnitFactor, 4, 3, 1.12, 1e-12},
      {"kN in lbs", GetLoadUnitFactor, 1, 2, 224.73521624007060, 1e-10},  // 1000 x 21/206 x 97/44
      // acceleration: the foot is exactly 0.3048 m here
      {"ft/s² in m/s²", GetAccUnitFactor, 5, 0, 0.3048, 0.0},
      {"m/s² in mg", GetAccUnitFactor, 0, 1, 101.97162129779283, 1e-11},
      {"g in m/s²", GetAccUnitFactor, 2, 0, 9.80665, 1e-12},
      {"mg in g", GetAccUnitFactor, 1, 2, 0.001, 1e-15},
      {"m/s² in Gal", GetAccUnitFactor, 0, 3, 100.0, 1e-12},
      {"Gal in cm/s²", GetAccUnitFactor, 3, 4, 1.0, 1e-12},
      {"g in ft/s²", GetAccUnitFactor, 2, 5, 32.17404855643044, 1e-11},
      // jerk and distance: the foot is 1 / 3.2808399 m
      {"ft/s³ in m/s³", GetJerkUnitFactor, 1, 0, 0.304799999536704, 1e-15},
      {"m/s³ in cm/s³", GetJerkUnitFactor, 0, 2, 100.0, 1e-12},
      {"ft in m", GetDistanceUnitFactor, 1, 0, 0.304799999536704, 1e-15},
      {"in. in m", GetDistanceUnitFactor, 3, 0, 0.025400000025908, 1e-15},
      {"25.4 mm in in.", GetDistanceUnitFactor, 2, 3, 1.0 / 25.4, 1e-8 / 25.4},
      {"m in mm", GetDistanceUnitFactor, 0, 2, 1000.0, 1e-12},
      // diameter
      {"in. in mm", GetDiameterUnitFactor, 1, 0, 25.4, 1e-12},
      {"mm in m", GetDiameterUnitFactor, 0, 2, 0.001, 1e-15},
      {"m in in.", GetDiameterUnitFactor, 2, 1, 39.37007874015748, 1e-11},
      // indices outside the tables change nothing
      {"acc 9 to 0", GetAccUnitFactor, 9, 0, 1.0, 0.0},
      {"acc 0 to 9", GetAccUnitFactor, 0, 9, 1.0, 0.0},
      {"speed -1 to 2", GetSpeedUnitFactor, -1, 2, 60.0, 1e-12},
      {"load 1 to 5", GetLoadUnitFactor, 1, 5, 101.94174757281553, 1e-11},
  };
  for (const CASE& c : cases) {
    EXPECT_NEAR(c.factor(c.from, c.to), c.expected, c.tolerance) << c.what;
  }
}

// Each count is the number of units of its quantity, so the loop from −1 to count takes in one
// index outside the table at either end. The small tolerance leaves room for rounding when a
// factor is multiplied by its inverse.
TEST(UnitSystemTest, ConvertingIntoTheSameUnitGivesOne) {
  const std::pair<FactorFn, int> quantities[] = {{GetAccUnitFactor, 6},      {GetJerkUnitFactor, 3},
                                                  {GetSpeedUnitFactor, 6},    {GetDistanceUnitFactor, 4},
                                                  {GetLoadUnitFactor, 5},     {GetDiameterUnitFactor, 3}};
  for (const auto& [factor, count] : quantities) {
    for (int unit = -1; unit <= count; ++unit) EXPECT_NEAR(factor(unit, unit), 1.0, 1e-12) << unit;
  }
}

// These functions take only the target unit; the source is always kPa or mm². Unknown indices give
// 1, which leaves a value unchanged.
TEST(UnitSystemTest, PressureAndAreaFactorsLeadFromTheBaseUnit) {
  const std::pair<int, double> pressure[] = {{0, 1.0},
                                             {1, 0.01},
                                             {2, 7.500616827044658},
                                             {3, 0.14503773773000644},
                                             {4, 0.00014503773773000015},
                                             {7, 1.0},
                                             {-1, 1.0}};
  // The comparison allows only four units in the last place, so it separates the stored ksi factor
  // from a thousandth of the psi factor, which differs from about the fourteenth digit on.
  for (const auto& [unit, factor] : pressure) EXPECT_DOUBLE_EQ(GetPressureUnitFactor(unit), factor) << unit;
  const std::pair<int, double> area[] = {{0, 1.0}, {1, 0.01}, {2, 0.0015500031000062}, {3, 1.0}};
  for (const auto& [unit, factor] : area) EXPECT_NEAR(GetAreaUnitFactor(unit), factor, 1e-16) << unit;
  EXPECT_EQ(GetMmPerInch(), 25.4);
}

// Feet (1) and inches (3) count as imperial; a missing key and the index 4 past the table do not.
// The unit is read anew on each call, so a changed profile takes effect at once.
TEST(UnitSystemTest, ImperialDistanceFollowsTheProfile) {
  QSettings settings;
  settings.remove("Units/Distance");
  EXPECT_FALSE(IsImperialDistance());
  const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& [unit, imperial] : cases) {
    settings.setValue("Units/Distance", unit);
    EXPECT_EQ(IsImperialDistance(), imperial) << unit;
  }
  // No fixture clears the profile here, so a unit left behind would reach whatever reads this key
  // next.
  settings.remove("Units/Distance");
}

namespace {
// Independent reference: every k/64 for k = 1..64 in lowest terms; the closest wins, and among
// equally close ones the smallest denominator.
std::pair<int, int> NearestSixtyFourth(double inches) {
  std::pair<int, int> best{0, 0};
  double bestDiff = INFINITY;
  // Starting at 1 leaves out zero, so tiny or negative lengths end at 1/64, while lengths above an
  // inch end at 1/1.
  for (int k = 1; k <= 64; ++k) {
    const double diff = std::fabs(inches - k / 64.0);
    const int g = std::gcd(k, 64);
    const std::pair<int, int> fraction{k / g, 64 / g};
    // The exact comparison works because sixty-fourths and their midpoints are exact in binary.
    // For 3/128 inch, 1/64 and 1/32 are equally far, and 1/32 wins. Of two neighbours one has an
    // even k and so a smaller denominator, which always settles a tie.
    if (diff < bestDiff || (diff == bestDiff && fraction.second < best.second)) {
      best = fraction;
      bestDiff = diff;
    }
  }
  return best;
}
}  // namespace

// 8 mm is 0.315 inch or 20.16 sixty-fourths, so 20/64, reduced to 5/16. 30 mm exceeds an inch and
// stays at 1/1, and 0.2 mm is about half a sixty-fourth and gives 1/64.
TEST(UnitSystemTest, RopeDiametersBecomeTheNearestFractionOfAnInch) {
  const struct {
    double mm;
    int n;
    int d;
  } cases[] = {{8.0, 5, 16}, {12.7, 1, 2}, {30.0, 1, 1}, {25.4, 1, 1}, {6.35, 1, 4}, {11.0, 7, 16}, {0.2, 1, 64}};
  for (const auto& c : cases) {
    int n = 0;
    int d = 0;
    ASSERT_TRUE(RopeDiaToInchFraction(c.mm, n, d)) << c.mm;
    EXPECT_EQ(std::make_pair(n, d), std::make_pair(c.n, c.d)) << c.mm;
  }
  // A zero diameter has no fraction: the call returns false and leaves both outputs as they were,
  // which the odd starting values 7 and 9 make visible.
  int n = 7;
  int d = 9;
  EXPECT_FALSE(RopeDiaToInchFraction(0.0, n, d));
  EXPECT_EQ(std::make_pair(n, d), std::make_pair(7, 9));
}

TEST(UnitSystemTest, RopeFractionsAgreeWithABruteForceSearch) {
  std::vector<double> diameters;
  // The steps run from −0.1 mm to 40 mm, so they also cover negative lengths and those beyond one
  // inch.
  for (int i = -20; i <= 8000; ++i) diameters.push_back(i * 0.005);
  // Diameters whose inches fall exactly halfway between two sixty-fourths: the ties.
  int ties = 0;
  for (int k = 0; k < 64; ++k) {
    const double half = (2 * k + 1) / 128.0;
    double mm = half * 25.4;
    // half × 25.4 is rounded, so converting it back can miss the midpoint by a last bit. Up to
    // eight neighbouring doubles, going down, are tried until one converts exactly.
    for (int step = 0; step < 8; ++step, mm = std::nextafter(mm, 0.0)) {
      if (mm * 0.03937007874015748 == half) {
        diameters.push_back(mm);
        ++ties;
      }
    }
  }
  // Without this check the tie rule could go untested unnoticed if no diameter hit a midpoint.
  EXPECT_GT(ties, 0);
  for (const double mm : diameters) {
    // Zero is left out because the function refuses it, while the reference would answer 1/64.
    if (mm == 0.0) continue;
    int n = 0;
    int d = 0;
    ASSERT_TRUE(RopeDiaToInchFraction(mm, n, d)) << mm;
    EXPECT_EQ(std::make_pair(n, d), NearestSixtyFourth(mm * 0.03937007874015748)) << mm;
  }
}
