#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "ReferenceTables.h"
#include "evaluation/CpuFeatures.h"
#include "evaluation/QuotientsAvx512.h"
#include "evaluation/SlidingSumRows.h"
#include "evaluation/SignalStatistics.h"

namespace {

using evaltest::Number;
using evaltest::ReadReferenceRows;

constexpr int kN = 20000;
constexpr double kDt = 0.001;

// The recording of the reference script: offsets, a slow drift, sines, noise and a loud
// burst in X (samples 8000..8999) followed by quiet again.
struct RECORDING {
  std::vector<double> x, y, z, t;
};

const RECORDING& Recording() {
  static const RECORDING rec = [] {
    RECORDING r{std::vector<double>(kN), std::vector<double>(kN), std::vector<double>(kN),
                std::vector<double>(kN)};
    evaltest::CLcg lcg(4711);
    for (int i = 0; i < kN; ++i) {
      const double ux = lcg.Next(), uy = lcg.Next(), uz = lcg.Next(), ub = lcg.Next();
      const double t = i * kDt;
      r.t[i] = t;
      r.x[i] = 0.3 * std::sin(2.0 * M_PI * 1.7 * t) + 0.05 * (ux - 0.5);
      if (i >= 8000 && i < 9000) r.x[i] += 20.0 * (ub - 0.5);
      r.y[i] = 0.02 + 0.2 * std::cos(2.0 * M_PI * 0.9 * t) + 0.05 * (uy - 0.5);
      r.z[i] = 9.81 + 0.1 * std::sin(2.0 * M_PI * 2.3 * t) + 0.01 * (uz - 0.5) + 0.5 * t / 20.0;
    }
    return r;
  }();
  return rec;
}

struct REFERENCE {
  std::map<std::string, std::vector<std::pair<int, double>>> series;
  std::map<std::string, double> scalar;
  std::vector<int> histogram;
};

const REFERENCE& Reference() {
  static const REFERENCE ref = [] {
    REFERENCE r;
    for (const auto& row : ReadReferenceRows("signal_statistics.txt")) {
      if (row[0] == "series")
        r.series[row[1].toStdString()].push_back({row[2].toInt(), Number(row[3])});
      else if (row[0] == "scalar")
        r.scalar[row[1].toStdString()] = Number(row[2]);
      else if (row[0] == "hist")
        r.histogram.push_back(row[2].toInt());
    }
    return r;
  }();
  return ref;
}

// Relative agreement; a result that is 0 by definition must be exactly 0.
void ExpectSeriesEqualsReference(const std::string& name, const std::vector<double>& out) {
  const auto& expected = Reference().series.at(name);
  ASSERT_GT(expected.size(), 90u) << name;
  for (const auto& [i, value] : expected) {
    if (value == 0.0)
      EXPECT_EQ(out[i], 0.0) << name << " at " << i;
    else
      EXPECT_NEAR(out[i], value, 1e-12 * std::fabs(value)) << name << " at " << i;
  }
}

TEST(RunningStatistics, EqualTheDirectWindowByWindowReference) {
  const RECORDING& r = Recording();
  using RUN = std::function<int(std::vector<double>&)>;
  const std::pair<std::string, RUN> cases[] = {
      {"rms1", [&](auto& o) { return RunningRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 1, 0.5, kDt); }},
      {"rms2", [&](auto& o) { return RunningRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 2, 0.5, kDt); }},
      {"rms3", [&](auto& o) { return RunningRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 3, 0.5, kDt); }},
      {"rms4", [&](auto& o) { return RunningRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 4, 0.5, kDt); }},
      {"iso10", [&](auto& o) { return RunningIsoRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 10, 1.0, kDt); }},
      {"iso1", [&](auto& o) { return RunningIsoRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 1, 1.0, kDt); }},
      {"iso11", [&](auto& o) { return RunningIsoRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 11, 1.0, kDt); }},
      {"iso2", [&](auto& o) { return RunningIsoRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 2, 1.0, kDt); }},
      {"iso12", [&](auto& o) { return RunningIsoRms(r.x.data(), r.y.data(), r.z.data(), kN, o.data(), 12, 1.0, kDt); }},
      {"slope", [&](auto& o) { return MovingSlope(r.z.data(), r.t.data(), kN, o.data(), kDt, 0.5); }},
      {"linefit", [&](auto& o) { return MovingLineFit(r.z.data(), r.t.data(), kN, o.data(), kDt); }},
      {"average40", [&](auto& o) { return MovingAverage(r.x.data(), o.data(), kN, 40); }},
      {"average7", [&](auto& o) { return MovingAverage(r.x.data(), o.data(), kN, 7); }},
  };
  for (const auto& [name, run] : cases) {
    std::vector<double> out(kN, -99.0);
    ASSERT_EQ(run(out), 0) << name;
    ExpectSeriesEqualsReference(name, out);
  }
}

