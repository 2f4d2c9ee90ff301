#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RideMonSampleFixture.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonSample.h"

namespace {

using namespace ridemontest;

class RideMonSampleTest : public ::testing::Test {
protected:
  void SetUp() override { RideMonFree(); }
  void TearDown() override { RideMonFree(); }

  RIDEMONCONFIG config;
  SAMPLEFEEDER feeder;

  void Init() { ASSERT_TRUE(RideMonInit(config)); }
  // The largest door state the travel detector sees at its evaluation index.
  static std::int32_t DoorStateSeen() {
    const RIDEMONRUNSTATE& s = RideMonRun();
    return s.doorStateNow[RideMonRingOffset(s.detector.ringIndex, -std::int64_t{s.params.delay} - 1)];
  }
};

// --- Rotation and counts ---------------------------------------------------------------

TEST_F(RideMonSampleTest, RotationSaturatesInsteadOfWrapping) {
  config.orientation = {{{1, 1, -1}, {-1, 0, 0}, {-1, 0, 0}}};
  Init();
  RIDEMONSAMPLEIN in;
  in.x = 30000;
  in.y = 30000;
  in.z = -30000;
  in.ropeLoads.fill(RIDEMON_NO_LOAD);
  const std::uint16_t at = RideMonRun().detector.ringIndex;
  RideMonProcessSample(in);
  EXPECT_EQ(in.x, 32767);  // 90000 would wrap to 24464
  EXPECT_EQ(in.y, -30000);
  const RIDEMONRUNSTATE& s = RideMonRun();
  EXPECT_EQ(static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_X].data)[at], 32767);
  // Z goes into the detector's scale, half the input counts per m/s².
  EXPECT_EQ(static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_Z].data)[at],
            static_cast<std::int16_t>(std::round(-30000 * RIDEMON_Z_INPUT_TO_DETECT)));
}

// --- Rope loads ------------------------------------------------------------------------

TEST_F(RideMonSampleTest, RopeChecksAndCarLoad) {
  struct CASE {
    std::int16_t a, b;
    std::int16_t load;
    bool imbalance, slack;
  } cases[] = {
      {100, 100, 200, false, false},
      {100, 80, 180, true, false},        // (100 − 80) / 100 ≥ 10 %
      {100, 5, 105, true, true},          // 5 / 52.5 ≤ 10 %
      {-5, 0, -5, false, false},          // the largest load is 0: no division by it
      {-9999, -9999, -9999, false, false},  // no load known: no checks, no car load
      {-9999, 100, 100, false, false},
  };
  config.ropeChannels = 2;
  Init();
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
    RIDEMONSAMPLEIN in;
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    in.ropeLoads[0] = c.a;
    in.ropeLoads[1] = c.b;
    const std::uint16_t at = RideMonRun().detector.ringIndex;
    const std::uint64_t w = feeder.Feed(in);
    const RIDEMONRUNSTATE& s = RideMonRun();
    EXPECT_EQ(static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data)[at], c.load);
    EXPECT_EQ((s.event.low & RIDEMON_EV_ROPE_IMBALANCE) != 0, c.imbalance);
    EXPECT_EQ((s.event.low & RIDEMON_EV_SLACK_ROPE) != 0, c.slack);
    const std::uint8_t status = static_cast<const std::uint8_t*>(s.channels[RIDEMON_CH_STATUS].data)[at];
    EXPECT_EQ(status, (c.imbalance ? 0x20 : 0) | (c.slack ? 0x10 : 0));
    (void)w;
  }
}

