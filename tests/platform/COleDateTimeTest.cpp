/*
 * Checks the conversion between calendar fields, QDateTime and a day count held as a double, with
 * 0.0 at midnight of 30 December 1899. Impossible fields turn the value invalid, and its getters
 * and conversions then report that instead of a date.
 */
#include <gtest/gtest.h>

#include "platform/COleDateTime.h"

TEST(OleDateTime, KnownDatesAndTheirDays) {
  struct Case {
    int y, mo, d, h, mi, s;
    double date;
  };
  // Before the epoch the sign belongs to the day alone: -1.25 is day -1 plus 0.25 of a day, so
  // 06:00 on the 29th, not 18:00 on the 28th.
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},
      {1900, 1, 1, 0, 0, 0, 2.0},
      {2000, 1, 1, 0, 0, 0, 36526.0},
      {2000, 1, 1, 12, 0, 0, 36526.5},
      {1899, 12, 29, 6, 0, 0, -1.25},  // fraction is the time of day also before the epoch
      {2099, 1, 1, 12, 0, 0, 72686.5},
  };
  for (const Case& c : cases) {
    const COleDateTime value(c.y, c.mo, c.d, c.h, c.mi, c.s);
    ASSERT_EQ(value.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(value.m_dt, c.date) << c.y << "-" << c.mo << "-" << c.d;
    const COleDateTime back(c.date);
    EXPECT_EQ(back.GetYear(), c.y);
    EXPECT_EQ(back.GetMonth(), c.mo);
    EXPECT_EQ(back.GetDay(), c.d);
    EXPECT_EQ(back.GetHour(), c.h);
    EXPECT_EQ(back.GetMinute(), c.mi);
    EXPECT_EQ(back.GetSecond(), c.s);
  }
  EXPECT_EQ(COleDateTime(2026, 12, 14, 0, 0, 0).GetDayOfWeek(), 2);  // a Monday
}

TEST(OleDateTime, RejectsImpossibleFields) {
  COleDateTime value(2001, 1, 1, 0, 0, 0);
  // SetDateTime returns 1 on refusal and 0 on success, and a later valid call makes the object
  // usable again.
  EXPECT_EQ(value.SetDateTime(2001, 2, 29, 0, 0, 0), 1);
  EXPECT_EQ(value.GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(value.GetYear(), COleDateTime::kError);
  EXPECT_EQ(value.SetDateTime(2000, 2, 29, 23, 59, 59), 0);
  EXPECT_EQ(value.SetDateTime(99, 1, 1, 0, 0, 0), 1);
  EXPECT_EQ(value.SetDateTime(2000, 1, 1, 24, 0, 0), 1);
  EXPECT_FALSE(value.ToQDateTime().isValid());
}

TEST(OleDateTime, RoundsToTheNearestSecondAndConvertsToQDateTime) {
  // 86399.6 seconds round to 86400, which must carry into the next day.
  const COleDateTime almostMidnight(36526.0 + 86399.6 / 86400.0);
  EXPECT_EQ(almostMidnight.ToQDateTime(), QDateTime(QDate(2000, 1, 2), QTime(0, 0, 0)));
  const QDateTime qt(QDate(2024, 2, 29), QTime(13, 14, 15));
  EXPECT_EQ(COleDateTime::FromQDateTime(qt).ToQDateTime(), qt);
}
