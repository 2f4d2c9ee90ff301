#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "ReferenceTables.h"
#include "SyntheticRide.h"
#include "evaluation/CRideEvaluator.h"
#include "evaluation/TravelDetection.h"
#include "platform/MessageMap.h"

namespace {

using evaltest::CLcg;
using evaltest::LoadRide;
using evaltest::Number;
using evaltest::PrepareAndDetect;
using evaltest::SyntheticRide;

constexpr unsigned kEvalProgress = 0x8027;

// An owner window that records the progress stages it receives.
class CProgressOwner : public QObject {
public:
  LRESULT OnProgress(WPARAM w, LPARAM) {
    m_stages.push_back(static_cast<int>(w));
    return 0;
  }
  std::vector<int> Stages() {
    QCoreApplication::sendPostedEvents(this);
    return m_stages;
  }
  std::vector<int> m_stages;
  CMessageMap m_messageMap{this, {{kEvalProgress, &CProgressOwner::OnProgress}}};
};

// The reference script's value of a ride quantity.
double RideReference(int rate, const char* name) {
  for (const auto& row : evaltest::ReadReferenceRows("travel_reference.txt"))
    if (row[0] == "ride" && row[1].toInt() == rate && row[2] == name) return Number(row[3]);
  ADD_FAILURE() << "no reference for " << name;
  return 0.0;
}

bool AllFinite(const double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

class SyntheticRideDetection : public ::testing::TestWithParam<int> {};

TEST_P(SyntheticRideDetection, FindsBothTravelsWithTheirMotion) {
  const int rate = GetParam();
  const evaltest::RIDESIGNAL ride = SyntheticRide(rate);
  ASSERT_EQ(static_cast<double>(ride.z.size()), RideReference(rate, "samples"));
  // The test builds the same signal as the script.
  for (const auto& [values, name] : {std::pair{&ride.x, "sumx"}, std::pair{&ride.y, "sumy"},
                                     std::pair{&ride.z, "sumz"}}) {
    const double sum = std::accumulate(values->begin(), values->end(), 0.0);
    EXPECT_NEAR(sum, RideReference(rate, name), 1e-9 * std::fabs(sum)) << name;
  }

  CRideEvaluator e;
  CProgressOwner owner;
  e.m_pOwner = &owner;
  LoadRide(e, ride, rate);
  ASSERT_EQ(PrepareAndDetect(e), 0);
  EXPECT_EQ(owner.Stages(), (std::vector<int>{4, 2, 3, 4, 5}));
  ASSERT_EQ(e.m_nTravels, 2);

  const double speed = RideReference(rate, "peakspeed");
  const double height = RideReference(rate, "distance");
  const double acc = RideReference(rate, "acceleration");
  const TRAVELSTATS& s = e.m_stats;
  for (int t = 0; t < 2; ++t) {
    const double sign = t == 0 ? 1.0 : -1.0;  // up, then down
    SCOPED_TRACE(t);
    EXPECT_NEAR(s.dPeakSpeed[t], sign * speed, 0.01 * speed);
    EXPECT_NEAR(s.dTravelDistance[t], sign * height, 0.01 * height);
    EXPECT_NEAR(s.dMaxAcc[t], sign * acc, 0.02 * acc);
    EXPECT_NEAR(s.dMaxDec[t], -sign * acc, 0.02 * acc);
    EXPECT_NEAR(std::fabs(s.dPeakAcc[t]), acc, 0.02 * acc);
    EXPECT_NEAR(s.dV95[t], sign * speed, 0.01 * speed);

    const TRAVELRECORD& r = e.m_travel[t];
    EXPECT_LE(r.nRestStart, r.nMoveStart);
    EXPECT_LT(r.nMoveStart, r.nAccEnd);
    EXPECT_LT(r.nAccEnd, r.nDecStart);
    EXPECT_LT(r.nDecStart, r.nMoveEnd);
    EXPECT_LE(r.nMoveEnd, r.nRestEnd);
    // The move starts within half a second of the real start (3 s, then 21.3 s).
    const double realStart = t == 0 ? 3.0 : 3.0 + 15.3 + 3.0;
    EXPECT_NEAR(r.nMoveStart / static_cast<double>(rate), realStart, 0.5);
    // The car leaves its zone half a metre after the start.
    const TRAVELZONES& z = e.m_zones[t];
    const double start = e.m_pDistance[r.nMoveStart];
    EXPECT_NEAR(std::fabs(e.m_pDistance[z.nLeaveZone] - start), 0.5, 0.01);
    EXPECT_NEAR(std::fabs(e.m_pDistance[z.nArriveZone] - start), height - 0.5, 0.2);
    // Horizontal vibration: a 0.05 m/s² sine in X, below the 10 Hz low-pass.
    EXPECT_NEAR(e.m_vibration[VIB_FIR10_X].dA95PkPk[t], 0.1, 0.01);
  }
  // Up and down again: the distance returns near 0.
  EXPECT_NEAR(e.m_pDistance[e.m_nCountZ - 1], 0.0, 0.02 * height);
  EXPECT_TRUE(AllFinite(e.m_pSpeed.get(), static_cast<int>(e.m_nCountZ)));
}

INSTANTIATE_TEST_SUITE_P(Rates, SyntheticRideDetection, ::testing::Values(1000, 250));

TEST(TravelDetection, InclinationAndSpeedScaleScaleTheVerticalResults) {
  const int rate = 250;
  const evaltest::RIDESIGNAL ride = SyntheticRide(rate);
  CRideEvaluator base;
  LoadRide(base, ride, rate);
  ASSERT_EQ(PrepareAndDetect(base), 0);

  struct Case {
    double inclination, scale;
    double speedFactor;  // speed and distance
    double tiltFactor;   // the seven tilted results and the jerk
  };
  for (const Case c : {Case{60.0, 1.0, 2.0, 2.0}, Case{0.0, 2.0, 2.0, 1.0},
                       Case{-1.0, 1.0, 1.0, 1.0}}) {
    SCOPED_TRACE(c.inclination);
    CRideEvaluator e;
    LoadRide(e, ride, rate);
    e.m_dInclination = c.inclination;
    e.m_dSpeedScale = c.scale;
    ASSERT_EQ(PrepareAndDetect(e), 0);
    ASSERT_EQ(e.m_nTravels, 2);
    for (int t = 0; t < 2; ++t) {
      for (const int v : {TV_PEAK_SPEED, TV_V95, TV_TRAVEL_DISTANCE})
        EXPECT_NEAR(e.GetTravelValue(t, v), c.speedFactor * base.GetTravelValue(t, v),
                    1e-9 * std::fabs(base.GetTravelValue(t, v)))
            << v;
      for (const int v : {TV_PEAK_JERK, TV_MAX_ACC, TV_A95_ACC, TV_MEAN_ACC, TV_MAX_DEC,
                          TV_A95_DEC, TV_MEAN_DEC})
        EXPECT_NEAR(e.GetTravelValue(t, v), c.tiltFactor * base.GetTravelValue(t, v),
                    1e-9 * std::fabs(base.GetTravelValue(t, v)))
            << v;
      // Peaks and means of the 10 Hz acceleration that are not tilted.
      for (const int v : {TV_PEAK_ACC, TV_PEAK_ACC_PHASE, TV_PEAK_DEC_PHASE, TV_MEAN_DEC_Z,
                          TV_A95_DEC_Z})
        EXPECT_EQ(e.GetTravelValue(t, v), base.GetTravelValue(t, v)) << v;
    }
    for (uint32_t i = 0; i < e.m_nCountZ; i += 97) {
      ASSERT_NEAR(e.m_pDistance[i], c.speedFactor * base.m_pDistance[i], 1e-9);
      ASSERT_NEAR(e.m_pJerk[i], c.tiltFactor * base.m_pJerk[i], 1e-12);
    }
  }
}

TEST(TravelDetection, RangeIndicesShiftToTheWholeRecord) {
  const int rate = 250;
  const evaltest::RIDESIGNAL ride = SyntheticRide(rate);
  CRideEvaluator whole, part;
  LoadRide(whole, ride, rate);
  LoadRide(part, ride, rate);
  ASSERT_EQ(PrepareAndDetect(whole), 0);
  const uint32_t first = 300;  // 1.2 s, inside the first rest
  ASSERT_EQ(PrepareAndDetect(part, first), 0);
  ASSERT_EQ(part.m_nTravels, 2);
  const TRAVELRECORD relative = part.m_travel[1];
  const int32_t relativePeak = part.m_vibration[VIB_RAW_X].nMaxPkPkMax[1];
  part.ShiftTravelIndices(static_cast<int32_t>(first));
  EXPECT_EQ(part.m_travel[1].nMoveStart, relative.nMoveStart + 300);
  EXPECT_EQ(part.m_vibration[VIB_RAW_X].nMaxPkPkMax[1], relativePeak + 300);
  for (int t = 0; t < 2; ++t) {
    EXPECT_NEAR(part.m_travel[t].nMoveStart, whole.m_travel[t].nMoveStart, rate / 10);
    EXPECT_NEAR(part.m_travel[t].nMoveEnd, whole.m_travel[t].nMoveEnd, rate / 10);
    EXPECT_NEAR(part.m_zones[t].nLeaveZone, whole.m_zones[t].nLeaveZone, rate / 10);
    EXPECT_NEAR(part.m_stats.dPeakSpeed[t], whole.m_stats.dPeakSpeed[t], 0.01);
    EXPECT_NEAR(part.m_stats.dTravelDistance[t], whole.m_stats.dTravelDistance[t], 0.1);
  }
}

// A record of `count` movements of 1 s acceleration and 1 s deceleration, each followed by
// 2 s of rest, at 100 samples per second.
evaltest::RIDESIGNAL Movements(int count) {
  const int rate = 100, period = 4 * rate;
  const int n = count * period + 3 * rate;
  evaltest::RIDESIGNAL r{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)};
  CLcg lcg(7);
  for (int i = 0; i < n; ++i) {
    const int k = i - 2 * rate;
    double a = 0.0;
    if (k >= 0 && k / period < count) a = k % period < rate ? 0.5 : k % period < 2 * rate ? -0.5 : 0.0;
    r.x[i] = 0.01 * (lcg.Next() - 0.5);
    r.y[i] = 0.01 * (lcg.Next() - 0.5);
    r.z[i] = 9.81 + a + 0.01 * (lcg.Next() - 0.5);
  }
  return r;
}

TEST(TravelDetection, KeepsRoomForBothAveragesBehindTheTravels) {
  struct Case {
    int movements;
    int result;
    int travels;
  };
  for (const Case c : {Case{3, 0, 3}, Case{98, 0, 98}, Case{99, 21, 0}, Case{100, 21, 0}}) {
    CRideEvaluator e;
    LoadRide(e, Movements(c.movements), 100);
    EXPECT_EQ(PrepareAndDetect(e), c.result) << c.movements;
    EXPECT_EQ(e.m_nTravels, c.travels) << c.movements;
  }
}

TEST(TravelDetection, DegenerateRecordsEndWithAnErrorCode) {
  struct Case {
    const char* name;
    int samples;
    double level;   // constant Z
    double noise;   // uniform noise amplitude on every axis
    int result;
  };
  const Case cases[] = {
      {"silent record", 5000, 0.0, 0.0, 17},    // no quiet drift to scale: no NaN
      {"shorter than the drift fit", 150, 9.81, 0.01, 17},
      {"quiet record without a travel", 3000, 9.81, 0.01, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    evaltest::RIDESIGNAL r{std::vector<double>(c.samples), std::vector<double>(c.samples),
                           std::vector<double>(c.samples)};
    CLcg lcg(3);
    for (int i = 0; i < c.samples; ++i) {
      r.x[i] = c.noise * (lcg.Next() - 0.5);
      r.y[i] = c.noise * (lcg.Next() - 0.5);
      r.z[i] = c.level + c.noise * (lcg.Next() - 0.5);
    }
    CRideEvaluator e;
    LoadRide(e, r, 100);
    EXPECT_EQ(PrepareAndDetect(e), c.result);
    EXPECT_EQ(e.m_nTravels, 0);
    EXPECT_TRUE(AllFinite(e.m_pSpeed.get(), c.samples));
    EXPECT_TRUE(AllFinite(e.m_pWork1.get(), c.samples));
  }
}

TEST(TravelDetection, RangeBeyondTheArraysIsCut) {
  CRideEvaluator e;
  ASSERT_TRUE(e.Allocate(500));
  e.m_dSamplePeriod = 0.01;
  EXPECT_EQ(e.GetTravelInput(400, 1000).n, 100);
  const TRAVELINPUT beyond = e.GetTravelInput(900, 10);
  EXPECT_EQ(beyond.n, 0);
  EXPECT_EQ(e.DetectTravels(beyond, MakeTravelDetectParams(0.01)), 17);
}

TEST(DriftCorrect, RemovesASteadyDriftAndRefusesWhatItCannotFit) {
  // 2010 samples: the last of the 201 fit points (index 2000) is the sample n − 10 at which
  // the raw speed scales the drift.
  const int n = 2010;
  const double dt = 0.01;
  std::vector<double> a1(n, 0.01), t(n), speed(n), w1(n), w2(n), w3(n);
  for (int i = 0; i < n; ++i) t[i] = i * dt;
  ASSERT_EQ(DriftCorrect(a1.data(), t.data(), speed.data(), dt, n, w1.data(), w2.data(),
                         w3.data()),
            0);
  EXPECT_NEAR(speed[n - 1], 0.01 * (n - 1) * dt, 1e-12);  // the raw speed
  for (int i = 0; i < n; i += 37) ASSERT_NEAR(w1[i], 0.0, 1e-12) << i;

  // Fewer than 201 samples, no drift at all, a time axis without length.
  EXPECT_EQ(DriftCorrect(a1.data(), t.data(), speed.data(), dt, 200, w1.data(), w2.data(),
                         w3.data()),
            -1);
  std::vector<double> zero(n, 0.0);
  EXPECT_EQ(DriftCorrect(zero.data(), t.data(), speed.data(), dt, n, w1.data(), w2.data(),
                         w3.data()),
            -1);
  EXPECT_EQ(DriftCorrect(a1.data(), zero.data(), speed.data(), dt, n, w1.data(), w2.data(),
                         w3.data()),
            -1);

  // A sample that is not finite after the fit's reach (n − 10) stops the correction there: the
  // samples before it are corrected as without it, the later ones keep the quiet acceleration
  // (here all of it).
  ASSERT_EQ(DriftCorrect(a1.data(), t.data(), speed.data(), dt, n, w1.data(), w2.data(), w3.data()), 0);
  const std::vector<double> corrected = w1;
  for (const int at : {n - 4, n - 3})
    for (const double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      std::vector<double> input = a1;
      input[at] = bad;
      EXPECT_EQ(DriftCorrect(input.data(), t.data(), speed.data(), dt, n, w1.data(), w2.data(), w3.data()), -1);
      EXPECT_TRUE(std::equal(w1.begin(), w1.begin() + at, corrected.begin())) << at;
      EXPECT_FALSE(std::isfinite(w1[at])) << at;
      for (int i = at + 1; i < n; ++i) EXPECT_EQ(w1[i], 0.01) << at;
      // ... and w2 the running integral of the quiet acceleration.
      double drift = 0.0;
      EXPECT_EQ(w2[0], 0.0);
      for (int i = 1; i < n; ++i) {
        drift = drift + (std::fabs(input[i]) <= 0.03 ? input[i] : 0.0) * dt;
        ASSERT_EQ(w2[i], drift) << at << " " << i;
      }
    }
}

TEST(FindSpeedPeaks, TravelsThatDoNotEndInTheRecordDoNotCount) {
  // Two trapezoid travels at 100 Hz; the second is cut off while still moving.
  const double dt = 0.01;
  const int n = 2000;
  std::vector<double> v(n, 0.0);
  auto travel = [&](int start, int length, double peak) {
    for (int i = 0; i < length && start + i < n; ++i) {
      const int ramp = 100;
      const double f = i < ramp ? double(i) / ramp : i >= length - ramp ? double(length - i) / ramp : 1.0;
      v[start + i] = peak * f;
    }
  };
  travel(200, 600, 1.0);
  travel(1200, 2000, -1.0);
  std::vector<int> start(4), peak(4);
  std::vector<double> startSpeed(4), peakSpeed(4);
  std::vector<double> copy = v;
  EXPECT_EQ(FindSpeedPeaks(copy.data(), n, dt, start.data(), startSpeed.data(), peak.data(),
                           peakSpeed.data(), 3),
            1);
  EXPECT_EQ(peakSpeed[0], 1.0);
  EXPECT_EQ(peak[1], n - 1);  // the peak after the last travel
  EXPECT_NEAR(start[0], 200, 3);

  // More travels than room for them fails.
  std::vector<double> many(n, 0.0);
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 200; ++i) many[100 + k * 450 + i] = std::sin(3.14159 * i / 200.0);
  EXPECT_EQ(FindSpeedPeaks(many.data(), n, dt, start.data(), startSpeed.data(), peak.data(),
                           peakSpeed.data(), 3),
            -1);
}

// The running sums pass over blocks of +0 inputs at once; every sum stays the one the sum
// sample by sample gives, bit for bit: −0 terms, a negative scale, an infinite scale (NaN
// terms), −0 inputs, NaNs, and ends that are no whole block.
TEST(RunningSum, BlocksOfZerosGiveTheSumsSampleBySample) {
  struct CASE {
    const char* name;
    std::vector<double> head;  // inputs before 40 zeros and a tail of ones
    double scale;
  };
  const CASE cases[] = {
      {"plain", {0.0, 1.5, -2.25}, 0.001},
      {"negative zero terms", {0.0, -0.0, -0.0}, 0.5},
      {"negative scale", {0.0, 3.0, -3.0, 1e-300}, -0.25},
      {"negative zero scale", {0.0, 2.0}, -0.0},
      {"infinite scale", {0.0, 1.0}, HUGE_VAL},
      {"negative zeros in", {0.0, -0.0, 1.0, -0.0, -0.0}, 2.0},
      {"NaN", {0.0, std::nan("")}, 1.0},
  };
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const CASE& c : cases)
    for (const int zeros : {7, 8, 40, 41}) {
      std::vector<double> in = c.head;
      in.insert(in.end(), zeros, 0.0);
      for (int i = 0; i < 13; ++i) in.push_back(i % 3 == 0 ? 0.0 : 1.0);
      const int n = static_cast<int>(in.size());
      std::vector<double> expected(n), out(n, 9.0);
      expected[0] = 0.0;
      for (int i = 1; i < n; ++i) expected[i] = expected[i - 1] + in[i] * c.scale;
      RunningSum(in.data(), out.data(), n, c.scale);
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits(out[i]), bits(expected[i])) << c.name << " " << zeros << " at " << i;
      EXPECT_EQ(bits(RunningSumEnd(in.data(), n, c.scale)), bits(expected[n - 1])) << c.name << " " << zeros;
      // In place.
      RunningSum(in.data(), in.data(), n, c.scale);
      for (int i = 0; i < n; ++i) ASSERT_EQ(bits(in[i]), bits(expected[i])) << c.name << " " << zeros << " at " << i;
    }
}

}  // namespace
