#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ResultTexts.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/FftAnalysis.h"
#include "support/FiguresForUser.h"

namespace {

class RideResults : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().remove("Units");
    LoadResultTexts();
    ASSERT_TRUE(e.Allocate(1000));
    e.m_dSamplePeriod = 0.01;
    e.m_nCountX = e.m_nCountY = e.m_nCountZ = 1000;
    e.m_nCountWeightedZ = 1000;
    for (int slot = 0; slot < kMaxTravels; ++slot) e.ResetTravelResult(slot);
    e.m_nMode = RIDEEVAL_RIDE;
    e.m_nTravels = 2;
    e.m_bValid = true;

    // Travel 0 goes up, travel 1 down.
    TRAVELSTATS& s = e.m_stats;
    s.dPeakSpeed[0] = 1.6049;
    s.dV95[0] = 1.5912;
    s.dPeakSpeed[1] = -1.6;
    s.dV95[1] = -1.59;
    s.dTravelDistance[0] = 20.0;
    s.dTravelDistance[1] = -19.9876;
    s.dPeakJerk[0] = 1.234;
    s.dMaxAcc[0] = 0.81;
    s.dA95Acc[0] = 0.78;
    s.dMeanAcc[0] = 0.5;
    s.dMaxDec[0] = -0.8;
    s.dA95Dec[0] = -0.77;
    s.dMeanDec[0] = 0.0;  // no value
    s.dMaxDecX[0] = 0.05;
    s.dA95DecX[0] = 0.04;
    s.dMeanDecX[0] = -0.02;
    VIBRATIONRESULT& rawX = e.m_vibration[VIB_RAW_X];
    rawX.dMaxPkPk[0] = 0.123456;
    rawX.dA95PkPk[0] = 0.1;
    rawX.dMax0Pk[0] = 0.0;
    e.m_sound[0].dValue[SOUND_MAX_A] = 62.34;
    e.m_sound[0].dValue[SOUND_MEAN_A] = 58.06;
    e.m_sound[0].dValue[SOUND_MAX_D] = 70.0;
  }
  void TearDown() override { QSettings().remove("Units"); }

  CRideEvaluator e;
};

TEST_F(RideResults, TextsInTheDisplayUnits) {
  struct Case {
    int acc, speed, distance, jerk;  // unit indices in "Units"
    int quantity;
    bool stop;
    int slot;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, 0, RIDEQ_ACC_X, false, 0, "Max Pk/Pk: 0.123 A95: 0.100 0-Pk: -"},
      {1, 0, 0, 0, RIDEQ_ACC_X, false, 0, "Max Pk/Pk: 12.6 A95: 10.2 0-Pk: -"},
      {2, 0, 0, 0, RIDEQ_ACC_X, false, 0, "Max Pk/Pk: 0.0126 A95: 0.0102 0-Pk: -"},
      {1, 0, 0, 0, RIDEQ_ACC_X, true, 0, "Max Pk/Pk: 12.6 A95: 10.2 0-Pk: - | Stopp  Max: 5 A95: 4 Avg: -2"},
      {0, 0, 0, 0, RIDEQ_ACC_X, true, 0,
       "Max Pk/Pk: 0.123 A95: 0.100 0-Pk: - | Stopp  Max: 0.05 A95: 0.04 Avg: -0.02"},
      {9, 0, 0, 0, RIDEQ_ACC_X, false, 0, "Max Pk/Pk: 0.1 A95: 0.1 0-Pk: -"},  // unknown unit
      {0, 0, 0, 0, RIDEQ_ACC_Y, false, 0, "Max Pk/Pk: - A95: - 0-Pk: -"},
      {0, 0, 0, 0, RIDEQ_WEIGHTED_Z, true, 0,
       "Const. Max Pk/Pk: - A95: - 0-Pk: -        Non-const. Max Pk/Pk: - A95: - 0-Pk: -"},
      {0, 0, 0, 0, RIDEQ_SPEED, true, 0, "Max: 1.60 V95: 1.59"},
      {0, 0, 0, 0, RIDEQ_SPEED, false, 1, "Max: -1.60 V95: -1.59"},
      {0, 4, 0, 0, RIDEQ_SPEED, false, 1, "Max: -5.760 V95: -5.724"},
      {0, 0, 2, 0, RIDEQ_DISTANCE, false, 1, "Max: -19988"},
      {0, 0, 1, 0, RIDEQ_DISTANCE, false, 0, "Max: 65.6"},
      {0, 0, 0, 0, RIDEQ_VERTICAL, true, 0,
       "Start Max: 0.81 A95: 0.78 Avg: 0.50 | Stopp  Max: -0.80 A95: -0.77 Avg: -"},
      {1, 0, 0, 0, RIDEQ_VERTICAL, false, 0,
       "Start Max: 83 A95: 80 Avg: 51 | Stopp  Max: -82 A95: -79 Avg: -"},
      {0, 0, 0, 2, RIDEQ_JERK, false, 0, "Max: 123"},
      {1, 0, 0, 0, RIDEQ_SOUND, true, 0, "Konstantfahrt: 62.3 L Aleq: 58.1 Max: 70.0"},
      // The average slots, quantities without a text.
      {0, 0, 0, 0, RIDEQ_SPEED, false, 2, ""},
      {0, 0, 0, 0, RIDEQ_ACC_Z_FAST, false, 0, ""},
      {0, 0, 0, 0, RIDEQ_AUX27, false, 0, ""},
      {0, 0, 0, 0, 33, false, 0, ""},
  };
  for (const Case& c : cases) {
    QSettings().setValue("Units/Acceleration", c.acc);
    QSettings().setValue("Units/Speed", c.speed);
    QSettings().setValue("Units/Distance", c.distance);
    QSettings().setValue("Units/Jerk", c.jerk);
    EXPECT_EQ(e.FormatTravelResult(c.slot, c.quantity, c.stop), testsupport::FiguresForUser(QString::fromUtf8(c.text)))
        << "quantity " << c.quantity << " acc unit " << c.acc;
  }
  e.m_bValid = false;
  EXPECT_EQ(e.FormatTravelResult(0, RIDEQ_SPEED, false), QString());
}

