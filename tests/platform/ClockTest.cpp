// The program clock: sped up for tests, monotonic, and waits handed to the system rounded up.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/CClock.h"

namespace {
TEST(Clock, SpedUpClockSleepsProgramTimeInAFractionOfRealTime) {
  CClockSpeedScope speed(100.0);
  const CClock& clock = CClock::Get();
  const auto realStart = std::chrono::steady_clock::now();
  const int64_t start = clock.TickMs();
  clock.SleepMs(2000);
  const auto realMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - realStart);
  EXPECT_GE(clock.TickMs() - start, 2000);
  EXPECT_LT(realMs.count(), 500);
}

TEST(Clock, ChangingTheSpeedNeverTurnsTimeBack) {
  CClock& clock = CClock::Get();
  int64_t last = clock.TickMs();
  for (const double speed : {50.0, 1.0, 200.0, 0.5, 1.0}) {
    clock.SetSpeed(speed);
    const int64_t now = clock.TickMs();
    EXPECT_GE(now, last) << "speed " << speed;
    last = now;
  }
}

TEST(Clock, RealDurationIsRoundedUpAndScaled) {
  CClockSpeedScope speed(40.0);
  const CClock& clock = CClock::Get();
  EXPECT_EQ(clock.RealDuration(1000).count(), 25000);  // 1000 ms / 40 = 25 ms
  EXPECT_EQ(clock.RealDuration(1).count(), 25);
  EXPECT_EQ(clock.RealMs(1), 1);                         // never rounded down to "do not wait"
  EXPECT_EQ(clock.RealDuration(0).count(), 0);
  EXPECT_EQ(clock.RealDuration(-5).count(), 0);
}

TEST(Clock, ScopeRestoresTheSpeed) {
  const double before = CClock::Get().Speed();
  {
    CClockSpeedScope speed(25.0);
    EXPECT_EQ(CClock::Get().Speed(), 25.0);
  }
  EXPECT_EQ(CClock::Get().Speed(), before);
}
TEST(Clock, ManualTimeMovesOnlyBySleepsAndAdvances) {
  CClock& clock = CClock::Get();
  clock.SetManual(true);
  const auto realStart = std::chrono::steady_clock::now();
  const int64_t start = clock.TickMs();
  clock.SleepMs(60000);
  EXPECT_EQ(clock.TickMs() - start, 60000);
  clock.Advance(250);
  EXPECT_EQ(clock.TickMs() - start, 60250);
  EXPECT_EQ(clock.RealMs(1500), 1500);  // the span itself, for a fake link to pass on
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(1));
  clock.SetManual(false);
  EXPECT_GE(clock.TickMs(), start + 60250);  // real time goes on from there
}

TEST(Clock, PausesThatPassAtOnceLeaveTheSpeedOfWaitsHandedToTheSystem) {
  CClockSpeedScope slow(0.02);
  CClock& clock = CClock::Get();
  clock.SetPausesPassAtOnce(true);
  const int64_t start = clock.TickMs();
  clock.SleepMs(60000);  // 50 minutes of real time if it paused
  EXPECT_GE(clock.TickMs() - start, 60000);
  EXPECT_EQ(clock.RealDuration(1000).count(), 50000000);  // a poll for an answer stays slow
  clock.SetPausesPassAtOnce(false);
  EXPECT_EQ(clock.RealDuration(1).count(), 50000);
}
}  // namespace
