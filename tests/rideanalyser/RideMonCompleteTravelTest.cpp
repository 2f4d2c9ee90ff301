#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonSample.h"
#include "rideanalyser/RideMonTravelEnd.h"

namespace {

// A completed up travel written straight into the rings at 100 samples per second (ring of
// 20000): the window starts 150 samples before the ring's end, so it wraps. Relative marks:
// doors closed 50, start 100, end of acceleration 200, stop 600, run-out 650, window end 700;
// the completion comes at 760. One door with a closed signal, APS at 1 mm per count with the
// floors every 3000 counts from 1000.
class RideMonCompleteTravelTest : public ::testing::Test {
protected:
  static constexpr int kStart = 20000 - 150;
  static constexpr int kNow = 760;
  static constexpr int kCount = 701;

  void SetUp() override {
    RideMonFree();
    config.sampleRate = 100;
    config.noOfDoors = 1;
    config.doors[0].closedPort = 1;
    config.apsIncInMm = 1.0f;
    config.loadOffsetUp = 20;
    config.thresholdRollbackMM = 20.0f;
    for (int k = 0; k < RIDEMON_FLOORS; ++k) config.floorPositions[static_cast<std::size_t>(k)] = 1000.0f + 3000.0f * k;
  }
  void TearDown() override { RideMonFree(); }

  static std::uint16_t At(int relative) { return static_cast<std::uint16_t>((kStart + relative) % 20000); }
  template <class T>
  static T* Ring(int channel) { return static_cast<T*>(RideMonRun().channels[channel].data); }
  template <class T>
  static const T* Linear(int channel) { return static_cast<const T*>(RideMonRun().linear[channel].data); }

  // Z: +zCounts for one second from the start, −zCounts for the next second (a speed peak of
  // zCounts / counts-per-m/s² m/s and a mean of 0); load, ropes and position constant.
  void Build(std::int16_t zCounts = 835, std::int16_t load = 480) {
    ASSERT_TRUE(RideMonInit(config));
    RIDEMONRUNSTATE& s = RideMonRun();
    ASSERT_EQ(s.ringLength, 20000);
    for (int k = -10; k <= kNow; ++k) {
      const std::uint16_t i = At(k);
      Ring<std::int16_t>(RIDEMON_CH_Z)[i] = k >= 100 && k < 200 ? zCounts : k >= 200 && k < 300 ? -zCounts : 0;
      Ring<std::int16_t>(RIDEMON_CH_X)[i] = static_cast<std::int16_t>(k);
      Ring<std::int16_t>(RIDEMON_CH_LOAD)[i] = load;
      Ring<std::uint32_t>(RIDEMON_CH_APS)[i] = k < 300 ? 1000u : 4003u;
      Ring<std::uint8_t>(RIDEMON_CH_STATUS)[i] = 0;
      s.detector.slopeRing[i] = 10;
    }
    RIDEMONDETECTOR& d = s.detector;
    const int relative[RIDEMON_MARK_COUNT] = {0, 0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700};
    for (int k = 0; k < RIDEMON_MARK_COUNT; ++k) d.marks[k] = At(relative[k]);
    d.direction = 1;
    d.ringIndex = d.evalIndex = At(kNow);
  }

