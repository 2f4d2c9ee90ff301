// The evaluation object: its filters, its rows and Evaluate by test code.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <cstring>
#include <numbers>

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrFirDesigns.h"
#include "nadr/files/NadrTestTypes.h"
#include "sim/CSimNadrTestSet.h"

namespace {

double GainDb(const double* c, int taps, double f, double rate) {
  std::complex<double> sum = 0.0;
  for (int k = 0; k < taps; ++k) sum += c[k] * std::polar(1.0, -2.0 * std::numbers::pi * f * k / rate);
  return 20.0 * std::log10(std::abs(sum));
}

// The frequency where the gain falls through -3 dB between lo and hi.
double MinusThreeDb(const double* c, int taps, double rate, double lo, double hi) {
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    (GainDb(c, taps, mid, rate) > -3.0 ? lo : hi) = mid;
  }
  return lo;
}

double WorstStopBandDb(const double* c, int taps, double rate, double from) {
  double worst = -1000.0;
  for (double f = from; f <= rate / 2.0; f += 0.25) worst = std::max(worst, GainDb(c, taps, f, rate));
  return worst;
}

// Rows 19 and 21 of a pressure test, given directly.
// Smoothed pressures, each held for the 0.1 s (200 samples) the smoothing averages over, so
// that the recording is long enough to evaluate.
constexpr int kHeldSamples = 200;
void SetPressureRows(CNadrEval& eval, const std::vector<double>& smoothed) {
  const int n = static_cast<int>(smoothed.size()) * kHeldSamples;
  ASSERT_TRUE(eval.AllocChannel(19, n, 0.0005));
  ASSERT_TRUE(eval.AllocChannel(21, n, 0.0005));
  for (int i = 0; i < n; ++i) eval.Row(21)[i] = smoothed[static_cast<std::size_t>(i / kHeldSamples)];
}

}  // namespace

TEST(NadrFirDesigns, ParameterLineIsInTheCLocale) {
  EXPECT_EQ(NadrFirDesignLine(1000.0, 101, 70.0, 140.0, 500.0),
            "1000.000000 101 1 2 16 0 70.000000 140.000000 500.000000 1 0 1 1 fkon.txt freq.txt param.txt\n");
}

TEST(NadrFirDesigns, LowPassesMeetTheirBands) {
  CNadrEval eval;
  ASSERT_EQ(eval.fir1000Taps, 101);
  ASSERT_EQ(eval.fir6000Taps, 151);
  EXPECT_LE(WorstStopBandDb(eval.fir1000, 101, 1000.0, 140.0), -113.6);
  EXPECT_NEAR(MinusThreeDb(eval.fir1000, 101, 1000.0, 70.0, 140.0), 99.4, 0.1);
  EXPECT_LE(WorstStopBandDb(eval.fir6000, 151, 6000.0, 200.0), -57.55);  // -57.6 dB to a tenth
  EXPECT_NEAR(MinusThreeDb(eval.fir6000, 151, 6000.0, 70.0, 200.0), 120.6, 0.1);
  // Designed once: every object shares the coefficients.
  CNadrEval other;
  EXPECT_EQ(other.fir1000, eval.fir1000);
}

TEST(CNadrEval, ConstructionAndSuspensionRatio) {
  CNadrEval eval;
  EXPECT_EQ(eval.safetyGearType, -1);
  EXPECT_TRUE(eval.safeties.ropeLoadSteady);
  EXPECT_FALSE(eval.paramsSet);
  EXPECT_FALSE(eval.verdictEN81 || eval.verdictA17 || eval.verdictSS550);
  for (int r = 0; r < kNadrRows; ++r) EXPECT_EQ(eval.Row(r), nullptr);
  EXPECT_EQ(CNadrEval::SuspensionRatio(3, 2), 1.0);
  EXPECT_EQ(CNadrEval::SuspensionRatio(2, 1), 2.0);
  EXPECT_EQ(CNadrEval::SuspensionRatio(0, 0), 1.0);
  EXPECT_EQ(CNadrEval::SuspensionRatio(4, 0), 4.0);
}

TEST(CNadrEval, AllocChannelZeroesAndRefusesNegativeCounts) {
  CNadrEval eval;
  ASSERT_TRUE(eval.AllocChannel(5, 3, 0.25));
  EXPECT_EQ(eval.channels.rowCount[5], 3);
  EXPECT_EQ(eval.channels.rowInterval[5], 0.25);
  EXPECT_EQ(eval.Row(5)[2], 0.0);
  EXPECT_FALSE(eval.AllocChannel(5, -1, 0.25));
  EXPECT_EQ(eval.channels.rowCount[5], 0);
  EXPECT_EQ(eval.Row(5), nullptr);
}