TEST_F(RideResults, PeakMarksOfWeightedZAndTheAxes) {
  // Weighted Z: both blocks filled for both travels.
  for (int t = 0; t < 2; ++t) {
    VIBRATIONRESULT& inside = e.m_vibration[VIB_WEIGHTED_Z];
    VIBRATIONRESULT& zones = e.m_vibration[VIB_WEIGHTED_Z_ZONES];
    inside.dMaxPkPk[t] = zones.dMaxPkPk[t] = 0.2;
    zones.nMaxPkPkMin[t] = 100 + 400 * t;
    inside.nMaxPkPkMax[t] = 200 + 400 * t;
    inside.nMaxPkPkMin[t] = 250 + 400 * t;
    zones.nMaxPkPkMax[t] = 300 + 400 * t;
  }
  for (int i = 0; i < 1000; ++i) e.m_pWeightedZ[i] = i * 0.001;
  ASSERT_EQ(e.GetPeakCount(RIDEQ_WEIGHTED_Z), 8);
  const int samples[] = {100, 200, 250, 300, 500, 600, 650, 700};
  QSettings().setValue("Units/Acceleration", 1);  // mg
  for (int k = 0; k < 8; ++k) {
    double time = -1.0, value = -1.0;
    e.GetPeak(k, RIDEQ_WEIGHTED_Z, time, value);
    EXPECT_DOUBLE_EQ(time, samples[k] * 0.01) << k;
    EXPECT_DOUBLE_EQ(value, samples[k] * 0.001 * 101.97162129779284) << k;
  }

  // An axis: only travels with a peak-to-peak value are marked, one after the other.
  e.m_vibration[VIB_RAW_X].dMaxPkPk[0] = 0.0;
  e.m_vibration[VIB_RAW_X].dMaxPkPk[1] = 0.3;
  e.m_vibration[VIB_RAW_X].nMaxPkPkMin[1] = 610;
  e.m_vibration[VIB_RAW_X].nMaxPkPkMax[1] = 620;
  e.m_pAccX[610] = -0.1;
  ASSERT_EQ(e.GetPeakCount(RIDEQ_ACC_X), 2);
  double time = 0.0, value = 0.0;
  e.GetPeak(0, RIDEQ_ACC_X, time, value);
  EXPECT_DOUBLE_EQ(time, 6.1);
  EXPECT_DOUBLE_EQ(value, -0.1 * 101.97162129779284);
  e.GetPeak(2, RIDEQ_ACC_X, time, value);  // past the marks
  EXPECT_EQ(time, 0.0);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(e.GetPeakCount(RIDEQ_SPEED), 0);

  // The sound maximum of each travel that has one; its value keeps the stored unit.
  e.m_sound[1].nMaxIndexA = 640;
  e.m_pSound[640] = 71.5;
  e.m_nCountSound = 1000;
  ASSERT_EQ(e.GetPeakCount(RIDEQ_SOUND), 1);
  e.GetPeak(0, RIDEQ_SOUND, time, value);
  EXPECT_DOUBLE_EQ(time, 6.4);
  EXPECT_EQ(value, 71.5);

  // Nothing after an ISO evaluation or while the results are not valid.
  e.m_nMode = RIDEEVAL_ISO_WM;
  EXPECT_EQ(e.GetPeakCount(RIDEQ_WEIGHTED_Z), 0);
  e.m_nMode = RIDEEVAL_RIDE_PEAKS;
  e.m_bValid = false;
  EXPECT_EQ(e.GetPeakCount(RIDEQ_WEIGHTED_Z), 0);
  e.GetPeak(1, RIDEQ_WEIGHTED_Z, time, value);
  EXPECT_EQ(time, 0.0);
}

