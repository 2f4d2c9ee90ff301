// The add-on evaluations of an evaluated ride: the per-travel FIR blocks, the emergency-stop
// measurement, the tilt change and the vibration peaks.
#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineOwner.h"
#include "evaluation/CRideEvaluator.h"

namespace {

constexpr double kG = 9.80665;

// An engine of n samples at 1000 Hz with every input 0 and one travel whose stop window is
// 1000 .. 1500.
std::unique_ptr<CRideEvaluator> MakeStopEngine(uint32_t n = 4000) {
  auto e = std::make_unique<CRideEvaluator>();
  EXPECT_TRUE(e->Allocate(n));
  e->m_nCountX = e->m_nCountY = e->m_nCountZ = n;
  e->m_dSamplePeriod = 0.001;
  e->m_nTravels = 1;
  e->m_stopWindow[0] = {1000, 1500};
  e->m_travel[0] = {0, 500, 800, 900, 3000, 3500};
  return e;
}

// Raw Z = value over first .. end−1.
void SetPulse(CRideEvaluator& e, int first, int end, double value) {
  for (int i = first; i < end; ++i) e.m_pAccZ[i] = value;
}

}  // namespace

// ---- FIR blocks per travel -----------------------------------------------------------------

TEST(FirTravelBlocks, ConstantSpeedPhaseWithoutJerkZonesPerTravel) {
  // X: a 5 Hz sine, amplitude 0.2 in travel 0's constant-speed phase and 0.05 in travel 1's;
  // a burst of 5 inside travel 0's jerk zone, which must not count.
  const uint32_t n = 8000;
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(n));
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = n;
  e.m_dSamplePeriod = 0.001;
  for (uint32_t i = 0; i < n; ++i) {
    const double amplitude = i < 4000 ? 0.2 : 0.05;
    e.m_pAccX[i] = amplitude * std::sin(2.0 * std::numbers::pi * 5.0 * i * 0.001);
    e.m_pAccZ[i] = e.m_pAccX[i];
  }
  for (int i = 1500; i < 1600; ++i) {
    e.m_pAccX[i] *= 25.0;
    e.m_pJerkFlags[i] = 1;
  }
  e.m_nTravels = 2;
  e.m_phases[0] = {500, 1000, 3000, 3500};
  e.m_phases[1] = {4500, 5000, 7000, 7500};
  e.m_vibration[VIB_FIR_X].dMaxPkPk[2] = 77.0;  // a slot beyond the travels stays

  ASSERT_TRUE(e.ApplyFirFilter(40, true, false));
  const VIBRATIONRESULT& v = e.m_vibration[VIB_FIR_X];
  struct Case {
    int travel;
    double amplitude;
    int first, end;
  } cases[] = {{0, 0.2, 1000, 3000}, {1, 0.05, 5000, 7000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.travel);
    // 2 s of 5 Hz: 19 zero crossings inside (20 when the window's first sample counts as
    // one), a cycle from each crossing over the next to the one after: 17 or 18 cycles, each
    // 2 A peak to peak.
    EXPECT_GE(v.nPkPkCount[c.travel], 17);
    EXPECT_LE(v.nPkPkCount[c.travel], 18);
    EXPECT_NEAR(v.dMaxPkPk[c.travel], 2 * c.amplitude, 0.01 * c.amplitude);
    EXPECT_NEAR(v.dA95PkPk[c.travel], 2 * c.amplitude, 0.01 * c.amplitude);
    EXPECT_NEAR(v.dMax0Pk[c.travel], c.amplitude, 0.01 * c.amplitude);
    // The indices are absolute: the value there is the 0-peak, and the cycle's ends are its
    // minimum and maximum.
    EXPECT_GE(v.nMax0Pk[c.travel], c.first);
    EXPECT_LT(v.nMax0Pk[c.travel], c.end);
    EXPECT_NEAR(std::fabs(e.GetValue(RIDEQ_FIR_X, v.nMax0Pk[c.travel])), c.amplitude, 0.01 * c.amplitude);
    EXPECT_NEAR(e.GetValue(RIDEQ_FIR_X, v.nMaxPkPkMax[c.travel]) - e.GetValue(RIDEQ_FIR_X, v.nMaxPkPkMin[c.travel]),
                v.dMaxPkPk[c.travel], 1e-12);
  }
  EXPECT_EQ(v.dMaxPkPk[2], 77.0);
  // Y is all zeros: no cycles.
  EXPECT_EQ(e.m_vibration[VIB_FIR_Y].nPkPkCount[0], 0);
  EXPECT_EQ(e.m_vibration[VIB_FIR_Y].dMax0Pk[0], 0.0);
  EXPECT_NEAR(e.m_vibration[VIB_FIR_Z].dMaxPkPk[0], 0.4, 0.004);

  // Z only: the horizontal blocks keep what they hold.
  e.m_vibration[VIB_FIR_X].dMaxPkPk[0] = 5.0;
  e.m_vibration[VIB_FIR_Z].dMaxPkPk[0] = 5.0;
  ASSERT_TRUE(e.ApplyFirFilter(40, true, true));
  EXPECT_EQ(e.m_vibration[VIB_FIR_X].dMaxPkPk[0], 5.0);
  EXPECT_NEAR(e.m_vibration[VIB_FIR_Z].dMaxPkPk[0], 0.4, 0.004);
}