TEST(CNadrEval, PeakOfANegativePressureIsZero) {
  CNadrEval eval;
  eval.paramsSet = true;
  SetPressureRows(eval, {-3.0, -1.0, -2.0});
  ASSERT_TRUE(eval.Evaluate('A'));
  EXPECT_TRUE(eval.hydOverPressure.valid);
  EXPECT_EQ(eval.hydOverPressure.peak, 0.0);
  EXPECT_TRUE(eval.verdictEN81 && eval.verdictA17 && eval.verdictSS550);
  SetPressureRows(eval, {1.0, 7.5, 2.0});
  ASSERT_TRUE(eval.Evaluate('D'));
  EXPECT_EQ(eval.hydRelevelling.peak, 7.5);
}

TEST(CNadrEval, StaticPressureAndWeightByPressureAreTheMean) {
  CNadrEval eval;
  eval.paramsSet = true;
  SetPressureRows(eval, {100.0, 200.0, 330.0});
  ASSERT_TRUE(eval.Evaluate('I'));
  ASSERT_TRUE(eval.Evaluate('J'));
  EXPECT_DOUBLE_EQ(eval.hydStaticPressure.mean, 210.0);
  EXPECT_EQ(eval.hydWeightByPressure.mean, eval.hydStaticPressure.mean);
  // Evaluating again gives the same block.
  const HYDMEANRESULT first = eval.hydStaticPressure;
  ASSERT_TRUE(eval.Evaluate('I'));
  EXPECT_EQ(std::memcmp(&first.mean, &eval.hydStaticPressure.mean, sizeof(double)), 0);
}

TEST(CNadrEval, RefusedCodesChangeNothing) {
  CNadrEval eval;
  // Code 8 and the pressure codes need the lift parameters.
  ASSERT_TRUE(eval.AllocChannel(1, 10, 0.001));
  ASSERT_TRUE(eval.AllocChannel(3, 10, 0.001));
  SetPressureRows(eval, {5.0, 6.0});
  EXPECT_FALSE(eval.Evaluate(NADRTEST_TRACTION));
  EXPECT_FALSE(eval.Evaluate('A'));
  EXPECT_FALSE(eval.Evaluate('I'));
  EXPECT_FALSE(eval.hydOverPressure.valid);
  EXPECT_FALSE(eval.verdictEN81);

  eval.paramsSet = true;
  ASSERT_TRUE(eval.Evaluate('B'));
  for (std::uint8_t code : {std::uint8_t{3}, std::uint8_t{'K'}, std::uint8_t{0}}) {
    SCOPED_TRACE(code);
    eval.hydReliefValve.peak = 42.0;
    eval.verdictA17 = false;
    EXPECT_FALSE(eval.Evaluate(code));
    EXPECT_EQ(eval.hydReliefValve.peak, 42.0);
    EXPECT_FALSE(eval.verdictA17);
    EXPECT_EQ(eval.Row(21)[kHeldSamples], 6.0);
  }
  // An empty smoothed row, and a mean over no samples.
  ASSERT_TRUE(eval.AllocChannel(21, 0, 0.0005));
  EXPECT_FALSE(eval.Evaluate('A'));
  ASSERT_TRUE(eval.AllocChannel(21, 4, 0.0005));
  ASSERT_TRUE(eval.AllocChannel(19, 0, 0.0005));
  EXPECT_FALSE(eval.Evaluate('J'));
}

// The kind evaluations rescale rows 0, 6, 7 and 8 in place; each evaluation starts again
// from the rows as loaded.
TEST(CNadrEval, AccelerationKindsStartFromTheLoadedRows) {
  QTemporaryDir dir;
  SIMKINEMATICS run;
  SIMACCELFILE spec;
  spec.vertical = SimVerticalAcceleration(run, 6000.0, 3);
  spec.vertical.resize(spec.vertical.size() / 6 * 6);
  ASSERT_TRUE(SimWriteAccelFile(dir.filePath("ACCEL000.TML"), spec));
  CNadrEval eval;
  ASSERT_TRUE(eval.LoadAccelFile(dir.filePath("ACCEL000.TML"), 0, 3, nullptr));
  const NADRCHANNELTABLE loaded = eval.channels;

  // What a kind evaluation does to the rows, after Evaluate has begun.
  EXPECT_FALSE(eval.Evaluate(NADRTEST_BUFFER));
  for (int row : {0, 6, 7, 8})
    for (int i = 0; i < eval.channels.rowCount[static_cast<std::size_t>(row)]; ++i) eval.Row(row)[i] *= 1.3;
  ASSERT_TRUE(eval.AllocChannel(7, 10, 0.1));  // a row made anew over another window
  EXPECT_FALSE(eval.Evaluate(NADRTEST_BUFFER));
  for (int row : {0, 6, 7, 8}) {
    EXPECT_EQ(eval.channels.rows[static_cast<std::size_t>(row)], loaded.rows[static_cast<std::size_t>(row)]) << row;
    EXPECT_EQ(eval.channels.rowCount[static_cast<std::size_t>(row)], loaded.rowCount[static_cast<std::size_t>(row)]);
    EXPECT_EQ(eval.channels.rowInterval[static_cast<std::size_t>(row)],
              loaded.rowInterval[static_cast<std::size_t>(row)]);
  }
}
