// Numbers with a printf format: the same text as C's printf in the C locale, whatever the
// process locale; exact binary ties go to the even digit, where Qt's formatting rounds them
// away from zero.
#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/PrintfNumber.h"

namespace {

// What printf itself writes, in the C locale on this thread.
std::string CPrintf(double value, int decimals) {
  const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const locale_t previous = uselocale(c);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals < 0 ? 0 : decimals, value);
  uselocale(previous);
  freelocale(c);
  return text;
}

TEST(PrintfNumber, TiesRoundToEvenAsPrintfDoes) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  } const cases[] = {
      {1.25, 1, "1.2"},       // 1250 kPa / 1000 kPa: an exact binary tie
      {1.35, 1, "1.4"},       // 1.35 lies above the tie in binary
      {-1.25, 1, "-1.2"},
      {0.375, 2, "0.38"},     // tie, 7 is odd: up
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {5472.5, 0, "5472"},
      {1.985, 2, "1.99"},     // 1.985 lies above the tie in binary
      {39.399, 3, "39.399"},
      {0.0, 6, "0.000000"},
      {1.5, -1, "2"},         // a negative count is no decimals
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintfFixed(c.value, c.decimals).toStdString(), c.text) << c.value << " " << c.decimals;
    EXPECT_EQ(PrintfFixedString(c.value, c.decimals), CPrintf(c.value, c.decimals)) << c.value;
  }
  EXPECT_EQ(QString::asprintf("%.1f", 1.25), QStringLiteral("1.3")) << "Qt rounds the tie away from zero";
  // For the user: the same digits with the user's decimal separator.
  EXPECT_EQ(PrintfFixedForUser(1.25, 1), "1" + UserDecimalSeparator() + "2");
  EXPECT_EQ(PrintfFixedForUser(-5472.5, 0), QStringLiteral("-5472"));
  // A negative figure that rounds to zero has no sign on screen or paper; a file keeps printf's.
  EXPECT_EQ(PrintfFixedForUser(-0.04, 1), "0" + UserDecimalSeparator() + "0");
  EXPECT_EQ(PrintfFixedForUser(-0.4, 0), QStringLiteral("0"));
  EXPECT_EQ(PrintfFixedForUser(-0.06, 1), "-0" + UserDecimalSeparator() + "1");
  EXPECT_EQ(PrintfFixed(-0.04, 1), QStringLiteral("-0.0"));
}

TEST(PrintfNumber, TheTextKeepsThePointAndSpellsNanAndInfAsPrintf) {
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = before ? before : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing: the point must come out either way
  EXPECT_EQ(PrintfFixed(1234.5678, 2), QStringLiteral("1234.57"));
  EXPECT_EQ(PrintfFixed(std::numeric_limits<double>::quiet_NaN(), 1), QStringLiteral("nan"));
  EXPECT_EQ(PrintfFixed(-std::numeric_limits<double>::infinity(), 1), QStringLiteral("-inf"));
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(PrintfNumber, FiguresAndDatesForTheUserFollowTheUiLanguageNotTheProcessLocale) {
  // The process locale of the test run (German or C) must not matter: only the UI language,
  // which start-up makes Qt's default locale.
  const QLocale before;
  struct Case {
    QLocale language;
    const char* figure;
    const char* grouped;
    const char* date;
    const char* dateTime;
  } const cases[] = {
      {QLocale(QLocale::German, QLocale::Germany), "1,2", "-9999,50", "30.05.2026", "30.05.2026 14:05:09"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "1.2", "-9999.50", "5/30/2026", "5/30/2026 2:05:09 PM"},
  };
  for (const Case& c : cases) {
    QLocale::setDefault(c.language);
    EXPECT_EQ(PrintfFixedForUser(1.25, 1).toStdString(), c.figure);
    EXPECT_EQ(PrintfFixedForUser(-9999.5, 2).toStdString(), c.grouped) << "no thousands group, as printf";
    EXPECT_EQ(UiLanguageLocale().toString(-9999.5, 'f', 2).toStdString(), c.grouped);
    // The short date with its century, the time with its seconds, and no time zone.
    EXPECT_EQ(UiDateText(QDate(2026, 5, 30)).toStdString(), c.date);
    EXPECT_EQ(UiDateTimeText(QDateTime(QDate(2026, 5, 30), QTime(14, 5, 9))).toStdString(), c.dateTime);
    EXPECT_EQ(UiDateTimeText(QDateTime(QDate(2026, 5, 30), QTime(14, 5, 9), Qt::UTC)).toStdString(), c.dateTime);
    EXPECT_EQ(PrintfFixed(1.25, 1), QStringLiteral("1.2")) << "files keep the C form";
    EXPECT_EQ(WithUiDecimalSeparator(QStringLiteral("fNLx0.9 at V.2")).toStdString(),
              std::string("fNLx0") + c.figure[1] + "9 at V.2");
  }
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(UiLanguageLocale().toString(QDate(2026, 12, 9), QStringLiteral("d MMM yyyy")), QStringLiteral("9 Dez. 2026"));
  EXPECT_TRUE(UiDateText(QDate()).isEmpty());
  EXPECT_TRUE(UiDateTimeText(QDateTime()).isEmpty());
  EXPECT_EQ(UiDateText(QDate(1999, 1, 2)), QStringLiteral("02.01.1999")) << "the century is not guessed";
  QLocale::setDefault(before);
}

}  // namespace
