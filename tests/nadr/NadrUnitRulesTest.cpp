// The inspection page's decisions about its units: version words, update thresholds, image
// versions, calibration age and the status line's texts.
#include <gtest/gtest.h>

#include "core/AppGlobals.h"
#include "nadr/units/NadrUnitRules.h"

namespace {

TEST(NadrUnitRules, VersionWordCarriesThousandthsAndMarksAnUnreadVersion) {
  EXPECT_EQ(NadrVersionWord(3.75f), 3750);
  EXPECT_EQ(NadrVersionWord(2.42f), 2420);
  // -1.0 in thousandths is -1000, which wraps in an unsigned 16-bit word to 65536 - 1000 = 64536.
  EXPECT_EQ(NadrVersionWord(-1.0f), 64536);  // the unread version as the message carries it
  EXPECT_DOUBLE_EQ(*NadrVersionOfWord(3750), 3.75);
  // Word 0 is a real version 0.0; only the unread marker has to come back without a value.
  EXPECT_DOUBLE_EQ(*NadrVersionOfWord(0), 0.0);
  EXPECT_FALSE(NadrVersionOfWord(64536).has_value());
}

TEST(NadrUnitRules, FirmwareThresholdsCompareRoundedVersions) {
  // Two decimals decide: 3.749 rounds to 3.75 and passes, 3.74 stays below. An unread -1.0 counts
  // as outdated here.
  struct CASE {
    NADRUNIT unit;
    double version;
    bool outdated;
  } cases[] = {
      {NADRUNIT_TAV, 3.75, false}, {NADRUNIT_TAV, 3.74, true},  {NADRUNIT_TAV, 3.749, false},
      {NADRUNIT_KL2, 2.42, false}, {NADRUNIT_KL2, 2.41, true},  {NADRUNIT_DOV, 1.44, false},
      {NADRUNIT_DOV, 1.43, true},  {NADRUNIT_DOV, -1.0, true},  {NADRUNIT_KL2, 1.429, true},
  };
  for (const CASE& c : cases) EXPECT_EQ(NadrFirmwareOutdated(c.unit, c.version), c.outdated) << c.unit << " " << c.version;
  // The update thread compares the version as read, in float.
  EXPECT_FALSE(NadrFirmwareBelowThreshold(NADRUNIT_DOV, 1.44f));
  // A version equal to its threshold is not below it, so only the lower 3.74 asks for an update.
  EXPECT_TRUE(NadrFirmwareBelowThreshold(NADRUNIT_TAV, 3.74f));
}

TEST(NadrUnitRules, ImageUpdatesByUnit) {
  // Unlike firmware, an image version of -1 is not outdated, while 0 is. TAV needs at least 61 and
  // DOV 45; KL2 is not outdated even at 0.
  struct CASE {
    NADRUNIT unit;
    int imageVersion;
    bool outdated;
  } cases[] = {
      {NADRUNIT_TAV, 60, true},  {NADRUNIT_TAV, 61, false}, {NADRUNIT_TAV, -1, false}, {NADRUNIT_TAV, 0, true},
      {NADRUNIT_DOV, 44, true},  {NADRUNIT_DOV, 45, false}, {NADRUNIT_DOV, -1, false}, {NADRUNIT_KL2, 0, false},
  };
  for (const CASE& c : cases)
    EXPECT_EQ(NadrImagesOutdated(c.unit, c.imageVersion), c.outdated) << c.unit << " " << c.imageVersion;
}

TEST(NadrUnitRules, CalibrationExpiresAfterThePeriodInWholeDays) {
  const QDateTime now(QDate(2026, 12, 14), QTime(9, 30));
  // Midnight to 9:30 makes the age 365 days and 9.5 hours, which counts as 365. Expiry needs more
  // than the period, so 365 still holds and 366 does not.
  const QDateTime calibrated365(now.date().addDays(-365), QTime(0, 0));
  const QDateTime calibrated366(now.date().addDays(-366), QTime(0, 0));
  EXPECT_EQ(NadrWholeDaysSince(calibrated365, now), 365);
  EXPECT_FALSE(NadrCalibrationExpired(calibrated365, now, 365));
  EXPECT_TRUE(NadrCalibrationExpired(calibrated366, now, 365));
  // A fraction of a day is dropped.
  EXPECT_EQ(NadrWholeDaysSince(QDateTime(now.date().addDays(-1), QTime(10, 0)), now), 0);
}

TEST(NadrUnitRules, StatusCodesAboveSixLeaveTheLine) {
  // Code 0 yields an empty text, which differs from the missing value of code 7: comparing an
  // empty optional with QString() would fail.
  EXPECT_EQ(NadrStatusText(0), QString());
  EXPECT_TRUE(NadrStatusText(5)->endsWith(" (KL2)"));
  EXPECT_TRUE(NadrStatusText(6)->endsWith(" (TAV12)"));
  EXPECT_FALSE(NadrStatusText(7).has_value());
}

}  // namespace
