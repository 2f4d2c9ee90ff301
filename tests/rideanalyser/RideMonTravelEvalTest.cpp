/*
 * Runs generated rides, whose speed, distance and acceleration are known, through the ride
 * monitor's evaluation and compares the figures. The tests of the whole chain keep one order:
 * RideMonEvalInit sets up the shared state, a feed fills a slot and returns its number,
 * RideMonEvaluateSlot works on that slot, and the figures are read from RideMonEval().
 * RideMonStatus tells why an evaluation was refused. The helpers for window, speed percentile,
 * floor marks and jerk runs are called directly on small hand-made data, so their results can be
 * worked out on paper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "RideMonTravelEvalFixture.h"
#include "rideanalyser/RideMonEval.h"
#include "rideanalyser/RideMonTravel.h"

namespace {

using ridemontest::FEDRIDE;
using ridemontest::MakeFedRide;
using ridemontest::Travel;

// The evaluation state is global, so it is freed on both sides of a test; otherwise a slot left
// busy by one test would shift the slot numbers the next one expects.
class RideMonTravelEvalTest : public ::testing::Test {
protected:
  void SetUp() override { RideMonEvalFree(); }
  void TearDown() override { RideMonEvalFree(); }

  // Inits at `rate` with room for 40 s, feeds the ride and evaluates slot 0.
  static bool Evaluate(const FEDRIDE& ride, int rate, double inclination = -1.0) {
    // EXPECT instead of ASSERT, because ASSERT returns void and this helper returns a bool. A
    // failed init or feed is recorded and the evaluation is still called.
    EXPECT_TRUE(RideMonEvalInit(static_cast<std::uint16_t>(rate), 40, 20.0, 10.0, inclination));
    EXPECT_EQ(ride.Feed(rate), 0);
    return RideMonEvaluateSlot(0);
  }
};

// Peak speed, distance and peak acceleration of the generator's Z.
struct TRUTH {
  double speed = 0.0, distance = 0.0, accel = 0.0;
};
// Sums the acceleration over the sample period to get the speed and keeps the signed values of
// largest magnitude. On equal magnitudes the earlier sample stays, so a mirrored travel reports
// the peak of its start, which the start and stop checks rely on. The ride must hold at least one
// sample.
TRUTH TruthOf(const ridemontest::RIDESAMPLES& r, int rate) {
  TRUTH t;
  double v = 0.0;
  for (double a : r.accel) {
    v += a / rate;
    if (std::fabs(v) > std::fabs(t.speed)) t.speed = v;
    if (std::fabs(a) > std::fabs(t.accel)) t.accel = a;
  }
  // Taken from the generator's own position, not from a second summation, so it carries no error
  // of the speed sum above.
  t.distance = r.position.back();
  return t;
}

}  // namespace

TEST(RideMonEvaluationWindow, ReachesOneSecondAroundTheTravelWithinTheRecord) {
  const struct {
    // Inputs are sample indexes of the whole buffer; the expected offset counts from recordStart.
    // Last row: 60300 - 200 - 60000 gives offset 100, and the end 65200 less the start 60100 gives
    // 5100 samples.
    int recordStart, travelStart, travelStop, recordEnd;
    int offset, count;
  } cases[] = {
      {0, 500, 1500, 3000, 300, 1400},     // 200 Hz: one second before and after
      {0, 200, 1500, 3000, 0, 1700},       // travelStart ≤ rate: from recordStart
      {0, 500, 2800, 3000, 300, 2700},     // travelStop + rate ≥ recordEnd: to recordEnd
      {400, 500, 1500, 3000, 0, 1300},     // one second before lies before the record
      {60000, 60300, 65000, 65400, 100, 5100},  // near the end of the 16-bit range
  };
  for (const auto& c : cases) {
    RIDEMONSLOT slot{};
    slot.sampleRate = 200;
    slot.recordStart = static_cast<std::uint16_t>(c.recordStart);
    slot.travelStart = static_cast<std::uint16_t>(c.travelStart);
    slot.travelStop = static_cast<std::uint16_t>(c.travelStop);
    slot.recordEnd = static_cast<std::uint16_t>(c.recordEnd);
    slot.count = c.recordEnd - c.recordStart;
    // Neither value is a possible result, so an output that is not written fails the comparison.
    int offset = -1, count = -1;
    RideMonEvaluationWindow(slot, offset, count);
    EXPECT_EQ(offset, c.offset) << c.travelStart;
    EXPECT_EQ(count, c.count) << c.travelStart;
  }
}

TEST_F(RideMonTravelEvalTest, GeneratedTravelsGiveTheGeneratorsFigures) {
  const struct {
    const char* name;
    std::vector<ridemontest::JERKSEGMENT> segments;
    int rate;
  } cases[] = {
      {"up at 200 Hz", Travel(1.0), 200},
      {"down at 200 Hz", Travel(-1.0), 200},
      {"fast up at 500 Hz", Travel(1.0, 3.0, 6.0, 1.2, 1.0, 1.5), 500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FEDRIDE ride = MakeFedRide(c.segments, c.rate);
    ASSERT_TRUE(Evaluate(ride, c.rate)) << "status " << RideMonStatus;
    // A reference into the global state: it is valid only until the state is freed or initialised
    // again.
    const RIDEMONTRAVELEVAL& ev = RideMonEval().travelEval[0];
    const TRUTH truth = TruthOf(ride.truth, c.rate);
    ASSERT_EQ(ev.phaseCount, 1);
    // The tolerances are relative to the true value and need the magnitude, because the speed and
    // distance of the downward ride are negative.
    EXPECT_NEAR(ev.maxSpeed[0], truth.speed, 0.01 * std::fabs(truth.speed));
    EXPECT_NEAR(ev.travelDistance[0], truth.distance, 0.02 * std::fabs(truth.distance));
    // Acceleration and deceleration are mirrored: the peak is either, by magnitude.
    EXPECT_NEAR(std::fabs(ev.peakAccel[0]), std::fabs(truth.accel), 0.03 * std::fabs(truth.accel));
    EXPECT_NEAR(ev.peakAccelStart[0], truth.accel, 0.03 * std::fabs(truth.accel));
    EXPECT_NEAR(ev.peakAccelStop[0], -truth.accel, 0.03 * std::fabs(truth.accel));
    // The six phase bounds rise; those that enclose a stretch of motion must differ, the others
    // may coincide.
    const std::int32_t* p = ev.phases[0];
    EXPECT_LE(p[0], p[1]);
    EXPECT_LT(p[1], p[2]);
    EXPECT_LE(p[2], p[3]);
    EXPECT_LT(p[3], p[4]);
    EXPECT_LE(p[4], p[5]);
    int offset = 0, count = 0;
    RideMonEvaluationWindow(RideMonEval().evalSlots[0], offset, count);
    // The phase bounds count from the start of the evaluation window while the fixture's marks
    // count from the start of the record, so the window offset is taken off. The detected motion
    // must enclose the true one.
    EXPECT_LE(p[1], ride.motionStart - offset);
    EXPECT_GE(p[4], ride.motionEnd - offset);
    // The fourth channel is 12.34 throughout.
    EXPECT_DOUBLE_EQ(ev.channelStats[0][0], 12.34);
    EXPECT_NEAR(ev.channelStats[0][7], 12.34, 1e-9);
    // Door segments of 1.5 s: their spectra and 95 % values exist.
    for (int v = 0; v < RIDEMON_VECTORS; ++v) EXPECT_EQ(RideMonEval().spectra[0].valid[v], 1) << v;
    EXPECT_GT(std::fabs(ev.a95LeadIn[2][0]), 0.0);
    EXPECT_GT(std::fabs(ev.a95RunOut[0][0]), 0.0);
  }
}

TEST_F(RideMonTravelEvalTest, TwoTravelsInOneWindowGiveTwoPhases) {
  std::vector<ridemontest::JERKSEGMENT> segments = Travel(1.0);
  const std::vector<ridemontest::JERKSEGMENT> back = Travel(-1.0);
  segments.insert(segments.end(), back.begin() + 1, back.end());  // 3 s stop between them
  const FEDRIDE ride = MakeFedRide(segments, 200);
  // The expected figures come from a single travel: over the double ride the final position would
  // be near zero, since the way back undoes the way up.
  const FEDRIDE one = MakeFedRide(Travel(1.0), 200);
  const TRUTH truth = TruthOf(one.truth, 200);
  ASSERT_TRUE(Evaluate(ride, 200)) << "status " << RideMonStatus;
  const RIDEMONTRAVELEVAL& ev = RideMonEval().travelEval[0];
  ASSERT_EQ(ev.phaseCount, 2);
  for (int i = 0; i < 2; ++i) {
    // The second phase runs down, so its speed and distance are the negated figures of the first.
    const double sign = i == 0 ? 1.0 : -1.0;
    EXPECT_NEAR(ev.maxSpeed[i], sign * truth.speed, 0.01 * truth.speed) << i;
    EXPECT_NEAR(ev.travelDistance[i], sign * truth.distance, 0.02 * truth.distance) << i;
  }
  EXPECT_LT(ev.phases[0][4], ev.phases[1][1]);  // the second motion starts after the first
}

TEST_F(RideMonTravelEvalTest, ARecordWithoutMotionFindsNoRun) {
  const FEDRIDE ride = MakeFedRide({{12.0, 0.0}}, 200);
  ASSERT_TRUE(RideMonEvalInit(200, 40, 20.0, 10.0, -1.0));
  // The marks are given by hand because Feed takes them from the motion, and a ride without motion
  // leaves motionStart at -1. The window from 200 to 2200 is long enough for the drift fit and the
  // noise gives it a scale, so the refusal comes from the search for a run.
  ASSERT_EQ(RideMonFeedTravel(ride.x, ride.y, ride.z, ride.fourth, 0, 200, 400, 2000, 2200, 2400), 0);
  EXPECT_FALSE(RideMonEvaluateSlot(0));
  EXPECT_EQ(RideMonStatus, 20);
}

TEST_F(RideMonTravelEvalTest, DriftRemovalRefusesTooShortOrUnscalableWindows) {
  ASSERT_TRUE(RideMonEvalInit(200, 40, 20.0, 10.0, -1.0));
  // 200 samples: fewer than the 201 points of the drift fit.
  const FEDRIDE shortRide = MakeFedRide({{1.0, 0.0}}, 200);
  // Travel 10 to 190 lies within one second of both ends, so the window is the whole record of 200
  // samples, one short of the fit.
  ASSERT_EQ(RideMonFeedTravel(shortRide.x, shortRide.y, shortRide.z, shortRide.fourth, 0, 0, 10, 190, 200, 200), 0);
  EXPECT_FALSE(RideMonEvaluateSlot(0));
  EXPECT_EQ(RideMonStatus, 16);
  // Releases the slot by hand so that the next feed gets slot 0 again.
  RideMonEval().evalSlots[0].busy = 0;
  // A perfectly still sensor: no drift to scale the fit by.
  const FEDRIDE still = MakeFedRide({{5.0, 0.0}}, 200, 0.0, 0.0);
  // The window runs from 100 to 900, so its 800 samples are enough and only the lack of any
  // scatter can cause the refusal.
  ASSERT_EQ(RideMonFeedTravel(still.x, still.y, still.z, still.fourth, 0, 0, 300, 700, 1000, 1000), 0);
  EXPECT_FALSE(RideMonEvaluateSlot(0));
  EXPECT_EQ(RideMonStatus, 16);
}

TEST_F(RideMonTravelEvalTest, InclinationScalesTheVerticalFiguresAlongTheIncline) {
  const FEDRIDE ride = MakeFedRide(Travel(1.0), 200);
  ASSERT_TRUE(Evaluate(ride, 200, -1.0));
  // A copy, not a reference: the loop frees and refills the state this baseline is read from.
  const RIDEMONTRAVELEVAL plain = RideMonEval().travelEval[0];
  const struct {
    double inclination, factor;
  } cases[] = {{0.0, 1.0}, {-1.0, 1.0}, {30.0, 2.0}, {90.0, 1.0}};
  for (const auto& c : cases) {
    RideMonEvalFree();
    ASSERT_TRUE(Evaluate(ride, 200, c.inclination)) << c.inclination;
    const RIDEMONTRAVELEVAL& ev = RideMonEval().travelEval[0];
    const double f = c.factor;
    EXPECT_NEAR(ev.maxSpeed[0], f * plain.maxSpeed[0], 1e-9) << c.inclination;
    EXPECT_NEAR(ev.peakJerk[0], f * plain.peakJerk[0], 1e-9) << c.inclination;
    EXPECT_NEAR(ev.meanAccel[0], f * plain.meanAccel[0], 1e-9) << c.inclination;
    EXPECT_NEAR(ev.a95ZStop[0], f * plain.a95ZStop[0], 1e-9) << c.inclination;
    EXPECT_NEAR(ev.peakAccel[0], plain.peakAccel[0], 1e-12) << c.inclination;  // not scaled
  }
}

TEST(RideMonSpeedPercentile, AConstantSpeedOfTwoTrimsAndTwoSamplesGivesZero) {
  // dt 0.1 s, speedTrim 0.2 s: d = 2; R1 = 10. R2 − R1 + 1 = 2d + 2 = 6 → 0; 7 → the 95 %
  // value of the 3 samples 12, 13, 14 (rank trunc(2.85) = 2 by magnitude).
  std::vector<double> speed(40, 0.0), sortWork(40);
  // By magnitude the order is 1, 2, -3, so rank 2, counted from 1, is 2.0. A signed sort would
  // give 1.0 there.
  speed[12] = 1.0;
  speed[13] = -3.0;
  speed[14] = 2.0;
  RIDEMONSLOT w{};
  w.count = 40;
  w.samplePeriod = 0.1;
  w.speed = speed.data();
  w.sortWork = sortWork.data();
  for (const auto& c : {std::pair{15, 0.0}, std::pair{16, 2.0}}) {
    RIDEMONTRAVELEVAL ev{};
    ev.speedRanges[0][1] = 10;
    ev.speedRanges[0][2] = c.first;
    // A preset that differs from both results, so the 0 of the short range has to be written and
    // cannot be a leftover.
    ev.a95Speed[0] = 9.0;
    RideMonSpeedPercentile(w, ev, 0.2);
    EXPECT_EQ(ev.a95Speed[0], c.second) << "R2 " << c.first;
  }
}

TEST(RideMonFloorMarks, MarkWhereTheCarLeavesAndReachesAFloor) {
  // Distance rising 0.1 m per sample from 0 at sample 10 to 3.0 at sample 40, then still.
  std::vector<double> distance(60, 0.0);
  for (int i = 10; i < 60; ++i) distance[i] = std::min(0.1 * (i - 10), 3.0);
  RIDEMONTRAVELEVAL ev{};
  // The outer bounds 2 and 55 come back unchanged as the first and last mark. Samples 15 and 35
  // lie exactly 0.5 m from their floors and do not count yet, which is why the inner marks are one
  // later.
  const std::int32_t p[6] = {2, 10, 15, 35, 40, 55};
  std::copy(p, p + 6, ev.phases[0]);
  RideMonFloorMarks(distance.data(), ev, 0.5);
  // Floor at (40 + 55) / 2 = 47: 3.0 m up. Left the start floor (0 + 0.5) at 16 (0.6 m),
  // within 0.5 m of 3.0 at 36 (2.6 m).
  EXPECT_EQ(ev.floorMarks[0][0], 2);
  EXPECT_EQ(ev.floorMarks[0][1], 16);
  EXPECT_EQ(ev.floorMarks[0][2], 36);
  EXPECT_EQ(ev.floorMarks[0][3], 55);
}

TEST(RideMonJerkRuns, FlagRunsLongerThanTheMinimumWidenedByHalfASecond) {
  // dt 0.1 s: margin 5 samples. Runs above 0.3 at 10..12 and 30..30; minimum 0.1 s = 1 sample.
  std::vector<double> jerk(40, 0.0);
  // Negative on purpose: the limit applies to the magnitude. Three samples exceed the minimum of
  // one, and the margin widens 10..12 to 5..17.
  jerk[10] = jerk[11] = jerk[12] = -0.5;
  // One sample equals the minimum but is not longer, so this run is dropped.
  jerk[30] = 0.4;
  ridemon::TRAVELDETECTPARAMS params = ridemon::MakeRideMonDetectParams(10);
  params.jerkRunMinTime = 0.1;
  // Filled with 7 so that the zeros, too, must be written by the call.
  std::vector<std::int32_t> flags(40, 7);
  RideMonJerkRuns(flags.data(), jerk.data(), 40, 0.1, params);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(flags[i], (i >= 5 && i < 18) ? 1 : 0) << i;
}

TEST_F(RideMonTravelEvalTest, RandomTravelsStayInsideTheSlotArrays) {
  ASSERT_TRUE(RideMonEvalInit(200, 12, 20.0, 10.0, 15.0));
  const int capacity = static_cast<int>(RideMonEval().capacity);
  // A fixed seed, so a failing round comes back in the next run.
  std::mt19937 random(97);
  const FEDRIDE ride = MakeFedRide(Travel(1.0, 1.0, 1.0), 200, 0.05, 0.002);
  std::vector<std::int16_t> x(capacity), y(capacity), z(capacity), f(capacity);
  for (int round = 0; round < 60; ++round) {
    const int n = std::uniform_int_distribution<int>(1, capacity - 1)(random);
    for (int i = 0; i < n; ++i) {
      // Half the rounds the generated travel (repeated), half pure noise.
      const int source = i % static_cast<int>(ride.z.size());
      // The subtraction is unsigned and wraps below 2000; the cast to 16 bits restores the
      // negative value, so 500 becomes -1500.
      z[i] = round % 2 == 0 ? ride.z[source] : static_cast<std::int16_t>(random() % 4001 - 2000);
      x[i] = static_cast<std::int16_t>(random() % 201 - 100);
      y[i] = static_cast<std::int16_t>(random() % 201 - 100);
      f[i] = static_cast<std::int16_t>(random());
    }
    std::uniform_int_distribution<int> mark(0, n);
    int a = mark(random), b = mark(random);
    // The travel marks must be distinct and in order; the two door marks stay random and may lie
    // anywhere in the record, even inside the travel.
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    const auto m = [&](int v) { return static_cast<std::uint16_t>(v); };
    const std::span<const std::int16_t> sx(x.data(), n), sy(y.data(), n), sz(z.data(), n), sf(f.data(), n);
    const std::uint8_t slot = RideMonFeedTravel(sx, sy, sz, sf, 0, m(mark(random)), m(a), m(b), m(mark(random)), m(n));
    ASSERT_NE(slot, RIDEMON_NO_SLOT) << RideMonStatus;
    // The result is ignored, because random marks and noise may rightly be refused. The slot is
    // released afterwards so that the following rounds find a free one.
    RideMonEvaluateSlot(slot);
    RideMonEval().evalSlots[slot].busy = 0;
  }
}