TEST_F(RideMonSampleTest, CarLoadLosesTheRopeWeightAboveFloorOne) {
  config.ropeChannels = 1;
  config.apsIncInMm = 1.0f;
  config.ropeWeight = 2.0f;  // kg per m
  for (int f = 0; f < RIDEMON_FLOORS; ++f) config.floorPositions[static_cast<std::size_t>(f)] = 1000.0f + 3000.0f * f;
  Init();
  RIDEMONSAMPLEIN in;
  in.ropeLoads.fill(RIDEMON_NO_LOAD);
  in.ropeLoads[0] = 500;
  in.hasAps = true;
  in.aps = 11000;  // 10 m above floor 1
  const std::uint16_t at = RideMonRun().detector.ringIndex;
  feeder.Feed(in);
  EXPECT_EQ(static_cast<const std::int16_t*>(RideMonRun().channels[RIDEMON_CH_LOAD].data)[at], 480);
}

// --- Health ----------------------------------------------------------------------------

TEST_F(RideMonSampleTest, HealthOfAnAxisAndARope) {
  config.ropeChannels = 2;
  Init();
  std::vector<long> accel, rope;
  for (long k = 0; k < 400; ++k) {
    RIDEMONSAMPLEIN in;
    in.z = static_cast<std::int16_t>(k < 100 ? 20 * (k % 2) : 0);  // Z moves for 100 samples, X and Y never
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    in.ropeLoads[1] = 300;
    const std::uint64_t w = feeder.Feed(in);
    if ((w & High(RIDEMON_EVH_ACCEL_HEALTH)) != 0) accel.push_back(k);
    if ((w & High(RIDEMON_EVH_ROPE_HEALTH)) != 0) rope.push_back(k);
  }
  const RIDEMONRUNSTATE& s = RideMonRun();
  EXPECT_EQ(s.accelHealth[0].state, 2);
  EXPECT_EQ(s.accelHealth[2].state, 2);
  // Z changing from the second sample, X and Y stuck after R samples, Z stuck R after it stopped.
  EXPECT_EQ(accel, (std::vector<long>{1, 200, 300}));
  // The missing rope reports state 2 at once, and the fault with it.
  EXPECT_EQ(s.ropeHealth[0].state, 2);
  EXPECT_EQ(rope, std::vector<long>{0});
  EXPECT_NE(feeder.words[0] & High(RIDEMON_EVH_ROPE_FAULTY), 0u);
}

// --- Inputs and doors ------------------------------------------------------------------

TEST_F(RideMonSampleTest, FlickerFasterThanTheDebounceNeverChangesTheInput) {
  config.debounceFrame = 5;
  Init();
  const int bit = 6;
  for (long k = 0; k < 400; ++k) feeder.Feed(0.0, ((k / 4) % 2) << bit);  // 4 samples each
  EXPECT_EQ(RideMonRun().debounce[bit].state, 0);
  EXPECT_EQ(RideMonRun().sample.inputChanges[bit], 0);
  long changedAt = -1;
  for (long k = 0; k < 10 && changedAt < 0; ++k) {
    feeder.Feed(0.0, 1 << bit);
    if (RideMonRun().debounce[bit].state == 1) changedAt = k;
  }
  // The raw state went to 1 at the last flicker's end (sample 396); five samples in a row count.
  EXPECT_EQ(changedAt, 0);
  EXPECT_EQ(RideMonRun().sample.inputChanges[bit], 1);
}

TEST_F(RideMonSampleTest, DoorStatesFollowTheDebouncedInputs) {
  OneDoorWithBothSignals(config);
  config.debounceFrame = 3;
  Init();
  struct STEP {
    std::int32_t word;
    std::int32_t state;
  } steps[] = {{DOOR_CLOSED, 1}, {DOOR_MOVING, 7}, {DOOR_OPEN, 2}, {DOOR_MOVING, 5}, {DOOR_CLOSED, 1}};
  for (const STEP& st : steps) {
    for (int k = 0; k < 50; ++k) feeder.Feed(0.0, st.word);
    EXPECT_EQ(RideMonRun().doors[0].state, st.state);
  }
  const RIDEMONDOOR& d = RideMonRun().doors[0];
  EXPECT_EQ(d.closeCounter, 1);
  EXPECT_FLOAT_EQ(d.lastOpeningTime, 50.0f);  // left closed to open
  EXPECT_FLOAT_EQ(d.lastClosingTime, 50.0f);  // left open to closed
  EXPECT_FLOAT_EQ(d.cycleTime, 150.0f);       // left closed to closed
  EXPECT_EQ(RideMonRun().doors[RIDEMON_DOORS].closeCounter, 1);
  // The detector sees the doors with its delay; the state ring lags the inputs by the debounce.
  for (int k = 0; k < 200; ++k) feeder.Feed(0.0, DOOR_MOVING);
  EXPECT_EQ(DoorStateSeen(), 7);
  EXPECT_NE(RideMonRun().event.low & RIDEMON_EV_DOOR_NOT_CLOSED, 0u);
}

