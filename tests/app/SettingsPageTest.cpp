/*
 * Checks the settings page in both directions: what its grid shows for a given profile, and what
 * an edit stores in the profile and posts to the window. The table of expected items is indexed by
 * grid handle, so the bare handle numbers in the tests refer to its rows. Tests of what is shown
 * write the profile first and then build the page. Tests of edits change an item through the grid,
 * then read the profile back and compare the messages a recorder caught on the enclosing window.
 * The profile and the DPI scale are shared by the whole process, so the fixture resets both around
 * each test.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "app/CQuillonDlg.h"
#include "app/CSettingsDlg.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/NoTipOfDay.h"

using testsupport::CMessageRecorder;
using testsupport::RECORDEDMESSAGE;

namespace {

// Kind codes.
constexpr int kText = 2, kInt = 3, kDecimal = 4, kChoice = 5, kCheck = 6, kFile = 9, kColour = 11, kFont = 12;

// One row of the expected table; its position is the item's handle, so a row inserted in the
// middle shifts the handle numbers used throughout the tests. A negative number stands for an item
// shown as undefined.
struct EXPECTEDITEM {
  const char* section;
  const char* key;
  int kind;
  double number;  // index, integer, 0/1, COLORREF, decimal value, font size in points
  // The face name of a font, or the content of a text or file item. A null pointer differs from an
  // empty string here: it makes the first test expect UI text 449 instead of an empty field.
  const char* text = "";
};

// The settings as the profile holds them, item by item in handle order, with the defaults an
// empty profile shows.
const EXPECTEDITEM kItems[88] = {
    {"Language", "LanguageID", kChoice, 0},
    {"Units", "Acceleration", kChoice, 0},
    {"Units", "Jerk", kChoice, 0},
    {"Units", "Speed", kChoice, 0},
    {"Units", "Distance", kChoice, 0},
    {"Units", "Load", kChoice, 0},
    {"Units", "Pressure", kChoice, 0},
    {"Units", "Diameter", kChoice, 0},
    {"Units", "RopeDiameter", kChoice, 0},
    {"Units", "PistonArea", kChoice, 0},
    {"DataTransmission", "AutoDelete", kCheck, 0},  // 10
    {"Report", "LogoFileName", kFile, 0, ""},
    {"Report", "PrintISO18738Averages", kCheck, 0},
    {"Report", "Use10LPDataForReport", kChoice, 0},
    {"Report", "IgnoreStandardDeviation", kCheck, 0},
    {"Report", "PrintTensioninNADR", kCheck, 1},
    {"ChartingCtrl", "GridColor", kColour, 0xC0C0C0},
    {"TitleFont", "", kFont, 12, "Times New Roman"},
    {"TitleFont", "TextColor", kColour, 0},
    {"ChartingCtrl", "ZoomRectColor", kColour, 0},
    {"ChartingCtrl", "ShowLegend", kCheck, 1},  // 20
    {"LegendFont", "", kFont, 10, "Times New Roman"},
    {"Legend", "BackColor", kColour, 0xFFFFFF},
    {"LeftAxis", "ScrollBarEnable", kCheck, 1},
    {"LeftAxis", "LineColor", kColour, 0},
    {"LeftAxis", "TextColor", kColour, 0},
    {"LeftAxisFont", "", kFont, 10, "Times New Roman"},
    {"BottomAxis", "ScrollBarEnable", kCheck, 1},
    {"BottomAxis", "LineColor", kColour, 0},
    {"BottomAxis", "TextColor", kColour, 0},
    {"BottomAxisFont", "", kFont, 10, "Times New Roman"},  // 30
    {"RightAxis", "ScrollBarEnable", kCheck, 1},
    {"RightAxis", "LineColor", kColour, 0},
    {"RightAxis", "TextColor", kColour, 0},
    {"RightAxisFont", "", kFont, 10, "Times New Roman"},
    {"TopAxis", "ScrollBarEnable", kCheck, 1},
    {"TopAxis", "LineColor", kColour, 0},
    {"TopAxis", "TextColor", kColour, 0},
    {"TopAxisFont", "", kFont, 10, "Times New Roman"},
    {"LoadChart", "ColorCH1", kColour, 0xC07000},
    {"LoadChart", "ColorCH2", kColour, 0x0000C0},  // 40
    {"LoadChart", "ColorCH3", kColour, 0x00C0FF},
    {"LoadChart", "ColorCH4", kColour, 0x6600FF},
    {"LoadChart", "ColorCH5", kColour, 0x50B000},
    {"LoadChart", "ColorCH6", kColour, 0},
    {"LoadChart", "ColorCH7", kColour, 0xA03070},
    {"LoadChart", "ColorCH8", kColour, 0x50D092},
    {"LoadChart", "ColorCH9", kColour, 0xFFCC66},
    {"LoadChart", "ColorCH10", kColour, 0x00CCCC},
    {"LoadChart", "ColorCH11", kColour, 0x003399},
    {"LoadChart", "ColorCH12", kColour, 0xF0B000},  // 50
    {"LoadChart", "ChannelSum", kColour, 0},
    {"VR3Chart", "ChartColorAccAxisX", kColour, 2366701},
    {"VR3Chart", "ChartColorAccAxisY", kColour, 0x008000},
    {"VR3Chart", "ChartColorAccAxisZ", kColour, 0xA00000},
    {"VR3Chart", "ChartColorAccAxisZ2", kColour, 0x000080},
    {"VR3Chart", "ChartColorSpeed", kColour, 0xFF00FF},
    {"VR3Chart", "ChartColorDistance", kColour, 0x004080},
    {"VR3Chart", "ChartColorJerk", kColour, 0x0DA2F2},
    {"VR3Chart", "Scaling", kChoice, 1},
    {"VR3Chart", "ManualScalingX", kDecimal, 0.2},  // 60
    {"VR3Chart", "ManualScalingY", kDecimal, 0.2},
    {"VR3Chart", "ManualScalingZ", kDecimal, 0.2},
    {"VR3Chart", "EnableDistanceXY", kCheck, 0},
    {"SoundChart", "ChartColor", kColour, 0x808040},
    {"OnlineMeasurement", "RefreshRate", kInt, 50},
    {"OnlineMeasurement", "AxisLabel", kCheck, 0},
    // No Bluetooth port until the device search finds one: shown as undefined.
    {"Bluetooth", "VR3", kInt, -1},
    {"Bluetooth", "TAV12", kInt, -1},
    {"Bluetooth", "KL2", kInt, -1},
    {"Bluetooth", "DOV", kInt, -1},  // 70
    {"TAV12Tab", "Show", kChoice, 1},
    {"VR3Tab", "Show", kChoice, 1},
    {"NADRTab", "Show", kChoice, 1},
    {"PV12Tab", "Show", kChoice, 1},
    {"Vantori", "Use10LPData", kChoice, 0},
    {"Vantori", "MinFreqDistance", kDecimal, 0.0},
    {"Vantori", "MaxFreqFFT", kDecimal, 500.0},
    {"EStopAnalysis", "LPFilterFreq", kDecimal, 40.0},
    {"EStopAnalysis", "PeakLimit", kDecimal, 2.5},
    {"Ombr4", "Port", kInt, 1},  // 80
    {"Fenwyn", "Port", kInt, 1},
    {"FFTFreqAxis", "Max", kInt, 0},
    {"NADRreportEmail", "address", kText, 0, ""},
    {"NADRreportEmail", "subject", kText, 0, nullptr},  // the report's title, UI text 449
    {"NADRreportEmail", "addProjName", kCheck, 0},
    {"NADRreportEmail", "addProjSerial", kCheck, 0},
    {"NADRreportEmail", "addCPFfile", kCheck, 0},
};

// Copies the shown value and replaces only the index, so that ChangeItem gets a complete value
// whose other fields are as the grid had them. The item must exist, since the pointer is
// dereferenced unchecked.
GRIDVALUE WithIndex(const GRIDVALUE* item, int index) {
  GRIDVALUE value = *item;
  value.nValue = index;
  return value;
}

// Gives each test an empty profile and a DPI scale of 1.0, and leaves the same behind, so no test
// depends on which one ran before it.
class SettingsPage : public ::testing::Test {
protected:
  void SetUp() override {
    QSettings().clear();
    g_dDpiScale = 1.0;
  }
  void TearDown() override {
    QSettings().clear();
    g_dDpiScale = 1.0;
  }

  // A page inside a window, as in the main window: the window receives the page's messages.
  struct PAGEINWINDOW {
    // The order of the members matters: the window exists before the pane and the recorder that
    // refer to it, and the recorder, declared last, is destroyed before the window. Pane and page
    // are raw pointers because the window deletes them as its descendants.
    QWidget window;
    QWidget* pane = new QWidget(&window);
    CSettingsDlg* page = new CSettingsDlg(pane);
    CMessageRecorder recorder{&window};
  };

  // Picks a choice as the user does: a click on the value, then the choice in the list.
  static void Choose(CSettingsDlg& page, int handle, int index) {
    // No event loop runs between two picks, so widgets given to deleteLater would linger. They are
    // destroyed here, as findChild could otherwise return the combo box of an earlier edit instead
    // of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page.Grid().EditItem(handle);
    auto* combo = page.Grid().viewport()->findChild<QComboBox*>();
    // A failure here leaves only this helper; the calling test carries on and fails at its own
    // expectations.
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's pick, not for setCurrentIndex, so it is emitted by
    // hand. It also goes out when the index is already the current one.
    emit combo->activated(index);
  }
};

TEST_F(SettingsPage, EmptyProfileShowsTheDefaultsAndWritesNothing) {
  CSettingsDlg page;
  const CPropertyGrid& grid = page.Grid();
  // Both counts are asserted rather than expected, because the loop below indexes the table and
  // the records up to handle 87.
  ASSERT_EQ(grid.ItemCount(), 88);
  ASSERT_EQ(page.Items().size(), 88);
  EXPECT_EQ(grid.SectionOf(87), 21);
  EXPECT_EQ(page.ManualScalingItem(), 60);
  for (int handle = 0; handle < 88; ++handle) {
    const EXPECTEDITEM& e = kItems[handle];
    const GRIDITEM& record = page.Items()[handle];
    const GRIDVALUE* item = grid.FindItem(handle);
    ASSERT_NE(item, nullptr);
    SCOPED_TRACE(std::to_string(handle) + " " + e.section + "/" + e.key);
    EXPECT_EQ(record.hItem, handle);
    EXPECT_EQ(record.strSection, e.section);
    EXPECT_EQ(record.strKey, e.key);
    EXPECT_EQ(record.nKind, e.kind);
    // Only the Bluetooth ports, handles 67 to 70, have a negative number (-1) in the table; every
    // other item must be defined.
    EXPECT_EQ(item->bUndefined, e.number < 0);
    switch (e.kind) {
      case kChoice:
      case kInt:
        EXPECT_EQ(item->nValue, static_cast<int>(e.number));
        break;
      case kCheck:
        EXPECT_EQ(item->bValue, e.number != 0);
        break;
      case kColour:
        EXPECT_EQ(item->clrValue, static_cast<COLORREF>(e.number));
        break;
      case kDecimal:
        EXPECT_DOUBLE_EQ(item->dValue, e.number);
        break;
      case kFont:
        EXPECT_EQ(item->font.strFaceName, e.text);
        // Points become a pixel height at 96 dpi, negative as in a Windows LOGFONT: 12 points give
        // -16, and 10 points give -13 (13.33 rounded).
        EXPECT_EQ(item->font.nHeight, -MulDiv(static_cast<int>(e.number), 96, 72));
        break;
      default:
        // Text and file items both end up here.
        EXPECT_EQ(item->strValue, e.text ? QString::fromUtf8(e.text) : UiTextOfId(449));
        break;
    }
  }
  EXPECT_EQ(grid.FindItem(0)->choices.size(), 11);
  EXPECT_EQ(grid.FindItem(1)->choices, QStringList({"m/s²", "mg", "g", "Gal", "cm/s²", "ft/s²"}));
  EXPECT_EQ(grid.FindItem(5)->choices, QStringList({"kg", "kN", "lbs", "tn.sh.", "tn.l."}));
  EXPECT_EQ(grid.ItemFormat(60), "%.2f m/s²");
  EXPECT_EQ(grid.ItemText(67), UiTextOfId(263));
  EXPECT_EQ(grid.ItemFilter(11), "All Files (*.*)|*.*||");
  // Building the page must not write the defaults it shows into the profile.
  EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

// With an empty profile every item shows the value the program's readers of its key apply,
// so the page never shows a setting that is not in effect.
TEST_F(SettingsPage, EveryItemShowsTheValueTheReadersApply) {
  CSettingsDlg page;
  const CPropertyGrid& grid = page.Grid();
  ASSERT_EQ(page.Items().size(), 88);
  for (const GRIDITEM& record : page.Items()) {
    const GRIDVALUE* item = grid.FindItem(record.hItem);
    ASSERT_NE(item, nullptr);
    const QByteArray section = record.strSection.toLatin1();
    const QByteArray key = record.strKey.toLatin1();
    SCOPED_TRACE(section.toStdString() + "/" + key.toStdString());
    switch (record.nKind) {
      case kChoice:
        EXPECT_EQ(item->nValue, ReadSettingInt(section, key));
        break;
      case kInt:
        EXPECT_EQ(item->nValue, ReadSettingInt(section, key));
        EXPECT_EQ(item->bUndefined, ReadSettingInt(section, key) < 0);
        break;
      case kCheck:
        EXPECT_EQ(item->bValue, ReadSettingInt(section, key) != 0);
        break;
      case kColour:
        EXPECT_EQ(item->clrValue, static_cast<COLORREF>(ReadSettingInt(section, key)));
        break;
      case kDecimal:
        EXPECT_DOUBLE_EQ(item->dValue, SettingDefaultDecimal(section, key));
        break;
      case kFont:
        // A font item has no single value under its own key: face and size are two entries,
        // fntName and fntSizeV3, in the item's section.
        EXPECT_EQ(item->font.strFaceName, ReadSettingText(section, "fntName"));
        EXPECT_EQ(item->font.nHeight, -MulDiv(ReadSettingInt(section, "fntSizeV3"), 96, 72));
        break;
      default:
        EXPECT_EQ(item->strValue, ReadSettingText(section, key));
        break;
    }
  }
  // The keys whose readers once applied defaults of their own.
  EXPECT_EQ(grid.FindItem(10)->bValue, AutoDeleteAfterDownload());
  EXPECT_FALSE(AutoDeleteAfterDownload());
  EXPECT_EQ(grid.FindItem(11)->strValue, ReportLogoFileSetting());
  const char* ports[] = {"VR3", "TAV12", "KL2", "DOV"};
  // The names are in handle order, so 67 + k is the item of ports[k]; DOV, for example, is 70.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(BluetoothPortSetting(ports[k]), -1) << ports[k];
    EXPECT_TRUE(grid.FindItem(67 + k)->bUndefined) << ports[k];
  }
  EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST_F(SettingsPage, StoredValuesAreShownInTheirEncoding) {
  QSettings settings;
  // Decimals are stored as whole thousandths: 40000 is shown as 40.0, 2500 as 2.5, and 4007
  // further down as 4.007.
  settings.setValue("EStopAnalysis/LPFilterFreq", 40000);
  settings.setValue("EStopAnalysis/PeakLimit", 2500);
  settings.setValue("Units/Acceleration", 2);
  settings.setValue("VR3Chart/ManualScalingY", 4007);
  settings.setValue("TitleFont/fntSizeV3", 12);
  settings.setValue("TitleFont/fntName", "Courier New");
  settings.setValue("VR3Chart/ChartColorAccAxisX", 2366701);
  settings.setValue("DataTransmission/AutoDelete", 5);
  settings.setValue("Report/LogoFileName", "/data/logo.tif");
  settings.setValue("Language/LanguageID", 1);
  settings.sync();
  // Only the key names are compared at the end, which shows that building the page added or
  // removed none.
  const QStringList before = settings.allKeys();
  // Set before the page is built, as it enters the font height: 12 points at 96 * 1.25 = 120 dpi
  // are 12 * 120 / 72 = 20 pixels, hence the -20 below.
  g_dDpiScale = 1.25;

  CSettingsDlg page;
  const CPropertyGrid& grid = page.Grid();
  EXPECT_DOUBLE_EQ(grid.FindItem(78)->dValue, 40.0);
  EXPECT_EQ(grid.ItemText(78), "40 Hz");
  EXPECT_DOUBLE_EQ(grid.FindItem(79)->dValue, 2.5);
  EXPECT_EQ(grid.ItemText(79), CPropertyGrid::FormatNumber("%.1f g", 2.5));
  // The stored acceleration unit 2 is g, which gives the manual scaling three decimals; m/s² has
  // two and mg none.
  EXPECT_EQ(grid.ItemFormat(61), "%.3f g");
  EXPECT_DOUBLE_EQ(grid.FindItem(61)->dValue, 4.007);
  EXPECT_EQ(grid.FindItem(17)->font.strFaceName, "Courier New");
  EXPECT_EQ(grid.FindItem(17)->font.nHeight, -20);
  // The stored number is a COLORREF with red in the lowest byte: 2366701 is 0x241CED, so red is
  // 0xED (237), green 0x1C (28) and blue 0x24 (36).
  EXPECT_EQ(grid.FindItem(52)->clrValue, RGB(237, 28, 36));
  EXPECT_TRUE(grid.FindItem(10)->bValue);  // any non-zero value is ticked
  EXPECT_EQ(grid.FindItem(11)->strValue, "/data/logo.tif");
  EXPECT_EQ(grid.ItemText(0), "English");  // each language named in itself
  EXPECT_EQ(QSettings().allKeys(), before);
}

TEST_F(SettingsPage, SpeedUnitChangePostsNewAndOldBeforeStoring) {
  QSettings().setValue("Units/Speed", 2);
  PAGEINWINDOW w;
  Choose(*w.page, 3, 4);
  // The message carries the new index first and the old one second: 4 was picked while 2 was
  // stored.
  EXPECT_EQ(w.recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{0x802D, 4, 2}}));
  EXPECT_EQ(QSettings().value("Units/Speed").toInt(), 4);

  // From an empty profile, m/s (0) to km/h (4).
  QSettings().clear();
  w.recorder.Clear();
  // The grid still shows 4 from the first pick, yet the message expected below gives 0 as the old
  // index. The old value thus comes from the emptied profile, where the default 0 applies, and a
  // message is posted even though old and new are equal.
  Choose(*w.page, 3, 0);
  // The pick just made stored the key; removing it lets the next one start from a missing entry
  // again.
  QSettings().remove("Units/Speed");
  Choose(*w.page, 3, 4);
  EXPECT_EQ(w.recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{0x802D, 0, 0}, {0x802D, 4, 0}}));
}

TEST_F(SettingsPage, HidingAndShowingADeviceTabPostsTheChange) {
  PAGEINWINDOW w;
  Choose(*w.page, 71, 0);
  EXPECT_EQ(QSettings().value("TAV12Tab/Show").toInt(), 0);
  Choose(*w.page, 71, 1);
  EXPECT_EQ(QSettings().value("TAV12Tab/Show").toInt(), 1);
  Choose(*w.page, 74, 0);
  // Each of these tabs has its own message, 0x8066 for handle 71 and 0x8069 for handle 74. The
  // first pick on either reports 1 as the old index, the default of a missing key.
  EXPECT_EQ(w.recorder.Messages(),
            (std::vector<RECORDEDMESSAGE>{{0x8066, 0, 1}, {0x8066, 1, 0}, {0x8069, 0, 1}}));
}

TEST_F(SettingsPage, JerkPressurePistonAreaAndLanguagePostNothing) {
  PAGEINWINDOW w;
  const GRIDVALUE* jerk = w.page->Grid().FindItem(2);
  // ChangeItem is called directly, so these edits reach the page without the combo box that Choose
  // needs.
  w.page->Grid().ChangeItem(2, WithIndex(jerk, 2));
  w.page->Grid().ChangeItem(6, WithIndex(w.page->Grid().FindItem(6), 3));
  w.page->Grid().ChangeItem(9, WithIndex(w.page->Grid().FindItem(9), 1));
  w.page->Grid().ChangeItem(0, WithIndex(w.page->Grid().FindItem(0), 2));
  EXPECT_TRUE(w.recorder.Messages().empty());
  QSettings settings;
  EXPECT_EQ(settings.value("Units/Jerk").toInt(), 2);
  EXPECT_EQ(settings.value("Units/Pressure").toInt(), 3);
  EXPECT_EQ(settings.value("Units/PistonArea").toInt(), 1);
  EXPECT_EQ(settings.value("Language/LanguageID").toInt(), 2);
  // Exactly the four edited keys exist, so no edit stored anything besides its own item.
  EXPECT_EQ(settings.allKeys().size(), 4);
}

TEST_F(SettingsPage, ANewLanguageIsSaidToTakeEffectAtTheNextStart) {
  // The string table is read once at start-up: the page says so while the stored language
  // differs from the one in use, and says nothing once the user picks that one again.
  QSettings().setValue("Language/LanguageID", 1);
  PAGEINWINDOW w;
  // A child widget counts as visible only while its window is shown; without this the note would
  // be reported hidden whatever the page did.
  w.window.show();
  EXPECT_FALSE(w.page->LanguageNote().isVisible());
  Choose(*w.page, 0, 2);
  EXPECT_EQ(QSettings().value("Language/LanguageID").toInt(), 2);
  EXPECT_TRUE(w.page->LanguageNote().isVisible());
  EXPECT_EQ(w.page->LanguageNote().text(), UiTextOfId(1248));
  Choose(*w.page, 0, 1);
  EXPECT_FALSE(w.page->LanguageNote().isVisible());
}

TEST_F(SettingsPage, AccelerationUnitChangeRescalesTheShownManualScaling) {
  PAGEINWINDOW w;
  CPropertyGrid& grid = w.page->Grid();
  Choose(*w.page, 1, 1);  // m/s² to mg
  for (int handle : {60, 61, 62}) {
    // 0.2 m/s² is about 20.39 mg, and 20.0 is expected because mg is shown without decimals: the
    // value itself is rounded, not just its text.
    EXPECT_DOUBLE_EQ(grid.FindItem(handle)->dValue, 20.0);
    EXPECT_EQ(grid.ItemFormat(handle), "%.0f mg");
    EXPECT_EQ(grid.ItemText(handle), "20 mg");
  }
  // The rescaled value is stored too, in thousandths of the new unit: 20 mg as 20000.
  EXPECT_EQ(QSettings().value("VR3Chart/ManualScalingX").toInt(), 20000);
  EXPECT_EQ(QSettings().value("Units/Acceleration").toInt(), 1);

  Choose(*w.page, 1, 0);  // and back
  // 20 mg is about 0.196 m/s², which two decimals bring back to 0.2, stored as 200.
  EXPECT_DOUBLE_EQ(grid.FindItem(62)->dValue, 0.2);
  EXPECT_EQ(grid.ItemFormat(62), "%.2f m/s²");
  EXPECT_EQ(QSettings().value("VR3Chart/ManualScalingZ").toInt(), 200);
  // The page adapts its own items to the new acceleration unit; the window is told nothing.
  EXPECT_TRUE(w.recorder.Messages().empty());
}

TEST_F(SettingsPage, EditedDecimalIsStoredRounded) {
  QSettings().setValue("Units/Acceleration", 2);  // g, three decimals
  CSettingsDlg page;
  GRIDVALUE value = *page.Grid().FindItem(60);
  // In double arithmetic 4.007 * 1000 falls just below 4007, so cutting off the fraction instead
  // of rounding would store 4006.
  value.dValue = 4.007;
  page.Grid().ChangeItem(60, value);
  EXPECT_EQ(QSettings().value("VR3Chart/ManualScalingX").toInt(), 4007);
}

TEST_F(SettingsPage, MainWindowHoldsThePageAndReceivesItsMessages) {
  // Removes what an earlier run may have left in the documents folder, so the main window does not
  // start from old data.
  QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Quillon").removeRecursively();
  // Answers every message box with OK, so that none waits for a user while the main window is up.
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  testsupport::SwitchOffTipOfDay();
  {
    // The inner scope destroys the main window while the message box handler is still set, so a
    // box raised during its destruction is answered as well.
    CQuillonDlg dlg;
    CSettingsDlg* page = dlg.SettingsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), "SettingsPage");
    EXPECT_EQ(dlg.PaneContainer()->PaneOf(dlg.SettingsPageId()), dlg.LeftPane());
    // Attached only after the main window is built, so messages from its start-up are not recorded
    // and the list holds just those of the two picks.
    CMessageRecorder recorder(&dlg);
    Choose(*page, 72, 0);
    Choose(*page, 5, 2);
    // Hiding the tab of handle 72 reports 0 after 1, and the load unit going from kg (0) to lbs
    // (2) reports 2 after 0.
    EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{0x8067, 0, 1}, {0x8052, 2, 0}}));
  }
  SetMessageBoxHandler({});
}

}  // namespace