TEST_F(RideResults, ValueAtTime) {
  for (int i = 0; i < 1000; ++i) e.m_pAccZ[i] = i;
  for (int i = 0; i < 600; ++i) e.m_pAccZFast[i] = -i;
  e.m_nCountZFast = 600;
  EXPECT_EQ(e.GetValueAtTime(0.0259, RIDEQ_ACC_Z), 2.0);
  EXPECT_EQ(e.GetValueAtTime(9.995, RIDEQ_ACC_Z), 999.0);
  EXPECT_EQ(e.GetValueAtTime(10.0, RIDEQ_ACC_Z), 0.0);   // beyond the count
  EXPECT_EQ(e.GetValueAtTime(-0.02, RIDEQ_ACC_Z), 0.0);
  EXPECT_EQ(e.GetValueAtTime(1e30, RIDEQ_ACC_Z), 0.0);
  EXPECT_EQ(e.GetValueAtTime(0.05, RIDEQ_ACC_Z_FAST), -30.0);  // dt / 6
  EXPECT_EQ(e.GetValueAtTime(0.0, RIDEQ_DISPLACEMENT_X), 0.0);
}

TEST_F(RideResults, UpAndDownAveragesSitBehindTheTravels) {
  // Travels: up, down, up.
  e.m_nTravels = 3;
  TRAVELSTATS& s = e.m_stats;
  s.dPeakSpeed[2] = 1.4;
  s.dTravelDistance[2] = 10.0;
  e.m_vibration[VIB_RAW_Z].nPkPkCount[0] = 3;
  e.m_vibration[VIB_RAW_Z].nPkPkCount[2] = 4;
  e.m_vibration[VIB_RAW_Z].dA95PkPk[2] = -0.2;
  e.m_sound[1].dValue[SOUND_MAX_A] = 60.0;
  e.m_fSpectralPeaks[0][3] = 5.0f;
  e.m_fSpectralPeaks[2][3] = 7.0f;
  EXPECT_EQ(e.CountUpTravels(), 2);
  EXPECT_EQ(e.CountDownTravels(), 1);
  e.BuildTravelAverages();

  EXPECT_DOUBLE_EQ(s.dPeakSpeed[3], (1.6049 + 1.4) / 2);
  EXPECT_DOUBLE_EQ(s.dTravelDistance[3], 15.0);
  EXPECT_EQ(e.m_vibration[VIB_RAW_Z].nPkPkCount[3], 3);  // (3 + 4) / 2, truncated
  EXPECT_DOUBLE_EQ(e.m_vibration[VIB_RAW_Z].dA95PkPk[3], 0.1);
  EXPECT_FLOAT_EQ(e.m_fSpectralPeaks[3][3], 6.0f);
  // The down average: absolute values, so its speed is positive.
  EXPECT_DOUBLE_EQ(s.dPeakSpeed[4], 1.6);
  EXPECT_DOUBLE_EQ(s.dTravelDistance[4], 19.9876);
  EXPECT_DOUBLE_EQ(e.m_sound[4].dValue[SOUND_MAX_A], 60.0);
  // The averages have no result text.
  EXPECT_EQ(e.FormatTravelResult(3, RIDEQ_SPEED, false), QString());

  // Only down travels: the down average takes the first slot behind them.
  s.dPeakSpeed[0] = s.dPeakSpeed[2] = -1.0;
  s.dPeakSpeed[3] = s.dPeakSpeed[4] = 99.0;
  e.BuildTravelAverages();
  EXPECT_DOUBLE_EQ(s.dPeakSpeed[3], (1.0 + 1.6 + 1.0) / 3);
  EXPECT_EQ(s.dPeakSpeed[4], 99.0);

  // Dividing by 0 leaves a slot as it is.
  e.DivideTravelSlot(3, 0);
  EXPECT_DOUBLE_EQ(s.dPeakSpeed[3], (1.0 + 1.6 + 1.0) / 3);
  e.m_bValid = false;
  EXPECT_EQ(e.CountUpTravels(), 0);
  EXPECT_EQ(e.CountDownTravels(), 0);
}