TEST_F(RideMonSampleTest, DoorReversalsAtOneStop) {
  struct CASE {
    const char* name;
    std::vector<std::int32_t> words;
    std::uint64_t bit;
  } cases[] = {
      {"closes, reopens, closes", {DOOR_CLOSED, DOOR_MOVING, DOOR_OPEN, DOOR_MOVING, DOOR_CLOSED, DOOR_MOVING, DOOR_OPEN,
                                   DOOR_MOVING, DOOR_CLOSED},
       RIDEMON_EV_DOOR_REVERSALS},
      {"opening ends closed twice", {DOOR_CLOSED, DOOR_MOVING, DOOR_CLOSED, DOOR_MOVING, DOOR_CLOSED},
       High(RIDEMON_EVH_DOOR_REVERSALS)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OneDoorWithBothSignals(config);
    config.debounceFrame = 2;
    Init();
    SAMPLEFEEDER f;
    std::vector<long> lastClose;
    for (const std::int32_t word : c.words) {
      if (word == DOOR_CLOSED) lastClose.push_back(f.sample);
      for (int k = 0; k < 40; ++k) f.Feed(0.0, word);
    }
    // Reported once, when the second closing's input has held for the debounce time.
    EXPECT_EQ(f.SamplesWith(c.bit), std::vector<long>{lastClose.back() + 1});
  }
}

TEST_F(RideMonSampleTest, DoorStuckOpenAndDoorMovementTooLong) {
  OneDoorWithBothSignals(config);
  config.doorWatchTime = 2.0f;     // 400 samples away from closed
  config.doorMovementTime = 0.5f;  // 100 samples in the opening state
  config.debounceFrame = 1;
  Init();
  for (int k = 0; k < 10; ++k) feeder.Feed(0.0, DOOR_CLOSED);
  for (int k = 0; k < 150; ++k) feeder.Feed(0.0, DOOR_MOVING);
  for (int k = 0; k < 400; ++k) feeder.Feed(0.0, DOOR_OPEN);
  EXPECT_EQ(feeder.SamplesWith(High(RIDEMON_EVH_DOOR_OPENING_LONG)), std::vector<long>{10 + 99});
  EXPECT_EQ(feeder.SamplesWith(High(RIDEMON_EVH_DOOR_WATCH)), std::vector<long>{10 + 399});
}

// A door with a panel: the panel's force when the door starts opening refines the state (8
// below the threshold) and is checked against the floor's opening force limit.
TEST_F(RideMonSampleTest, PanelForceRefinesTheDoorStateAndChecksTheLimit) {
  struct CASE {
    float force;
    std::int32_t state;
    bool limitReached;
  } cases[] = {{4.0f, 8, false}, {30.0f, 7, false}, {60.0f, 7, true}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.force);
    OneDoorWithBothSignals(config);
    config.doors[0].panelChannel = 1;
    config.doors[0].forceScale = 0.5f;             // threshold and limits in counts of 0.5
    config.doors[0].forceThreshold = 5.0f;         // 10 counts
    config.doors[0].openingForceLimits[0] = 50.0f; // 100 counts
    config.debounceFrame = 1;
    Init();
    SAMPLEFEEDER f;
    RIDEMONPANELRECORDS panels{};
    panels[0] = {1.0f, c.force, c.force, 0.0f};  // the force is the sum of both elements
    RIDEMONSAMPLEIN in;
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    in.panels = &panels;
    in.inputs = DOOR_CLOSED;
    for (int k = 0; k < 10; ++k) f.Feed(in);
    in.inputs = DOOR_MOVING;
    f.Feed(in);
    EXPECT_EQ(RideMonRun().doors[0].state, c.state);
    EXPECT_EQ(!f.SamplesWith(High(RIDEMON_EVH_DOOR_FORCE)).empty(), c.limitReached);
    EXPECT_FLOAT_EQ(RideMonRun().doors[RIDEMON_DOORS].openingForcePeak, c.state == 7 ? 2 * c.force : 0.0f);
    RideMonFree();
  }
}