// ---- Emergency stop ------------------------------------------------------------------------

TEST(EmergencyStop, LongestClosedRunBeyondTheLimit) {
  // At 480 Hz the low-pass lets the pulses through nearly unchanged (far from ±1 g at their
  // edges), so the runs are the pulses' own lengths.
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> pulses;  // first, end, sign
    double limitG;
    double expectedMs;
  } cases[] = {
      {"120 samples above 1 g", {{1100, 1220, 1}}, 1.0, 120.0},
      {"the longer side wins", {{1050, 1100, 1}, {1200, 1280, -1}}, 1.0, 80.0},
      {"a run open at the window end is not measured", {{1300, 1330, 1}, {1450, 1600, 1}}, 1.0, 30.0},
      {"below the limit", {{1100, 1220, 1}}, 2.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = MakeStopEngine();
    for (const auto& p : c.pulses) SetPulse(*e, p[0], p[1], p[2] * 15.0);
    ESTOPRESULT r;
    e->EvaluateEStop(r, 480.0, c.limitG);
    ASSERT_TRUE(r.bValid);
    EXPECT_DOUBLE_EQ(r.dTimeBeyondLimit, c.expectedMs);
    EXPECT_EQ(r.dPeakLimit, c.limitG);
    EXPECT_EQ(r.dFilterFrequency, 480.0);
  }
}

TEST(EmergencyStop, SpeedDistanceTimeAndDeceleration) {
  auto e = MakeStopEngine();
  e->m_pSpeed[1000] = -1.25;
  e->m_pDistance[1000] = 3.0;
  e->m_pDistance[1500] = 2.2;
  SetPulse(*e, 1100, 1220, -12.0);
  ESTOPRESULT r;
  e->EvaluateEStop(r, 480.9, 1.0);  // the cutoff counts in whole Hz
  ASSERT_TRUE(r.bValid);
  EXPECT_DOUBLE_EQ(r.dStopSpeed, 1.25);
  EXPECT_NEAR(r.dStopDistance, 0.8, 1e-12);
  EXPECT_NEAR(r.dStopTime, 500.0, 1e-9);
  EXPECT_NEAR(r.dPeakDeceleration, -12.0, 1.0);  // signed, the filter's edge ringing allowed
  EXPECT_NEAR(r.dMeanDeceleration, -12.0 * 120 / 500, 0.02);
  EXPECT_EQ(e->GetCount(RIDEQ_FIR_Z), 4000u);
  EXPECT_EQ(e->GetCount(RIDEQ_FIR_X), 0u);  // Z only
  EXPECT_DOUBLE_EQ(r.dTimeBeyondLimit, 120.0);
}