TEST(RunningStatistics, ShortRunsOfTheReferenceFlagsAreRemoved) {
  const RECORDING& r = Recording();
  std::vector<double> flags(kN);
  for (int i = 0; i < kN; ++i) flags[i] = r.x[i] > 0.2 ? 1.0 : 0.0;
  RemoveShortRuns(flags.data(), kN, kDt, 0.05);
  for (const auto& [i, value] : Reference().series.at("shortruns"))
    EXPECT_EQ(flags[i], value) << "at " << i;
}

TEST(Offsets, EstimatesEqualTheReferenceAndRemovalFollowsTheThreshold) {
  const RECORDING& r = Recording();
  double mean[3], std[3];
  ASSERT_EQ(EstimateOffsets(r.z.data(), mean[0], mean[1], mean[2], std[0], std[1], std[2], 1.0,
                            1.0, kDt, r.x.data(), r.y.data(), kN),
            0);
  const char* axes[3] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; ++a) {
    const double m = Reference().scalar.at(std::string("mean") + axes[a]);
    const double s = Reference().scalar.at(std::string("std") + axes[a]);
    EXPECT_NEAR(mean[a], m, 1e-12 * std::fabs(m)) << axes[a];
    EXPECT_NEAR(std[a], s, 1e-12 * s) << axes[a];
  }

  // Removed only when the threshold is above the standard deviation.
  const struct {
    double threshold, std;
    int result;
    double first;
  } cases[] = {{0.1, 0.05, 0, 1.5}, {0.1, 0.1, -16, 2.0}, {0.1, 0.2, -16, 2.0}, {99.9, 0.2, 0, 1.5}};
  for (const auto& c : cases) {
    std::vector<double> v(10, 2.0);
    EXPECT_EQ(RemoveOffset(c.threshold, v.data(), 10, 0.5, c.std), c.result);
    EXPECT_EQ(v, std::vector<double>(10, c.first));
  }
}

TEST(Offsets, WindowStaysInsideAShortRecord) {
  // 0.8 s at 1000 Hz: the default 0.5..1.5 s window does not fit; the estimate uses what is
  // there and reads nothing beyond the record.
  std::vector<double> x(800, 1.0), y(800, -2.0), z(800, 9.81);
  double mx, my, mz, sx, sy, sz;
  ASSERT_EQ(EstimateOffsets(z.data(), mx, my, mz, sx, sy, sz, 1.0, 1.0, kDt, x.data(), y.data(), 800), 0);
  EXPECT_DOUBLE_EQ(mx, 1.0);
  EXPECT_DOUBLE_EQ(my, -2.0);
  EXPECT_NEAR(mz, 9.81, 1e-12);
  EXPECT_NEAR(sz, 0.0, 1e-12);
  EXPECT_EQ(EstimateOffsets(z.data(), mx, my, mz, sx, sy, sz, 1.0, 1.0, kDt, x.data(), y.data(), 0), -1);
}

TEST(MovingRegression, SlopeOfAStraightLineIsItsSlope) {
  const int n = 3000;
  const double a = 9.81, b = -0.37;
  std::vector<double> t(n), y(n), slope(n), line(n);
  for (int i = 0; i < n; ++i) {
    t[i] = 100.0 + i * kDt;  // absolute times far from 0
    y[i] = a + b * t[i];
  }
  ASSERT_EQ(MovingSlope(y.data(), t.data(), n, slope.data(), kDt, 0.5), 0);
  ASSERT_EQ(MovingLineFit(y.data(), t.data(), n, line.data(), kDt), 0);
  const int h = 250;  // trunc(0.5 / 0.001) div 2
  for (int i = 0; i < n; ++i) {
    if (i <= h || i >= n - h - 1)
      EXPECT_EQ(slope[i], 0.0) << i;
    else
      EXPECT_NEAR(slope[i], b, 1e-12) << i;
  }
  for (int i = 501; i < n - 501; ++i) EXPECT_NEAR(line[i], y[i], 1e-12) << i;
  EXPECT_EQ(line[500], 0.0);
  EXPECT_EQ(line[n - 501], 0.0);
}