TEST_F(RideMonSampleTest, ActiveLowDoorSignals) {
  OneDoorWithBothSignals(config);
  config.doors[0].closedPolarity = false;
  config.doors[0].openPolarity = false;
  config.debounceFrame = 2;
  Init();
  for (int k = 0; k < 10; ++k) feeder.Feed(0.0, DOOR_OPEN);  // bit 0 low: closed
  EXPECT_EQ(RideMonRun().doors[0].state, 1);
  for (int k = 0; k < 10; ++k) feeder.Feed(0.0, DOOR_CLOSED);  // bit 1 low: open
  EXPECT_EQ(RideMonRun().doors[0].state, 2);
}

// --- Unintended movement and door open off the floor -----------------------------------

TEST_F(RideMonSampleTest, UnintendedMovementWithALevelSwitch) {
  struct CASE {
    float ucmTime;
    std::int32_t level;  // level switch on port 3
    long expectedAfterDoorSeen;  // −1: never
  } cases[] = {{1.0f, 0, 199}, {0.0f, 0, -1}, {1.0f, 0x4, -1}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ucmTime << " " << c.level);
    OneDoorWithBothSignals(config);
    config.levelSignalPort = 3;
    config.ucmTime = c.ucmTime;
    config.debounceFrame = 2;
    Init();
    SAMPLEFEEDER f;
    for (int k = 0; k < 300; ++k) f.Feed(0.0, DOOR_CLOSED | c.level);
    for (int k = 0; k < 800; ++k) f.Feed(0.0, DOOR_OPEN | c.level);
    const std::vector<long> doorSeen = f.SamplesWith(RIDEMON_EV_DOOR_NOT_CLOSED);
    ASSERT_FALSE(doorSeen.empty());
    const std::vector<long> ucm = f.SamplesWith(High(RIDEMON_EVH_UCM));
    if (c.expectedAfterDoorSeen < 0) {
      EXPECT_TRUE(ucm.empty());
    } else {
      EXPECT_EQ(ucm, std::vector<long>{doorSeen.front() + c.expectedAfterDoorSeen});
      EXPECT_NE(RideMonRun().event.high & RIDEMON_EVH_UCM, 0u);  // a travel bit: it stays set
    }
  }
}

class RideMonOffFloorTest : public RideMonSampleTest {
protected:
  void SetUp() override {
    RideMonSampleTest::SetUp();
    OneDoorWithBothSignals(config);
    config.debounceFrame = 2;
    config.apsIncInMm = 1.0f;
    config.ropeChannels = 1;
    for (int f = 0; f < RIDEMON_FLOORS; ++f) config.floorPositions[static_cast<std::size_t>(f)] = 1000.0f + 3000.0f * f;
  }
  std::uint64_t Feed(std::int32_t door, std::uint32_t aps, std::int16_t load) {
    RIDEMONSAMPLEIN in;
    in.inputs = door;
    in.hasAps = true;
    in.aps = aps;
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    in.ropeLoads[0] = load;
    return feeder.Feed(in);
  }
};