TEST(EmergencyStop, WindowBeyondTheSamplesStillMeasuresTheStop) {
  auto e = MakeStopEngine();
  e->m_stopWindow[0] = {3800, 4500};
  e->m_pSpeed[3800] = 0.9;
  e->m_pDistance[3800] = 1.5;
  SetPulse(*e, 3850, 3990, 15.0);
  ESTOPRESULT r;
  e->EvaluateEStop(r, 40.0, 1.0);
  ASSERT_TRUE(r.bValid);
  EXPECT_DOUBLE_EQ(r.dStopSpeed, 0.9);
  EXPECT_DOUBLE_EQ(r.dStopDistance, 1.5);  // the end lies beyond the samples: 0 there
  EXPECT_NEAR(r.dStopTime, 700.0, 1e-9);
  EXPECT_EQ(r.dPeakDeceleration, 0.0);
  EXPECT_EQ(r.dMeanDeceleration, 0.0);
  EXPECT_EQ(r.dTimeBeyondLimit, -1000.0);
}

TEST(EmergencyStop, RefusedWithoutTravelOrWhileAWorkerRuns) {
  struct Case {
    const char* what;
    int travels;
    bool busy, peaksBusy;
  } cases[] = {{"no travel", 0, false, false},
               {"evaluation running", 1, true, false},
               {"vibration add-on running", 1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto e = MakeStopEngine();
    e->m_nTravels = c.travels;
    e->m_bBusy = c.busy;
    e->m_bPeaksBusy = c.peaksBusy;
    e->m_nCountFirZ = 123;  // what a previous filtering left
    ESTOPRESULT r;
    r.bValid = true;
    r.dStopSpeed = 7.0;
    r.dTimeBeyondLimit = 8.0;
    e->EvaluateEStop(r, 40.0, 1.0);
    EXPECT_FALSE(r.bValid);
    EXPECT_EQ(r.dStopSpeed, 7.0);
    EXPECT_EQ(r.dTimeBeyondLimit, 8.0);
    EXPECT_EQ(e->m_nCountFirZ, 123u);  // the FIR quantities are not rewritten
    e->m_bBusy = false;
    e->m_bPeaksBusy = false;
  }
}

// ---- Tilt and mean ---------------------------------------------------------------------------

TEST(TiltChange, HorizontalMeanChangeAsDegreesAndMmPerM) {
  auto e = MakeStopEngine();
  // 10 Hz X: 0 before the travel, 0.1711 m/s² after it (travel record 0, 500, .., 3000, 3500).
  for (int i = 3000; i < 3500; ++i) e->m_pLowPass10X[i] = 0.1711;
  double degrees = 0, mmPerM = 0;
  EXPECT_TRUE(e->ComputeTiltChange(RIDEQ_LP10_X, degrees, mmPerM));
  // 0.1711 / 9.80665 rad = 0.99966°, tan(0.99966°) × 1000 = 17.449 mm/m.
  EXPECT_NEAR(degrees, 0.9996592, 1e-6);
  EXPECT_NEAR(mmPerM, 17.449115, 1e-5);
  EXPECT_EQ(QString::asprintf("%.1f° / %.0f mm/m", degrees, mmPerM), QString::fromUtf8("1.0° / 17 mm/m"));

  // A span without samples becomes the half second from its start: 3000 .. 3499.
  e->m_travel[0] = {0, 500, 800, 900, 3000, 3000};
  for (int i = 3500; i < 4000; ++i) e->m_pLowPass10X[i] = 5.0;
  EXPECT_TRUE(e->ComputeTiltChange(RIDEQ_LP10_X, degrees, mmPerM));
  EXPECT_NEAR(degrees, 0.9996592, 1e-6);

  ESTOPRESULT r;
  e->EvaluateEStop(r, 40.0, 1.0);
  EXPECT_NEAR(r.dTiltXDegrees, 0.9996592, 1e-6);
  EXPECT_NEAR(r.dTiltXMmPerM, 17.449115, 1e-5);
  EXPECT_EQ(r.dTiltYDegrees, 0.0);
}

TEST(MeanValue, RangeWithinTheQuantitysSamples) {
  auto e = MakeStopEngine(100);
  for (int i = 0; i < 100; ++i) e->m_pSpeed[i] = i;
  struct Case {
    int from, to;
    double mean;
  } cases[] = {{10, 20, 14.5}, {0, 99, 49.0}, {5, 5, 0.0}, {20, 10, 0.0}, {-1, 10, 0.0}, {10, 100, 0.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(e->MeanValue(RIDEQ_SPEED, c.from, c.to), c.mean) << c.from << ".." << c.to;
}

// ---- Vibration peaks -------------------------------------------------------------------------

TEST(VibrationPeaks, TenLinesPerAxisAndPeakStatisticsOfTheRange) {
  evaltest::COwner owner;
  const uint32_t n = 10000;
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(n));
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = n;
  e.m_dSamplePeriod = 0.001;
  e.m_pOwner = &owner;
  e.m_nId = 42;
  // X: 12 Hz, amplitude 0.5 in the first second and 0.2 afterwards; Y: 7 Hz, 0.1; Z: 30 Hz, 0.3.
  for (uint32_t i = 0; i < n; ++i) {
    const double t = i * 0.001;
    e.m_pAccX[i] = (i < 1000 ? 0.5 : 0.2) * std::sin(2 * std::numbers::pi * 12 * t);
    e.m_pAccY[i] = 0.1 * std::sin(2 * std::numbers::pi * 7 * t);
    e.m_pAccZ[i] = 0.3 * std::sin(2 * std::numbers::pi * 30 * t);
  }
  // The range starts at 1 s and ends beyond the samples: the statistics stop at the last one.
  e.m_dStart = 1.0;
  e.m_dEnd = 50.0;
  ASSERT_TRUE(e.StartVibrationPeaks());
  e.StopEvaluation();  // waits for the add-on
  EXPECT_FALSE(e.m_bPeaksBusy);
  const double lines[3] = {12.0, 7.0, 30.0}, amplitudes[3] = {0.2, 0.1, 0.3};
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    const float* group = e.m_fVibrationPeaks[axis];
    EXPECT_NEAR(group[0], lines[axis], 0.13);  // the strongest line, within one bin
    for (int slot = 0; slot < 10; ++slot) {
      EXPECT_GT(group[10 + slot], 0.0f) << slot;
      for (int other = 0; other < slot; ++other) EXPECT_GE(std::fabs(group[slot] - group[other]), 0.1f);
    }
    const VIBRATIONRESULT& v = e.m_vibrationPeaks[axis];
    EXPECT_NEAR(v.dMaxPkPk[0], 2 * amplitudes[axis], 0.002);
    EXPECT_NEAR(v.dA95PkPk[0], 2 * amplitudes[axis], 0.002);
    EXPECT_NEAR(v.dMax0Pk[0], amplitudes[axis], 0.001);
    EXPECT_LT(v.nMax0Pk[0], 9000);  // relative to the range start
  }
  using MSG = evaltest::COwner::MSG;
  EXPECT_EQ(owner.Received(), (std::vector<MSG>{{evaltest::kEvalProgress, RIDESTAGE_PEAKS, 42}}));
}

TEST(VibrationPeaks, RefusedWhileAnEvaluationRunsAndWithoutEngine) {
  CRideEvaluator e;
  e.m_bBusy = true;
  EXPECT_FALSE(e.StartVibrationPeaks());
  e.m_bBusy = false;
  // Nor does an evaluation start while the add-on reads the raw axes.
  ASSERT_TRUE(e.Allocate(4000));
  e.m_nCountX = e.m_nCountY = e.m_nCountZ = 4000;
  e.m_dSamplePeriod = 0.001;
  e.m_bPeaksBusy = true;
  EXPECT_FALSE(e.StartEvaluation(RIDEEVAL_RIDE, -1, -1, -1));
  EXPECT_FALSE(e.m_bBusy);
  e.m_bPeaksBusy = false;
  EXPECT_EQ(CRideEvaluator::VibrationPeaksThread(nullptr), -1);
}
