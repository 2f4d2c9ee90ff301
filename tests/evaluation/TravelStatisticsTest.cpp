#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ReferenceTables.h"
#include "evaluation/TravelDetection.h"
#include "evaluation/TravelStatistics.h"

namespace {

using evaltest::CLcg;
using evaltest::Number;
using evaltest::ReadReferenceRows;

std::vector<QList<QByteArray>> RowsOf(const char* kind) {
  std::vector<QList<QByteArray>> rows;
  for (const auto& row : ReadReferenceRows("travel_reference.txt"))
    if (row[0] == kind) rows.push_back(row);
  return rows;
}

// The series of the reference script: magnitudes on a 0.25 grid with random signs.
std::vector<double> A95Series(int testCase, int count) {
  CLcg lcg(1000 + testCase);
  std::vector<double> out;
  for (int i = 0; i < count; ++i) {
    const double magnitude = std::floor(lcg.Next() * 12.0) * 0.25;
    out.push_back(lcg.Next() < 0.5 ? -magnitude : magnitude);
  }
  return out;
}

std::vector<double> PkPkSignal(int count) {
  CLcg lcg(99);
  std::vector<double> x(count);
  for (int i = 0; i < count; ++i) {
    const double noise = lcg.Next() - 0.5;
    x[i] = 0.8 * std::sin(2 * std::numbers::pi * i / 173.0 + 0.3) +
           0.3 * std::sin(2 * std::numbers::pi * i / 41.0 + 1.1) * (1.0 + static_cast<double>(i) / count) +
           0.05 * noise;
  }
  return x;
}

TEST(ComputeA95, WorkedCases) {
  std::vector<double> ramp;
  for (int i = 1; i <= 20; ++i) ramp.push_back(i);
  double a95 = 0.0, peak = 0.0;
  ComputeA95(ramp.data(), 20, a95, peak);
  EXPECT_EQ(a95, 19.0);
  EXPECT_EQ(peak, 20.0);

  const double three[] = {-5.0, 1.0, 2.0};
  ComputeA95(three, 3, a95, peak);
  EXPECT_EQ(a95, 2.0);
  EXPECT_EQ(peak, -5.0);
  EXPECT_EQ(three[0], -5.0);  // the input keeps its order

  // Two values or fewer: no A95, and the peak is not written.
  peak = 42.0;
  ComputeA95(three, 2, a95, peak);
  EXPECT_EQ(a95, 0.0);
  EXPECT_EQ(peak, 42.0);
}

TEST(ComputeA95, EqualsTheStableOrderOfTheReference) {
  const auto rows = RowsOf("a95");
  ASSERT_EQ(rows.size(), 9u);
  for (const auto& row : rows) {
    const int testCase = row[1].toInt(), count = row[2].toInt();
    const std::vector<double> values = A95Series(testCase, count);
    double a95 = 0.0, peak = 0.0;
    ComputeA95(values.data(), count, a95, peak);
    EXPECT_EQ(a95, Number(row[3])) << "case " << testCase;
    EXPECT_EQ(peak, Number(row[4])) << "case " << testCase;
  }
}

TEST(PeakToPeakAnalysis, EqualsTheReferenceCycleByCycle) {
  const auto summary = RowsOf("pkpk");
  const auto values = RowsOf("pkpkvalue");
  ASSERT_EQ(summary.size(), 1u);
  const std::vector<double> x = PkPkSignal(3000);
  std::vector<double> list(x.size());
  int max0Index = 0, count = 0, minIndex = 0, maxIndex = 0;
  double max0 = 0.0, maxPkPk = 0.0;
  PeakToPeakAnalysis(x.data(), 3000, max0Index, max0, list.data(), count, maxPkPk, minIndex,
                     maxIndex, 0.0);
  ASSERT_EQ(count, summary[0][1].toInt());
  ASSERT_EQ(values.size(), static_cast<size_t>(count));
  // The signal is rebuilt here; sin may differ from numpy's in the last bit.
  for (int k = 0; k < count; ++k) EXPECT_NEAR(list[k], Number(values[k][2]), 1e-12) << k;
  EXPECT_NEAR(maxPkPk, Number(summary[0][2]), 1e-12);
  EXPECT_EQ(minIndex, summary[0][3].toInt());
  EXPECT_EQ(maxIndex, summary[0][4].toInt());
  double a95 = 0.0, peak = 0.0;
  ComputeA95(list.data(), count, a95, peak);
  EXPECT_NEAR(a95, Number(summary[0][5]), 1e-12);
}

// The definition, sample by sample: the largest |x| over all but the last sample (first
// place), and per cycle from a crossing over the next to the one after, its first extremes.
struct PKPKREFERENCE {
  int max0Index = 0, count = 0, minIndex = 0, maxIndex = 0;
  double max0 = 0.0, maxPkPk = 0.0;
  std::vector<double> list;
};

PKPKREFERENCE PeakToPeakByDefinition(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  PKPKREFERENCE r;
  for (int i = 0; i < n - 1; ++i)
    if (std::fabs(x[i]) > r.max0) {
      r.max0 = std::fabs(x[i]);
      r.max0Index = i;
    }
  std::vector<int> crossings;
  for (int j = 1; j + 1 < n; ++j)
    if (x[j] * x[j + 1] < 0.0) crossings.push_back(j);
  for (size_t t = 0; t + 2 < crossings.size(); ++t) {
    if (n - 1 - (t == 0 ? 0 : crossings[t]) < 3) break;
    const int k = crossings[t], b = crossings[t + 2];
    int lo = k, hi = k;
    for (int j = k + 1; j <= b; ++j) {
      if (x[j] < x[lo]) lo = j;
      if (x[j] > x[hi]) hi = j;
    }
    const double value = x[hi] - x[lo];
    if (value > 0.001) r.list.push_back(value);
    if (value > r.maxPkPk) {
      r.maxPkPk = value;
      r.minIndex = lo;
      r.maxIndex = hi;
    }
  }
  r.count = static_cast<int>(r.list.size());
  if (r.count < 3) r.maxPkPk = r.minIndex = r.maxIndex = 0;
  return r;
}

// Zone analyses zero most samples: runs of +0 and −0 (at the start, inside and at the end),
// NaNs and a tie of the largest magnitude give what a scan over every sample gives.
TEST(PeakToPeakAnalysis, ZeroRunsNaNsAndTiesAsTheDefinitionScansThem) {
  std::vector<double> x = PkPkSignal(3000);
  auto zero = [&](int from, int to) {
    for (int i = from; i < to; ++i) x[i] = i % 3 == 0 ? -0.0 : 0.0;
  };
  zero(0, 40);
  zero(500, 900);
  zero(1500, 1502);
  zero(2000, 2600);
  zero(2950, 3000);
  x[1200] = std::nan("");
  x[1701] = std::nan("");
  x[300] = -2.0;
  x[2700] = 2.0;
  const PKPKREFERENCE expected = PeakToPeakByDefinition(x);
  ASSERT_GE(expected.count, 10);
  std::vector<double> list(x.size());
  int max0Index = -1, count = -1, minIndex = -1, maxIndex = -1;
  double max0 = -1.0, maxPkPk = -1.0;
  PeakToPeakAnalysis(x.data(), static_cast<int>(x.size()), max0Index, max0, list.data(), count, maxPkPk,
                     minIndex, maxIndex, 0.0);
  EXPECT_EQ(max0Index, 300);
  EXPECT_EQ(max0, 2.0);
  ASSERT_EQ(count, expected.count);
  for (int k = 0; k < count; ++k) EXPECT_EQ(list[k], expected.list[k]) << k;
  EXPECT_EQ(maxPkPk, expected.maxPkPk);
  EXPECT_EQ(minIndex, expected.minIndex);
  EXPECT_EQ(maxIndex, expected.maxIndex);

  // Only zeros: no peak anywhere.
  const std::vector<double> zeros = {0.0, -0.0, 0.0, 0.0, -0.0, 0.0, 0.0};
  PeakToPeakAnalysis(zeros.data(), 7, max0Index, max0, list.data(), count, maxPkPk, minIndex, maxIndex, 0.0);
  EXPECT_EQ(max0Index, 0);
  EXPECT_EQ(max0, 0.0);
  EXPECT_EQ(count, 0);
}

TEST(PeakToPeakAnalysis, SineGivesTwiceItsAmplitude) {
  const double amplitude = 0.37;
  std::vector<double> x(10 * 250 + 1);
  for (size_t i = 0; i < x.size(); ++i)
    x[i] = amplitude * std::sin(2 * std::numbers::pi * i / 250.0 + 0.2);
  std::vector<double> list(x.size());
  int max0Index = 0, count = 0, minIndex = 0, maxIndex = 0;
  double max0 = 0.0, maxPkPk = 0.0;
  PeakToPeakAnalysis(x.data(), static_cast<int>(x.size()), max0Index, max0, list.data(), count,
                     maxPkPk, minIndex, maxIndex, 0.0);
  // Ten periods: crossings at every half period; cycles overlap by half a period.
  EXPECT_GE(count, 17);
  double a95 = 0.0, peak = 0.0;
  ComputeA95(list.data(), count, a95, peak);
  EXPECT_NEAR(a95, 2 * amplitude, 0.005 * 2 * amplitude);
  EXPECT_NEAR(maxPkPk, 2 * amplitude, 0.005 * 2 * amplitude);
  EXPECT_NEAR(max0, amplitude, 0.001);
  EXPECT_NEAR(std::fabs(x[minIndex]), amplitude, 0.001);
  EXPECT_GT(x[maxIndex], 0.99 * amplitude);
}

TEST(PeakToPeakAnalysis, FewerThanThreeCyclesKeepOnlyTheZeroToPeak) {
  // One and a half periods: crossings at 50, 100 (and 150 is the end) - one full cycle.
  std::vector<double> x(151);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(2 * std::numbers::pi * (i + 0.5) / 100.0);
  std::vector<double> list(x.size());
  int max0Index = -1, count = -1, minIndex = -1, maxIndex = -1;
  double max0 = 0.0, maxPkPk = -1.0;
  PeakToPeakAnalysis(x.data(), 151, max0Index, max0, list.data(), count, maxPkPk, minIndex,
                     maxIndex, 0.0);
  EXPECT_LT(count, 3);
  EXPECT_EQ(maxPkPk, 0.0);
  EXPECT_EQ(minIndex, 0);
  EXPECT_EQ(maxIndex, 0);
  EXPECT_NEAR(max0, 1.0, 1e-3);
  double a95 = -1.0, peak = 0.0;
  ComputeA95(list.data(), count, a95, peak);
  EXPECT_EQ(a95, 0.0);
}

TEST(TravelWindows, PeakMeanActiveRangeAndMeanCrossings) {
  const double x[] = {0.0, 0.1, -0.3, 0.3, 0.2, -0.1};
  EXPECT_EQ(PeakOfWindow(x, 0, 6), -0.3);  // the first of equal magnitudes
  EXPECT_EQ(PeakOfWindow(x, 3, 3), 0.0);
  EXPECT_DOUBLE_EQ(MeanOfWindow(x, 3, 6), 0.4 / 3);
  EXPECT_EQ(MeanOfWindow(x, 4, 4), 0.0);

  // A negative pulse is found as if it were positive.
  const double pulse[] = {0.0, -0.02, -0.5, -1.0, -0.6, -0.05, 0.01, 0.0};
  int first = -1, last = -1;
  EXPECT_EQ(FindActiveRange(pulse, 8, first, last, 0.1), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(FindActiveRange(pulse, 0, first, last, 0.1), -1);

  // The window ends where the series crosses its mean.
  const double steps[] = {2.0, 2.0, -1.0, 1.0, -1.0, 1.0, 3.0, 3.0};
  int a = 0, b = 7;
  TrimToMeanCrossings(a, b, steps);  // mean 1.25
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 6);
}

// The pulse is searched on the side of the sign of the series' sum added up in order, also
// where rounding gives that sum another sign than the exact one, and where a NaN makes it NaN
// (not below 0: the positive side).
TEST(TravelWindows, ActiveRangeTakesTheSideOfTheSumAddedUpInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double big = 0x1p53;
  const struct {
    std::vector<double> values;
    int first, last;
  } cases[] = {
      // In order 2⁵³ + 1 + 1 − 2⁵³ − 1.5 = −1.5 (each 1 is lost), exactly +0.5.
      {{big, 1.0, 1.0, -big, -1.5}, 3, 3},
      {{-big, -1.0, -1.0, big, 1.5}, 3, 3},  // in order +1.5, exactly −0.5
      {{1.0, 1.0, big, -big, -1.5}, 2, 2},   // in order +0.5; in four lanes −0.5
      {{0.0, 0.01, -0.2, -1.0, -2.0, -1.0, -0.2, 0.01, 0.02, 0.0, 0.0, 0.01}, 3, 5},
      {{0.0, -0.01, 0.2, 1.0, 2.0, 1.0, 0.2, -0.01, -0.02, 0.0, 0.0, -0.01}, 3, 5},
      {{0.5, nan, 1.0, 0.2, -0.1, 0.0, -3.0}, 0, 3},
      // A long quiet end, passed over several samples at a time.
      {{0.0, 0.5, 1.0, 0.3, 0.05, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.09, nan, 0.0, 0.0, 0.0, 0.0, 0.0, 0.1, 0.0}, 1, 3},
  };
  for (const auto& c : cases) {
    int first = -1, last = -1;
    ASSERT_EQ(FindActiveRange(c.values.data(), static_cast<int>(c.values.size()), first, last, 0.1), 0);
    EXPECT_EQ(first, c.first) << c.values[0];
    EXPECT_EQ(last, c.last) << c.values[0];
  }
}

TEST(TravelWindows, JerkZonesAreWidenedByHalfASecondWithinTheRecord) {
  const double dt = 0.1;  // margin trunc(0.5 / 0.1) = 5 samples
  std::vector<double> jerk(40, 0.0);
  jerk[2] = 0.5;                       // near the start
  jerk[20] = jerk[21] = -0.4;          // in the middle
  jerk[39] = 0.31;                     // at the end
  jerk[30] = 0.3;                      // not above the threshold
  std::vector<int32_t> flags(40, 7);
  MarkJerkZones(flags.data(), jerk.data(), 40, MakeTravelDetectParams(dt), dt);
  std::vector<int32_t> expected(40, 0);
  for (int i = 0; i <= 7; ++i) expected[i] = 1;
  for (int i = 15; i <= 26; ++i) expected[i] = 1;
  for (int i = 34; i < 40; ++i) expected[i] = 1;
  EXPECT_EQ(flags, expected);
}

TEST(TravelWindows, PhasesAtFiveAndNinetyFivePercentOfThePeakSpeed) {
  // A trapezoid down travel: ramp over 100 samples to -2, hold, ramp back.
  std::vector<double> v(600, 0.0);
  for (int i = 100; i < 500; ++i) {
    if (i < 200) v[i] = -2.0 * (i - 100) / 100.0;
    else if (i < 400) v[i] = -2.0;
    else v[i] = -2.0 * (500 - i) / 100.0;
  }
  v[300] = -2.1;  // the peak
  const TRAVELRECORD travel{50, 90, 210, 390, 510, 550};
  TRAVELPHASES phases{};
  double peak = 0.0;
  FindPhases(v.data(), &travel, 0, &phases, &peak);
  EXPECT_EQ(peak, -2.1);
  // 5 % of 2.1 = 0.105 is passed at sample 106, 95 % = 1.995 at 200.
  EXPECT_EQ(phases.nAccStart, 106);
  EXPECT_EQ(phases.nAccEnd, 200);
  EXPECT_EQ(phases.nDecStart, 401);
  EXPECT_EQ(phases.nDecEnd, 495);
}

}  // namespace