TEST_F(RideMonOffFloorTest, DoorOpenOffTheFloorWithAndWithoutALoadChange) {
  struct CASE {
    std::int16_t loadChange;
    std::uint32_t bit;
  } cases[] = {{0, RIDEMON_EVH_OFF_FLOOR}, {80, RIDEMON_EVH_OFF_FLOOR_LOAD_CHANGE}, {70, RIDEMON_EVH_OFF_FLOOR}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.loadChange);
    Init();
    feeder = SAMPLEFEEDER{};
    for (int k = 0; k < 300; ++k) Feed(DOOR_CLOSED, 1025, 300);
    for (int k = 0; k < 300; ++k) Feed(DOOR_OPEN, 1025, 300);
    for (int k = 0; k < 500; ++k) Feed(DOOR_OPEN, 1025, static_cast<std::int16_t>(300 + c.loadChange));
    const long doorSeen = feeder.SamplesWith(RIDEMON_EV_DOOR_NOT_CLOSED).front();
    EXPECT_EQ(feeder.SamplesWith(High(c.bit)), std::vector<long>{doorSeen + 499});
    EXPECT_TRUE(feeder.SamplesWith(High(c.bit ^ (RIDEMON_EVH_OFF_FLOOR | RIDEMON_EVH_OFF_FLOOR_LOAD_CHANGE))).empty());
    EXPECT_NE(RideMonRun().event.low & RIDEMON_EV_DOOR_OPEN_OFF_FLOOR, 0u);
    // 15 mm: near the floor again; 5 mm: back at it, both bits go.
    Feed(DOOR_OPEN, 1015, 300);
    EXPECT_NE(RideMonRun().event.low & RIDEMON_EV_BACK_NEAR_FLOOR, 0u);
    Feed(DOOR_OPEN, 1005, 300);
    EXPECT_EQ(RideMonRun().event.low & (RIDEMON_EV_DOOR_OPEN_OFF_FLOOR | RIDEMON_EV_BACK_NEAR_FLOOR), 0u);
    RideMonFree();
  }
}

TEST_F(RideMonOffFloorTest, CarStayingNearTheFloorRaisesReturnToZone) {
  config.returnToZoneTime = 1.0f;
  Init();
  for (int k = 0; k < 300; ++k) Feed(DOOR_CLOSED, 1025, 300);
  for (int k = 0; k < 800; ++k) Feed(DOOR_OPEN, 1025, 300);
  const long nearFrom = feeder.sample;
  for (int k = 0; k < 400; ++k) Feed(DOOR_OPEN, 1015, 300);
  EXPECT_EQ(feeder.SamplesWith(High(RIDEMON_EVH_RETURN_TO_ZONE)), std::vector<long>{nearFrom + 199});
  // Closing the doors clears the off-floor state.
  for (int k = 0; k < 300; ++k) Feed(DOOR_CLOSED, 1015, 300);
  EXPECT_EQ(RideMonRun().event.low & (RIDEMON_EV_DOOR_OPEN_OFF_FLOOR | RIDEMON_EV_BACK_NEAR_FLOOR), 0u);
}

// --- Event word ------------------------------------------------------------------------

TEST_F(RideMonSampleTest, EdgeBitsAreReturnedOnceAndSampleBitsEverySample) {
  OneDoorWithBothSignals(config);
  config.ropeChannels = 2;
  config.debounceFrame = 1;
  Init();
  const auto feed = [&](std::int16_t b, std::int32_t door) {
    RIDEMONSAMPLEIN in;
    in.ropeLoads.fill(RIDEMON_NO_LOAD);
    in.ropeLoads[0] = 100;
    in.ropeLoads[1] = b;
    in.inputs = door;
    return feeder.Feed(in);
  };
  for (int k = 0; k < 300; ++k) feed(100, DOOR_OPEN);
  for (int k = 0; k < 50; ++k) feed(5, DOOR_OPEN);   // slack: an edge bit held 50 samples
  for (int k = 0; k < 10; ++k) feed(100, DOOR_OPEN);
  for (int k = 0; k < 10; ++k) feed(5, DOOR_OPEN);   // set again after it cleared
  EXPECT_EQ(feeder.SamplesWith(RIDEMON_EV_SLACK_ROPE), (std::vector<long>{300, 360}));
  EXPECT_NE(RideMonRun().event.low & RIDEMON_EV_SLACK_ROPE, 0u);
  // The open door, a sample bit without the edge mark, is in every word once seen.
  const std::vector<long> open = feeder.SamplesWith(RIDEMON_EV_DOOR_NOT_CLOSED);
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(static_cast<long>(open.size()), feeder.sample - open.front());
}

