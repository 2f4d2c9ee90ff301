// The signal helpers of the inspection evaluation: worked cases and a noisy series against
// the reference of tests/tools/nadr_helpers_reference.py.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <numeric>
#include <vector>

#include "evaluation/PeakBounds.h"
#include "nadr/eval/NadrSignalHelpers.h"

namespace {

// Parses the reference file once, on the first call, and keeps the object for the whole run. If
// the file cannot be opened the object is empty, and every series taken from it is empty too.
const QJsonObject& Reference() {
  static const QJsonObject reference = [] {
    QFile file(qEnvironmentVariable("QUILLON_TEST_DATA") + "/nadr/signal_helpers.json");
    if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
  }();
  return reference;
}

// An unknown name, or a value that is not an array, gives an empty vector; an entry that is not a
// number becomes 0.0.
std::vector<double> Series(const char* name) {
  std::vector<double> out;
  for (const QJsonValue& v : Reference().value(name).toArray()) out.push_back(v.toDouble());
  return out;
}

// The sizes are compared first, so the loop cannot index past `expected`. ASSERT leaves only this
// function at the first bad sample; the calling test goes on with its next helper.
void ExpectClose(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

std::vector<double> Ramp(int n) {
  std::vector<double> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 1.0);
  return v;
}

}  // namespace

TEST(NadrSignalHelpers, MovingSumOfFourOverTenSamples) {
  const std::vector<double> x = Ramp(10);  // 1 .. 10
  std::vector<double> out(10, -1.0);
  // The window of position i runs from x[i - 2] to x[i + 1]: position 2 gives 1 + 2 + 3 + 4 = 10,
  // position 7 gives 6 + 7 + 8 + 9 = 30.
  MovingSum(x.data(), out.data(), 10, 4);
  // Positions 2..7: sums of x[0..3] .. x[5..8]; 0, 1, 8, 9 the source.
  EXPECT_EQ(out, (std::vector<double>{1, 2, 10, 14, 18, 22, 26, 30, 9, 10}));
}

TEST(NadrSignalHelpers, MovingMeanWiderThanTheSeriesIsTheCopy) {
  const std::vector<double> x = Ramp(200);
  std::vector<double> out(200, 0.0);
  EXPECT_EQ(MovingMean(x.data(), out.data(), 200, 201), 0);
  EXPECT_EQ(out, x);
  MovingMean(x.data(), out.data(), 200, 200);
  EXPECT_EQ(out, x);
}

TEST(NadrSignalHelpers, SlidingLineGeometryAtSixKilohertz) {
  // w = 120, h = 60, step 3: positions 0..60 stay 0, the first centre is 61.
  const int n = 400;
  const double dt = 1.0 / 6000.0;
  // Both outputs start at 9.0, so the zeros expected at the two ends must have been written by the
  // fit.
  std::vector<double> t(n), y(n), slope(n, 9.0), value(n, 9.0);
  for (int i = 0; i < n; ++i) {
    t[static_cast<std::size_t>(i)] = i * dt;
    y[static_cast<std::size_t>(i)] = 2.0 + 30.0 * i * dt;
  }
  ASSERT_TRUE(SlidingLineFit(y.data(), t.data(), n, slope.data(), value.data(), 0.02, dt));
  for (int i = 0; i <= 60; ++i) ASSERT_EQ(slope[static_cast<std::size_t>(i)], 0.0) << i;
  EXPECT_NEAR(slope[61], 30.0, 1e-6);
  // The line at sample 61 is 2 + 30 * 61 / 6000 = 2.305.
  EXPECT_NEAR(value[61], 2.0 + 30.0 * 61 * dt, 1e-9);
  // Centres 61, 64, ... below n - 61; each block fills c .. c + 3.
  EXPECT_EQ(value[62], value[61]);
  EXPECT_EQ(value[64] == value[61], false);
  EXPECT_EQ(slope[n - 1], 0.0);
}

