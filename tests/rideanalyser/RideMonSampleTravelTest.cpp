#include <gtest/gtest.h>

#include <vector>

#include "RideMonSampleFixture.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonSample.h"
#include "rideanalyser/RideMonTravelEnd.h"

namespace {

using namespace ridemontest;

class RideMonSampleTravelTest : public ::testing::Test {
protected:
  void SetUp() override { RideMonFree(); }
  void TearDown() override { RideMonFree(); }

  RIDEMONCONFIG config;
  SAMPLEFEEDER feeder;
  std::vector<RIDEMONMARKS> completed;  // the published marks of every completed travel
  std::vector<int> directions;

  void Init() { ASSERT_TRUE(RideMonInit(config)); }
  void Feed(double z, std::int32_t inputs = 0) {
    const std::uint64_t w = feeder.Feed(z, inputs);
    if ((w & RIDEMON_EV_TRAVEL_COPIED) != 0) {
      completed.push_back(RideMonRun().lastMarks);
      directions.push_back(RideMonRun().lastDirection);
    }
  }
};

// The second travel starts 1.5 s after the first stopped, while the first still waits for
// its window end (the levelling window, 3 s): the replay from the first's stop finds it.
TEST_F(RideMonSampleTravelTest, TravelStartingDuringTheRunOutIsFoundByTheReplay) {
  Init();
  std::vector<JERKSEGMENT> segments = Travel(1.0, 3.0, 3.0);
  segments.back().seconds = 1.5;
  const long secondStart = std::lround((TravelMotionEnd(3.0, 3.0) + 1.5) * 200);
  for (const JERKSEGMENT& s : Travel(-1.0, 0.0, 2.0)) segments.push_back(s);
  segments.push_back({8.0, 0.0});
  const RIDESAMPLES ride = GenerateRide(segments, 200);
  for (double a : ride.accel) Feed(a);
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(directions, (std::vector<int>{1, 2}));
  // The second travel's start lies up to the detector's delay before its motion.
  const long start = static_cast<long>(completed[1].marks[0]) + completed[1].marks[3];
  EXPECT_LE(start, secondStart);
  EXPECT_GE(start, secondStart - 120);
  // The replay leaves the ring index where the samples are.
  EXPECT_EQ(RideMonRun().detector.ringIndex, feeder.sample % RideMonRun().ringLength);
}

// A travel framed by the door inputs: the detector reads the debounced door states, so the
// window marks land where the inputs changed.
TEST_F(RideMonSampleTravelTest, DoorInputsFrameTheTravelWindow) {
  OneDoorWithBothSignals(config);
  config.debounceFrame = 4;
  config.doors[0].openingTime = 1.5f;
  Init();
  const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 2.0), 200);
  const long n = static_cast<long>(ride.accel.size());
  const long leaveOpen = 100, closed = 300, leaveClosed = n - 400, open = n - 100;
  const std::vector<std::int32_t> doors = InputTrack({{leaveOpen, DOOR_OPEN},
                                                      {closed - leaveOpen, DOOR_MOVING},
                                                      {leaveClosed - closed, DOOR_CLOSED},
                                                      {open - leaveClosed, DOOR_MOVING},
                                                      {1000, DOOR_OPEN}});
  for (long k = 0; k < static_cast<long>(doors.size()); ++k) Feed(k < n ? ride.accel[static_cast<std::size_t>(k)] : 0.0, doors[static_cast<std::size_t>(k)]);
  ASSERT_EQ(completed.size(), 1u);
  const std::uint16_t* m = completed[0].marks;
  EXPECT_NEAR(m[0], leaveOpen, 1);
  EXPECT_EQ(m[1], 0);
  EXPECT_NEAR(m[2], closed - leaveOpen, 1);
  EXPECT_NEAR(m[14], leaveClosed - leaveOpen, 1);
  EXPECT_NEAR(m[15], open - leaveOpen, 1);
  for (int k = 3; k <= 15; ++k) EXPECT_LE(m[k - 1], m[k]) << k;
}

// At 50 samples per second the ring holds 10000 samples; two travels on either side of its
// wrap complete alike, and the door states written behind the ring index wrap with it.
TEST_F(RideMonSampleTravelTest, TravelsAcrossTheRingWrap) {
  config.sampleRate = 50;
  config.noOfDoors = 1;
  config.doors[0].closedPort = 1;
  config.debounceFrame = 3;
  Init();
  const long l = RideMonRun().ringLength;
  ASSERT_EQ(l, 10000);
  const RIDESAMPLES ride = GenerateRide(Travel(1.0, 3.0, 2.0), 50);
  const long n = static_cast<long>(ride.accel.size());
  const auto travel = [&] {
    // Closed through the travel, open 1 s after the stop for 2 s, then closed again.
    for (long k = 0; k < n + 400; ++k) {
      const bool open = k >= n - 100 && k < n;
      Feed(k < n ? ride.accel[static_cast<std::size_t>(k)] : 0.0, open ? 0 : DOOR_CLOSED);
    }
  };
  travel();
  while (feeder.sample % l != l - n / 2) Feed(0.0, DOOR_CLOSED);
  travel();
  ASSERT_EQ(completed.size(), 2u);
  for (const RIDEMONMARKS& m : completed) {
    EXPECT_EQ(m.marks[14] - m.marks[3], completed[0].marks[14] - completed[0].marks[3]);
  }
  EXPECT_EQ(RideMonRun().doorStateNow[RideMonRingOffset(RideMonRun().detector.ringIndex, -10)], 1);
}

// A caller that still holds the first travel's copy keeps the second one pending: it is
// copied with the first sample after the release.
TEST_F(RideMonSampleTravelTest, AHeldCopyKeepsTheNextTravelPendingUntilReleased) {
  Init();
  std::vector<JERKSEGMENT> segments = Travel(1.0, 3.0, 2.0);
  for (const JERKSEGMENT& s : Travel(-1.0, 3.0, 2.0)) segments.push_back(s);
  const RIDESAMPLES ride = GenerateRide(segments, 200);
  for (double a : ride.accel) {
    Feed(a);
    if (completed.size() == 1 && !RideMonRun().travelEndHeld) RideMonTravelEnd(true);
  }
  for (int k = 0; k < 400; ++k) Feed(0.0);
  ASSERT_EQ(completed.size(), 1u);
  EXPECT_TRUE(RideMonRun().detector.complete);
  RideMonTravelEnd(false);
  Feed(0.0);
  ASSERT_EQ(completed.size(), 2u);
  EXPECT_EQ(directions, (std::vector<int>{1, 2}));
  EXPECT_EQ(RideMonRun().summary.direction, 2);
}

}  // namespace