// --- Relevelling without an APS --------------------------------------------------------

// Speed of a car that sinks 10 mm while loading, then relevels upwards by `up` m over 2 s
// (1.5 s rising, 0.5 s falling speed), framed by two small opposite movements. Smooth
// half-cosine humps: a steady acceleration would pass for a sensor offset.
double RideMonRelevelSpeed(double t, double up) {
  const auto hump = [](double t0, double len, double peakAt, double peak, double tt) {
    if (tt < t0 || tt > t0 + len) return 0.0;
    const double u = tt - t0;
    const double pi = 3.141592653589793;
    return u < peakAt ? peak * (1.0 - std::cos(pi * u / peakAt)) / 2.0
                      : peak * (1.0 + std::cos(pi * (u - peakAt) / (len - peakAt))) / 2.0;
  };
  return hump(0.0, 0.3, 0.15, 0.004, t) + hump(0.3, 1.0, 0.5, -0.02, t) + hump(1.3, 2.0, 1.5, up, t) +
         hump(3.3, 0.3, 0.15, -0.004, t);
}

TEST_F(RideMonSampleTest, RelevelWithTheDoorOpenAndNoAps) {
  struct CASE {
    double metres;
    std::size_t expected;
  } cases[] = {{0.080, 1}, {0.040, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.metres);
    OneDoorWithBothSignals(config);
    config.debounceFrame = 2;
    Init();
    SAMPLEFEEDER f;
    for (int k = 0; k < 200; ++k) f.Feed(0.0, DOOR_CLOSED);
    for (int k = 0; k < 1600; ++k) f.Feed(0.0, DOOR_OPEN);
    const double peak = 2.0 * c.metres / 2.0;  // triangle of 2 s
    double previous = 0.0;
    for (int k = 0; k < 800; ++k) {
      const double v = RideMonRelevelSpeed((k + 0.5) / 200.0, peak);
      f.Feed((v - previous) * 200.0, DOOR_OPEN);
      previous = v;
    }
    for (int k = 0; k < 1600; ++k) f.Feed(0.0, DOOR_OPEN);
    EXPECT_EQ(f.SamplesWith(High(RIDEMON_EVH_RELEVEL)).size(), c.expected);
    RideMonFree();
  }
}

TEST(RideMonLargestSwingTest, FindsTheWidestSwingBetweenThreeSignChanges) {
  struct CASE {
    std::vector<float> series;
    bool found;
    int first, second;
  } cases[] = {
      {{1, -1, 2, -3, 1, 0, 0, 0}, true, 2, 3},  // changes at 1, 2, 3 and 4; zeros are none
      {{1, -1, 1, 1, 1}, false, 0, 0},          // only two changes
      {{0.5f, -2, -1, 3, 4, 5, -1, -1, 1, 1, 1, 1}, true, 1, 5},
  };
  for (const CASE& c : cases) {
    int first = -1, second = -1;
    EXPECT_EQ(RideMonFindLargestSwing(c.series.data(), static_cast<int>(c.series.size()), first, second), c.found);
    if (c.found) {
      EXPECT_EQ(first, c.first);
      EXPECT_EQ(second, c.second);
    }
  }
}

}  // namespace
