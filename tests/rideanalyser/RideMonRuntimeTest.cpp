/*
 * Checks how the ride monitor turns a configuration into run-time state, and how that state is
 * refused, replaced, reset and freed. A test fills a RIDEMONCONFIG, passes it to RideMonInit and
 * compares what RideMonRun() and RideMonEval() then show with figures worked out by hand. Both
 * functions give access to state shared by the whole process, so the order of calls matters and
 * the fixture frees the unit around the tests. Several tests call RideMonInit again without
 * freeing first, which also holds it to replacing a live set-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rideanalyser/RideMonEval.h"
#include "rideanalyser/RideMonRuntime.h"

namespace {

// Every test starts and ends with the unit freed.
class RideMonRuntimeTest : public ::testing::Test {
protected:
  // The unit's state lives outside the fixture object, so a new fixture alone would not clear what
  // an earlier test left behind.
  void SetUp() override { RideMonFree(); }
  void TearDown() override { RideMonFree(); }
};

TEST_F(RideMonRuntimeTest, IdentityOrientationIsAcceptedAndBuildsTheRings) {
  RIDEMONCONFIG c;
  ASSERT_TRUE(RideMonInit(c));
  const RIDEMONRUNSTATE& s = RideMonRun();
  EXPECT_TRUE(s.ready);
  // Default rate times buffer seconds: 40000 entries, which a 16-bit ring index can still address.
  EXPECT_EQ(s.ringLength, 200 * 200);
  EXPECT_GT(s.bytesAllocated, 0);
  for (int id = 0; id < RIDEMON_CHANNELS; ++id) {
    EXPECT_NE(s.channels[id].data, nullptr);
    EXPECT_NE(s.linear[id].data, nullptr);
    EXPECT_EQ(s.channels[id].capacity, s.ringLength);
  }
  EXPECT_EQ(s.channels[RIDEMON_CH_Z].maxRaw, 0x3FFFu);
  EXPECT_TRUE(RideMonEval().evalReady);
  for (int k = 0; k < RIDEMON_MARK_COUNT; ++k) EXPECT_EQ(s.detector.marks[k], RIDEMON_NO_MARK);
  EXPECT_EQ(s.trends[3].mask, 8u);
  EXPECT_EQ(s.trends[3].code, 181);
}

TEST_F(RideMonRuntimeTest, RefusesBadOrientationBeforeAllocating) {
  RIDEMONCONFIG c;
  // Only 0.001 off the identity, so the tolerance of the orientation check has to be smaller than
  // that.
  c.orientation[0][0] = 0.999f;
  EXPECT_FALSE(RideMonInit(c));
  EXPECT_EQ(RideMonRun().bytesAllocated, 0);
  EXPECT_FALSE(RideMonEval().evalReady);
  // A permutation with a sign flip keeps every sum at ±1 and is accepted.
  c.orientation = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  EXPECT_TRUE(RideMonInit(c));
}

TEST_F(RideMonRuntimeTest, BufferSecondsAreRaisedAndTheRingMustFitSixteenBits) {
  RIDEMONCONFIG c;
  c.sampleRate = 100;
  // Below the 200 s minimum, so the ring gets 100 × 200 = 20000 entries and not 2000.
  c.bufferSeconds = 20;
  ASSERT_TRUE(RideMonInit(c));
  EXPECT_EQ(RideMonRun().bufferSeconds, 200);
  EXPECT_EQ(RideMonRun().ringLength, 20000);
  c.sampleRate = 328;  // 328 × 200 = 65600 would wrap the 16-bit ring length
  EXPECT_FALSE(RideMonInit(c));
  // The refused call also takes down the unit built at 100 Hz, so no rings of the earlier set-up
  // stay in use.
  EXPECT_FALSE(RideMonRun().ready);
  EXPECT_EQ(RideMonRun().channels[RIDEMON_CH_Z].data, nullptr);
  // The highest rate that fits: 327 × 200 = 65400, just under 65536.
  c.sampleRate = 327;
  EXPECT_TRUE(RideMonInit(c));
}

TEST_F(RideMonRuntimeTest, DoorsPortsAndScales) {
  RIDEMONCONFIG c;
  c.noOfDoors = 5;
  c.doors[0].closedPort = 1;
  c.doors[0].openPort = 0;
  c.doors[0].forceScale = 0.0f;
  c.doors[0].forceThreshold = 50.5f;
  c.doors[0].openingTime = 2.5f;
  c.doors[1].openPort = 255;
  c.doors[1].forceScale = 2.0f;
  c.doors[1].openingForceLimits[4] = 101.0f;
  c.doors[3].closingTime = 4.0f;
  c.referenceSignalPort = 3;
  c.levelSignalPort = 0;
  ASSERT_TRUE(RideMonInit(c));
  const RIDEMONRUNSTATE& s = RideMonRun();
  EXPECT_EQ(s.noOfDoors, 4);
  // Ports count from 1 and inputs from 0, so port 1 becomes input 0 and port 3 input 2. Port 0 and
  // port 255 both end as no input.
  EXPECT_EQ(s.doors[0].closedInput, 0);
  EXPECT_EQ(s.doors[0].openInput, RIDEMON_NO_INPUT);
  EXPECT_EQ(s.doors[1].openInput, RIDEMON_NO_INPUT);
  // A scale of 0 is replaced by 1. Thresholds are divided by the scale and lose their fraction:
  // 50.5 / 1 gives 50, and 101 / 2 = 50.5 gives 50 as well.
  EXPECT_FLOAT_EQ(s.doors[0].forceScale, 1.0f);
  EXPECT_EQ(s.doors[0].forceThresholdCount, 50);
  EXPECT_EQ(s.doors[1].openingForceLimits[4], 50);
  EXPECT_EQ(s.doors[0].openingSamples, 500);
  // The longest closing time over the doors: 4 s of door 3 at 200 samples per second.
  EXPECT_EQ(s.maxClosingSamples, 800);
  EXPECT_TRUE(s.anyClosedSignal);
  EXPECT_FALSE(s.anyOpenSignal);
  EXPECT_EQ(s.referenceInput, 2);
  EXPECT_EQ(s.levelInput, RIDEMON_NO_INPUT);
  // The door's closed input starts inactive: its active level is 1, so the state is 0.
  EXPECT_EQ(s.debounce[0].state, 0);
  EXPECT_EQ(s.debounce[2].state, 0);
}

TEST_F(RideMonRuntimeTest, TimeLimitsOutOfRangeSwitchTheirCheckOff) {
  struct CASE {
    float manTrap;
    std::uint32_t samples;
  } cases[] = {{30.0f, 750},
               {-1.0f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 0},
               {2.0e8f, 0}};  // 25 × 2e8 samples do not fit 32 bits
  for (const CASE& k : cases) {
    RIDEMONCONFIG c;
    c.sampleRate = 25;  // a small rate keeps the evaluation part's buffers small
    c.manTrapTime = k.manTrap;
    c.ucmTime = 250.0f;  // not below the 200 buffer seconds
    c.returnToZoneTime = std::numeric_limits<float>::quiet_NaN();
    ASSERT_TRUE(RideMonInit(c));
    // 30 s × 25 = 750 samples. NaN and infinity have to be caught before the conversion, because
    // casting them to an integer is undefined in C++.
    EXPECT_EQ(RideMonRun().manTrapSamples, k.samples) << k.manTrap;
    EXPECT_EQ(RideMonRun().ucmSamples, 0u);
    EXPECT_EQ(RideMonRun().returnToZoneSamples, 0u);
    // 30000 samples at 25 per second are 1200 s, so this limit may exceed the buffer seconds,
    // unlike ucmTime above.
    EXPECT_EQ(RideMonRun().doorWatchSamples, 30000u);
  }
}

TEST_F(RideMonRuntimeTest, KpiIntervalAndLoadConstants) {
  RIDEMONCONFIG c;
  c.sampleRate = 25;
  c.loadOffsetUp = 10;
  ASSERT_TRUE(RideMonInit(c));
  EXPECT_EQ(RideMonRun().kpiInterval, 100);
  EXPECT_FLOAT_EQ(RideMonRun().binWidth, 3.0f);
  // The up offset of 10 is still set in c, so the second Init sees both offsets and the new scale.
  c.loadOffsetDown = -5;
  c.loadScale = 4.0f;
  ASSERT_TRUE(RideMonInit(c));
  EXPECT_EQ(RideMonRun().kpiInterval, 300);
  EXPECT_FLOAT_EQ(RideMonRun().binWidth, 4.0f);
}

TEST_F(RideMonRuntimeTest, DetectorParametersAt200Hz) {
  RIDEMONCONFIG c;
  ASSERT_TRUE(RideMonInit(c));
  const RIDEMONDETECTPARAMS& p = RideMonRun().params;
  EXPECT_EQ(p.averageLength, 128);
  EXPECT_EQ(p.slopeWindow, 80);
  // Equals half the average plus half the slope window: 64 + 40.
  EXPECT_EQ(p.delay, 104);
  EXPECT_EQ(p.slopeScale, 3412800);
  EXPECT_EQ(p.slopeDivisor, 8192);
  EXPECT_EQ(p.jerkUp, 417);
  EXPECT_EQ(p.jerkDown, -417);
  EXPECT_EQ(p.creepUp, 41);
  EXPECT_EQ(p.creepDown, -41);
  EXPECT_EQ(p.standstillUp, 86);
  EXPECT_EQ(p.standstillDown, -86);
  EXPECT_EQ(p.accelUp, 158);
  EXPECT_EQ(p.accelDown, -158);
  EXPECT_EQ(p.speedLimit, 8353);
  EXPECT_EQ(p.emergencyStopSlope, 5219);
  // 20 s at 200 samples per second; the levelling window below is 3 s.
  EXPECT_EQ(p.doorLookBack, 4000u);
  EXPECT_EQ(p.levellingWindow, 600u);
  // The replay's limits overwrite only the limits.
  RIDEMONDETECTLIMITS limits;
  limits.jerkUp = 4.8;
  RideMonSetDetectorLimits(limits);
  EXPECT_EQ(RideMonRun().params.jerkUp, 835);
  EXPECT_EQ(RideMonRun().params.delay, 104);
}

TEST_F(RideMonRuntimeTest, FloorTable) {
  RIDEMONCONFIG c;
  c.apsIncInMm = 1.0f;
  for (int k = 0; k < RIDEMON_FLOORS; ++k) c.floorPositions[static_cast<std::size_t>(k)] = 1000.0f * k;
  c.floorPositions[1] = -1000.0f;
  ASSERT_TRUE(RideMonInit(c));
  const RIDEMONFLOORTABLE& t = *RideMonRun().floors;
  // The entry given as −1000 comes back without its sign.
  EXPECT_FLOAT_EQ(t.positions[2], 1000.0f);
  EXPECT_FLOAT_EQ(t.positions[14], 12000.0f);
  EXPECT_FLOAT_EQ(t.travelHeight, 12.0f);
  EXPECT_EQ(RideMonRun().currentFloor, -1);
  // A wrapped top floor: 0x5FFFF − 393000 + 500 counts.
  std::array<float, RIDEMON_FLOORS> wrapped{};
  wrapped.fill(500.0f);
  wrapped[0] = 393000.0f;
  EXPECT_FALSE(RideMonSetFloorTable(wrapped, 13));
  // A refused table leaves the previous one in force, so the height is still 12 m.
  EXPECT_FLOAT_EQ(RideMonRun().floors->travelHeight, 12.0f);
  EXPECT_TRUE(RideMonSetFloorTable(wrapped, 12));
  // 0x5FFFF is 393215, so the height is 215 + 500 = 715 counts, or 0.715 m at 1 mm per count.
  EXPECT_FLOAT_EQ(RideMonRun().floors->travelHeight, static_cast<float>((0x5FFFF - 393000 + 500) / 1000.0));
}

TEST_F(RideMonRuntimeTest, FreeIsSafeInEveryStateAndInitCanRepeat) {
  RideMonFree();
  RideMonFree();
  RIDEMONCONFIG bad;
  bad.orientation[1][1] = 2.0f;
  EXPECT_FALSE(RideMonInit(bad));
  RideMonFree();
  RIDEMONCONFIG c;
  c.sampleRate = 25;
  // Repeated rounds would show a buffer that Free forgets to release or to take off the byte
  // count.
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(RideMonInit(c));
    RideMonFree();
    EXPECT_EQ(RideMonRun().bytesAllocated, 0);
    EXPECT_FALSE(RideMonEval().evalReady);
  }
}

TEST_F(RideMonRuntimeTest, ApsDifferenceWraps) {
  EXPECT_EQ(RideMonApsDifference(10, 30), 20u);
  // 15 counts up to 0x5FFFF plus 5 after the wrap: 20, the same distance as in the line above.
  EXPECT_EQ(RideMonApsDifference(0x5FFF0, 5), 0x5FFFFu - 0x5FFF0u + 5u);
}

TEST_F(RideMonRuntimeTest, ResetKeepsOnlyTheTrappedClassesOfTheEventWord) {
  RIDEMONCONFIG c;
  ASSERT_TRUE(RideMonInit(c));
  // With every bit set beforehand, what is left after the reset is exactly the mask it keeps: bits
  // 28 to 33 of the 64-bit word, four in low and two in high.
  RideMonRun().event = {0xFFFFFFFFu, 0xFFFFFFFFu};
  RideMonRun().detector.marks[5] = 7;
  RideMonRun().doors[2].closingReversals = 4;
  RideMonResetTravelState();
  EXPECT_EQ(RideMonRun().event.low, 0xF0000000u);
  EXPECT_EQ(RideMonRun().event.high, 0x3u);
  EXPECT_EQ(RideMonRun().detector.marks[5], RIDEMON_NO_MARK);
  EXPECT_EQ(RideMonRun().doors[2].closingReversals, 0);
}

}  // namespace