TEST_F(RideResults, SpectralPeaksKeepTheirDistance) {
  // 40 s at 100 Hz: 5 Hz (1.0), 12 Hz (0.5), 20 Hz (0.25) and 0.5 Hz (0.3).
  const int n = 4000;
  e.Allocate(n);
  e.m_nCountX = n;
  const double dt = 0.01;
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    e.m_pAccX[i] = std::sin(2 * std::numbers::pi * 5.0 * t) +
                   0.5 * std::sin(2 * std::numbers::pi * 12.0 * t) +
                   0.25 * std::sin(2 * std::numbers::pi * 20.0 * t) +
                   0.3 * std::sin(2 * std::numbers::pi * 0.5 * t);
  }
  float group[20];
  std::fill_n(group, 20, 9.0f);
  ASSERT_TRUE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 3, 0, 0.0, 40.0, 1.0, 0.0, 99999.0));
  const double bin = 1.0 / (2048 * dt);  // 4000 samples: a spectrum of 2048
  // The largest maxima at least 1 Hz from those found before them.
  EXPECT_NEAR(group[0], 5.0, bin);
  EXPECT_NEAR(group[1], 12.0, bin);
  EXPECT_NEAR(group[2], 0.5, bin);
  EXPECT_GT(group[10], group[11]);
  EXPECT_GT(group[11], group[12]);
  for (int slot = 3; slot < 10; ++slot) {
    EXPECT_EQ(group[slot], 9.0f) << slot;  // frequencies of other slots untouched
    EXPECT_EQ(group[10 + slot], 0.0f) << slot;
  }

  // One more slot in the window up to 1 Hz: the slow sine.
  ASSERT_TRUE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 1, 5, 0.0, 40.0, 1.0, 0.0, 1.0));
  EXPECT_NEAR(group[5], 0.5, bin);
  EXPECT_GT(group[15], 0.0f);

  // Refused: slots beyond the group, an empty or one-sample range.
  std::fill_n(group, 20, 9.0f);
  EXPECT_FALSE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 5, 6, 0.0, 40.0, 0.0, 0.0, 99999.0));
  EXPECT_FALSE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 1, 0, 20.0, 20.0, 0.0, 0.0, 99999.0));
  EXPECT_TRUE(std::all_of(group, group + 20, [](float v) { return v == 9.0f; }));
  EXPECT_FALSE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 1, 0, 20.0, 20.01, 0.0, 0.0, 99999.0));
}

