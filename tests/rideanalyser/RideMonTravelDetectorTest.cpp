#include <gtest/gtest.h>

#include <cmath>

#include "RideMonRideFixture.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonTravelDetector.h"

namespace {

using namespace ridemontest;

constexpr std::uint32_t kRideMonPhaseBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x200;

class RideMonTravelDetectorTest : public ::testing::Test {
protected:
  void SetUp() override { RideMonFree(); }
  void TearDown() override { RideMonFree(); }

  RIDEMONCONFIG config;
  RIDEFEEDER feeder;

  void Init() { ASSERT_TRUE(RideMonInit(config)); }

  // Ring order of mark k against mark 0.
  static long Order(const std::vector<std::uint16_t>& m, int k) {
    const long l = RideMonRun().ringLength;
    return ((static_cast<long>(m[k]) - m[0]) % l + l) % l;
  }
  static void ExpectOrdered(const std::vector<std::uint16_t>& m) {
    ASSERT_EQ(m.size(), 16u);
    EXPECT_EQ(m[1], m[0]);
    for (int k = 3; k <= 15; ++k) EXPECT_LE(Order(m, k - 1), Order(m, k)) << "mark " << k;
    EXPECT_LE(Order(m, 0), Order(m, 2));
  }
  // Seconds of mark k in the fed samples (the ring starts at sample 0 and does not wrap here).
  static double MarkSeconds(const std::vector<std::uint16_t>& m, int k) { return m[k] / 200.0; }
};

TEST_F(RideMonTravelDetectorTest, UpAndDownTravelsWithoutDoorSignals) {
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    Init();
    RIDEFEEDER f;
    const RIDESAMPLES ride = GenerateRide(Travel(sign, 3.0, 3.0), 200);
    for (double a : ride.accel) f.Feed(FEEDSAMPLE{a});
    for (int k = 0; k < 800; ++k) f.Feed(FEEDSAMPLE{});
    EXPECT_EQ(f.result.bitsSeen & kRideMonPhaseBits, kRideMonPhaseBits);
    ASSERT_GE(f.result.completedAt, 0);
    const auto& m = f.result.marks;
    ExpectOrdered(m);
    // The start lies where the slope window first sees the motion: up to the detector's
    // delay (0.52 s) before it.
    EXPECT_LE(MarkSeconds(m, 3), TravelMotionStart());
    EXPECT_GE(MarkSeconds(m, 3), TravelMotionStart() - 0.6);
    EXPECT_NEAR(MarkSeconds(m, 9), TravelMotionEnd() - 0.4, 0.4);
    EXPECT_GT(MarkSeconds(m, 6), MarkSeconds(m, 5));
    EXPECT_LT(MarkSeconds(m, 7), TravelMotionEnd() - 2.0);
    // Without door signals the travel completes at the window end estimate: the end of
    // deceleration plus the levelling window (3 s); the stop is the stopping jerk's end.
    EXPECT_EQ(f.result.completedEvalIndex, m[9] + 600);
    EXPECT_EQ(m[13], m[10]);
    EXPECT_EQ(m[15], m[13]);
    EXPECT_EQ(RideMonRun().detector.direction, 0);
  }
}

