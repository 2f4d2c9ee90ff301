// The unit conversions of the rope diameter and escalator dimensions.
#include <gtest/gtest.h>

#include <QLocale>

#include "projects/ProjectUnitFields.h"

namespace {

// The converted texts are in the user's locale; the tables are written with a point.
class CLocaleDefault {
public:
  explicit CLocaleDefault(const QLocale& locale) { QLocale::setDefault(locale); }
  ~CLocaleDefault() { QLocale::setDefault(m_saved); }

private:
  QLocale m_saved;
};

TEST(RopeDiameterUnitTest, TextsFollowTheUnit) {
  const CLocaleDefault c(QLocale::c());
  struct Case {
    const char* text;
    int from, to;
    const char* expected;
  };
  const Case cases[] = {
      {"3 / 8", 1, 0, "9.5"},   // blanks removed first
      {"3/8", 1, 0, "9.5"},
      {"1/2", 1, 0, "12.7"},
      {"1/0", 1, 0, ""},        // no denominator: nothing to show
      {"3/", 1, 0, ""},
      {"0.375", 1, 0, ""},      // not a fraction
      {"", 1, 0, ""},
      {"9.5", 0, 1, "3/8"},
      {"12.7", 0, 1, "1/2"},
      {"12.7mm", 0, 1, ""},     // no number
      {"0", 0, 1, ""},          // no fraction for 0
      {"", 0, 1, ""},
      {"abc", 0, 1, ""},
      {"9.5", 0, 0, "9.5"},     // unit unchanged: the text stays
      {"9.5", 0, 5, ""},        // unknown unit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertRopeDiameterText(QString::fromUtf8(c.text), c.from, c.to), QString::fromUtf8(c.expected))
        << c.text << " " << c.from << "->" << c.to;
  }
}

TEST(DistanceUnitTest, TextsFollowTheUnitWithItsDecimals) {
  const CLocaleDefault c(QLocale::c());
  // Units: 0 m (2 decimals), 1 ft (1), 2 mm (0), 3 in. (1).
  struct Case {
    const char* text;
    int from, to;
    const char* expected;
  };
  const Case cases[] = {
      {"1.5", 0, 2, "1500"},
      {"1500", 2, 0, "1.50"},
      {"1", 0, 1, "3.3"},
      {"12", 3, 1, "1.0"},
      {"1", 1, 3, "12.0"},
      {"  2.25 ", 0, 0, "2.25"},
      {"+0.5", 0, 2, "500"},
  };
  for (const Case& c : cases) {
    const auto converted = ConvertDistanceText(QString::fromUtf8(c.text), c.from, c.to);
    ASSERT_TRUE(converted.has_value()) << c.text;
    EXPECT_EQ(*converted, QString::fromUtf8(c.expected)) << c.text << " " << c.from << "->" << c.to;
  }
  // A text that does not read stays as it is.
  EXPECT_FALSE(ConvertDistanceText("", 0, 2).has_value());
  EXPECT_FALSE(ConvertDistanceText("long", 0, 2).has_value());
  EXPECT_FALSE(ConvertDistanceText("2.25 m", 0, 2).has_value());
}

TEST(UnitFieldsTest, TheUsersDecimalSeparatorReads) {
  const CLocaleDefault german(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ConvertRopeDiameterText("9,5", 0, 1), "3/8");
  EXPECT_EQ(ConvertDistanceText("1,5", 0, 2).value_or("none"), "1500");
  EXPECT_EQ(ConvertDistanceText("1500", 2, 0).value_or("none"), "1,50");
  EXPECT_EQ(ConvertDistanceText("1.500", 2, 0).value_or("none"), "1,50");
  EXPECT_EQ(ConvertRopeDiameterText("3/8", 1, 0), "9,5");
  EXPECT_EQ(ConvertRopeDiameterText("9.5", 0, 1), "3/8");
}

}  // namespace
