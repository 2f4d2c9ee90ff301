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

}  // namespace
