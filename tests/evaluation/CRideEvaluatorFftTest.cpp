/*
 * Checks the spectrum and FIR parts of the evaluation engine against the free functions they build
 * on. MakeEngine fills an engine with known signals, then a test calls ComputeSpectrum or
 * ApplyFirFilter and compares the outcome with ComputeWelchSpectrum, ComputeSquareCepstrum or
 * FilterFir run directly on the same samples. Because both sides run the same arithmetic, the
 * arrays are compared for exact equality. The spectrum tests use a units fixture, since the
 * display unit comes from QSettings and scales the result.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "ReferenceData.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/FirFilter.h"
#include "evaluation/FftAnalysis.h"

using evaltest::TestSignal;

namespace {

// An engine holding n samples of X, Y and Z (test signals), a speed ramp, at the given rate.
std::unique_ptr<CRideEvaluator> MakeEngine(uint32_t n, double period) {
  auto engine = std::make_unique<CRideEvaluator>();
  EXPECT_TRUE(engine->Allocate(n));
  // The second argument differs per axis, so a result computed from the wrong axis does not match
  // the expected one.
  const std::vector<double> x = TestSignal(n, 0), y = TestSignal(n, 333), z = TestSignal(n, 777);
  for (uint32_t i = 0; i < n; ++i) {
    engine->m_pAccX[i] = x[i];
    engine->m_pAccY[i] = y[i];
    engine->m_pAccZ[i] = z[i];
    engine->m_pSpeed[i] = std::sin(0.001 * i);
  }
  // Allocate leaves the sample counts at 0. Without these counts and the period the engine would
  // treat its filled arrays as empty.
  engine->m_nCountX = engine->m_nCountY = engine->m_nCountZ = n;
  engine->m_dSamplePeriod = period;
  return engine;
}

using RideEvaluatorSpectrum = evaltest::UnitsProfileTest;

}  // namespace

TEST_F(RideEvaluatorSpectrum, WelchOverTheRangeInTheDisplayUnit) {
  QSettings().setValue("Units/Acceleration", 1);  // mg
  const double period = 1.0 / 99.0;
  auto engine = MakeEngine(8000, period);
  // 1000 .. 6000 samples: 5000 samples, N = 4096.
  std::vector<double> spectrum(8192, -1.0);
  // Peak and mean start at 5.0, so the zeros expected below show that the call wrote them.
  double resolution = 0.0, peak = 5.0, mean = 5.0;
  int length = 0;
  // The half sample in both limits keeps the division by the period away from a whole number,
  // where rounding could shift the first index by one.
  ASSERT_TRUE(engine->ComputeSpectrum(1000.5 * period, 6000.5 * period, RIDEQ_ACC_Z, 0, resolution, length,
                                      spectrum.data(), peak, mean));
  EXPECT_EQ(length, 2048);
  // 99 Hz over 4096 points, not trunc(1 / period) / 4096 = 98 / 4096.
  EXPECT_NEAR(resolution, 99.0 / 4096.0, 1e-15);
  std::vector<double> samples(5000);
  // The factor is 1000 / 9.80665, from m/s² to mg. The samples are scaled before the transform, in
  // the same order as in the engine, so that the results match to the last bit.
  for (int j = 0; j < 5000; ++j) samples[j] = engine->m_pAccZ[1000 + j] * 101.97162129779284;
  std::vector<double> expected(2048);
  ASSERT_EQ(ComputeWelchSpectrum(samples.data(), 5000, 4096, expected.data(), 0, period), 0);
  EXPECT_EQ(std::vector<double>(spectrum.begin(), spectrum.begin() + 2048), expected);
  // The vector was filled with -1, so this shows that nothing is written past the 2048 reported
  // values.
  EXPECT_EQ(spectrum[2048], -1.0);
  // Not evaluation mode 1: no speeds.
  EXPECT_EQ(peak, 0.0);
  EXPECT_EQ(mean, 0.0);
}

TEST_F(RideEvaluatorSpectrum, LongRangesUseAtMost8192Points) {
  auto engine = MakeEngine(30000, 0.001);
  std::vector<double> spectrum(8192);
  double resolution = 0.0, peak = 0.0, mean = 0.0;
  int length = 0;
  // The limits reach past both ends of the 30 s record and are accepted. Of the 30000 samples a
  // power of two could take 16384, but N stops at 8192, which gives 4096 values 1000 / 8192 =
  // 0.122 Hz apart.
  ASSERT_TRUE(engine->ComputeSpectrum(-3.0, 100.0, RIDEQ_ACC_X, 1, resolution, length, spectrum.data(), peak, mean));
  EXPECT_EQ(length, 4096);
  EXPECT_DOUBLE_EQ(resolution, 1000.0 / 8192.0);
}

TEST_F(RideEvaluatorSpectrum, CepstrumGivesNValuesAtTheSamplePeriod) {
  auto engine = MakeEngine(3000, 0.002);
  std::vector<double> spectrum(8192);
  double resolution = 0.0, peak = 0.0, mean = 0.0;
  int length = 0;
  ASSERT_TRUE(engine->ComputeSpectrum(0.0, 6.0, RIDEQ_ACC_Y, 2, resolution, length, spectrum.data(), peak, mean));
  // 3000 samples give N = 2048. Unlike the spectrum, the cepstrum returns N values and not N / 2,
  // and its resolution is a time step in seconds.
  EXPECT_EQ(length, 2048);
  EXPECT_EQ(resolution, 0.002);
  const std::vector<double> y = TestSignal(3000, 333);
  int n = 2048;
  std::vector<double> expected(2048);
  ASSERT_EQ(ComputeSquareCepstrum(y.data(), 3000, n, 1, expected.data()), 0);
  EXPECT_EQ(std::vector<double>(spectrum.begin(), spectrum.begin() + 2048), expected);
}

TEST_F(RideEvaluatorSpectrum, SpeedStatisticsInRideMode) {
  auto engine = MakeEngine(8000, 0.001);
  engine->m_nMode = RIDEEVAL_RIDE;
  // The sine from MakeEngine is cleared, so just the values set below count towards peak and mean.
  for (uint32_t i = 0; i < 8000; ++i) engine->m_pSpeed[i] = 0.0;
  engine->m_pSpeed[2000] = 1.5;
  engine->m_pSpeed[2500] = -1.6;
  engine->m_pSpeed[3000] = 1.6;   // equal magnitude later: the first one stays
  engine->m_pSpeed[7000] = -9.0;  // outside the range
  std::vector<double> spectrum(8192);
  double resolution = 0.0, peak = 0.0, mean = 0.0;
  int length = 0;
  ASSERT_TRUE(engine->ComputeSpectrum(1.0, 5.0, RIDEQ_ACC_Z, 0, resolution, length, spectrum.data(), peak, mean));
  // The range covers samples 1000 to 4999. The peak keeps its sign, and the sum 1.5 - 1.6 + 1.6 =
  // 1.5 is divided by all 4000 samples, zeros included.
  EXPECT_EQ(peak, -1.6);
  EXPECT_NEAR(mean, 1.5 / 4000.0, 1e-15);
}

TEST_F(RideEvaluatorSpectrum, Failures) {
  auto engine = MakeEngine(1000, 0.001);
  std::vector<double> spectrum(8192);
  double resolution = 0.0, peak = 0.0, mean = 0.0;
  struct Case { double start, end; int kind; bool array; int length; };
  const Case cases[] = {
      {0.5, 0.5, 0, true, 0},        // empty range
      {2.0, 3.0, 0, true, 0},        // beyond the record
      {0.5, 0.5015, 0, true, 1},     // one sample: N = 1
      {0.0, 1.0, 3, true, 512},      // unknown kind
      {0.0, 1.0, 0, false, 512},     // no array
  };
  for (const Case& c : cases) {
    int length = 0;
    EXPECT_FALSE(engine->ComputeSpectrum(c.start, c.end, RIDEQ_ACC_Z, c.kind, resolution, length,
                                         c.array ? spectrum.data() : nullptr, peak, mean))
        << c.start << " " << c.end << " " << c.kind;
    // A refused call still reports how far it got: length holds N itself, such as 512 for 1000
    // samples, or 0 when the range selects no samples.
    EXPECT_EQ(length, c.length) << c.start << " " << c.end << " " << c.kind;
  }
  CRideEvaluator empty;
  int length = 0;
  EXPECT_FALSE(empty.ComputeSpectrum(0.0, 1.0, RIDEQ_ACC_Z, 0, resolution, length, spectrum.data(), peak, mean));
}

// ---- FIR quantities ----------------------------------------------------------------------

TEST(RideEvaluatorFir, FiltersTheRawAxesIntoTheFirQuantities) {
  auto engine = MakeEngine(2000, 0.001);
  // With the last flag false, the horizontal axes and Z are filtered together.
  ASSERT_TRUE(engine->ApplyFirFilter(40, true, false));
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_X), 2000u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Y), 2000u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Z), 2000u);
  std::vector<double> expected(2000);
  // The second argument of ApplyFirFilter corresponds to the bool passed to FilterFir here: true
  // in this call, false in the one for Z below.
  ASSERT_TRUE(FilterFir(engine->m_pAccY.get(), expected.data(), 2000, true, 0.001, 40.0));
  for (uint32_t i = 0; i < 2000; ++i) ASSERT_EQ(engine->GetValue(RIDEQ_FIR_Y, i), expected[i]) << i;

  // Z only: the horizontal FIR quantities are emptied.
  ASSERT_TRUE(engine->ApplyFirFilter(20, false, true));
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_X), 0u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Y), 0u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Z), 2000u);
  ASSERT_TRUE(FilterFir(engine->m_pAccZ.get(), expected.data(), 2000, false, 0.001, 20.0));
  for (uint32_t i = 0; i < 2000; ++i) ASSERT_EQ(engine->GetValue(RIDEQ_FIR_Z, i), expected[i]) << i;
}

TEST(RideEvaluatorFir, ResultFollowsZFirst) {
  auto engine = MakeEngine(2000, 0.001);
  // X too short to filter: false, although Z was filtered.
  engine->m_nCountX = 100;
  // One failing axis does not stop the others: Y and Z are complete, and the count of X is 0, so
  // no half-made data can be read.
  EXPECT_FALSE(engine->ApplyFirFilter(40, true, false));
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_X), 0u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Y), 2000u);
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Z), 2000u);
  // Z too short: false.
  engine->m_nCountX = 2000;
  engine->m_nCountZ = 100;
  EXPECT_FALSE(engine->ApplyFirFilter(40, true, false));
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_X), 2000u);
  // Z still held 2000 filtered values from the call before. A failure has to empty them, or old
  // results would pass for new ones.
  EXPECT_EQ(engine->GetCount(RIDEQ_FIR_Z), 0u);
  // Nothing allocated.
  CRideEvaluator empty;
  // With a usable period, the arrays that were never allocated remain as the cause of the failure.
  empty.m_dSamplePeriod = 0.001;
  EXPECT_FALSE(empty.ApplyFirFilter(40, true, true));
}
