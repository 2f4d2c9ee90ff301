/*
 * Checks the numeric routines behind the ride statistics against results worked out by hand or by
 * a second method. The routines write into buffers supplied by the caller, so the tests size these
 * to the input and often prefill them with values that would stand out in a wrong result. Values
 * picked from the input are compared exactly, while most computed ones get a tolerance. Each test
 * builds its own data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rideanalyser/RideMonStatistics.h"

namespace {

// Percentile and peak are elements of the input with their sign kept, so -5 can be the peak of a
// set whose largest value is 3. Nothing is interpolated, which is why the test can compare them
// exactly.
struct PERCENTILECASE {
  std::vector<double> values;
  double percentile;
  double peak;
};

// Adds the half-open range [from, to); an empty range gives 0. The indices are not checked, so the
// end must not exceed the vector's size.
double RideMonStatsSum(const std::vector<double>& v, int from, int to) {
  double s = 0.0;
  for (int i = from; i < to; ++i) s += v[i];
  return s;
}

}  // namespace

TEST(RideMonPercentile, TakesTheSignedValueAtRankTruncOf95PercentByMagnitude) {
  std::vector<double> oneToTwenty;
  for (int i = 1; i <= 20; ++i) oneToTwenty.push_back(i);
  const PERCENTILECASE cases[] = {
      {oneToTwenty, 19.0, 20.0},           // rank 19 of 20
      {{-5.0, 1.0, 3.0}, 3.0, -5.0},       // rank trunc(2.85) = 2
      {{-3.0, 3.0, 1.0}, -3.0, 3.0},       // equal magnitudes keep their input order
      {{3.0, -3.0, 1.0}, 3.0, -3.0},
      {{-2.0, 0.5, -7.0, 7.0, 1.0, -1.5}, -7.0, 7.0},  // rank trunc(5.7) = 5: the first 7
  };
  for (const PERCENTILECASE& c : cases) {
    // 99 is larger than any magnitude in the cases, so a routine that took scratch entries for
    // data before writing them would give a wrong peak.
    std::vector<double> work(c.values.size(), 99.0);
    double percentile = -1.0, peak = -1.0;
    RideMonPercentile(c.values.data(), static_cast<int>(c.values.size()), percentile, peak, work.data());
    EXPECT_EQ(percentile, c.percentile) << c.values.size() << " values";
    EXPECT_EQ(peak, c.peak) << c.values.size() << " values";
  }
}

TEST(RideMonPercentile, TwoValuesOrFewerGiveZeroAndLeaveThePeak) {
  const std::vector<double> values = {4.0, -9.0};
  std::vector<double> work(2);
  for (int n : {0, 1, 2}) {
    // The outputs start at non-zero values because they behave differently: the percentile must be
    // overwritten with 0, while the peak keeps what the caller put there. For such short inputs
    // the caller's own start value is therefore what it reads back.
    double percentile = 5.0, peak = 123.0;
    RideMonPercentile(values.data(), n, percentile, peak, work.data());
    EXPECT_EQ(percentile, 0.0);
    EXPECT_EQ(peak, 123.0);
  }
}

// The linear-time percentile must give what the bubble passes leave at ranks k and n − 1,
// also with many equal magnitudes of both signs.
TEST(RideMonPercentile, AgreesWithThePartialSortOnTiedSignedValues) {
  // The fixed seed gives the same values on every run, so a failing n can be reproduced.
  unsigned state = 12345;
  for (int n = 3; n <= 70; ++n) {
    std::vector<double> values(n);
    for (double& v : values) {
      state = state * 1103515245u + 12345u;
      // Only the magnitudes 0 to 4 occur, so from six values on at least two must tie, and the
      // order of the ties decides which sign ends up at a rank.
      const int magnitude = static_cast<int>((state >> 16) % 5);
      v = ((state >> 8) & 1) ? magnitude : -magnitude;
    }
    std::vector<double> sorted = values;
    // The rank becomes a zero-based index: n = 3 gives trunc(2.85) - 1 = 1, and n = 70 gives
    // trunc(66.5) - 1 = 65.
    const int k = static_cast<int>(0.95 * n) - 1;
    RideMonPartialSort(sorted.data(), n, k);
    std::vector<double> work(n);
    double percentile = 0.0, peak = 0.0;
    RideMonPercentile(values.data(), n, percentile, peak, work.data());
    ASSERT_EQ(percentile, sorted[k]) << "n " << n;
    ASSERT_EQ(peak, sorted[n - 1]) << "n " << n;
    // The sort's positions k .. n − 1 hold the stable order's values, signs included.
    std::vector<double> stable = values;
    std::stable_sort(stable.begin(), stable.end(),
                     [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    for (int i = k; i < n; ++i) ASSERT_EQ(sorted[i], stable[i]) << "n " << n << " position " << i;
  }
}

TEST(RideMonPartialSort, FinalisesThePositionsFromKOn) {
  std::vector<double> v = {5.0, -1.0, 4.0, -4.0, 2.0};
  // The first pass leaves -1, 4, -4, 2, 5 and the second -1, 4, 2, -4, 5. In the second, 4 and -4
  // stay as they are because their magnitudes are equal.
  RideMonPartialSort(v.data(), 5, 3);  // two passes
  EXPECT_EQ(v[3], -4.0);
  EXPECT_EQ(v[4], 5.0);
  EXPECT_EQ(v[1], 4.0);  // the third pass is not made: 4 stays before 2
}

TEST(RideMonPeakToPeak, CollectsOverlappingCyclesAndTheLargestMagnitude) {
  // Crossings at 0 .. 7; the one at 0 starts no cycle, so cycles start at 1 .. 5.
  const std::vector<double> s = {0.5, -1.0, 1.0, -1.0, 3.0, -1.0, 1.0, -1.0, 0.3};
  std::vector<double> cycles(s.size());
  int count = -1, minIndex = -1, maxIndex = -1, maxAbsIndex = -1;
  double maxPkPk = -1.0, maxAbs = -1.0;
  RideMonPeakToPeak(s.data(), static_cast<int>(s.size()), 0.0, cycles.data(), count, maxPkPk, minIndex,
                    maxIndex, maxAbs, maxAbsIndex);
  // A cycle needs the crossing two places after its start, so the start at 5 is the last one: a
  // start at 6 would need a crossing at 8.
  ASSERT_EQ(count, 5);
  const double expected[] = {2.0, 4.0, 4.0, 4.0, 2.0};  // [1..3] [2..4] [3..5] [4..6] [5..7]
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(cycles[i], expected[i]) << i;
  EXPECT_DOUBLE_EQ(maxPkPk, 4.0);
  // The cycles [3..5] and [4..6] also span 4, but an equal cycle does not replace the first one
  // found; taking [4..6] would move the minimum to 5.
  EXPECT_EQ(minIndex, 3);  // first cycle of 4: [2..4], minimum -1 at 3, maximum 3 at 4
  EXPECT_EQ(maxIndex, 4);
  EXPECT_DOUBLE_EQ(maxAbs, 3.0);
  EXPECT_EQ(maxAbsIndex, 4);
}

TEST(RideMonPeakToPeak, FewerThanThreeCyclesReportOnlyTheLargestMagnitude) {
  const std::vector<double> s = {0.2, -0.4, 0.6, -2.5, 0.1, -0.2, -0.3, -0.1};  // cycles [1..3], [2..4]
  std::vector<double> cycles(s.size());
  int count = -1, minIndex = -1, maxIndex = -1, maxAbsIndex = -1;
  double maxPkPk = -1.0, maxAbs = -1.0;
  RideMonPeakToPeak(s.data(), static_cast<int>(s.size()), 0.0, cycles.data(), count, maxPkPk, minIndex,
                    maxIndex, maxAbs, maxAbsIndex);
  // Both cycles are counted, although [2..4] alone spans 0.6 to -2.5. Below three cycles the
  // peak-to-peak value and both indices become 0, so index 0 is no position here. The largest
  // magnitude does not depend on the cycles.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(maxPkPk, 0.0);
  EXPECT_EQ(minIndex, 0);
  EXPECT_EQ(maxIndex, 0);
  EXPECT_DOUBLE_EQ(maxAbs, 2.5);
  EXPECT_EQ(maxAbsIndex, 3);
}

TEST(RideMonMovingDeviation, SumsTheDeviationsOfTheCodedAxes) {
  // dt 1 s, window 2 s: e = 1, centres 1 .. 3; mean over [c − 1, c + 1), squares over
  // [c − 1, c + 1]. One axis of {0, 0, 3, 0, 0, 0}: √(9/3), √(6.75/3), √(6.75/3).
  const std::vector<double> axis = {0, 0, 3, 0, 0, 0};
  const std::vector<double> quiet(6, 0.0);
  const double one[] = {0.0, std::sqrt(3.0), 1.5, 1.5, 0.0, 0.0};
  // Codes 1, 3 and 4 each read a single axis: z, x and y. The variances of the chosen axes are
  // added before the root, so two axes with the same signal give √2 times the deviation of one,
  // not twice.
  const struct {
    int code;
    const std::vector<double>*x, *y, *z;
    double factor;  // how many axes carry the signal
  } cases[] = {
      {1, &quiet, &quiet, &axis, 1.0}, {3, &axis, &quiet, &quiet, 1.0}, {4, &quiet, &axis, &quiet, 1.0},
      {0, &axis, &axis, &axis, 2.0},  {2, &axis, &axis, &axis, 3.0},   {7, &axis, &axis, &quiet, 2.0},
  };
  for (const auto& c : cases) {
    // The 42s show that the entries without a full window, here 0, 4 and 5, are set to zero and
    // not just skipped.
    std::vector<double> out(6, 42.0);
    ASSERT_EQ(RideMonMovingDeviation(c.x->data(), c.y->data(), c.z->data(), 6, out.data(), c.code, 2.0, 1.0), 0);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(out[i], one[i] * std::sqrt(c.factor), 1e-12) << "code " << c.code << " index " << i;
  }
}

TEST(RideMonMovingDeviation, TooShortForOneWindowLeavesZeros) {
  const std::vector<double> axis = {1, -2, 3, -4, 5, -6, 7};
  // Half a window of 0.4 s at 0.1 s per sample is e = 2, so 5 is the longest input that still
  // gives no result. That counts as success: the return value is 0 and the output is cleared.
  for (int n : {3, 5}) {  // e = 2: n ≤ 2e + 1
    std::vector<double> out(n, 42.0);
    ASSERT_EQ(RideMonMovingDeviation(axis.data(), axis.data(), axis.data(), n, out.data(), 2, 0.4, 0.1), 0);
    for (double v : out) EXPECT_EQ(v, 0.0) << "n " << n;
  }
}

TEST(RideMonRegression, SlopeAndLineOfAStraightSignal) {
  const int n = 12;
  const double dt = 0.1;
  std::vector<double> t(n), y(n);
  for (int i = 0; i < n; ++i) {
    t[i] = i * dt;
    y[i] = 2.0 * t[i] + 1.0;
  }
  std::vector<double> slope(n, 9.0);
  ASSERT_EQ(RideMonRegressionSlope(n, slope.data(), dt, 0.5, y.data(), t.data()), 0);
  // w = 5: centres trunc(5/2) + 1 = 3 up to below n − 2 − 1 = 9.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(slope[i], (i >= 3 && i < 9) ? 2.0 : 0.0, 1e-9) << i;

  std::vector<double> line(n, 9.0);
  // The line routine returns the fitted value at the centre, which on a straight signal is the
  // signal itself: 2 · 0.3 + 1 = 1.6 at index 3.
  ASSERT_EQ(RideMonRegressionLine(n, line.data(), 0.25, y.data(), t.data()), 0);
  // w = 4: centres 3 up to below n − 2 − 1.
  for (int i = 0; i < n; ++i) EXPECT_NEAR(line[i], (i >= 3 && i < 9) ? y[i] : 0.0, 1e-9) << i;
}

TEST(RideMonRegression, ADegenerateTimeAxisFails) {
  // With all times equal the spread of t is zero and no slope exists, so both routines must report
  // -1 instead of dividing by it.
  const std::vector<double> t(10, 0.0), y(10, 1.0);
  std::vector<double> out(10);
  EXPECT_EQ(RideMonRegressionSlope(10, out.data(), 0.1, 0.5, y.data(), t.data()), -1);
  EXPECT_EQ(RideMonRegressionLine(10, out.data(), 0.25, y.data(), t.data()), -1);
}

TEST(RideMonCumulativeSum, StartsFromTheInitialValueWithoutTheFirstInput) {
  std::vector<double> v = {5, 1, 2, 3};
  std::vector<double> out(4);
  RideMonCumulativeSum(v.data(), out.data(), 10.0, 4);
  EXPECT_EQ(out, (std::vector<double>{10, 11, 13, 16}));
  // Output and input may be the same buffer. This call comes last because it overwrites the
  // inputs; the leading 5 is replaced by the initial value 0.
  RideMonCumulativeSum(v.data(), v.data(), 0.0, 4);  // in place
  EXPECT_EQ(v, (std::vector<double>{0, 1, 3, 6}));
}

TEST(RideMonFitQuadratic, RecoversAParabolaAndKeepsTheSumsWhenSingular) {
  std::vector<double> tau, y;
  for (int m = 0; m <= 200; ++m) {
    tau.push_back(m / 200.0);
    y.push_back(1.0 - 2.0 * tau.back() + 3.0 * tau.back() * tau.back());
  }
  double coef[3];
  // The coefficients come in ascending order: constant, linear, quadratic.
  ASSERT_TRUE(RideMonFitQuadratic(tau.data(), y.data(), 201, coef));
  EXPECT_NEAR(coef[0], 1.0, 1e-9);
  EXPECT_NEAR(coef[1], -2.0, 1e-9);
  EXPECT_NEAR(coef[2], 3.0, 1e-9);

  const std::vector<double> zeros(5, 0.0), values = {1, 2, 3, 4, 5};
  // With every abscissa at 0 the three equations cannot be solved. The array then holds their
  // right-hand sides, Σy = 15, Στy = 0 and Στ²y = 0, so it is a fit only when the call returned
  // true.
  EXPECT_FALSE(RideMonFitQuadratic(zeros.data(), values.data(), 5, coef));
  EXPECT_EQ(coef[0], RideMonStatsSum(values, 0, 5));
  EXPECT_EQ(coef[1], 0.0);
  EXPECT_EQ(coef[2], 0.0);
}