// The peaks come from the bins from 0 up to the first whose frequency lies outside the window:
// windows that end on a bin, between bins or below bin 0, and windows that start above 0 (no
// bin then), each as a bin-by-bin walk over the spectrum finds them.
TEST_F(RideResults, SpectralPeaksComeFromTheBinsUpToTheFirstOutsideTheWindow) {
  const int n = 4000, N = 2048;
  const double dt = 0.01;
  e.Allocate(n);
  e.m_nCountX = n;
  for (int i = 0; i < n; ++i)
    e.m_pAccX[i] =
        std::sin(0.031 * i) + 0.4 * std::sin(0.77 * i) + 0.2 * std::sin(2.1 * i) + 0.1 * std::cos(0.003 * i * i);
  std::vector<double> spectrum(N / 2);
  ASSERT_EQ(ComputeWelchSpectrum(e.m_pAccX.get(), n, N, spectrum.data(), SPECTRUM_AMPLITUDE, dt), WELCH_OK);
  const double bin41 = 41 / (N * dt);
  const double windows[][2] = {{0.0, 99999.0}, {0.0, 1.0},     {0.0, bin41},   {0.0, std::nextafter(bin41, 0.0)},
                               {0.0, 0.0},     {-1.0, 7.3},    {0.2, 99999.0}, {-1.0, -0.5},
                               {0.0, 49.99}};
  for (const auto& [lowest, highest] : windows) {
    // The walk: the bins up to the first outside; per slot the first largest bin at least 1 Hz
    // from the peaks of the slots before it.
    int bins = 0;
    while (bins < N / 2 && bins / (N * dt) >= lowest && bins / (N * dt) <= highest) ++bins;
    double freq[3] = {-999999.0, -999999.0, -999999.0}, amp[3] = {-1.0, -1.0, -1.0};
    for (int slot = 0; slot < 3; ++slot)
      for (int k = 0; k < bins; ++k) {
        bool apart = true;
        for (int other = 0; other < slot; ++other) apart = apart && std::fabs(k / (N * dt) - freq[other]) >= 1.0;
        if (spectrum[k] > amp[slot] && apart) {
          freq[slot] = k / (N * dt);
          amp[slot] = spectrum[k];
        }
      }
    float group[20];
    std::fill_n(group, 20, 9.0f);
    ASSERT_TRUE(e.FindSpectralPeaks(RIDEQ_ACC_X, group, 3, 0, 0.0, 40.0, 1.0, lowest, highest));
    for (int slot = 0; slot < 3; ++slot) {
      const bool found = amp[slot] != -1.0;
      EXPECT_EQ(group[slot], found ? static_cast<float>(freq[slot]) : 0.0f) << lowest << " .. " << highest;
      EXPECT_EQ(group[10 + slot], found ? static_cast<float>(amp[slot]) : 0.0f) << lowest << " .. " << highest;
    }
  }
}

TEST_F(RideResults, TwoCloseMaximaShareOneSlot) {
  // 163.84 s at 50 Hz: a spectrum of 8192 bins of 1/163.84 Hz; maxima 0.05 Hz apart.
  const int n = 8192;
  const double dt = 0.02;
  e.Allocate(n);
  e.m_dSamplePeriod = dt;
  e.m_nCountY = n;
  for (int i = 0; i < n; ++i) {
    const double t = i * dt;
    e.m_pAccY[i] = std::sin(2 * std::numbers::pi * 3.0 * t) +
                   0.9 * std::sin(2 * std::numbers::pi * 3.05 * t) +
                   0.3 * std::sin(2 * std::numbers::pi * 7.0 * t);
  }
  float group[20] = {};
  ASSERT_TRUE(e.FindSpectralPeaks(RIDEQ_ACC_Y, group, 2, 0, 0.0, n * dt, 0.1, 0.0, 99999.0));
  const double bin = 1.0 / (8192 * dt);
  EXPECT_NEAR(group[0], 3.0, bin);
  EXPECT_NEAR(group[1], 7.0, bin);
}

TEST_F(RideResults, HighRateChannelDecimatedToTheBaseRate) {
  for (int i = 0; i < 6000; ++i) e.m_pAccZFast[i] = i % 6 == 0 ? 6.0 * i : 0.0;
  e.m_nCountZ = 10;
  ASSERT_TRUE(e.DecimateHighRateChannel(6));
  EXPECT_EQ(e.m_nCountZ, 1000u);
  EXPECT_EQ(e.m_pAccZ[0], 0.0);
  EXPECT_EQ(e.m_pAccZ[7], 42.0);
  EXPECT_EQ(e.m_pAccZ[999], 5994.0);
  EXPECT_FALSE(e.DecimateHighRateChannel(7));
  EXPECT_FALSE(e.DecimateHighRateChannel(0));
}

}  // namespace