TEST(MovingRegression, DegenerateWindowIsAnError) {
  const int n = 300;
  std::vector<double> t(n), y(n, 1.0), out(n, 5.0);
  for (int i = 0; i < n; ++i) t[i] = i * 0.01;
  // One sample per window: no line can be fitted.
  EXPECT_EQ(MovingSlope(y.data(), t.data(), n, out.data(), 0.01, 0.015), -1);
  // Every sample at the same time.
  std::vector<double> same(n, 3.0);
  EXPECT_EQ(MovingSlope(y.data(), same.data(), n, out.data(), 0.01, 0.5), -1);
  EXPECT_EQ(MovingLineFit(y.data(), same.data(), n, out.data(), 0.01), -1);
}

// A long fit is walked in parts side by side; a degenerate window still ends the fit where it
// lies: the centres before it have their values, none after it has one.
TEST(MovingRegression, DegenerateWindowEndsALongFitWhereItLies) {
  const int n = 600000, stuck = 50000, h = 500;
  std::vector<double> t(n), y(n), out(n);
  for (int i = 0; i < n; ++i) {
    t[i] = (i < stuck || i > stuck + 1500 ? i : stuck) * kDt;
    y[i] = 5.0 + std::sin(0.001 * i);
  }
  ASSERT_EQ(MovingLineFit(y.data(), t.data(), n, out.data(), kDt), -1);
  for (int i = h + 1; i < stuck + h; ++i) ASSERT_NE(out[i], 0.0) << i;
  for (int i = stuck + h; i < n; ++i) ASSERT_EQ(out[i], 0.0) << i;
}

// The sliding sums find each step's rounding error branch-free; that error is the one
// Neumaier's form finds with the operand of larger magnitude first, bit for bit, also for
// signed zeros, magnitudes far apart and infinities, in every lane of rows of 4 and 8; where
// one is NaN, so is the other. Which NaN is not a result: x86 passes on the NaN of an
// addition's first operand (here the sum of both infinities, sign bit set, or the NaN term,
// sign bit clear), and the compiler may swap an addition's operands, so the sign of the NaN
// depends on how the reference and the sums were compiled (-O2 or -O0).
template <std::size_t W>
void ExpectNeumaierSums() {
  std::vector<double> terms = {0.0, -0.0, 1.0, -1.0, 1e300, -1e300, 1e-300, 3.0, -0.0, 0.0,
                               HUGE_VAL, 2.0, -HUGE_VAL, std::nan(""), 5.0};
  evaltest::CLcg lcg(77);
  for (int i = 0; i < 20000; ++i) {
    const double magnitude = std::pow(10.0, 40.0 * lcg.Next() - 20.0);
    terms.insert(terms.begin() + 3, (lcg.Next() - 0.5) * magnitude);
  }
  // Row i: lane 0 meets the special values at the end, the other lanes only finite ones.
  auto row = [&](std::size_t i) {
    std::array<double, W> r;
    r[0] = terms[i % terms.size()];
    for (std::size_t k = 1; k < W; ++k) r[k] = (k % 2 == 0 ? -1.0 : 1.0) * terms[3 + (i * (6 * k + 1)) % 20000];
    return r;
  };
  double sum[W] = {}, comp[W] = {};
  auto reference = [&](std::size_t k, double v) {
    const double t = sum[k] + v;
    comp[k] += std::fabs(sum[k]) >= std::fabs(v) ? (sum[k] - t) + v : (v - t) + sum[k];
    sum[k] = t;
  };
  // The bits of a value, every NaN as one.
  auto bits = [](double v) { return std::bit_cast<uint64_t>(std::isnan(v) ? std::nan("") : v); };
  slidingrows::STATE<W> state;
  constexpr std::size_t kFirst = 40;
  std::vector<double> rows;
  for (std::size_t i = 0; i < kFirst; ++i) {
    const auto r = row(i);
    rows.insert(rows.end(), r.begin(), r.end());
    for (std::size_t k = 0; k < W; ++k) reference(k, r[k]);
  }
  slidingrows::AddRows(state, rows.data(), kFirst);
  for (std::size_t k = 0; k < W; ++k) {
    ASSERT_EQ(bits(state.sum[k]), bits(sum[k])) << k;
    ASSERT_EQ(bits(state.comp[k]), bits(comp[k])) << k;
  }
  // Each step removes the row added kFirst steps before and adds the next, in blocks of
  // several steps.
  std::vector<double> removed, added, sums;
  for (std::size_t i = kFirst; i < terms.size() + kFirst; i += 7) {
    removed.clear();
    added.clear();
    for (std::size_t s = i; s < i + 7; ++s) {
      const auto r = row(s - kFirst), a = row(s);
      removed.insert(removed.end(), r.begin(), r.end());
      added.insert(added.end(), a.begin(), a.end());
    }
    sums.assign(7 * W, 0.0);
    slidingrows::SlideRows(state, removed.data(), added.data(), sums.data(), 7);
    for (std::size_t s = 0; s < 7; ++s)
      for (std::size_t k = 0; k < W; ++k) {
        reference(k, -removed[s * W + k]);
        reference(k, added[s * W + k]);
        ASSERT_EQ(bits(sums[s * W + k]), bits(sum[k] + comp[k])) << i + s << " " << k;
      }
  }
}

