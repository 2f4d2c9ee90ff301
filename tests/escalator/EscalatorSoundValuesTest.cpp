// Reading typed sound values and position counts, the position format, and the resizing of
// the sound file's per-position arrays.
#include <gtest/gtest.h>

#include <climits>

#include "escalator/EscalatorSoundValues.h"
#include "support/FiguresForUser.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

// Pins the helpers behind the sound tab: reading typed numbers and counts, writing positions and
// levels as text, and sizing the per-position arrays. Both parsers return whether the text was
// accepted and leave the output alone when it was not. Formatted results are compared through
// FiguresForUser, because the decimal sign follows the UI language. The array test works on a file
// in memory whose count is then made to disagree with its arrays.
TEST(EscalatorSoundValues, TypedNumbersAreReadWithAPointOrAComma) {
  struct CASE {
    const char* typed;
    bool accepted;
    double value;
  };
  // A leading number is enough, so "12dB" gives 12, and blanks or a plus sign before it are
  // allowed. "1e40" is a valid double but lies beyond the float range, about 3.4e38, and is
  // refused.
  const CASE cases[] = {
      {"55,5", true, 55.5},  {"58.0", true, 58.0}, {"  +2.5", true, 2.5}, {"-1", true, -1.0},
      {"12dB", true, 12.0},  {"0", true, 0.0},     {"", false, 0},        {"abc", false, 0},
      {"nan", false, 0},     {"inf", false, 0},    {"-INF", false, 0},    {"1e40", false, 0},
      {",", false, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.typed);
    // A start value that no row expects shows whether a refused text left the output untouched.
    double value = -99.0;
    EXPECT_EQ(ParseSoundNumber(QString::fromUtf8(c.typed), &value), c.accepted);
    if (c.accepted) EXPECT_FLOAT_EQ(value, c.value);
    else EXPECT_EQ(value, -99.0);
  }
}

TEST(EscalatorSoundValues, AdditionalPositionsAreAcceptedFromZeroToOneThousand) {
  struct CASE {
    const char* typed;
    bool accepted;
    int count;
  };
  // Trailing words are ignored here too. 1000 is the last accepted count, and 99999999999 doesn't
  // even fit a 32-bit int, so it must be refused rather than wrapped to some smaller number.
  const CASE cases[] = {{"3", true, 3},    {"0", true, 0},      {" 1000", true, 1000}, {"7 positions", true, 7},
                        {"1001", false, 0}, {"-1", false, 0},   {"2147483647", false, 0},
                        {"99999999999", false, 0}, {"", false, 0}, {"n", false, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.typed);
    int count = -5;
    EXPECT_EQ(ParseAdditionalPositions(QString::fromUtf8(c.typed), &count), c.accepted);
    EXPECT_EQ(count, c.accepted ? c.count : -5);
  }
}

TEST(EscalatorSoundValues, PositionDecimalsFollowTheDistanceUnit) {
  const std::pair<int, int> cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {-1, 0}};
  for (const auto& [unit, decimals] : cases) EXPECT_EQ(SoundPositionDecimals(unit), decimals) << unit;
  // 12.345 has no exact binary form, so it is not a tie like those below.
  EXPECT_EQ(SoundPositionText(12.345, 2), testsupport::FiguresForUser("12.35"));
  EXPECT_EQ(SoundLevelText(55.5), testsupport::FiguresForUser("55.5"));
  EXPECT_EQ(SoundLevelText(0.0), testsupport::FiguresForUser("0.0"));
  // The UI language gives the decimal sign. Exact ties round to the even digit, as the
  // report's printf does: 62.25 dB(A) is 62.2.
  EXPECT_EQ(SoundLevelText(62.25), testsupport::FiguresForUser("62.2"));
  // -0.25, 2.5 and 1.125 are exact in binary and thus true ties; each goes to the even digit:
  // -0.2, 2 and 1.12.
  EXPECT_EQ(SoundLevelText(-0.25), testsupport::FiguresForUser("-0.2"));
  EXPECT_EQ(SoundPositionText(2.5, 0), testsupport::FiguresForUser("2"));
  EXPECT_EQ(SoundPositionText(1.125, 2), testsupport::FiguresForUser("1.12"));
}

TEST(EscalatorSoundValues, ResizingKeepsValuesAndListingIsCappedByTheArrays) {
  CTMLFileEscalatorSound file;
  EXPECT_EQ(ListedSoundPositions(file), 0);
  ASSERT_TRUE(ResizeSoundArrays(file, 3));
  EXPECT_EQ(file.m_NoOfMeasPos.Get(), 3);
  EXPECT_EQ(ListedSoundPositions(file), 3);
  file.m_AmbientArray.SetAt(1, 41.0);
  // Growing from 3 to 5 must keep index 1 and fill the new indexes with 0.
  ASSERT_TRUE(ResizeSoundArrays(file, 5));
  EXPECT_EQ(file.m_AmbientArray.GetAt(1), 41.0);
  EXPECT_EQ(file.m_RQCorrectionArray.GetCount(), 5);
  EXPECT_EQ(file.m_AmbientArray.GetAt(4), 0.0);

  // A count read from a file beyond what the arrays hold lists only what they hold.
  file.m_NoOfMeasPos.Set(INT_MAX);
  EXPECT_EQ(ListedSoundPositions(file), 5);
  // A negative count lists nothing instead of reaching a loop or an index.
  file.m_NoOfMeasPos.Set(-4);
  EXPECT_EQ(ListedSoundPositions(file), 0);
  // The arrays may grow to 5000, but the list stops at the limit for additional positions plus the
  // two landings.
  ASSERT_TRUE(ResizeSoundArrays(file, 5000));
  EXPECT_EQ(ListedSoundPositions(file), kMaxAdditionalSoundPositions + 2);
}

}  // namespace
