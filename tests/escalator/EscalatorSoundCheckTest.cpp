// Whether a campaign's sound data are complete, and the smallest level difference.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/UiTextsForTest.h"
#include "escalator/EscalatorSoundCheck.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

// Pins the verdict CheckEscalatorSound gives on a campaign's sound data and the smallest
// difference MinimumSoundLevelDifference finds. The files are built in memory: SetArray fills one
// per-position array, and FillSound turns a table row into a complete or deliberately incomplete
// file. A test then passes the travel direction and, where needed, overrides the position count.
// Texts are compared as ids such as #1347, so FillUiTextsWithIds has to run before a check whose
// texts are compared.
void SetArray(CTMLItemDoubleArrayEx& array, const std::vector<double>& values) {
  // The array gets its length first, because SetAt below writes to existing indexes.
  ASSERT_TRUE(array.SetSize(static_cast<int>(values.size())));
  for (int i = 0; i < static_cast<int>(values.size()); ++i) array.SetAt(i, values[static_cast<std::size_t>(i)]);
  // The valid flag is separate from the values. Arrays that FillSound skips never get here, which
  // is how a row without ISO levels is made.
  array.SetValid(true);
}

// Two positions with ambient 40 and ride-quality levels 40 + difference both ways.
struct SOUNDCASE {
  const char* name;
  // Below 0 the method is left unset in the file.
  int method;
  // 1 is down only, 2 is both ways; 7 is used as a direction the check doesn't know.
  int direction;
  double difference;     // of the ride-quality levels to the ambient level
  double missingUp;      // replaces RQup[1] (0: missing)
  double k2a;            // -1: not valid
  bool withIsoValues;
  bool complete;
  const char* classText;
  const char* problem;
};

void FillSound(CTMLFileEscalatorSound& sound, const SOUNDCASE& c) {
  if (c.method >= 0) sound.m_SoundLevelMethod.Set(c.method);
  sound.m_NoOfMeasPos.Set(2);
  SetArray(sound.m_AmbientArray, {40.0, 40.0});
  // missingUp is a whole level, not a difference, so a row with difference 7 gives 47 here to keep
  // both positions alike.
  SetArray(sound.m_RQupArray, {40.0 + c.difference, c.missingUp});
  SetArray(sound.m_RQdownArray, {40.0 + c.difference, 40.0 + c.difference});
  if (c.withIsoValues) {
    for (CTMLItemDoubleArrayEx* a : {&sound.m_ISO11201upArray, &sound.m_ISO11201downArray, &sound.m_ISO11205upArray,
                                     &sound.m_ISO11205downArray})
      SetArray(*a, {70.0, 70.0});
  }
  if (c.k2a >= 0.0) sound.m_IndicatorK2A.Set(c.k2a);
}