TEST_F(RideMonTravelDetectorTest, OpenSignalCompletesAtTheDoorsOpening) {
  config.noOfDoors = 1;
  config.doors[0].closedPort = 1;
  config.doors[0].openPort = 2;
  config.doors[0].openingTime = 2.0f;
  Init();
  const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 2.0), 200);
  const long closedAt = 300, leftOpen = 100;
  const long opensAt = static_cast<long>(ride.accel.size()) - 200;  // 1 s after the stop
  const long openAt = opensAt + 300;
  auto door = [&](long k, std::int32_t& now, std::int32_t& prev) {
    const auto state = [&](long t) -> std::int32_t {
      if (t < leftOpen) return 2;
      if (t < closedAt) return 5;
      if (t < opensAt) return 1;
      if (t < openAt) return 7;
      return 2;
    };
    now = state(k);
    prev = k == 0 ? now : state(k - 1);
  };
  for (long k = 0; k < static_cast<long>(ride.accel.size()) + 800; ++k) {
    FEEDSAMPLE in{k < static_cast<long>(ride.accel.size()) ? ride.accel[k] : 0.0};
    door(k, in.doorNow, in.doorPrev);
    feeder.Feed(in);
  }
  ASSERT_GE(feeder.result.completedAt, 0);
  const auto& m = feeder.result.marks;
  ExpectOrdered(m);
  EXPECT_EQ(m[0], leftOpen);
  EXPECT_EQ(m[2], closedAt);
  EXPECT_EQ(m[14], opensAt);
  EXPECT_EQ(m[15], openAt);
  EXPECT_EQ(feeder.result.completedEvalIndex, openAt);
  EXPECT_EQ(feeder.result.bitsSeen & kRideMonPhaseBits, kRideMonPhaseBits);
}

TEST_F(RideMonTravelDetectorTest, SlowDriftNeverStartsATravel) {
  Init();
  // 0.4 m/s² over 60 s: a jerk of 0.0067 m/s³, far below a third of the jerk limit.
  for (int k = 0; k < 12000; ++k) feeder.Feed(FEEDSAMPLE{0.4 * k / 12000.0});
  EXPECT_EQ(feeder.result.bitsSeen & 0x3u, 0u);
  EXPECT_EQ(RideMonRun().detector.direction, 0);
}

TEST_F(RideMonTravelDetectorTest, ApsWithoutMovementDropsTheTravel) {
  config.apsIncInMm = 1.0f;
  Init();
  const RIDESAMPLES ride = GenerateRide(Travel(1.0), 200);
  bool dropped = false;
  for (std::size_t k = 0; k < ride.accel.size(); ++k) {
    FEEDSAMPLE in{ride.accel[k]};
    in.aps = 5000;  // the encoder reports no movement
    const bool hadStart = (RideMonRun().event.low & 0x3u) == 0x3u;
    feeder.Feed(in);
    if (hadStart && (RideMonRun().event.low & 0x3u) == 0) dropped = true;
  }
  EXPECT_TRUE(dropped);
  EXPECT_EQ(feeder.result.bitsSeen & 0x4u, 0u);
  EXPECT_LT(feeder.result.completedAt, 0);
}

TEST_F(RideMonTravelDetectorTest, StrongDecelerationEndsAccelerationAndStartsDecelerationInOneStep) {
  Init();
  // Up to 0.8 m/s², straight on to −0.8 m/s² (below −3/5 of the peak), then back to rest.
  const RIDESAMPLES ride =
      GenerateRide({{3.0, 0.0}, {0.8, 1.0}, {1.0, 0.0}, {1.6, -1.0}, {1.0, 0.0}, {0.8, 1.0}, {4.0, 0.0}}, 200);
  for (double a : ride.accel) feeder.Feed(FEEDSAMPLE{a});
  ASSERT_GE(feeder.result.firstSeen[2], 0);  // 0x4
  EXPECT_EQ(feeder.result.firstSeen[2], feeder.result.firstSeen[5]);  // 0x20 at the same step
  EXPECT_LT(feeder.result.firstSeen[3], 0);  // no constant speed (0x8)
  ASSERT_GE(feeder.result.completedAt, 0);
  ExpectOrdered(feeder.result.marks);
}

