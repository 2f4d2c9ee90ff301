/*
 * Checks small numeric helpers with tables of inputs and results: display scaling, bitmap choice,
 * decimal rounding, integer powers and dates from seconds. The first two read the global
 * g_dDpiScale, so their tests set it through ScopedDpiScale, which restores it at the end of each
 * loop pass. The others depend on their arguments alone.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/AppGlobals.h"
#include "core/NumericHelpers.h"

namespace {
// Sets the display scale for one test and puts the old one back.
class ScopedDpiScale {
public:
  // The old value is saved in the initialiser, before the body overwrites the global.
  explicit ScopedDpiScale(double scale) : m_dOld(g_dDpiScale) { g_dDpiScale = scale; }
  ~ScopedDpiScale() { g_dDpiScale = m_dOld; }

private:
  double m_dOld;
};
}  // namespace

// Scales 1.0, 1.25 and 1.5 are taken as they are; the other values tried act as 2.0, so 1.75 turns
// 16 into 32 and even 0.0 turns 3 into 6. Results are rounded: 15 * 1.25 = 18.75 gives 19.
TEST(NumericHelpersTest, PixelSizesFollowTheDisplayResolution) {
  const struct {
    double scale;
    int pixels;
    int expected;
  } cases[] = {
      {1.0, 16, 16},   {1.25, 16, 20},  {1.25, 15, 19}, {1.25, -16, -20}, {1.5, 16, 24},  {1.5, 7, 11},
      {2.0, 16, 32},   {1.75, 16, 32},  {0.75, 16, 32}, {100.0 / 96.0, 5, 10}, {1.25, 0, 0}, {0.0, 3, 6},
  };
  for (const auto& c : cases) {
    ScopedDpiScale scale(c.scale);
    EXPECT_EQ(ScaleForDpi(c.pixels), c.expected) << "scale " << c.scale << " pixels " << c.pixels;
  }
}

TEST(NumericHelpersTest, BitmapsHaveVariantsPerResolution) {
  // id at 96 dpi, then at 120, 144 and any other resolution
  const int bitmaps[][4] = {{130, 275, 276, 277}, {131, 282, 283, 284}, {133, 280, 279, 281},
                            {135, 259, 264, 260}, {138, 268, 269, 270}, {171, 265, 266, 267},
                            {132, 132, 132, 132}, {0, 0, 0, 0}};
  const struct {
    double scale;
    int column;
  } resolutions[] = {{1.0, 0}, {1.25, 1}, {1.5, 2}, {1.75, 3}, {2.0, 3}, {0.75, 3}};
  for (const auto& r : resolutions) {
    ScopedDpiScale scale(r.scale);
    // The variants follow no formula (133 has 280, 279, 281), so they need a look-up. Ids without
    // variants, such as 132 and 0, come back unchanged.
    for (const auto& ids : bitmaps) EXPECT_EQ(GetDpiBitmapId(ids[0]), ids[r.column]) << ids[0] << " at " << r.scale;
  }
}

TEST(NumericHelpersTest, RoundingTakesHalvesUpwards) {
  const struct {
    double x;
    int decimals;
    double expected;
  } cases[] = {
      {2.5, 0, 3.0},         {-2.5, 0, -2.0},  {2.4999, 0, 2.0}, {1234.0, -2, 1200.0}, {1250.0, -2, 1300.0},
      {3.14159, 2, 3.14},    {-3.14159, 3, -3.142}, {0.0, 3, 0.0}, {99.95, 1, 100.0},  {-0.4, 0, 0.0},
  };
  // Negative decimals round left of the point: 1250 to -2 is 12.5 hundreds, so 1300. The tolerance
  // covers binary fractions that have no exact decimal value.
  for (const auto& c : cases) EXPECT_NEAR(RoundTo(c.x, c.decimals), c.expected, 1e-12) << c.x << " to " << c.decimals;
}

TEST(NumericHelpersTest, IntegerPowersWidenTheBaseToDouble) {
  EXPECT_EQ(PowInt(2.0f, 10), 1024.0);
  EXPECT_EQ(PowInt(2.0f, -2), 0.25);
  EXPECT_EQ(PowInt(-2.0f, 3), -8.0);
  EXPECT_EQ(PowInt(7.5f, 0), 1.0);
  // The float base is widened as it is, not rounded to a decimal first.
  EXPECT_EQ(PowInt(0.1f, 2), static_cast<double>(0.1f) * static_cast<double>(0.1f));
}

TEST(NumericHelpersTest, DatesFromSecondsKeepTheUtcWallClock) {
  const struct {
    std::uint32_t seconds;
    QDate date;
    QTime time;
  } cases[] = {
      {0, {1970, 1, 1}, {0, 0, 0}},
      {86400, {1970, 1, 2}, {0, 0, 0}},
      {86399, {1970, 1, 1}, {23, 59, 59}},
      {1700000000, {2023, 11, 14}, {22, 13, 20}},
      {0xFFFFFFFFu, {2106, 2, 7}, {6, 28, 15}},
  };
  // Wall clock and epoch seconds must both fit, which a UTC reading merely labelled as local time
  // would fail outside UTC. 0xFFFFFFFF must stay unsigned; as -1 it would land in 1969.
  for (const auto& c : cases) {
    const QDateTime value = DateTimeFromUnixSeconds(c.seconds);
    EXPECT_EQ(value.date(), c.date) << c.seconds;
    EXPECT_EQ(value.time(), c.time) << c.seconds;
    EXPECT_EQ(value.toSecsSinceEpoch(), static_cast<qint64>(c.seconds)) << c.seconds;
  }
}