TEST(EscalatorSoundCheck, CompletenessFollowsMethodDirectionAndLevelDifference) {
  FillUiTextsWithIds();
  const char* missing = "#1347";
  // Neighbouring rows fix the limits. Under ISO 11201 without K2A a difference of 7 passes and 5
  // fails; K2A 1.5 lets 5 pass, while K2A 3 fails even at 7. ISO 11205 fails at 9 and passes at
  // 10.
  const SOUNDCASE cases[] = {
      {"method 0, both ways, all four values", 0, 2, 20.0, 60.0, -1, false, true, "#532", ""},
      {"method 0, both ways, an up level missing", 0, 2, 20.0, 0.0, -1, false, false, "#532", missing},
      {"method 0, down only, the up level is not needed", 0, 1, 20.0, 0.0, -1, false, true, "#532", ""},
      {"method 0, an unknown direction tests no position", 0, 7, 20.0, 0.0, -1, false, true, "#532", ""},
      {"no method", -1, 2, 20.0, 60.0, -1, true, false, "#532", missing},
      {"ISO 11201, difference 7, no K2A", 1, 2, 7.0, 47.0, -1, true, true, "#1349", ""},
      {"ISO 11201, difference 5, no K2A", 1, 2, 5.0, 45.0, -1, true, false, "#1349",
       "#1351-#1352"},
      {"ISO 11201, difference 5, K2A 1.5", 1, 2, 5.0, 45.0, 1.5, true, true, "#1349", ""},
      {"ISO 11201, K2A 3", 1, 2, 7.0, 47.0, 3.0, true, false, "#1349",
       "#1349-#1350"},
      {"ISO 11201 without its levels", 1, 2, 7.0, 47.0, -1, false, false, "#1349", missing},
      {"ISO 11205, difference 9", 2, 2, 9.0, 49.0, -1, true, false, "#1348",
       "#1348-#1350"},
      {"ISO 11205, difference 10", 2, 2, 10.0, 50.0, -1, true, true, "#1348", ""},
  };
  for (const SOUNDCASE& c : cases) {
    // A new file for each row, so that a method or K2A set by one row can't leak into a row that
    // leaves it unset.
    CTMLFileEscalatorSound sound;
    FillSound(sound, c);
    const ESCALATORSOUNDCHECK check = CheckEscalatorSound(sound, c.direction);
    EXPECT_EQ(check.complete, c.complete) << c.name;
    EXPECT_EQ(check.classText, QString::fromUtf8(c.classText)) << c.name;
    EXPECT_EQ(check.problemText, QString::fromUtf8(c.problem)) << c.name;
  }
}

TEST(EscalatorSoundCheck, FewerThanTwoPositionsAreIncomplete) {
  FillUiTextsWithIds();
  CTMLFileEscalatorSound sound;
  // Same data as the first, complete row of the table above, so only the position count can make
  // the check fail.
  FillSound(sound, {"", 0, 2, 20.0, 60.0, -1, false, true, "", ""});
  sound.m_NoOfMeasPos.Set(1);
  EXPECT_FALSE(CheckEscalatorSound(sound, 2).complete);
  sound.m_NoOfMeasPos.SetValid(false);
  EXPECT_FALSE(CheckEscalatorSound(sound, 2).complete);
}

TEST(EscalatorSoundCheck, AHugePositionCountStopsAtTheArraysItHolds) {
  FillUiTextsWithIds();
  CTMLFileEscalatorSound sound;
  // Levels, ISO values and the difference of 20 are all in order for method 1; what is wrong is
  // only the count set next.
  FillSound(sound, {"", 1, 2, 20.0, 60.0, -1, true, true, "", ""});
  sound.m_NoOfMeasPos.Set(INT_MAX);
  const ESCALATORSOUNDCHECK check = CheckEscalatorSound(sound, 2);
  EXPECT_FALSE(check.complete);
  EXPECT_EQ(check.problemText, "#1347");
  // Positions beyond every array differ by 0 − 0.
  EXPECT_EQ(MinimumSoundLevelDifference(sound, 1), 0.0);
}

TEST(EscalatorSoundCheck, MinimumLevelDifferenceOverPositionsAndDirections) {
  CTMLFileEscalatorSound sound;
  sound.m_NoOfMeasPos.Set(3);
  SetArray(sound.m_AmbientArray, {40.0, 42.0, 41.0});
  SetArray(sound.m_RQupArray, {55.0, 50.0, 60.0});
  SetArray(sound.m_RQdownArray, {54.0, 51.0, 47.5});
  // Up gives 15, 8 and 19, down gives 14, 9 and 47.5 - 41 = 6.5. The smallest lies in the down
  // direction, so down only and both ways agree.
  EXPECT_DOUBLE_EQ(MinimumSoundLevelDifference(sound, 1), 6.5);
  EXPECT_DOUBLE_EQ(MinimumSoundLevelDifference(sound, 2), 6.5);
  // Direction 0 compares no levels, so the marker for "no difference" comes back instead of a
  // number; zero positions below do the same.
  EXPECT_EQ(MinimumSoundLevelDifference(sound, 0), kNoSoundLevelDifference);
  sound.m_NoOfMeasPos.Set(0);
  EXPECT_EQ(MinimumSoundLevelDifference(sound, 1), kNoSoundLevelDifference);
}

}  // namespace