TEST_F(RideMonTravelDetectorTest, OneSecondAtRestReplacesTheZeroOffsets) {
  Init();
  feeder.rawOffset[0] = 50;
  feeder.rawOffset[1] = -20;
  feeder.rawOffset[2] = 30;
  // The averaging sees the offset step first (a slope just outside the standstill band);
  // after it has settled, one quiet second replaces the offsets.
  for (int k = 0; k < 1000; ++k) feeder.Feed(FEEDSAMPLE{});
  const RIDEMONDETECTOR& d = RideMonRun().detector;
  EXPECT_EQ(d.zeroOffsets[0], 50);
  EXPECT_EQ(d.zeroOffsets[1], -20);
  EXPECT_EQ(d.zeroOffsets[2], 30);
  EXPECT_EQ(feeder.result.bitsSeen & 0x1u, 0u);
  // A slope outside the standstill band restarts the sums.
  RideMonRun().detector.zeroCount = 10;
  RideMonRun().detector.slope = 0;
  RideMonTrackZeroOffsets();
  EXPECT_EQ(RideMonRun().detector.zeroCount, 11);
  RideMonRun().detector.slope = static_cast<std::int16_t>(RideMonRun().params.standstillUp);
  RideMonTrackZeroOffsets();
  EXPECT_EQ(RideMonRun().detector.zeroCount, 0);
  EXPECT_EQ(RideMonRun().detector.zeroSums[2], 0);
}

TEST_F(RideMonTravelDetectorTest, TravelLongerThanTheRingIsDroppedWithoutEvent) {
  config.sampleRate = 50;  // ring of 10000 samples
  Init();
  const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 210.0), 50);
  bool dropped = false;
  for (double a : ride.accel) {
    const bool located = RideMonRun().detector.marks[3] != RIDEMON_NO_MARK;
    feeder.Feed(FEEDSAMPLE{a});
    if (located && RideMonRun().detector.marks[3] == RIDEMON_NO_MARK && !dropped) {
      dropped = true;
      EXPECT_LT(feeder.result.completedAt, 0);
      EXPECT_EQ(RideMonRun().detector.direction, 0);
      EXPECT_EQ(RideMonRun().event.low & kRideMonPhaseBits, 0u);
    }
  }
  EXPECT_TRUE(dropped);
}

TEST_F(RideMonTravelDetectorTest, HorizontalVibrationAtConstantSpeedIsAnomalous) {
  struct CASE {
    double rms;
    bool anomalous;
  } cases[] = {{0.3, true}, {0.2, false}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.rms);
    config.apsIncInMm = 1.0f;
    config.loadOffsetUp = 25;
    for (int k = 0; k < RIDEMON_FLOORS; ++k) config.floorPositions[static_cast<std::size_t>(k)] = 10000.0f + 3000.0f * k;
    Init();
    RIDEFEEDER f;
    const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 4.0), 200);
    const double cruiseFrom = 3.0 + 2 * 0.8 + 1.0, cruiseTo = cruiseFrom + 4.0;
    for (std::size_t k = 0; k < ride.accel.size() + 600; ++k) {
      const double t = k / 200.0;
      const std::size_t at = std::min(k, ride.accel.size() - 1);
      FEEDSAMPLE in{k < ride.accel.size() ? ride.accel[k] : 0.0};
      if (t > cruiseFrom && t < cruiseTo) in.x = c.rms * std::sqrt(2.0) * std::sin(2 * M_PI * 5 * t);
      in.aps = static_cast<std::uint32_t>(std::lround(10000 + ride.position[at] * 1000.0));
      in.load = 400;
      f.Feed(in);
    }
    EXPECT_GE(f.result.completedAt, 0);
    EXPECT_EQ(f.result.bitsSeen & kRideMonPhaseBits, kRideMonPhaseBits);
    if (!c.anomalous) {
      EXPECT_LT(f.result.firstSeen[11], 0);
      continue;
    }
    ASSERT_GE(f.result.firstSeen[11], 0);  // 0x800
    const double seenAt = f.result.firstSeen[11] / 200.0;
    EXPECT_GT(seenAt, cruiseFrom);
    EXPECT_LT(seenAt, cruiseTo + 1.0);
    // Floor, distance (APS) and load with the up offset, from R/4 before the ring index.
    EXPECT_GE(f.result.carMoveFloor, 0);
    EXPECT_LE(f.result.carMoveFloor, 2);
    EXPECT_NE(f.result.carMoveDistance, -9999.0f);
    EXPECT_LE(std::fabs(f.result.carMoveDistance), 1500.0f);
    EXPECT_FLOAT_EQ(f.result.carMoveLoad, 425.0f);
  }
}

