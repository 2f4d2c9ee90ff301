/*
 * Checks what a changed setting does to the profile and which follow-up it asks for. The fixture
 * builds the item list from the settings table and empties QSettings around each test; a change
 * then passes through ActOnSettingChange, which returns a message to post or rescaled values, and
 * through WriteSettingItem, which stores the new value in its kind's encoding. The tests then read
 * the raw profile keys back. Handles are positions in the table, so the constants below must move
 * with its order.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include <climits>
#include <cmath>
#include <limits>

#include "core/Profile.h"
#include "core/SettingsChange.h"
#include "core/SettingsTable.h"

namespace {

// Item handles of the settings table, written out.
constexpr int kLanguage = 0, kAcceleration = 1, kJerk = 2, kSpeed = 3, kDistance = 4, kLoad = 5, kPressure = 6,
              kDiameter = 7, kRopeDiameter = 8, kPistonArea = 9, kAutoDelete = 10, kLogo = 11, kTitleFont = 17,
              kAxisX = 52, kScaling = 59, kScalingX = 60, kRefreshRate = 65, kTavTab = 71, kVr3Tab = 72,
              kNadrTab = 73, kPv12Tab = 74, kPeakLimit = 79, kAddress = 83;

// An absent key comes back as an invalid QVariant, whose toInt() is 0, so tests that need a key to
// be missing ask contains() instead.
QVariant Stored(const char* key) { return QSettings().value(QString::fromLatin1(key)); }

GRIDVALUE Value(int type) {
  GRIDVALUE v;
  v.nType = type;
  return v;
}

// The index is not checked against the list, which lets a test build a choice past the end, such
// as index 2 of two texts.
GRIDVALUE Combo(int index, QStringList choices = {"a", "b", "c", "d", "e", "f"}) {
  GRIDVALUE v;
  v.nType = IT_COMBO;
  v.nValue = index;
  v.choices = std::move(choices);
  return v;
}

class SettingsChange : public ::testing::Test {
protected:
  // The loop index becomes the item's handle, which is what ties kSpeed = 3 or kPeakLimit = 79 to
  // their rows.
  void SetUp() override {
    QSettings().clear();
    const SETTINGSTABLE table = BuildSettingsTable(ManualScalingFormat(0));
    for (qsizetype i = 0; i < table.items.size(); ++i) {
      const SETTINGDEF& d = table.items[i];
      items.append(GRIDITEM{static_cast<int>(i), d.strSection, d.strKey, d.nKind});
    }
    manualScalingItem = table.nManualScalingItem;
  }
  void TearDown() override { QSettings().clear(); }

  // What the page does with a change: the actions, then the write.
  SETTINGACTION Change(int handle, const GRIDVALUE& value) {
    // The action must come before the write because it reads the old value from the profile. With
    // speed stored as 2 and 5 chosen, the message carries 2 as the old value; after the write it
    // would find 5.
    SETTINGACTION action = ActOnSettingChange(items, handle, &value, manualScalingItem);
    WriteSettingItem(items, handle, &value, 1.0);
    return action;
  }

  QList<GRIDITEM> items;
  int manualScalingItem = -1;
};

// Handles run from 0 to 87 and sections from 0 to 21, so the last item belongs to the last
// section, and 88 is the first unknown handle.
TEST_F(SettingsChange, TableHasItsItemsSectionsAndScalingItem) {
  const SETTINGSTABLE table = BuildSettingsTable(QString());
  EXPECT_EQ(table.items.size(), 88);
  EXPECT_EQ(table.sections.size(), 22);
  EXPECT_EQ(table.nManualScalingItem, 60);
  EXPECT_EQ(table.items.back().nSection, 21);
}

// In binary, 1.005 × 1000 comes out just below 1005, so truncation would store 1004. Rounding also
// turns 0.0014 (1.4 thousandths) into 1. Values beyond the int range stop at its limits, and NaN
// becomes 0.
TEST_F(SettingsChange, DecimalsAreStoredAsThousandthsRoundedNotTruncated) {
  const struct {
    double value;
    int stored;
  } cases[] = {
      {4.007, 4007}, {0.2, 200},  {2.5, 2500}, {1.005, 1005}, {0.0, 0}, {500.0, 500000},
      {0.0014, 1},   {1e12, INT_MAX}, {-1e12, INT_MIN}, {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalToProfile(c.value), c.stored) << c.value;
  EXPECT_DOUBLE_EQ(DecimalFromProfile(40000), 40.0);
  EXPECT_DOUBLE_EQ(DecimalFromProfile(2500), 2.5);
}

// A height is minus the points × 96 / 72 × scale, rounded: 12 points at 1.25 give −20, and 10
// points at 1.0 give −13 from 13.33. The way back divides by the same factor.
TEST_F(SettingsChange, FontSizesConvertAtTheDisplayScale) {
  EXPECT_EQ(FontHeightForProfile(12, 1.25), -20);
  EXPECT_EQ(FontHeightForProfile(12, 1.0), -16);
  EXPECT_EQ(FontHeightForProfile(10, 1.0), -13);
  EXPECT_EQ(FontPointsForProfile(-16, 1.0), 12);
  EXPECT_EQ(FontPointsForProfile(-20, 1.25), 12);
  EXPECT_EQ(FontPointsForProfile(15, 1.0), 15);  // a positive height as it stands
}

// Keys outside the settings page (a chart's line width, the newsletter form's address) take the
// default their reader gives; the page's own keys take the settings table's (SettingReaders).
TEST_F(SettingsChange, ProfileReadsOfOtherKeysApplyTheirDefaults) {
  EXPECT_EQ(GetProfileInt("VR3Chart", "LineWidth", 3), 3);
  // Text that is no number counts as missing for an integer read, so the reader's default 3
  // applies again.
  QSettings().setValue("VR3Chart/LineWidth", "wide");
  EXPECT_EQ(GetProfileInt("VR3Chart", "LineWidth", 3), 3);
  QSettings().setValue("VR3Chart/LineWidth", 5);
  EXPECT_EQ(GetProfileInt("VR3Chart", "LineWidth", 3), 5);
  EXPECT_EQ(GetProfileString("TipOfDay", "NewsletterForm", "form.html"), "form.html");
}

TEST_F(SettingsChange, EachKindWritesItsEncoding) {
  GRIDVALUE colour = Value(IT_COLOR), decimal = Value(IT_DOUBLE), check = Value(IT_BOOLEAN),
            number = Value(IT_INTEGER), text = Value(IT_STRING), file = Value(IT_FILE), font = Value(IT_FONT);
  // The colour is stored as one integer with red in the lowest byte: 237 + 28 × 256 + 36 × 65536 =
  // 2366701.
  colour.clrValue = RGB(237, 28, 36);
  decimal.dValue = 4.007;
  check.bValue = true;
  number.nValue = 60;
  text.strValue = "service@example.org";
  file.strValue = "/data/logo, new.png";
  font.font = GRIDFONT{"Arial", -16};

  EXPECT_TRUE(WriteSettingItem(items, kAxisX, &colour, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kPeakLimit, &decimal, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kAutoDelete, &check, 1.0));
  // A setting that is itself a choice stores the index, here 3, and not the chosen text.
  const GRIDVALUE language = Combo(3);
  EXPECT_TRUE(WriteSettingItem(items, kLanguage, &language, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kRefreshRate, &number, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kAddress, &text, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kLogo, &file, 1.0));
  EXPECT_TRUE(WriteSettingItem(items, kTitleFont, &font, 1.0));

  EXPECT_EQ(Stored("VR3Chart/ChartColorAccAxisX").toInt(), 2366701);
  EXPECT_EQ(Stored("EStopAnalysis/PeakLimit").toInt(), 4007);
  EXPECT_EQ(Stored("DataTransmission/AutoDelete").toInt(), 1);
  EXPECT_EQ(Stored("Language/LanguageID").toInt(), 3);
  EXPECT_EQ(Stored("OnlineMeasurement/RefreshRate").toInt(), 60);
  EXPECT_EQ(Stored("NADRreportEmail/address").toString(), "service@example.org");
  EXPECT_EQ(Stored("Report/LogoFileName").toString(), "/data/logo, new.png");
  EXPECT_EQ(Stored("TitleFont/fntSizeV3").toInt(), 12);
  EXPECT_EQ(Stored("TitleFont/fntName").toString(), "Arial");

  // A 12-point font at a display scale of 1.25 is held as −20 and stored as 12 again.
  font.font = GRIDFONT{"Courier New", FontHeightForProfile(12, 1.25)};
  EXPECT_EQ(font.font.nHeight, -20);
  EXPECT_TRUE(WriteSettingItem(items, kTitleFont, &font, 1.25));
  EXPECT_EQ(Stored("TitleFont/fntSizeV3").toInt(), 12);
}

// The colour and the font carry real values as well as the undefined flag, which shows that the
// flag outweighs the value.
TEST_F(SettingsChange, MissingUndefinedOrMistypedItemsWriteTheFallback) {
  GRIDVALUE colour = Value(IT_COLOR), number = Value(IT_INTEGER), font = Value(IT_FONT);
  colour.clrValue = RGB(1, 2, 3);
  colour.bUndefined = true;
  number.nValue = 1;
  font.font = GRIDFONT{"Arial", -16};
  font.bUndefined = true;

  EXPECT_TRUE(WriteSettingItem(items, kAxisX, &colour, 1.0));
  EXPECT_EQ(Stored("VR3Chart/ChartColorAccAxisX").toInt(), 16777215);  // white
  EXPECT_TRUE(WriteSettingItem(items, kPeakLimit, nullptr, 1.0));
  EXPECT_EQ(Stored("EStopAnalysis/PeakLimit").toInt(), 0);
  EXPECT_TRUE(WriteSettingItem(items, kAutoDelete, &number, 1.0));  // an integer where a check box belongs
  EXPECT_EQ(Stored("DataTransmission/AutoDelete").toInt(), 0);
  // A text setting shown as a choice stores the chosen text; an index past the list nothing.
  const GRIDVALUE second = Combo(1, {"x", "y"});
  const GRIDVALUE past = Combo(2, {"x", "y"});
  EXPECT_TRUE(WriteSettingItem(items, kAddress, &second, 1.0));
  EXPECT_EQ(Stored("NADRreportEmail/address").toString(), "y");
  EXPECT_TRUE(WriteSettingItem(items, kAddress, &past, 1.0));
  EXPECT_EQ(Stored("NADRreportEmail/address").toString(), "");

  // An undefined font and an unknown handle write nothing.
  EXPECT_FALSE(WriteSettingItem(items, kTitleFont, &font, 1.0));
  // 88 is one past the last handle and −1 lies before the first; both must be refused before the
  // item list is indexed.
  EXPECT_FALSE(WriteSettingItem(items, 88, &number, 1.0));
  EXPECT_FALSE(WriteSettingItem(items, -1, &number, 1.0));
  // A refused font leaves both of its keys untouched, so neither a size nor a name is stored
  // alone.
  EXPECT_FALSE(QSettings().contains("TitleFont/fntSizeV3"));
  EXPECT_FALSE(QSettings().contains("TitleFont/fntName"));
}

// The old unit comes from the profile, and each step relies on the unit the step before it stored.
// The empty profile stands for m/s², and 0.2 × 101.97 = 20.39 is rounded to the 20 that the new
// format shows, then stored as 20000.
TEST_F(SettingsChange, AccelerationUnitRescalesTheManualScalingThereAndBack) {
  // m/s² to mg: 0.2 m/s² is about 20.39 mg, shown without decimals.
  SETTINGACTION action = Change(kAcceleration, Combo(1));
  ASSERT_TRUE(action.scaling.has_value());
  EXPECT_FALSE(action.post.has_value());
  // The three values belong to consecutive items from this handle on, in the order X, Y, Z.
  EXPECT_EQ(action.scaling->nFirstItem, kScalingX);
  EXPECT_EQ(action.scaling->strFormat, "%.0f mg");
  for (const char* key : {"VR3Chart/ManualScalingX", "VR3Chart/ManualScalingY", "VR3Chart/ManualScalingZ"}) {
    EXPECT_EQ(Stored(key).toInt(), 20000) << key;
  }
  for (double v : action.scaling->values) EXPECT_DOUBLE_EQ(v, 20.0);
  EXPECT_EQ(Stored("Units/Acceleration").toInt(), 1);

  // And back: 20 mg is about 0.196 m/s², rounded to two decimals.
  action = Change(kAcceleration, Combo(0));
  // The conversion starts from the rounded 20 mg, not from 20.39: 20 × 0.00980665 = 0.196, which
  // two decimals bring back to 0.20, stored as 200.
  ASSERT_TRUE(action.scaling.has_value());
  EXPECT_EQ(action.scaling->strFormat, "%.2f m/s²");
  EXPECT_EQ(Stored("VR3Chart/ManualScalingX").toInt(), 200);
  EXPECT_EQ(Stored("VR3Chart/ManualScalingZ").toInt(), 200);
  for (double v : action.scaling->values) EXPECT_DOUBLE_EQ(v, 0.2);

  // m/s² to g keeps three decimals: 4.007 g is stored as 4007, not 4006.
  QSettings().setValue("VR3Chart/ManualScalingY", 39295);  // 39.295 m/s²
  // 39.295 / 9.80665 = 4.00697, rounded to 4.007. X still holds 0.2 m/s², which becomes 0.020 g
  // and is stored as 20.
  action = Change(kAcceleration, Combo(2));
  EXPECT_EQ(action.scaling->strFormat, "%.3f g");
  EXPECT_DOUBLE_EQ(action.scaling->values[1], 4.007);
  EXPECT_EQ(Stored("VR3Chart/ManualScalingY").toInt(), 4007);
  EXPECT_EQ(Stored("VR3Chart/ManualScalingX").toInt(), 20);
}

// The message carries the new index in wParam and the old one in lParam. For a key never stored,
// the old value is the setting's default: 0 for the units, 1 for the tabs, so hiding a tab in a
// fresh profile posts 0 and 1.
TEST_F(SettingsChange, UnitAndTabChangesPostTheNewAndTheStoredValue) {
  const struct {
    int handle;
    const char* key;
    int stored;  // -1: never stored
    int chosen;
    unsigned message;
    LPARAM old;
  } cases[] = {
      {kSpeed, "Units/Speed", -1, 4, 0x802D, 0},
      {kSpeed, "Units/Speed", 2, 5, 0x802D, 2},
      {kDistance, "Units/Distance", 3, 1, 0x8054, 3},
      {kLoad, "Units/Load", -1, 2, 0x8052, 0},
      {kDiameter, "Units/Diameter", 1, 0, 0x8055, 1},
      {kRopeDiameter, "Units/RopeDiameter", -1, 1, 0x805C, 0},
      {kTavTab, "TAV12Tab/Show", -1, 0, 0x8066, 1},
      {kTavTab, "TAV12Tab/Show", 0, 1, 0x8066, 0},
      {kVr3Tab, "VR3Tab/Show", -1, 0, 0x8067, 1},
      {kNadrTab, "NADRTab/Show", 1, 0, 0x8068, 1},
      {kPv12Tab, "PV12Tab/Show", 0, 1, 0x8069, 0},
  };
  for (const auto& c : cases) {
    // Emptying the profile for each row keeps "never stored" true whatever an earlier row wrote to
    // the same key.
    QSettings().clear();
    if (c.stored >= 0) QSettings().setValue(c.key, c.stored);
    const SETTINGACTION action = Change(c.handle, Combo(c.chosen));
    // The assertion ends the test here, before the lines below would dereference an empty
    // optional.
    ASSERT_TRUE(action.post.has_value()) << c.key;
    EXPECT_EQ(action.post->nMessage, c.message) << c.key;
    EXPECT_EQ(action.post->wParam, static_cast<WPARAM>(c.chosen)) << c.key;
    EXPECT_EQ(action.post->lParam, c.old) << c.key;
    EXPECT_FALSE(action.scaling.has_value());
    EXPECT_EQ(Stored(c.key).toInt(), c.chosen) << c.key;
  }
}

TEST_F(SettingsChange, OtherItemsAreOnlyWritten) {
  const struct {
    int handle;
    const char* key;
  } cases[] = {
      {kLanguage, "Language/LanguageID"}, {kJerk, "Units/Jerk"},       {kPressure, "Units/Pressure"},
      {kPistonArea, "Units/PistonArea"},  {kScaling, "VR3Chart/Scaling"},
  };
  for (const auto& c : cases) {
    const SETTINGACTION action = Change(c.handle, Combo(2));
    EXPECT_FALSE(action.post.has_value()) << c.key;
    EXPECT_FALSE(action.scaling.has_value()) << c.key;
    EXPECT_EQ(Stored(c.key).toInt(), 2) << c.key;
  }
  // Choosing another scaling mode must not write the manual scaling values, which only the
  // acceleration unit rescales.
  EXPECT_FALSE(QSettings().contains("VR3Chart/ManualScalingX"));
}

}  // namespace
