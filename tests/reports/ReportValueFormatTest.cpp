// The report number formatters: units and report decimals from the profile, the fixed texts of
// an exact 0, magnitudes, full precision and the user's decimal separator.
#include <gtest/gtest.h>

#include <QString>

#include "ReportLocaleTestSupport.h"
#include "reports/ReportValueFormat.h"

using namespace reporttest;

namespace {

using UnitFormatter = QString (*)(double, bool, bool, bool, bool);

enum FLAGS : unsigned { NONE = 0, EMPTY = 1, ABS = 2, FULL = 4, ZEROS = 8 };

struct UNITCASE {
  UnitFormatter format;
  const char* szUnitKey;  // profile key in "Units"
  int nUnit;
  double dValue;
  unsigned nFlags;
  const char* szPoint;  // expected with "." as separator
  const char* szComma;  // expected with ","
};

constexpr UnitFormatter kAcc = FormatAccelerationValue;
constexpr UnitFormatter kSpeed = FormatSpeedValue;
constexpr UnitFormatter kJerk = FormatJerkValue;
constexpr UnitFormatter kDist = FormatDistanceValue;
constexpr UnitFormatter kSound = FormatSoundValue;

const UNITCASE kUnitCases[] = {
    // Acceleration: m/s², mg, g, Gal, cm/s², ft/s², an unknown index (factor 1, one decimal).
    {kAcc, "Acceleration", 0, 0.5, NONE, "0.500", "0,500"},
    {kAcc, "Acceleration", 1, 0.5, NONE, "51.0", "51,0"},
    {kAcc, "Acceleration", 2, 1.5, NONE, "0.1530", "0,1530"},
    {kAcc, "Acceleration", 3, 0.5, NONE, "50.0", "50,0"},
    {kAcc, "Acceleration", 4, 0.5, NONE, "50.0", "50,0"},
    {kAcc, "Acceleration", 5, 0.5, NONE, "1.64", "1,64"},
    {kAcc, "Acceleration", 9, 0.5, NONE, "0.5", "0,5"},
    {kAcc, "Acceleration", 0, -0.5, NONE, "-0.500", "-0,500"},
    {kAcc, "Acceleration", 0, -0.5, ABS, "0.500", "0,500"},
    {kAcc, "Acceleration", 0, 1e-9, NONE, "0.000", "0,000"},
    {kAcc, "Acceleration", 1, 0.5, FULL, "50.985811", "50,985811"},
    {kAcc, "Acceleration", 1, 0.0, NONE, "-", "-"},
    {kAcc, "Acceleration", 1, -0.0, NONE, "-", "-"},
    {kAcc, "Acceleration", 1, 0.0, EMPTY, "", ""},
    {kAcc, "Acceleration", 1, 0.0, ZEROS, "0.000000", "0,000000"},
    {kAcc, "Acceleration", 1, 0.0, EMPTY | ZEROS, "0.000000", "0,000000"},
    {kAcc, "Acceleration", 1, 0.0, ABS | FULL, "-", "-"},
    // Speed: m/s, fps, m/min, fpm, km/h, mph, an unknown index (factor 1, no decimals).
    {kSpeed, "Speed", 0, 1.0, NONE, "1.00", "1,00"},
    {kSpeed, "Speed", 1, 1.0, NONE, "3.3", "3,3"},
    {kSpeed, "Speed", 2, 1.0, NONE, "60", "60"},
    {kSpeed, "Speed", 3, 1.0, NONE, "197", "197"},
    {kSpeed, "Speed", 4, 1.0, NONE, "3.600", "3,600"},
    {kSpeed, "Speed", 5, 1.0, NONE, "2.237", "2,237"},
    {kSpeed, "Speed", 6, 1.0, NONE, "1", "1"},
    {kSpeed, "Speed", 0, -1.0, ABS, "1.00", "1,00"},
    {kSpeed, "Speed", 2, 1.0, FULL, "60.000000", "60,000000"},
    {kSpeed, "Speed", 0, 0.0, NONE, "-", "-"},
    {kSpeed, "Speed", 0, 0.0, EMPTY, "", ""},
    {kSpeed, "Speed", 0, 0.0, ZEROS, "0.000000", "0,000000"},
    // Jerk: m/s³, ft/s³, cm/s³, an unknown index.
    {kJerk, "Jerk", 0, 1.25, NONE, "1.25", "1,25"},
    {kJerk, "Jerk", 1, 1.25, NONE, "4.1", "4,1"},
    {kJerk, "Jerk", 2, 1.25, NONE, "125", "125"},
    {kJerk, "Jerk", 3, 1.25, NONE, "1", "1"},
    {kJerk, "Jerk", 0, -1.25, NONE, "-1.25", "-1,25"},
    {kJerk, "Jerk", 0, 0.0, NONE, "-", "-"},
    {kJerk, "Jerk", 0, 0.0, EMPTY, "", ""},
    {kJerk, "Jerk", 0, 0.0, ZEROS, "0.000000", "0,000000"},
    // Distance: m, ft, mm, in., an unknown index.
    {kDist, "Distance", 0, 2.4, NONE, "2.40", "2,40"},
    {kDist, "Distance", 1, 2.4, NONE, "7.9", "7,9"},
    {kDist, "Distance", 2, 2.4, NONE, "2400", "2400"},
    {kDist, "Distance", 3, 2.4, NONE, "94.5", "94,5"},
    {kDist, "Distance", 4, 2.4, NONE, "2", "2"},
    {kDist, "Distance", 2, 2.4, FULL, "2400.000000", "2400,000000"},
    {kDist, "Distance", 0, 0.0, NONE, "-", "-"},
    {kDist, "Distance", 0, 0.0, EMPTY, "", ""},
    {kDist, "Distance", 0, 0.0, ZEROS, "0.000000", "0,000000"},
    // Sound: unchanged, one decimal, whatever unit the profile holds for acceleration.
    {kSound, "Acceleration", 1, 63.24, NONE, "63.2", "63,2"},
    {kSound, "Acceleration", 1, -63.24, ABS, "63.2", "63,2"},
    {kSound, "Acceleration", 1, 63.24, FULL, "63.240000", "63,240000"},
    {kSound, "Acceleration", 1, 0.0, NONE, "-", "-"},
    {kSound, "Acceleration", 1, 0.0, EMPTY, "", ""},
    {kSound, "Acceleration", 1, 0.0, ZEROS, "0.000000", "0,000000"},
};

class ReportValueFormat : public ReportUnitsTest {};

TEST_F(ReportValueFormat, UnitFormattersPrintInTheProfilesUnitWithReportDecimals) {
  for (const UNITCASE& c : kUnitCases) {
    SetUnit(c.szUnitKey, c.nUnit);
    const QString text = c.format(c.dValue, c.nFlags & EMPTY, c.nFlags & ABS, c.nFlags & FULL, c.nFlags & ZEROS);
    EXPECT_EQ(text, ForLocale(c.szPoint, c.szComma))
        << c.szUnitKey << " unit " << c.nUnit << " value " << c.dValue << " flags " << c.nFlags;
  }
}

TEST_F(ReportValueFormat, TheUnitIsReadAgainForEveryValue) {
  SetUnit("Acceleration", 0);
  EXPECT_EQ(FormatAccelerationValue(0.5), ForLocale("0.500", "0,500"));
  SetUnit("Acceleration", 1);
  EXPECT_EQ(FormatAccelerationValue(0.5), ForLocale("51.0", "51,0"));
}

// A report job reads the units once: a change of the profile during the job is seen by
// the next job, not by the figures of this one.
TEST_F(ReportValueFormat, AJobsSnapshotKeepsTheUnitsItStartedWith) {
  SetUnit("Acceleration", 0);
  {
    const CReportUnitsSnapshot units;
    SetUnit("Acceleration", 1);
    EXPECT_EQ(FormatAccelerationValue(0.5), ForLocale("0.500", "0,500"));
  }
  EXPECT_EQ(FormatAccelerationValue(0.5), ForLocale("51.0", "51,0"));
}

TEST_F(ReportValueFormat, DecimalFormattersUseTheSeparatorAndTheirOwnZeroRule) {
  struct DECIMALCASE {
    QString text;
    const char* szPoint;
    const char* szComma;
  };
  const DECIMALCASE cases[] = {
      {FormatDecimal6(0.0), "-", "-"},
      {FormatDecimal6(0.1234567), "0.123457", "0,123457"},
      {FormatDecimal6(-2.0), "-2.000000", "-2,000000"},
      {FormatDecimal6(1e-9), "0.000000", "0,000000"},
      {FormatDecimal3(0.0), "0.000", "0,000"},
      {FormatDecimal3(0.12345), "0.123", "0,123"},
      {FormatDecimal3(-1.5), "-1.500", "-1,500"},
      {FormatDecimal3(0.12345, true), "0.123450", "0,123450"},
      {FormatDecimal3(0.0, true), "0.000000", "0,000000"},
  };
  for (const DECIMALCASE& c : cases) EXPECT_EQ(c.text, ForLocale(c.szPoint, c.szComma)) << c.szPoint;
}

// A figure without meaning prints no unit behind it ("Length -" and not "Length - m").
TEST(ReportFigureWithUnit, AFigureWithoutMeaningStandsAlone) {
  const struct {
    const char* figure;
    const char* text;
  } cases[] = {{"12.50", "12.50 m"}, {"-", "-"}, {"", ""}, {"-0.50", "-0.50 m"}};
  for (const auto& c : cases)
    EXPECT_EQ(ReportFigureWithUnit(QString::fromLatin1(c.figure), QStringLiteral("m")), QString::fromLatin1(c.text)) << c.figure;
}

}  // namespace