  RIDEMONCONFIG config;
};

TEST_F(RideMonCompleteTravelTest, TheWindowIsCopiedInTwoPiecesWithMarksRelativeToItsStart) {
  Build();
  ASSERT_TRUE(RideMonCompleteTravel());
  const RIDEMONRUNSTATE& s = RideMonRun();
  for (int k = 0; k < kCount; ++k) {
    ASSERT_EQ(Linear<std::int16_t>(RIDEMON_CH_X)[k], k) << k;
    ASSERT_EQ(Linear<std::uint32_t>(RIDEMON_CH_APS)[k], k < 300 ? 1000u : 4003u) << k;
  }
  const std::uint16_t expected[RIDEMON_MARK_COUNT] = {kStart, 0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700};
  for (int k = 0; k < RIDEMON_MARK_COUNT; ++k) {
    EXPECT_EQ(s.lastMarks.marks[k], expected[k]) << k;
    EXPECT_EQ(s.summary.marks[k], expected[k]) << k;
  }
  EXPECT_EQ(s.summary.travelTime, 7600);  // 760 samples at 100 per second
  EXPECT_EQ(s.summary.meanLoad, 480);
  EXPECT_EQ(s.summary.direction, 1);
  EXPECT_EQ(s.event.high & (RIDEMON_EVH_ESTOP_RATED | RIDEMON_EVH_ESTOP_INSPECTION), 0u);
}

TEST_F(RideMonCompleteTravelTest, AnEmergencyStopIsClassedByItsSpeed) {
  // 835 counts ≈ 0.9996 m/s² held 1 s: the rated 1.0 m/s; 250 counts: 0.299 m/s, inspection 0.3.
  const struct {
    std::int16_t z;
    std::uint32_t bit;
  } cases[] = {{835, RIDEMON_EVH_ESTOP_RATED}, {250, RIDEMON_EVH_ESTOP_INSPECTION}};
  for (const auto& c : cases) {
    Build(c.z);
    RIDEMONRUNSTATE& s = RideMonRun();
    s.detector.slopeRing[At(420)] = static_cast<std::int16_t>(-s.params.emergencyStopSlope);
    Ring<std::uint32_t>(RIDEMON_CH_APS)[At(420)] = 4005;
    ASSERT_TRUE(RideMonCompleteTravel());
    EXPECT_EQ(s.event.high & (RIDEMON_EVH_ESTOP_RATED | RIDEMON_EVH_ESTOP_INSPECTION), c.bit) << c.z;
    EXPECT_EQ(s.summary.emergencyFloor, 1);
    EXPECT_FLOAT_EQ(s.summary.emergencyDistance, 5.0f);
    EXPECT_FLOAT_EQ(s.summary.emergencyLoad, 500.0f);
  }
}

TEST_F(RideMonCompleteTravelTest, TheCarLoadClassComesFromTheMeanLoadWithItsOffset) {
  const struct {
    std::int16_t load;
    std::uint32_t low;
    std::uint8_t status;
  } cases[] = {{480, RIDEMON_EV_FULL_LOAD, 0x04}, {479, 0, 0}, {1980, RIDEMON_EV_OVERLOAD, 0x08}, {RIDEMON_NO_LOAD, 0, 0}};
  for (const auto& c : cases) {
    Build(835, c.load);
    RideMonRun().event.low = 0;
    ASSERT_TRUE(RideMonCompleteTravel());
    EXPECT_EQ(RideMonRun().event.low & (RIDEMON_EV_FULL_LOAD | RIDEMON_EV_OVERLOAD), c.low) << c.load;
    EXPECT_EQ(Linear<std::uint8_t>(RIDEMON_CH_STATUS)[600], c.status) << c.load;
    EXPECT_EQ(RideMonRun().summary.meanLoad, c.load) << c.load;
  }
}

TEST_F(RideMonCompleteTravelTest, TheMeanLoadSkipsUnknownValuesAndNeedsTheStopAfterTheStart) {
  Build(835, 400);
  for (int k = 100; k < 200; ++k) Ring<std::int16_t>(RIDEMON_CH_LOAD)[At(k)] = RIDEMON_NO_LOAD;
  for (int k = 200; k <= 600; ++k) Ring<std::int16_t>(RIDEMON_CH_LOAD)[At(k)] = 600;
  ASSERT_TRUE(RideMonCompleteTravel());
  EXPECT_EQ(RideMonRun().summary.meanLoad, 600);
  Build();
  RideMonRun().detector.marks[13] = At(100);  // the stop on the start
  ASSERT_TRUE(RideMonCompleteTravel());
  EXPECT_EQ(RideMonRun().summary.meanLoad, RIDEMON_NO_LOAD);
}

TEST_F(RideMonCompleteTravelTest, ARollbackBeyondTheThresholdIsKeptWithItsPlace) {
  const struct {
    std::uint32_t lowest;  // position reached between doors closed and the end of acceleration
    bool rollback;
  } cases[] = {{970, true}, {981, false}};
  for (const auto& c : cases) {
    Build();
    for (int k = 120; k < 140; ++k) Ring<std::uint32_t>(RIDEMON_CH_APS)[At(k)] = c.lowest + (k == 130 ? 0 : 5);
    RideMonRun().event.high = 0;
    ASSERT_TRUE(RideMonCompleteTravel());
    const RIDEMONSUMMARY& sum = RideMonRun().summary;
    EXPECT_EQ((RideMonRun().event.high & RIDEMON_EVH_ROLLBACK) != 0, c.rollback) << c.lowest;
    if (!c.rollback) continue;
    EXPECT_EQ(sum.rollbackFloor, 0);
    EXPECT_FLOAT_EQ(sum.rollbackDistance, -30.0f);
    EXPECT_FLOAT_EQ(sum.rollbackLoad, 500.0f);
    EXPECT_EQ(sum.rollbackTime, 5700);  // 570 samples from the point to the window end
  }
}

TEST_F(RideMonCompleteTravelTest, PositionJumpsAndAStillPositionChangeTheApsHealth) {
  Build();
  Ring<std::uint32_t>(RIDEMON_CH_APS)[At(150)] = 1000 + 10000;  // a 10 m jump
  ASSERT_TRUE(RideMonCompleteTravel());
  EXPECT_EQ(RideMonRun().apsHealth, 4);
  EXPECT_NE(RideMonRun().event.high & RIDEMON_EVH_APS_HEALTH, 0u);
  Build();
  for (int k = 0; k <= kNow; ++k) Ring<std::uint32_t>(RIDEMON_CH_APS)[At(k)] = 1000;
  ASSERT_TRUE(RideMonCompleteTravel());
  EXPECT_EQ(RideMonRun().apsHealth, 5);
  Build();
  ASSERT_TRUE(RideMonCompleteTravel());
  EXPECT_EQ(RideMonRun().apsHealth, 1);
}

TEST_F(RideMonCompleteTravelTest, TheTravelEndAddsTheLoadOnceAndComputesFloorAndRopes) {
  config.ropeChannels = 3;
  Build();
  for (int k = 0; k <= kNow; ++k) {
    Ring<std::int16_t>(RIDEMON_CH_ROPE_FIRST + 0)[At(k)] = 100;
    Ring<std::int16_t>(RIDEMON_CH_ROPE_FIRST + 1)[At(k)] = 150;
    Ring<std::int16_t>(RIDEMON_CH_ROPE_FIRST + 2)[At(k)] = 200;
  }
  ASSERT_TRUE(RideMonCompleteTravel());
  RideMonTravelEnd(true);
  RideMonTravelEnd(true);  // a second hold computes nothing again
  RIDEMONRUNSTATE& s = RideMonRun();
  const RIDEMONSUMMARY& sum = s.summary;
  EXPECT_EQ(s.loadHistUpCount, 1);
  EXPECT_EQ(s.loadHistUp[160], 1);  // 480 kg at 3 kg per bin
  EXPECT_EQ(sum.meanLoad, 500);
  EXPECT_EQ(sum.ropeImbalancePercent, 50);  // (200 − 100) / 200
  EXPECT_EQ(sum.ropeImbalanceKg, 100);
  EXPECT_EQ(s.ropeStats[0].least[0], 1);
  EXPECT_EQ(s.ropeStats[0].most[2], 1);
  EXPECT_EQ(sum.stopFloor, 1);
  EXPECT_FLOAT_EQ(sum.levellingDeviation, 3.0f);
  EXPECT_EQ(sum.levelled, 1);
  EXPECT_EQ(sum.within10mm, 1);
  EXPECT_EQ(sum.referencePassed, 1);
  EXPECT_FLOAT_EQ(sum.travelDistance, 3.003f);
  // While held, the next travel stays pending; released, it is taken.
  EXPECT_FALSE(RideMonCompleteTravel());
  RideMonTravelEnd(false);
  EXPECT_TRUE(RideMonCompleteTravel());
}

// Without an APS: the rollback comes from the speed before the end of acceleration, the
// levelling from the level switch replayed over the copied inputs after the stop.
TEST_F(RideMonCompleteTravelTest, WithoutApsTheSpeedGivesTheRollbackAndTheSwitchTheLevelling) {
  config.apsIncInMm = 0.0f;
  config.thresholdRollbackMM = 150.0f;  // mm/s against the travel direction
  config.levelSignalPort = 3;
  config.debounceFrame = 4;
  const struct {
    int backSamples;  // samples of −835 counts (≈ −1 m/s²) before the car turns
    bool rollback;
    int levelFrom;    // relative index from which the level switch is active
    std::uint8_t levelled;
  } cases[] = {{20, true, 620, 1}, {10, false, 698, 0}};
  for (const auto& c : cases) {
    Build();
    RIDEMONRUNSTATE& s = RideMonRun();
    // Back for n samples and forward again for n: the mean over the window stays 0 and the
    // speed reaches −n / 100 m/s (about −0.2 and −0.1 m/s).
    for (int k = 40; k < 40 + 2 * c.backSamples; ++k) {
      Ring<std::int16_t>(RIDEMON_CH_Z)[At(k)] = k < 40 + c.backSamples ? -835 : 835;
    }
    for (int k = 0; k <= kNow; ++k) Ring<std::uint32_t>(RIDEMON_CH_DIGITAL)[At(k)] = (k >= c.levelFrom ? 0x4u : 0u) | 0x1u;
    s.event.high = 0;
    ASSERT_TRUE(RideMonCompleteTravel());
    EXPECT_EQ((s.event.high & RIDEMON_EVH_ROLLBACK) != 0, c.rollback) << c.backSamples;
    EXPECT_NEAR(s.rollbackSpeed, c.backSamples / 100.0, 0.001);
    RideMonTravelEnd(true);
    EXPECT_EQ(s.summary.levelled, c.levelled) << c.levelFrom;
    EXPECT_EQ(s.summary.referencePassed, 0);
    EXPECT_EQ(s.summary.stopFloor, -1);
    RideMonTravelEnd(false);
  }
}

TEST_F(RideMonCompleteTravelTest, DoorFiguresAreCopiedInSecondsAndForceUnits) {
  config.doors[0].forceScale = 2.0f;
  Build();
  RIDEMONDOOR& d = RideMonRun().doors[0];
  d.closeCounter = 3;
  d.openingReversals = 1;
  d.cycleTime = 450.0f;  // samples
  d.lastClosingTime = 150.0f;
  d.closingForcePeak = 60.0f;
  RideMonRun().doors[2].cycleTime = 500.0f;
  ASSERT_TRUE(RideMonCompleteTravel());
  const RIDEMONSUMMARY& sum = RideMonRun().summary;
  EXPECT_EQ(sum.doors[0].closeCount, 3);
  EXPECT_EQ(sum.doors[0].openingReversals, 1);
  EXPECT_FLOAT_EQ(sum.doors[0].cycleTime, 4.5f);
  EXPECT_FLOAT_EQ(sum.doors[0].closingTime, 1.5f);
  EXPECT_FLOAT_EQ(sum.doors[0].closingPeak, 120.0f);
  EXPECT_EQ(sum.doorMaxima.closeCount, 3);
  EXPECT_FLOAT_EQ(sum.doorMaxima.cycleTime, 5.0f);
  EXPECT_FLOAT_EQ(sum.doorMaxima.closingPeak, 120.0f);
}

}  // namespace
