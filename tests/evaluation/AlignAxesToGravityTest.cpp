// Turning a recording's axes so that gravity lies on Z: mountings in every direction, the
// example of a recording already level, and the recordings that are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "evaluation/AlignAxesToGravity.h"

namespace {

constexpr double kG = 9.80665;
constexpr int kRate = 100;
constexpr int kCount = 600;

struct AXES {
  std::vector<double> x, y, z;
};

// A recording at rest with the sensor's "up" along `up` (a unit vector in the sensor's
// axes), and an extra upward acceleration of 1 m/s^2 during samples 200..299. The sensor
// reads (g + a) up, with g taken off its Z channel.
AXES Mounted(double ux, double uy, double uz) {
  AXES a;
  for (int i = 0; i < kCount; ++i) {
    const double up = kG + (i >= 200 && i < 300 ? 1.0 : 0.0);
    a.x.push_back(up * ux);
    a.y.push_back(up * uy);
    a.z.push_back(up * uz - kG);
  }
  return a;
}

TEST(AlignAxesToGravity, EveryMountingEndsWithTheMovementOnZAndNothingElse) {
  const double s = 1.0 / std::sqrt(3.0);
  struct CASE {
    const char* what;
    double ux, uy, uz;
  };
  const CASE cases[] = {
      {"level", 0, 0, 1},   {"upside down", 0, 0, -1}, {"on +X", 1, 0, 0},     {"on -X", -1, 0, 0},
      {"on +Y", 0, 1, 0},   {"on -Y", 0, -1, 0},       {"tilted", s, -s, s},   {"nearly on X", 1, 1e-9, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    AXES a = Mounted(c.ux, c.uy, c.uz);
    ASSERT_TRUE(AlignAxesToGravity(kCount, kRate, a.x.data(), a.y.data(), a.z.data()));
    for (int i = 0; i < kCount; ++i) {
      const double moving = i >= 200 && i < 300 ? 1.0 : 0.0;
      ASSERT_NEAR(a.x[i], 0.0, 1e-9) << i;
      ASSERT_NEAR(a.y[i], 0.0, 1e-9) << i;
      ASSERT_NEAR(a.z[i], moving, 1e-9) << i;
    }
  }
}

TEST(AlignAxesToGravity, ALevelRecordingOnlyLosesItsMeansAndDrift) {
  // X and Y average 0 over samples 3..rate-1 and Z reads 0.2 there; samples 0..2 settle;
  // from sample 400 on Z reads 0.05 more.
  AXES a;
  for (int i = 0; i < kCount; ++i) {
    a.x.push_back(i < 3 ? 5.0 : i == 10 ? 0.1 : i == 11 ? -0.1 : i == 150 ? 0.3 : 0.0);
    a.y.push_back(i < 3 ? -5.0 : i == 20 ? 0.2 : i == 21 ? -0.2 : 0.0);
    a.z.push_back(i < 3 ? 3.0 : 0.2 + (i >= 400 ? 0.05 : 0.0));
  }
  // The drift of Z between the windows 3..99 and 503..599, over the samples between.
  const double slope = 0.05 / (kCount - 3);
  ASSERT_TRUE(AlignAxesToGravity(kCount, kRate, a.x.data(), a.y.data(), a.z.data()));
  for (int i : {0, 1, 2}) {
    EXPECT_NEAR(a.x[i], 0.0, 1e-12);
    EXPECT_NEAR(a.y[i], 0.0, 1e-12);
    EXPECT_NEAR(a.z[i], -i * slope, 1e-12);
  }
  EXPECT_NEAR(a.x[10], 0.1, 1e-12);
  EXPECT_NEAR(a.x[11], -0.1, 1e-12);
  EXPECT_NEAR(a.x[150], 0.3, 1e-12);
  EXPECT_NEAR(a.y[20], 0.2, 1e-12);
  EXPECT_NEAR(a.z[50], -50 * slope, 1e-12);
  EXPECT_NEAR(a.z[500], 0.05 - 500 * slope, 1e-12);
}

TEST(AlignAxesToGravity, RecordingsWithoutARestWindowAreLeftAsTheyAre) {
  struct CASE {
    const char* what;
    int n, rate;
    double gravity;  // the reading of "up"
  };
  const CASE cases[] = {
      {"three samples", 3, 1, kG},    {"rate 0", 100, 0, kG},         {"rate -1 (no rate record)", 100, -1, kG},
      {"rate 3", 100, 3, kG},         {"shorter than a second", 50, 100, kG},
      {"no gravity measured", 200, 100, 0.0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    AXES a;
    for (int i = 0; i < std::max(c.n, 4); ++i) {
      a.x.push_back(0.5 * i * c.gravity / kG);
      a.y.push_back(-0.25 * i * c.gravity / kG);
      a.z.push_back(c.gravity - kG);
    }
    const AXES before = a;
    EXPECT_FALSE(AlignAxesToGravity(c.n, c.rate, a.x.data(), a.y.data(), a.z.data()));
    EXPECT_EQ(a.x, before.x);
    EXPECT_EQ(a.y, before.y);
    EXPECT_EQ(a.z, before.z);
  }
  // The smallest accepted recording: four samples at 4 Hz.
  AXES a = Mounted(0, 1, 0);
  EXPECT_TRUE(AlignAxesToGravity(4, 4, a.x.data(), a.y.data(), a.z.data()));
}

}  // namespace
