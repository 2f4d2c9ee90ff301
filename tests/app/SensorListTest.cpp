/*
 * Checks the list dialog that shows the global sensor registry, from its cell texts, groups and
 * row colours to the toggling of warnings, its tab in the main window and its layout. A test first
 * fills g_arrSensors, or stores a sensor table for the main window to start with, and then builds
 * the dialog. Each row keeps its registry index as item data, which ties ticks and colours to the
 * right sensor even after sorting. Requests to open or close a tab are posted, so the tests run
 * the event loop before they look at the result. The registry, the settings and the UI texts
 * outlive a single test, and the fixture resets them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>

#include <memory>
#include <vector>

#include "core/UiTextsForTest.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "app/CMySensorsDlg.h"
#include "app/CQuillonDlg.h"
#include "core/SensorRegistry.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "SensorTableForStart.h"
#include "support/NoTipOfDay.h"
#include "core/PrintfNumber.h"

namespace {
// Message values, written out.
constexpr unsigned kTabClose = 0x8017;
// The answer of a view to its host after kTabClose; it carries the same two parameters as the
// request.
constexpr unsigned kTabClosed = 0x8018;
constexpr unsigned kOpenMySensors = 0x8057;

// Orange marks 0 weeks up to and including the warning period, red a negative number of weeks,
// black more weeks than the period.
const QColor kOrange(255, 128, 0);
const QColor kRed(237, 28, 36);
const QColor kBlack(0, 0, 0);

// The serial is given with twelve digits, of which the list shows the last eight: "003612345678"
// appears as "12345678". Without `calib` the date is invalid and its cell stays empty.
SENSORREPORTITEM Sensor(const QString& serial, int type, int weeks, bool warn, QDateTime calib = {}) {
  SENSORREPORTITEM item;
  item.serial = serial;
  item.type = type;
  item.weeksTillCalib = weeks;
  item.bWarn = warn;
  item.calibDate = calib;
  item.version = QStringLiteral("2.00");
  return item;
}

// The window the tab lives in: records the answers of its views.
class CTabHost : public QWidget {
public:
  std::vector<std::pair<WPARAM, LPARAM>> closed;
  LRESULT OnTabClosed(WPARAM wParam, LPARAM lParam) {
    closed.emplace_back(wParam, lParam);
    return 0;
  }

private:
  CMessageMap m_map{this, {{kTabClosed, &CTabHost::OnTabClosed}}};
};

// SetUp replaces the UI texts by their ids, so that an expected "#460" names the text with id 460
// whatever the language.
class SensorList : public ::testing::Test {
protected:
  void SetUp() override {
    FillUiTextsWithIds();
    // Removes the whole settings group, so that each test starts with the default warning period
    // of 4 weeks.
    QSettings().remove("SensorHandling");
    g_arrSensors.RemoveAll();
  }
  void TearDown() override {
    g_arrSensors.RemoveAll();
    QSettings().remove("SensorHandling");
  }
  static void SetSensors(const std::vector<SENSORREPORTITEM>& sensors) {
    // Replaces the whole registry content; a dialog built afterwards shows exactly these entries,
    // in this order.
    g_arrSensors.WithEntries([&](std::vector<SENSORREPORTITEM>& entries) { entries = sensors; });
  }
  // Reads the registry and not the list; `i` is a registry index, which differs from the row
  // number once the list is sorted.
  static bool Warn(int i) { return g_arrSensors.GetAt(i)->bWarn; }
  // The row that shows registry entry i.
  static int RowOf(CListCtrl_Category_Groups& list, int i) {
    // Searches by item data, because that moves along with its row when the list is sorted. The
    // result is -1 when no row shows the entry.
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (list.GetItemData(row) == i) return row;
    return -1;
  }
};
}  // namespace

TEST_F(SensorList, ShowsEverySensorGroupedByDeviceKind) {
  SetSensors({
      Sensor("003612345678", 1, 10, true, QDateTime(QDate(2026, 3, 4), QTime(10, 0))),  // acceleration
      Sensor("000712345678", 5, 1, false),   // load sensor
      Sensor("011612345678", 11, -1, true),  // pressure sensor
      Sensor("010312345678", 4, 999, false),  // evaluation unit
      Sensor("003712345678", 2, 0, false),   // acceleration
      Sensor("000012345678", 13, 2, false),  // no group text
  });
  CMySensorsDlg dlg;
  CListCtrl_Category_Groups& list = *dlg.List();
  EXPECT_EQ(dlg.WarningButton()->text(), "#460");
  const QStringList headers{"#123", "#166", "#158", "#356", "#167", "#456", "#457"};
  ASSERT_EQ(list.GetColumnCount(), 7);
  for (int column = 0; column < 7; ++column) EXPECT_EQ(list.GetColumnHeading(column), headers[column]);
  EXPECT_TRUE(list.HasCheckBoxes());

  // Rows in registry order.
  ASSERT_EQ(list.GetItemCount(), 6);
  struct ROW {
    const char* group;
    const char* serial;
    const char* warn;
    const char* weeks;
  };
  // Types 1 and 2 share the group text #270, and type 13 has an empty one. The unit is #459 for 1
  // and -1 weeks but #458 for 0, 2, 10 and 999, so the sign plays no part in choosing it.
  const ROW rows[] = {
      {"#270", "12345678", "#259", "10 #458"}, {"#467", "12345678", "#260", "1 #459"},
      {"#466", "12345678", "#259", "-1 #459"}, {"#465", "12345678", "#260", "999 #458"},
      {"#270", "12345678", "#260", "0 #458"},  {"", "12345678", "#260", "2 #458"},
  };
  for (int row = 0; row < 6; ++row) {
    EXPECT_EQ(list.GetItemData(row), row);
    EXPECT_EQ(list.GetItemText(row, 0), rows[row].group) << row;
    EXPECT_EQ(list.GetItemText(row, 2), rows[row].serial) << row;
    EXPECT_EQ(list.GetItemText(row, 3), "2.00") << row;
    EXPECT_EQ(list.GetItemText(row, 5), rows[row].warn) << row;
    EXPECT_EQ(list.GetItemText(row, 6), rows[row].weeks) << row;
  }
  EXPECT_EQ(list.GetItemText(0, 1), GetSensorModelName(g_arrSensors, 0));
  EXPECT_EQ(list.GetItemText(0, 4), UiDateText(QDate(2026, 3, 4)));
  EXPECT_EQ(list.GetItemText(1, 4), "");  // no calibration date

  // Grouped by the device column, groups in order of first appearance.
  ASSERT_TRUE(list.IsGroupViewEnabled());
  std::vector<QString> groups;
  for (int id : list.GetGroupIds()) groups.push_back(list.GetGroupHeader(id));
  EXPECT_EQ(groups, (std::vector<QString>{"#270", "#467", "#466", "#465", ""}));
  // Group 0 is the first one to appear, #270. It holds registry entries 0 and 4 although other
  // devices stand between them, so six rows make five groups.
  EXPECT_EQ(list.GetGroupRows(0), (std::vector<int>{0, 4}));
}

TEST_F(SensorList, EmptyRegistryShowsAnEmptyListWithoutGroups) {
  CMySensorsDlg dlg;
  EXPECT_EQ(dlg.List()->GetItemCount(), 0);
  EXPECT_FALSE(dlg.List()->IsGroupViewEnabled());
  EXPECT_EQ(dlg.List()->GetGroupCount(), 0);
}

TEST_F(SensorList, RowColourFollowsTheWeeksAndTheWarningPeriod) {
  SetSensors({Sensor("003600000001", 1, 8, true), Sensor("003600000002", 1, 9, true),
              Sensor("003600000003", 1, -1, true), Sensor("003600000004", 1, 0, true),
              Sensor("003600000005", 1, 999, true), Sensor("003600000006", 1, 4, true)});
  CMySensorsDlg dlg;
  CListCtrl_Category_Groups& list = *dlg.List();

  // Set after the dialog was built, yet it counts, since the period is read when a colour is asked
  // for. With 8, a sensor with 8 weeks left is still orange and one with 9 is black.
  QSettings().setValue("SensorHandling/CalibWarningWeeks", 8);
  const QColor withEight[] = {kOrange, kBlack, kRed, kOrange, kBlack, kOrange};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(list.GetRowTextColor(row), withEight[row]) << row;

  // Without the setting the period is 4 weeks, read again at every paint.
  QSettings().remove("SensorHandling/CalibWarningWeeks");
  // Only the first row changes: its 8 weeks now exceed the period of 4, while the last row with
  // exactly 4 weeks stays orange.
  const QColor withFour[] = {kBlack, kBlack, kRed, kOrange, kBlack, kOrange};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(list.GetRowTextColor(row), withFour[row]) << row;
}

TEST_F(SensorList, WarningButtonTogglesTheTickedSensorsAndTwiceRestoresThem) {
  SENSORREPORTITEM unsaved = Sensor("000700000003", 5, 3, true);
  // The warning of such a sensor has to toggle in the registry just like that of a stored one.
  unsaved.sensorID = -1;  // not stored in the database yet
  SetSensors({Sensor("003600000001", 1, 3, true), Sensor("003600000002", 1, 3, false), unsaved});
  CMySensorsDlg dlg;
  CListCtrl_Category_Groups& list = *dlg.List();
  list.SetCheck(1, true);
  list.SetCheck(2, true);

  // Each ticked sensor is inverted by itself, not set to one common value: entry 1 goes from false
  // to true and entry 2 from true to false.
  dlg.WarningButton()->click();
  EXPECT_TRUE(Warn(0));  // not ticked
  EXPECT_TRUE(Warn(1));
  EXPECT_FALSE(Warn(2));
  EXPECT_EQ(list.GetItemText(1, 5), "#259");
  EXPECT_EQ(list.GetItemText(2, 5), "#260");
  EXPECT_TRUE(list.GetCheck(1));  // the ticks stay
  EXPECT_TRUE(list.GetCheck(2));

  // Works on the same two sensors without ticking again, because the first click kept the ticks.
  dlg.WarningButton()->click();
  EXPECT_TRUE(Warn(0));
  EXPECT_FALSE(Warn(1));
  EXPECT_TRUE(Warn(2));
  EXPECT_EQ(list.GetItemText(1, 5), "#260");
  EXPECT_EQ(list.GetItemText(2, 5), "#259");
}

TEST_F(SensorList, SortedRowsStillToggleAndColourTheirOwnSensor) {
  SetSensors({Sensor("003600000001", 1, -3, false), Sensor("003600000002", 1, 20, false),
              Sensor("003600000003", 1, 2, false)});
  CMySensorsDlg dlg;
  CListCtrl_Category_Groups& list = *dlg.List();
  list.SortByColumn(CMySensorsDlg::kColSerial, false);  // rows now 3, 2, 1
  ASSERT_EQ(list.GetItemText(0, 2), "00000003");

  const int row = RowOf(list, 1);  // serial ...0002
  ASSERT_EQ(row, 1);
  // Registry entry 0 (-3 weeks) now stands in row 2 and entry 2 (2 weeks) in row 0. A colour
  // looked up by row number instead of item data would swap red and orange.
  EXPECT_EQ(list.GetRowTextColor(RowOf(list, 0)), kRed);
  EXPECT_EQ(list.GetRowTextColor(RowOf(list, 1)), kBlack);
  EXPECT_EQ(list.GetRowTextColor(RowOf(list, 2)), kOrange);

  list.SetCheck(row, true);
  // Inverts the flag whatever the method's name says: the ticked sensor had no warning and gets
  // one.
  dlg.OnTurnWarningOff();
  EXPECT_FALSE(Warn(0));
  EXPECT_TRUE(Warn(1));
  EXPECT_FALSE(Warn(2));
  EXPECT_EQ(list.GetItemText(row, 5), "#259");
}

TEST_F(SensorList, AnswersTabCloseAtOnceWithTheSameParameters) {
  CTabHost host;
  auto* dlg = new CMySensorsDlg(&host);
  PostMessage(dlg, kTabClose, 3007, 0x1234);
  // PostMessage only queues the request, so nothing has reached the host yet. The second round
  // also delivers an answer that is itself queued.
  QApplication::processEvents();
  QApplication::processEvents();
  // Compares the whole record, so a second answer or a changed parameter fails as well.
  EXPECT_EQ(host.closed, (std::vector<std::pair<WPARAM, LPARAM>>{{3007, 0x1234}}));
}

TEST_F(SensorList, OpensATabOfTheMainWindowPerRequestAndClosesOnRequest) {
  // Not due: the window opens no list itself.
  StoreSensorsForStart({Sensor("003600000001", 1, 30, true)});
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg main;
  // The main window calls this factory for each kOpenMySensors request and takes over the returned
  // view. The parent passed in places the list inside the main window.
  main.Views().Register(kOpenMySensors, [](const VIEWREQUEST&, QWidget* parent) -> std::unique_ptr<QWidget> {
    return std::make_unique<CMySensorsDlg>(parent);
  });
  PostMessage(&main, kOpenMySensors);
  QApplication::processEvents();
  QTabWidget* pane = main.RightPane();
  ASSERT_NE(pane, nullptr);
  auto* view = qobject_cast<CMySensorsDlg*>(CPaneContainer::CurrentWindow(pane));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(pane->tabText(pane->currentIndex()), "#455");
  EXPECT_EQ(view->List()->GetItemCount(), 1);
  // The list is a child within the main window, not a top-level window of its own.
  EXPECT_EQ(view->window(), &main);

  // A second request opens a second tab.
  PostMessage(&main, kOpenMySensors);
  QApplication::processEvents();
  // Reads the tabs afresh at each call, so the same lambda serves before and after the closing.
  // Tabs with other views are skipped, as the cast gives null for them.
  auto listTabs = [&main] {
    std::vector<int> ids;
    for (const CPaneContainer::TABENTRY& tab : main.PaneContainer()->TabList())
      if (qobject_cast<CMySensorsDlg*>(tab.pWnd)) ids.push_back(tab.nCtrlId);
    return ids;
  };
  ASSERT_EQ(listTabs().size(), 2u);

  // Asked to close, the list answers the main window, which removes its tab.
  const int ctrlId = listTabs().front();
  // The request carries the tab's id and its pane, which come back in the answer and tell the main
  // window which tab to remove. As it is posted, the tab list does not change during this loop.
  for (const CPaneContainer::TABENTRY& tab : main.PaneContainer()->TabList()) {
    if (tab.nCtrlId == ctrlId) PostMessage(tab.pWnd, kTabClose, static_cast<WPARAM>(ctrlId), reinterpret_cast<LPARAM>(pane));
  }
  // Request, answer and removal may each need a round. processEvents alone does not carry out a
  // deleteLater issued outside a running event loop, so the deferred deletions are sent
  // explicitly.
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(listTabs().size(), 1u);
  // The count alone would also pass if the wrong tab had gone; the remaining id must be that of
  // the other list.
  EXPECT_NE(listTabs().front(), ctrlId);
}

// In a tab of a laptop screen's right pane the list needs no sideways scrolling: the columns
// are as wide as their headings and entries, the last one taking the rest.
TEST_F(SensorList, ColumnsFitANarrowList) {
  SetSensors({Sensor("003612345678", 1, 10, true), Sensor("000712345678", 5, 1, false)});
  CMySensorsDlg dlg;
  dlg.resize(680, 400);
  dlg.show();
  QApplication::processEvents();
  const QHeaderView* header = dlg.List()->header();
  int total = 0;
  for (int column = 0; column < header->count(); ++column) total += header->sectionSize(column);
  // The viewport is the width left inside the frame and beside a vertical scroll bar, so a sum
  // above it would bring in sideways scrolling.
  EXPECT_LE(total, dlg.List()->viewport()->width());
}

// Each group header shows its whole task link beside its title, in both UI languages, in a
// narrow tab of a laptop screen. With QUILLON_SHOT set, the list of each language is saved
// there ("<language>-" before the file name).
TEST_F(SensorList, GroupTaskLinkShowsItsWholeTextInEachLanguage) {
  for (const char* language : {"en", "de"}) {
    // Replaces the "#id" texts from SetUp by real ones, whose lengths matter here. It comes before
    // the dialog is built, so that its labels take the texts of this language.
    ASSERT_TRUE(LoadUiTextsOfLanguage(QString::fromLatin1(language)));
    SetSensors({Sensor("003612345678", 1, 10, true), Sensor("000712345678", 5, 1, false)});
    CMySensorsDlg dlg;
    dlg.resize(680, 400);
    dlg.show();
    QApplication::processEvents();
    CListCtrl_Category_Groups& list = *dlg.List();
    ASSERT_GT(list.GetGroupCount(), 0) << language;
    for (int group = 0; group < list.GetGroupCount(); ++group) {
      QWidget* header = list.itemWidget(list.GroupItem(group), 0);
      ASSERT_NE(header, nullptr) << language;
      auto* link = header->findChild<QLabel*>(QStringLiteral("groupTaskLink"));
      ASSERT_NE(link, nullptr) << language;
      // The size hint is the width the label needs for its whole text; a narrower label would cut
      // it.
      EXPECT_GE(link->width(), link->sizeHint().width()) << language;
      // A link can be wide enough and still lie partly beyond the edge of the list, so its
      // position is converted to viewport coordinates and checked on both sides.
      const QRect onViewport(link->mapTo(list.viewport(), QPoint(0, 0)), link->size());
      EXPECT_LE(onViewport.right(), list.viewport()->width()) << language;
      EXPECT_GE(onViewport.left(), 0) << language;
    }
    // An unset variable gives an empty path and no picture. With "/tmp/list.png" the two runs
    // write "/tmp/en-list.png" and "/tmp/de-list.png"; the folder must exist, as saving does not
    // create it.
    if (const QFileInfo shot(qEnvironmentVariable("QUILLON_SHOT")); !shot.filePath().isEmpty())
      dlg.grab().save(shot.dir().filePath(QStringLiteral("%1-%2").arg(QLatin1String(language), shot.fileName())));
  }
  // The loaded language would otherwise stay in force after this test, so the ids are put back.
  FillUiTextsWithIds();
}