// Doors with a closed signal only: closed through the travel, open 1 s after the stop for
// 2 s, then closed with the car standing.
TEST_F(RideMonTravelDetectorTest, TrappedPassengerClassesAfterTheDoorsClosed) {
  struct CASE {
    std::int16_t load;
    std::uint32_t lowClass;
    std::uint32_t highClass;
  } cases[] = {{400, RIDEMON_EV_TRAPPED_OCCUPIED_SHORT, RIDEMON_EVH_TRAPPED_OCCUPIED_LONG},
               {0, RIDEMON_EV_TRAPPED_EMPTY_SHORT, RIDEMON_EVH_TRAPPED_EMPTY_LONG}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.load);
    config.noOfDoors = 1;
    config.doors[0].closedPort = 1;
    config.manTrapTime = 1.0f;
    Init();
    RIDEFEEDER f;
    const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 2.0), 200);
    const long n = static_cast<long>(ride.accel.size());
    const long opensAt = n - 400, closesAt = n;
    const auto state = [&](long t) -> std::int32_t { return t >= opensAt && t < closesAt ? 2 : 1; };
    long classedAt = -1;
    for (long k = 0; k < n + 800; ++k) {
      FEEDSAMPLE in{k < n ? ride.accel[static_cast<std::size_t>(k)] : 0.0};
      in.doorNow = state(k);
      in.doorPrev = state(k - 1);
      in.load = c.load;
      f.Feed(in);
      if (classedAt < 0 && (RideMonRun().event.low & c.lowClass) != 0) classedAt = k;
    }
    ASSERT_GE(f.result.completedAt, 0);
    EXPECT_EQ(f.result.marks[14], opensAt);
    // ManTrapTime after the doors closed again, measured at the evaluation index.
    ASSERT_GE(classedAt, 0);
    EXPECT_NEAR(classedAt, closesAt + RideMonRun().params.delay + 200, 2);
    EXPECT_EQ(RideMonRun().event.low & 0xF0000000u, c.lowClass);
    // Past 1200 s the class moves to the high half; an open door clears it.
    RideMonRun().detector.trapCounter = 200u * 1200u;
    f.Feed(FEEDSAMPLE{});
    EXPECT_EQ(RideMonRun().event.low & 0xF0000000u, 0u);
    EXPECT_EQ(RideMonRun().event.high & 0x3u, c.highClass);
    for (int k = 0; k <= RideMonRun().params.delay; ++k) f.Feed(FEEDSAMPLE{0.0, 0.0, 0.0, 2, 2});
    EXPECT_EQ(RideMonRun().event.high & 0x3u, 0u);
  }
}

}  // namespace