TEST(SlidingSums, SameBitsAsNeumaierWithTheLargerOperandFirst) {
  ExpectNeumaierSums<4>();
  ExpectNeumaierSums<8>();
}

TEST(RunningStatistics, WorkedCases) {
  const int n = 200;
  std::vector<double> ones(n, 1.0), alternating(n), out(n);
  for (int i = 0; i < n; ++i) alternating[i] = i % 2 == 0 ? 1.0 : -1.0;
  // Constant: no deviation.
  ASSERT_EQ(RunningRms(nullptr, nullptr, ones.data(), n, out.data(), 1, 0.1, 0.01), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], 0.0) << i;
  // ±1 with an even 2h: the mean of the first 2h samples is 0, the deviation ~1.
  ASSERT_EQ(RunningRms(nullptr, nullptr, alternating.data(), n, out.data(), 1, 0.1, 0.01), 0);
  for (int i = 5; i <= n - 7; ++i) EXPECT_NEAR(out[i], 1.0, 1e-12) << i;
  // X = Y = Z = 1: √3 without mean removal, 0 with it.
  ASSERT_EQ(RunningIsoRms(ones.data(), ones.data(), ones.data(), n, out.data(), 12, 0.1, 0.01), 0);
  for (int i = 5; i <= n - 7; ++i) EXPECT_NEAR(out[i], std::sqrt(3.0), 1e-12) << i;
  ASSERT_EQ(RunningIsoRms(ones.data(), ones.data(), ones.data(), n, out.data(), 2, 0.1, 0.01), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], 0.0) << i;
  // h = 0: one-sample windows without a mean, so |value|, for the centres 0 .. n − 2.
  ASSERT_EQ(RunningRms(nullptr, nullptr, alternating.data(), n, out.data(), 1, 0.015, 0.01), 0);
  for (int i = 0; i <= n - 2; ++i) EXPECT_DOUBLE_EQ(out[i], 1.0) << i;
  EXPECT_EQ(out[n - 1], 0.0);
}

TEST(RunningStatistics, ZeroEdgesMatchTheWindow) {
  const int n = 50;
  std::vector<double> v(n), out(n, -1.0);
  for (int i = 0; i < n; ++i) v[i] = std::sin(0.7 * i) + 2.0;
  ASSERT_EQ(RunningRms(nullptr, nullptr, v.data(), n, out.data(), 1, 0.1, 0.01), 0);  // h = 5
  for (int i = 0; i < n; ++i) {
    if (i < 5 || i >= n - 6)
      EXPECT_EQ(out[i], 0.0) << i;
    else
      EXPECT_GT(out[i], 0.0) << i;
  }
}

TEST(RunningStatistics, WindowLongerThanTheRecordGivesZeros) {
  for (int count : {0, 1, 2, 7, 20}) {
    std::vector<double> v(std::max(count, 1), 3.0), out(std::max(count, 1), -1.0);
    ASSERT_EQ(RunningRms(v.data(), v.data(), v.data(), count, out.data(), 2, 10.0, 0.01), 0);
    for (int i = 0; i < count; ++i) EXPECT_EQ(out[i], 0.0) << count;
    std::fill(out.begin(), out.end(), -1.0);
    ASSERT_EQ(RunningIsoRms(v.data(), v.data(), v.data(), count, out.data(), 12, 10.0, 0.01), 0);
    for (int i = 0; i < count; ++i) EXPECT_EQ(out[i], 0.0) << count;
    std::fill(out.begin(), out.end(), -1.0);
    ASSERT_EQ(MovingAverage(v.data(), out.data(), count, 1000), 0);
    for (int i = 0; i < count; ++i) EXPECT_EQ(out[i], 0.0) << count;
  }
}

