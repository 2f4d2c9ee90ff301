// The limit matrix's answer text, its name rule, its value form and the offline limit file.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "rideanalyser/LimitMatrix.h"
#include "rideanalyser/LimitMatrixFile.h"

namespace {

// Builds an answer from the name list and 16 rows of 6 equal cells, 96 numbers in all. The
// arguments names and cell must bring their own semicolons.
std::string LimitAnswer(const std::string& names, const std::string& cell, const std::string& rowEnd) {
  std::string text = names;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 6; ++c) text += cell;
    text += rowEnd;
  }
  return text;
}

TEST(LimitMatrixAnswer, ParsesOnlyACompleteAnswer) {
  // The shortened case has 12 characters of names, 96 cells of 2 and 16 line feeds, 220 in all,
  // less 2: the final semicolon and line feed go, so the last number has no end. A name of 256
  // characters is refused even before its semicolon has come, as 255 is the longest allowed.
  struct CASE {
    const char* name;
    std::string text;
    LIMITPARSE result;
  } cases[] = {
      {"line feeds", LimitAnswer("a;b;c;d;e;f;\n", "0.490000;", "\n"), LIMITPARSE::Complete},
      {"no line feeds, blanks before numbers", LimitAnswer("a;b;c;d;e;f;", " +1.5e-1;", ""), LIMITPARSE::Complete},
      {"trailing text", LimitAnswer("a;b;c;d;e;f;", "1;", "\n") + "junk", LIMITPARSE::Complete},
      {"name of 255 characters", LimitAnswer(std::string(255, 'n') + ";b;c;d;e;f;", "1;", "\n"), LIMITPARSE::Complete},
      {"last number without ;", LimitAnswer("a;b;c;d;e;f;", "1;", "\n").substr(0, 12 + 96 * 2 + 16 - 2),
       LIMITPARSE::Incomplete},
      {"empty name", LimitAnswer("a;;c;d;e;f;", "1;", "\n"), LIMITPARSE::Incomplete},
      {"blank between number and ;", LimitAnswer("a;b;c;d;e;f;", "1 ;", "\n"), LIMITPARSE::Incomplete},
      {"not a number", LimitAnswer("a;b;c;d;e;f;", "x;", "\n"), LIMITPARSE::Incomplete},
      {"names only", "a;b;c;d;e;f;", LIMITPARSE::Incomplete},
      {"name of 256 characters", std::string(256, 'n'), LIMITPARSE::Refused},
      {"late name too long", "a;b;c;" + std::string(300, 'n') + ";", LIMITPARSE::Refused},
  };
  for (const CASE& c : cases) {
    LIMITNAMES names = {"keep"};
    LIMITVALUES values{};
    // Marker values: an answer that is not complete must leave both outputs as they were, even
    // when its names were readable.
    values[0] = -7.0f;
    EXPECT_EQ(ParseLimitMatrixAnswer(c.text, names, values), c.result) << c.name;
    if (c.result != LIMITPARSE::Complete) {
      EXPECT_EQ(names[0], QStringLiteral("keep")) << c.name;
      EXPECT_EQ(values[0], -7.0f) << c.name;
    }
  }
}

TEST(LimitMatrixAnswer, KeepsRowOrderAndEightBitNames) {
  // The literal is split because the hex escape would otherwise take in the digit 1 as well.
  std::string text = "\xC4" "1;B;C;D;E;F;\n";
  // Each number equals its position, with a line feed after every sixth; 7 is thus row 1, column 1
  // counted from 0, and must land in values[7].
  for (int i = 0; i < 96; ++i) text += std::to_string(i) + ";" + (i % 6 == 5 ? "\n" : "");
  LIMITNAMES names;
  LIMITVALUES values{};
  ASSERT_EQ(ParseLimitMatrixAnswer(text, names, values), LIMITPARSE::Complete);
  EXPECT_EQ(names[0], QStringLiteral("\u00C41"));
  for (int i = 0; i < 96; ++i) EXPECT_EQ(values[static_cast<size_t>(i)], float(i));
}

TEST(LimitMatrixName, OnlyPrintableLatin1WithoutSemicolonTravels) {
  EXPECT_TRUE(IsLimitNameText(QString()));
  EXPECT_TRUE(IsLimitNameText(QStringLiteral("A b\u00FF")));
  EXPECT_TRUE(IsLimitNameText(QString(255, QLatin1Char('n'))));
  // The separator, two control characters, the first code past Latin-1 and a name one character
  // too long.
  for (const QString& bad : {QStringLiteral("a;"), QStringLiteral("\t"), QStringLiteral("\u0085"),
                             QStringLiteral("\u0100"), QString(256, QLatin1Char('n'))})
    EXPECT_FALSE(IsLimitNameText(bad)) << bad.toStdString();
}

TEST(LimitMatrixValue, HasSixDecimalsAndAPoint) {
  EXPECT_EQ(FormatLimitValue(0.49), "0.490000");
  EXPECT_EQ(FormatLimitValue(0.0), "0.000000");
  EXPECT_EQ(FormatLimitValue(-12.3456789), "-12.345679");
  // The float nearest to 0.4905 lies just above it, so in thousandths it passes 490.5 and rounds
  // up to 491; 0.4904 rounds down to 490. The comparison is exact, so the result must be the very
  // double of the literal.
  EXPECT_EQ(RoundLimitToThousandths(0.4905f), 0.491);
  EXPECT_EQ(RoundLimitToThousandths(0.4904f), 0.49);
}

TEST(LimitMatrixFile, MatchesTheHandWrittenFile) {
  LIMITVALUES columns{};
  // Here the matrix is stored column by column, unlike the parsed answer: column 2, row 3 is
  // columns[35] and holds 4 + 0.5 = 4.5.
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 16; ++r) columns[c * 16 + r] = float(r + 1) + 0.25f * float(c);
  columns[1 * 16 + 3] = 0.0f;
  const LIMITNAMES names = {"AB", "", "x", "D4", "E5", "F6"};
  QFile expected(qEnvironmentVariable("QUILLON_TEST_DATA") + "/rideanalyser/limitmatrix_offline");
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  const QByteArray text = LimitMatrixFileText(columns, names, 1.0);
  EXPECT_EQ(text, expected.readAll());

  QTemporaryDir dir;
  const QString path = dir.filePath("limitmatrix");
  ASSERT_TRUE(WriteLimitMatrixFile(path, text));
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), text);
  QString error;
  // The folder does not exist, so the write must fail and fill the optional error text.
  EXPECT_FALSE(WriteLimitMatrixFile(dir.filePath("missing/limitmatrix"), text, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(LimitMatrixFile, ValuesAreWrittenInMetresPerSecondSquared) {
  LIMITVALUES columns{};
  columns.fill(0.0f);
  columns[0] = 5.0f;  // in a unit of which 1 m/s² makes 10
  const QByteArray text = LimitMatrixFileText(columns, {"a", "b", "c", "d", "e", "f"}, 10.0);
  // 5 / 10 gives 0.500000; the zeros beside it, from columns[16] and columns[32], appear as --.--.
  EXPECT_TRUE(text.startsWith("a;b;c;d;e;f;\r\n0.500000;--.--;--.--;"));
}
}  // namespace