namespace {

// Doors with a closed signal only that close 0.2 s after the car began to move: the start
// cannot lie after the doors' closing, so it moves 2 s before it, with the door marks.
TEST_F(RideMonTravelDetectorTest, DoorsClosingAtTheStartMoveTheStartTwoSecondsEarlier) {
  config.noOfDoors = 1;
  config.doors[0].closedPort = 1;
  Init();
  const RIDESAMPLES ride = GenerateRide(Travel(1.0, 4.0, 2.0), 200);
  const long n = static_cast<long>(ride.accel.size());
  const long closedAt = static_cast<long>(TravelMotionStart(4.0) * 200) + 40;
  const long opensAt = n - 400;
  const auto state = [&](long t) -> std::int32_t { return t < closedAt ? 5 : t < opensAt ? 1 : 2; };
  for (long k = 0; k < n + 800; ++k) {
    FEEDSAMPLE in{k < n ? ride.accel[static_cast<std::size_t>(k)] : 0.0};
    in.doorNow = state(k);
    in.doorPrev = state(k - 1);
    feeder.Feed(in);
  }
  ASSERT_GE(feeder.result.completedAt, 0);
  const auto& m = feeder.result.marks;
  ExpectOrdered(m);
  EXPECT_EQ(m[3], closedAt - 400);
  EXPECT_EQ(m[2], m[3]);
  EXPECT_EQ(m[14], opensAt);
}

// A travel ending with a closed signal and no window end at or after the stop: stop, run-out
// and window end move 2 s past the stop and the travel completes when the evaluation gets there.
TEST_F(RideMonTravelDetectorTest, ClosedSignalWithoutWindowEndWaitsTwoSecondsPastTheStop) {
  config.noOfDoors = 1;
  config.doors[0].closedPort = 1;
  Init();
  RIDEMONDETECTOR& d = RideMonRun().detector;
  for (int k = 0; k < 1200; ++k) feeder.Feed(FEEDSAMPLE{});
  const std::uint16_t stop = d.evalIndex;
  d.direction = 1;
  d.anchor = 0;
  const std::uint16_t marks[] = {100, 0, 150, 200, 250, 300, 350, 400, 450, 500, 550};
  for (int k = 0; k <= 10; ++k) d.marks[k] = marks[k];
  d.marks[13] = stop;
  d.marks[14] = stop;
  d.windowEnd = RIDEMON_NO_MARK;
  d.complete = true;
  RideMonCloseTravelMarks();
  EXPECT_FALSE(d.complete);
  const std::uint16_t late = static_cast<std::uint16_t>(stop + 400);
  EXPECT_EQ(d.completionIndex, late);
  EXPECT_EQ(d.marks[13], late);
  EXPECT_EQ(d.marks[14], late);
  EXPECT_EQ(d.marks[15], late);
  RIDEFEEDER waiting;
  for (int k = 0; k < 600 && waiting.result.completedAt < 0; ++k) waiting.Feed(FEEDSAMPLE{});
  ASSERT_EQ(waiting.result.completedAt, 399);
  EXPECT_EQ(waiting.result.marks[13], late);
  EXPECT_EQ(waiting.result.marks[15], late);
  ExpectOrdered(waiting.result.marks);
}

// A travel completed before its stopping jerk and levelling were marked: both follow from the
// slope ring between the end of deceleration and the stop.
TEST_F(RideMonTravelDetectorTest, MissingStoppingJerkAndLevellingMarksFollowTheSlopeRing) {
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    Init();
    RIDEMONDETECTOR& d = RideMonRun().detector;
    const auto slopeAt = [](int k) -> int {
      if (k <= 450) return (k - 400) * 10;        // up to the extremum 500
      if (k <= 500) return 500 - (k - 450) * 10;  // back through half of it at 475
      if (k <= 550) return -(k - 500);            // a small undershoot
      if (k <= 600) return -50 + (k - 550) * 3;   // levelling up to 100 at 600
      if (k <= 640) return 100 - (k - 600) * 3;   // and down through zero near 634
      return 0;
    };
    for (int k = 400; k <= 700; ++k) d.slopeRing[k] = static_cast<std::int16_t>(sign * slopeAt(k));
    d.direction = sign == 1 ? 1 : 2;
    d.anchor = 0;
    d.evalIndex = 700;
    const std::uint16_t marks[] = {50, 0, 80, 100, 150, 200, 250, 300, 350, 400};
    for (int k = 0; k <= 9; ++k) d.marks[k] = marks[k];
    d.marks[13] = 700;
    d.windowEnd = 800;
    d.complete = true;
    RideMonCloseTravelMarks();
    EXPECT_EQ(d.marks[10], 475);
    EXPECT_EQ(d.marks[11], 600);
    EXPECT_EQ(d.marks[12], 600);
    EXPECT_EQ(d.marks[13], 700);
    RideMonFree();
  }
}

}  // namespace