TEST(NadrSignalHelpers, SlidingLineOnEqualXFails) {
  // Points that share one x have no defined slope, and a NaN width gives no sample count. Both
  // have to come back as false.
  std::vector<double> x(100, 1.0), y(100, 3.0), slope(100), value(100);
  EXPECT_FALSE(SlidingLineFit(y.data(), x.data(), 100, slope.data(), value.data(), 0.01, 0.001));
  EXPECT_FALSE(SlidingLineFit(y.data(), x.data(), 100, slope.data(), value.data(), std::nan(""), 0.001));
}

TEST(NadrSignalHelpers, FirLongerThanTheSeriesCopiesIt) {
  const std::vector<double> x = Ramp(50);
  std::vector<double> kernel(101, 0.01);
  // Two elements behind the 50 samples hold -7.0 and reveal a write past the given length.
  std::vector<double> out(52, -7.0);
  ApplyFir(x.data(), out.data(), 50, kernel.data(), 101);
  EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 50), x);
  EXPECT_EQ(out[50], -7.0);
  EXPECT_EQ(out[51], -7.0);
}

TEST(NadrSignalHelpers, CumulativeSumAndPercentDifference) {
  const std::vector<double> x{1, 2, 3};
  std::vector<double> out(3);
  CumulativeSum(x.data(), out.data(), 3, 0.0, 0.0);
  // The first sample is not added: 0, then 0 + 2, then 2 + 3.
  EXPECT_EQ(out, (std::vector<double>{0, 2, 5}));
  // The difference is taken relative to the third argument: (110 - 100) / 50 * 100 = 20. A zero
  // there gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(PercentDifference(100, 110, 50), 20.0);
  EXPECT_EQ(PercentDifference(100, 110, 0), 0.0);
}

TEST(NadrSignalHelpers, PeakBoundsOfANegativePeak) {
  std::vector<double> x{1, -5, 2, -1};
  int after = -1, before = -1;
  // The sample of largest magnitude is -5 at index 1, so the bounds fall on its neighbours 2 and
  // 0. The input has to read the same afterwards.
  EXPECT_EQ(FindPeakBounds(x.data(), 4, after, before, 0.5), 0);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(x, (std::vector<double>{1, -5, 2, -1}));
  std::vector<double> zeros(5, 0.0);
  // `after` still holds 2 from the call above, so the 0 below shows that a series without a peak
  // sets the bounds as well.
  EXPECT_EQ(FindPeakBounds(zeros.data(), 5, after, before, 0.5), 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(before, 0);
}

TEST(NadrSignalHelpers, NoisySeriesMatchesTheReference) {
  const std::vector<double> x = Series("input");
  // Stops here when the reference is missing; otherwise each comparison below would fail for the
  // same cause.
  ASSERT_EQ(x.size(), 1000u) << "tests/data/nadr/signal_helpers.json missing";
  const int n = static_cast<int>(x.size());
  std::vector<double> out(x.size()), out2(x.size());

  MovingSum(x.data(), out.data(), n, 10);
  ExpectClose(out, Series("moving_sum_10"), 1e-11);
  MovingMean(x.data(), out.data(), n, 201);
  ExpectClose(out, Series("moving_mean_201"), 1e-12);

  std::vector<double> t(x.size());
  for (int i = 0; i < n; ++i) t[static_cast<std::size_t>(i)] = i / 6000.0;
  ASSERT_TRUE(SlidingLineFit(x.data(), t.data(), n, out.data(), out2.data(), 0.02, 1.0 / 6000.0));
  ExpectClose(out, Series("line_slope"), 1e-5);
  ExpectClose(out2, Series("line_value"), 1e-8);

  const std::vector<double> kernel = Series("kernel");
  ApplyFir(x.data(), out.data(), n, kernel.data(), static_cast<int>(kernel.size()));
  ExpectClose(out, Series("fir"), 1e-12);

  CumulativeSum(x.data(), out.data(), n, 0.1, 0.5);
  ExpectClose(out, Series("cumsum"), 1e-10);
}