TEST(RunningStatistics, BadParametersAreRefused) {
  std::vector<double> v(100, 1.0), out(100, 7.0);
  const double* p = v.data();
  EXPECT_EQ(RunningRms(p, p, p, 100, out.data(), 5, 0.5, 0.01), -1);
  EXPECT_EQ(RunningRms(p, p, p, 100, out.data(), 0, 0.5, 0.01), -1);
  EXPECT_EQ(RunningRms(p, p, p, 100, out.data(), 1, 0.5, 0.0), -1);
  EXPECT_EQ(RunningRms(p, p, p, 100, out.data(), 1, 0.5, std::nan("")), -1);
  EXPECT_EQ(RunningRms(p, p, p, 100, out.data(), 1, -0.5, 0.01), -1);
  EXPECT_EQ(RunningRms(p, p, nullptr, 100, out.data(), 1, 0.5, 0.01), -1);
  EXPECT_EQ(RunningIsoRms(p, p, p, -1, out.data(), 12, 1.0, 0.01), -1);
  EXPECT_EQ(MovingSlope(p, p, 100, out.data(), -0.01, 0.5), -1);
  EXPECT_EQ(MovingAverage(p, out.data(), 100, -3), -1);
  EXPECT_EQ(out, std::vector<double>(100, 7.0));
}

TEST(MovingAverageTest, EvenWindowIsWidenedToOdd) {
  std::vector<double> v(20), out(20, -1.0);
  for (int i = 0; i < 20; ++i) v[i] = i * i;
  ASSERT_EQ(MovingAverage(v.data(), out.data(), 20, 4), 0);
  // Five samples i − 2 .. i + 2; zeros at 0..2 and 17..19.
  for (int i = 0; i < 20; ++i) {
    if (i <= 2 || i >= 17)
      EXPECT_EQ(out[i], 0.0) << i;
    else
      EXPECT_NEAR(out[i], (i * i) + 2.0, 1e-12) << i;  // mean of (i+k)² over k = −2..2
  }
}

// Windows shorter than, as long as and longer than a block of the walk, over a record of
// several renewals: each window's mean is that of its own samples (a window reading a wrong
// sample's terms would be off by far more than rounding).
TEST(MovingAverageTest, EveryWindowLengthMeansItsOwnSamples) {
  const int n = 9000;
  std::vector<double> v(n), out(n);
  for (int i = 0; i < n; ++i) v[i] = 0.001 * i + std::sin(0.37 * i) + 0.5 * std::cos(0.011 * i * i);
  for (const int window : {1, 2, 3, 127, 128, 129, 255, 257, 1001}) {
    ASSERT_EQ(MovingAverage(v.data(), out.data(), n, window), 0) << window;
    const int w = window % 2 == 0 ? window + 1 : window, half = w / 2;
    for (int i = half + 1; i + half + 1 < n; ++i) {  // the edges stay 0
      double sum = 0.0;
      for (int j = i - half; j <= i + half; ++j) sum += v[j];
      ASSERT_NEAR(out[i], sum / w, 1e-9) << window << " " << i;
    }
  }
}

TEST(HistogramModeTest, EqualsTheReferenceAndHandlesFlatAndEmptyInput) {
  const RECORDING& r = Recording();
  double lo, hi, mode;
  int hist[kHistogramBins];
  HistogramMode(r.y.data(), kN, lo, hi, hist, mode);
  EXPECT_EQ(lo, Reference().scalar.at("histMin"));
  EXPECT_EQ(hi, Reference().scalar.at("histMax"));
  EXPECT_NEAR(mode, Reference().scalar.at("histMode"), 1e-15);
  ASSERT_EQ(Reference().histogram.size(), static_cast<size_t>(kHistogramBins));
  for (int k = 0; k < kHistogramBins; ++k) EXPECT_EQ(hist[k], Reference().histogram[k]) << k;

  const std::vector<double> flat(30, 0.25);
  HistogramMode(flat.data(), 30, lo, hi, hist, mode);
  EXPECT_EQ(hist[0], 30);
  EXPECT_EQ(mode, 0.25);
  HistogramMode(flat.data(), 0, lo, hi, hist, mode);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 0.0);
  EXPECT_EQ(mode, 0.0);
  for (int k = 0; k < kHistogramBins; ++k) EXPECT_EQ(hist[k], 0);
}

