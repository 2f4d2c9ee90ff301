#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "evaluation/Lu3x3.h"
#include "evaluation/MagnitudeScan.h"
#include "evaluation/PeakBounds.h"
#include "evaluation/TravelStatistics.h"

namespace {

TEST(Lu3x3, SolvesASystemThatNeedsPivoting) {
  // A zero in the first pivot position; x = (1, −2, 3).
  double a[3][3] = {{0, 2, 1}, {4, 1, -1}, {2, -3, 5}};
  double b[3] = {0 * 1 + 2 * -2 + 1 * 3, 4 * 1 + 1 * -2 - 1 * 3, 2 * 1 - 3 * -2 + 5 * 3};
  int piv[3];
  ASSERT_FALSE(LuFactor3x3(a, piv));
  EXPECT_FALSE(LuSolve3x3(a, b, piv));
  EXPECT_NEAR(b[0], 1.0, 1e-14);
  EXPECT_NEAR(b[1], -2.0, 1e-14);
  EXPECT_NEAR(b[2], 3.0, 1e-14);
}

// A singular matrix is flagged by both steps, and the solve leaves the right-hand side as it
// was instead of dividing by the zero pivot.
TEST(Lu3x3, FlagsASingularMatrixAndKeepsTheRightHandSide) {
  double zeroColumn[3][3] = {{0, 2, 3}, {0, 4, 6}, {0, 1, 5}};
  double dependentRows[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}};
  for (auto* a : {zeroColumn, dependentRows}) {
    int piv[3];
    EXPECT_TRUE(LuFactor3x3(a, piv));
    double b[3] = {1.5, -2.0, 7.0};
    EXPECT_TRUE(LuSolve3x3(a, b, piv));
    EXPECT_EQ(b[0], 1.5);
    EXPECT_EQ(b[1], -2.0);
    EXPECT_EQ(b[2], 7.0);
  }
}

// The place of the largest ranked value is the one a scan that moves only to a strictly larger
// value ends at: the first of equal values (+0 and −0 among them), NaNs passed over, a NaN at
// the start kept. Each series is also tried at every length, so that the largest lies before,
// inside and after the blocks the search takes at a time.
TEST(PeakBounds, FirstIndexOfLargestIsWhereAScanForStrictlyLargerValuesEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> series[] = {
      {0.5, -2.0, 1.0, 2.0, -2.0, 0.3, 2.0, 1.5, -0.1, 0.0, 1.9, -1.7, 2.0},
      {0.1, nan, 0.4, -0.9, nan, 0.9, 0.2, -0.9, 0.3, nan, 0.8, 0.9},
      {nan, 3.0, -4.0, 1.0, 5.0, -5.0},
      {-0.0, 0.0, -0.0, -1.0, 0.0, -0.0, -3.0, -0.0, 0.0},
      {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0},
      {1.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 2.0, 7.0, -8.0},
      // Equal largest values eight or more places apart, and a later one in a lower place of its block.
      {0.1, 0.2, nan, -0.3, 0.0, 0.4, 0.6, -0.6, 0.2, 0.1, 0.6, -0.5, 0.6, 0.0, 0.3, -0.6, 0.6, 0.1, 0.2, 0.6},
  };
  const RANKBY kinds[] = {RANKBY::Magnitude, RANKBY::Value, RANKBY::NegatedValue, RANKBY::NegatedMagnitude};
  for (const std::vector<double>& s : series)
    for (const RANKBY by : kinds)
      for (int count = 0; count <= static_cast<int>(s.size()); ++count) {
        const auto rank = [by](double x) {
          return by == RANKBY::Magnitude ? std::fabs(x) : by == RANKBY::Value ? x : by == RANKBY::NegatedValue ? -x : -std::fabs(x);
        };
        int expected = 0;
        for (int i = 1; i < count; ++i)
          if (rank(s[i]) > rank(s[expected])) expected = i;
        EXPECT_EQ(FirstIndexOfLargest(s.data(), count, by), expected)
            << "series starting " << s[0] << ", count " << count << ", kind " << static_cast<int>(by);
      }
}

TEST(PeakBounds, FindsWhereTheDominantPeakFallsBelowTheFraction) {
  const struct {
    std::vector<double> v;
    int after, before;
  } cases[] = {
      {{0.1, 0.4, 0.8, 1.0, 0.7, 0.3, 0.1}, 5, 1},      // positive peak at 3, threshold 0.5
      {{0.1, -0.4, -0.8, -1.0, -0.7, -0.3, 0.1}, 5, 1},  // negative peak searched negated
      {{0.2, 1.0, 0.3, 1.0, 0.2}, 2, 0},               // tie: the first peak counts
      {{0.9, 1.0, 0.8}, 1, 1},                         // nothing below: the peak index
  };
  for (const auto& c : cases) {
    std::vector<double> v = c.v;
    int after = -9, before = -9;
    ASSERT_EQ(FindPeakBounds(v.data(), static_cast<int>(v.size()), after, before, 0.5), 0);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(v, c.v) << "the series is left as it was";
  }
  int after = -9, before = -9;
  EXPECT_EQ(FindPeakBounds(nullptr, 0, after, before, 0.5), -1);
  EXPECT_EQ(after, -9);
}

// The scan for the first magnitude that passes a level ends where a scan sample by sample ends,
// for each test, from every start, NaNs and the level itself included.
TEST(MagnitudeScan, FirstPlaceIsWhereASampleBySampleScanStops) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> v = {0.1, -0.2, 0.5, nan, -0.5, 0.2, 0.0, -0.7, 0.5, 0.1, -0.1, 0.6, nan, 0.05, -0.5};
  const int n = static_cast<int>(v.size());
  for (const double level : {0.5, 0.15, 2.0})
    for (int from = 0; from <= n; ++from) {
      auto first = [&](auto holds) {
        for (int i = from; i < n; ++i)
          if (holds(std::fabs(v[i]))) return i;
        return n;
      };
      EXPECT_EQ(FirstWhereMagnitude<MAGNITUDETEST::Above>(v.data(), from, n, level), first([&](double m) { return m > level; }))
          << level << " " << from;
      EXPECT_EQ(FirstWhereMagnitude<MAGNITUDETEST::NotAbove>(v.data(), from, n, level), first([&](double m) { return !(m > level); }))
          << level << " " << from;
      EXPECT_EQ(FirstWhereMagnitude<MAGNITUDETEST::Below>(v.data(), from, n, level), first([&](double m) { return m < level; }))
          << level << " " << from;
    }
}

// Three means over one window in one pass are each MeanOfWindow's, bit for bit.
TEST(MeansOfWindow, EqualTheMeanOfEachSeries) {
  std::vector<double> a(300), b(300), c(300);
  for (int i = 0; i < 300; ++i) {
    a[i] = std::sin(0.1 * i) * 1e3;
    b[i] = 1.0 / (i + 1.0);
    c[i] = i % 7 == 0 ? -1e-9 : 3.3;
  }
  const double* const series[3] = {a.data(), b.data(), c.data()};
  for (const auto& [first, end] : {std::pair{0, 300}, std::pair{17, 211}, std::pair{50, 51}, std::pair{60, 60}, std::pair{70, 65}}) {
    double means[3] = {9.0, 9.0, 9.0};
    MeansOfWindow(series, first, end, means);
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::bit_cast<uint64_t>(means[k]), std::bit_cast<uint64_t>(MeanOfWindow(series[k], first, end))) << first << " " << k;
  }
}

}  // namespace
