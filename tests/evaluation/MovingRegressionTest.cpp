#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ReferenceTables.h"
#include "evaluation/CpuFeatures.h"
#include "evaluation/MovingRegression.h"

namespace {

// A recording for the regression: times from t0 on (every `step` samples a sample's time is
// off by a little, so the spacing is not even), a slow sine with noise, and NaNs at `nans`.
struct SERIES {
  std::vector<double> t, y;
};

SERIES MakeSeries(long n, double t0, std::vector<long> nans) {
  SERIES s{std::vector<double>(n), std::vector<double>(n)};
  evaltest::CLcg lcg(991);
  for (long i = 0; i < n; ++i) {
    s.t[i] = t0 + i * 0.001 + (i % 97 == 0 ? 3e-7 : 0.0);
    s.y[i] = 9.81 + 0.4 * std::sin(0.0021 * i) + 0.02 * (lcg.Next() - 0.5);
  }
  for (const long i : nans)
    if (i < n) s.y[i] = std::nan("");
  return s;
}

// The stretches side by side give every centre the bits the walk gives it, for slopes and
// lines: a single stretch, a group with lanes left over, a short last stretch, many groups
// over threads, short and odd windows, times far from 0, NaNs among the values.
TEST(MovingRegression, SideBySideEqualsTheWalkBitForBit) {
  if (!CpuHasAvx512()) GTEST_SKIP() << "no AVX-512";
  struct CASE {
    long n, m;
    double t0;
    std::vector<long> nans;
  };
  const CASE cases[] = {
      {3000, 1000, 0.0, {}},           // one stretch
      {20000, 500, 0.0, {}},           // ten stretches: a second group with six lanes unused
      {20000, 33, 100.0, {}},          // odd window, times far from 0
      {9000, 5, 0.0, {}},              // a window of a few samples
      {600000, 1000, 0.0, {}},         // many groups, on threads
      {600000, 500, 12345.6, {}},      // many groups, times far from 0
      {50000, 1000, 0.0, {7000, 31000}},  // NaNs
  };
  for (const CASE& c : cases) {
    const SERIES s = MakeSeries(c.n, c.t0, c.nans);
    for (const bool slope : {true, false}) {
      std::vector<double> walked(c.n, -7.0), sideBySide(c.n, -7.0);
      ASSERT_EQ(movingregression::Walk(s.y.data(), s.t.data(), c.n, c.m, slope, walked.data()), 0) << c.n << " " << c.m;
      ASSERT_TRUE(movingregression::SideBySide(s.y.data(), s.t.data(), c.n, c.m, slope, sideBySide.data()));
      for (long i = 0; i < c.n; ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(sideBySide[i]), std::bit_cast<uint64_t>(walked[i]))
            << "n " << c.n << " m " << c.m << (slope ? " slope" : " line") << " at " << i;
    }
  }
}

// A degenerate window anywhere is left to the walk, which ends the fit there: the side-by-side
// form declines, and the result is the walk's.
TEST(MovingRegression, DegenerateWindowIsLeftToTheWalk) {
  if (!CpuHasAvx512()) GTEST_SKIP() << "no AVX-512";
  const long n = 300000, stuck = 200000;
  SERIES s = MakeSeries(n, 0.0, {});
  for (long i = stuck; i <= stuck + 1500; ++i) s.t[i] = s.t[stuck];
  std::vector<double> walked(n, -7.0), fitted(n, -7.0);
  EXPECT_FALSE(movingregression::SideBySide(s.y.data(), s.t.data(), n, 1000, false, fitted.data()));
  EXPECT_EQ(movingregression::Walk(s.y.data(), s.t.data(), n, 1000, false, walked.data()), -1);
  EXPECT_EQ(MovingRegression(s.y.data(), s.t.data(), n, 1000, false, fitted.data()), -1);
  for (long i = 0; i < n; ++i)
    ASSERT_EQ(std::bit_cast<uint64_t>(fitted[i]), std::bit_cast<uint64_t>(walked[i])) << i;
}

}  // namespace
