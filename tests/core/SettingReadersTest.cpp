// Every key of the settings page reads as the one settings table gives it while the profile
// lacks it: the page shows that value, a reader naming the key gets it, and a reader of the
// profile that passes a default of its own gets it too (its default is not applied to a page
// key). Keys outside the page keep the default their reader gives.
#include <gtest/gtest.h>

#include <QSettings>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/SettingsTable.h"
#include "core/UiTextsForTest.h"
#include "platform/GridValue.h"

namespace {

// A default no page key has, planted by a reader that would apply its own.
constexpr int kPlantedNumber = 0x5EED;
const QString kPlantedText = QStringLiteral("planted default");

class SettingReaders : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());
    QSettings().clear();
  }
  void TearDown() override { QSettings().clear(); }
};

TEST_F(SettingReaders, AFreshProfileGivesEveryReaderThePagesValue) {
  const SETTINGSTABLE table = BuildSettingsTable(ManualScalingFormat(0));
  ASSERT_EQ(table.items.size(), kSettingItemCount);
  for (const SETTINGDEF& d : table.items) {
    const QByteArray section = d.strSection.toLatin1(), key = d.strKey.toLatin1();
    const std::string where = d.strSection.toStdString() + "/" + d.strKey.toStdString();
    switch (d.nKind) {
      case IT_FONT:  // two keys in a section of its own
        EXPECT_EQ(GetProfileString(d.strSection, QStringLiteral("fntName"), kPlantedText), d.strDefault) << where;
        EXPECT_EQ(ReadSettingText(section.constData(), "fntName"), d.strDefault) << where;
        EXPECT_EQ(GetProfileInt(d.strSection, QStringLiteral("fntSizeV3"), kPlantedNumber), d.nDefault) << where;
        EXPECT_EQ(ReadSettingInt(section.constData(), "fntSizeV3"), d.nDefault) << where;
        break;
      case IT_TEXT:
      case IT_FILE:
        EXPECT_EQ(GetProfileString(d.strSection, d.strKey, kPlantedText), d.strDefault) << where;
        EXPECT_EQ(ReadSettingText(section.constData(), key.constData()), d.strDefault) << where;
        break;
      case IT_DOUBLE:  // stored as the value × 1000
        EXPECT_EQ(GetProfileInt(d.strSection, d.strKey, kPlantedNumber), DecimalToProfile(d.dDefault)) << where;
        EXPECT_DOUBLE_EQ(ReadSettingDecimal(section.constData(), key.constData()), d.dDefault) << where;
        break;
      default:  // integers, choices, check boxes, colours, ports
        EXPECT_EQ(GetProfileInt(d.strSection, d.strKey, kPlantedNumber), d.nDefault) << where;
        EXPECT_EQ(ReadSettingInt(section.constData(), key.constData()), d.nDefault) << where;
        break;
    }
  }
}

TEST_F(SettingReaders, StoredValuesAreReadAsStoredAndOtherKeysKeepTheirReadersDefault) {
  WriteProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorDistance"), 0x123456);
  EXPECT_EQ(GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorDistance"), 7), 0x123456);
  EXPECT_EQ(ReadSettingInt("VR3Chart", "ChartColorDistance"), 0x123456);
  WriteProfileInt(QStringLiteral("EStopAnalysis"), QStringLiteral("PeakLimit"), 3250);
  EXPECT_DOUBLE_EQ(ReadSettingDecimal("EStopAnalysis", "PeakLimit"), 3.25);
  WriteProfileString(QStringLiteral("NADRreportEmail"), QStringLiteral("address"), QStringLiteral("lift@example.org"));
  EXPECT_EQ(ReadSettingText("NADRreportEmail", "address"), QStringLiteral("lift@example.org"));
  // A page key that holds no number reads as the table's value, not the reader's.
  WriteProfileString(QStringLiteral("Units"), QStringLiteral("Load"), QStringLiteral("heavy"));
  EXPECT_EQ(GetProfileInt(QStringLiteral("Units"), QStringLiteral("Load"), 4), 0);

  // Keys outside the page: a line width, a newsletter address, an integer key read as text.
  EXPECT_EQ(GetProfileInt(QStringLiteral("VR3Chart"), QStringLiteral("LineWidth"), 3), 3);
  EXPECT_EQ(GetProfileString(QStringLiteral("TipOfDay"), QStringLiteral("NewsletterForm"), kPlantedText), kPlantedText);
  EXPECT_EQ(GetProfileString(QStringLiteral("VR3Chart"), QStringLiteral("ChartColorJerk"), kPlantedText), kPlantedText);
  EXPECT_EQ(ReadSettingInt("VR3Chart", "LineWidth"), 0);
}

}  // namespace