TEST(RemoveShortRunsTest, RemovesShortRunsButKeepsARunReachingTheEnd) {
  const struct {
    std::vector<double> in, out;
  } cases[] = {
      {{0, 1, 1, 0, 1, 1, 1, 0, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 0, 1, 1}},
      {{1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{1, 1, 1, 0, 1}, {1, 1, 1, 0, 1}},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<double> flags = c.in;
    RemoveShortRuns(flags.data(), static_cast<int>(flags.size()), 0.01, 0.03);  // 3 samples
    EXPECT_EQ(flags, c.out);
  }
}

TEST(FitQuadraticTest, EqualsTheReferenceAndRefusesASingularSystem) {
  const RECORDING& r = Recording();
  double c[3];
  ASSERT_EQ(FitQuadratic(r.t.data(), r.z.data(), 3000, c), 2);
  for (int k = 0; k < 3; ++k) {
    const double expected = Reference().scalar.at("quad" + std::to_string(k));
    EXPECT_NEAR(c[k], expected, 1e-9 * std::fabs(expected)) << k;
  }
  const std::vector<double> x = {-1, 0, 1, 2}, y = {6, 1, 0, 3};  // 1 − 3x + 2x²
  ASSERT_EQ(FitQuadratic(x.data(), y.data(), 4, c), 2);
  EXPECT_NEAR(c[0], 1.0, 1e-12);
  EXPECT_NEAR(c[1], -3.0, 1e-12);
  EXPECT_NEAR(c[2], 2.0, 1e-12);

  const std::vector<double> zeros(5, 0.0);
  EXPECT_EQ(FitQuadratic(zeros.data(), y.data(), 4, c), -1);
  EXPECT_EQ(c[0], 0.0);
  EXPECT_EQ(c[1], 0.0);
  EXPECT_EQ(c[2], 0.0);
  EXPECT_EQ(FitQuadratic(x.data(), y.data(), 0, c), -1);
}

}  // namespace

namespace {

[[gnu::target("avx512f")]] void QuotientsOfEight(const double* a, double b, double* out) {
  _mm512_storeu_pd(out, QuotientsAvx512(_mm512_loadu_pd(a), _mm512_set1_pd(b), _mm512_set1_pd(1.0 / b)));
}

}  // namespace

TEST(QuotientsAvx512, EqualTheDivisionBitForBit) {
  if (!CpuHasAvx512()) GTEST_SKIP() << "the processor has no AVX-512";
  // Special values and the bounds where the division takes over, then significands of every
  // kind (random, all ones, near a power of two) over a wide range of exponents.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0x1p-900, -0x1p-900, std::nextafter(0x1p-900, 0.0),
                                0x1p900, std::nextafter(0x1p900, INFINITY), 1e-300, -1e300, 4.9e-324,
                                std::numeric_limits<double>::max(), INFINITY, -INFINITY,
                                std::numeric_limits<double>::quiet_NaN(), 3.0, 0.1, 1e-17, 123456789.0};
  uint64_t state = 0x9E3779B97F4A7C15ull;
  auto next = [&state] { return state = state * 6364136223846793005ull + 1442695040888963407ull; };
  for (int i = 0; i < 30000; ++i) {
    const uint64_t bits = next();
    const uint64_t exponent = 1023 - 200 + (bits >> 40) % 400;
    const uint64_t significands[] = {next() >> 12, (1ull << 52) - 1 - (bits & 255), bits & 255};
    values.push_back(std::bit_cast<double>((bits & (1ull << 63)) | (exponent << 52) | significands[i % 3]));
  }
  while (values.size() % 8 != 0) values.push_back(1.0);
  for (const double b : {1.0, 2.0, 3.0, 10.0, 500.0, 501.0, 1000.0, 1001.0, 2001.0, 65537.0}) {
    std::vector<double> quotients(values.size());
    for (std::size_t i = 0; i < values.size(); i += 8) QuotientsOfEight(values.data() + i, b, quotients.data() + i);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double expected = values[i] / b;
      ASSERT_EQ(std::bit_cast<uint64_t>(quotients[i]), std::bit_cast<uint64_t>(expected))
          << values[i] << " / " << b;
    }
  }
}
