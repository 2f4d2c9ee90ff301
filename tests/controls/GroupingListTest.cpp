/*
 * Drives a list with groupable rows the way a user would, by menus, clicks, keys, drops and drags,
 * and checks its rows, its groups and what reaches its parent. The fixture shows the list inside a
 * recording parent and replaces the running of menus by a function that notes the entries and
 * picks the command in `choose`. Row indexes shift with deleting and sorting, so tests recognise a
 * row by its item data, 100 plus its first index. Messages to the parent may be posted, so events
 * have to be processed before they are counted. The lifetime test builds its own parent and list,
 * because it watches their destruction.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

#include "core/UiTextsForTest.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "platform/MessageMap.h"

namespace {
// The list's parent: records the messages the list sends it. Values written out: 0x8010 is
// WM_DELETE_SELECTED_MEAS, 0x0233 WM_DROPFILES.
class CListParent : public QWidget {
public:
  int deletes = 0;
  QStringList dropped;

  // The checks in here do not stop the handler; they mark the running test as failed if the
  // message carries anything but zeros.
  LRESULT OnDeleteSelected(WPARAM wParam, LPARAM lParam) {
    EXPECT_EQ(wParam, 0u);
    EXPECT_EQ(lParam, 0);
    ++deletes;
    return 0;
  }
  // Takes the whole message because the paths travel as its payload. They are copied, since the
  // test reads them after the message is gone; a payload of another type leaves `dropped` as it
  // was.
  LRESULT OnDropFiles(PROGRAMMESSAGE& msg) {
    if (auto* paths = msg.Payload<QStringList>()) dropped = *paths;
    return 0;
  }

private:
  CMessageMap m_map{this, {{0x8010, &CListParent::OnDeleteSelected}, {0x0233, &CListParent::OnDropFiles}}};
};

using MenuEntries = std::vector<std::pair<QString, int>>;

// Entries of a menu (text, command); a separator reads ("-", 0).
MenuEntries EntriesOf(QMenu& menu) {
  MenuEntries entries;
  for (QAction* action : menu.actions()) {
    // An action without data reads as command 0, the same number that stands for choosing nothing.
    entries.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->data().toInt());
  }
  return entries;
}

// Each test gets a fresh parent and list. The parent owns the list as its child widget, so `list`
// is a plain pointer that must not be deleted here.
class GroupingList : public ::testing::Test {
protected:
  void SetUp() override {
    // Makes UI string n read "#n". Expected texts such as "#126 Kind" therefore name string 126
    // followed by the column's heading.
    FillUiTextsWithIds();
    auto* layout = new QVBoxLayout(&parent);
    list = new CListCtrl_Category_Groups(&parent);
    layout->addWidget(list);
    list->InsertColumn(0, "Status", Qt::AlignLeft, 60);
    list->InsertColumn(1, "Date", Qt::AlignLeft, 120);
    list->InsertColumn(2, "Kind", Qt::AlignLeft, 120);
    parent.resize(500, 400);
    parent.show();
    // The positions used for clicks come from the layout of rows and headings, which is dependable
    // only once the window is shown.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // A command choice of the next menu; 0 chooses nothing. The menu's entries are kept.
    CListCtrl_Category_Groups::SetMenuRunner([this](QMenu& menu, const QPoint&) -> QAction* {
      // Copied while the menu exists, so tests can compare the entries after OnContextMenu has
      // returned.
      entries = EntriesOf(menu);
      ++menus;
      for (QAction* action : menu.actions()) {
        // Separators are skipped, as their 0 would match the default of `choose`. If no action has
        // the wanted command, the null result below means that the menu was dismissed.
        if (!action->isSeparator() && action->data().toInt() == choose) return action;
      }
      return nullptr;
    });
  }
  // The runner is static and captures this fixture, so it has to be taken out before the fixture
  // is destroyed.
  void TearDown() override { CListCtrl_Category_Groups::SetMenuRunner({}); }

  // Appends one row for each text, after the rows already there. Column 0 stays empty, column 1
  // gets a date made from the index (row 0 reads "2026-01-01"), and the item data is 100 + row.
  void AddRows(const std::vector<QString>& kinds) {
    for (const QString& kind : kinds) {
      const int row = list->InsertItem(list->GetItemCount(), QString());
      list->SetItemText(row, 1, QStringLiteral("2026-01-%1").arg(row + 1, 2, 10, QLatin1Char('0')));
      list->SetItemText(row, 2, kind);
      list->SetItemData(row, 100 + row);
    }
  }
  // Centre of the row on the screen, as a context menu event would give it. The row must be
  // visible: rows of a collapsed group have no rectangle.
  QPoint GlobalOfRow(int row) {
    return list->viewport()->mapToGlobal(list->visualItemRect(list->RowItem(row)).center());
  }
  QPoint GlobalOfGroup(int group) {
    return list->viewport()->mapToGlobal(list->visualItemRect(list->GroupItem(group)).center());
  }
  // Five pixels above the lower edge. This is empty only while the rows and group headers do not
  // fill the 400 pixel window, so tests using it keep to a few rows.
  QPoint GlobalOfEmptyArea() { return list->viewport()->mapToGlobal(QPoint(10, list->viewport()->height() - 5)); }
  // A point five pixels inside the left edge of the heading and halfway down it.
  QPoint GlobalOfHeading(int column) {
    return list->header()->mapToGlobal(
        QPoint(list->header()->sectionViewportPosition(column) + 5, list->header()->height() / 2));
  }
  // Indexes of the ticked rows in ascending order, so that one comparison also shows the rows that
  // must not be ticked.
  std::vector<int> Checked() {
    std::vector<int> rows;
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (list->GetCheck(row)) rows.push_back(row);
    return rows;
  }

  CListParent parent;
  CListCtrl_Category_Groups* list = nullptr;
  MenuEntries entries;
  int menus = 0;
  int choose = 0;
};
}  // namespace

TEST_F(GroupingList, GroupsByTheDistinctTextsInOrderOfFirstAppearance) {
  AddRows({"Rope tensioning", "Weight", "Rope tensioning", "", "Weight"});
  EXPECT_TRUE(list->GroupByColumn(2));
  EXPECT_TRUE(list->IsGroupViewEnabled());
  ASSERT_EQ(list->GetGroupIds(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(list->GetGroupHeader(0), "Rope tensioning");
  EXPECT_EQ(list->GetGroupHeader(1), "Weight");
  // Row 3 has an empty text, which forms a group of its own with an empty header instead of
  // leaving the row out.
  EXPECT_EQ(list->GetGroupHeader(2), "");
  EXPECT_EQ(list->GetGroupRows(0), (std::vector<int>{0, 2}));
  EXPECT_EQ(list->GetGroupRows(1), (std::vector<int>{1, 4}));
  EXPECT_EQ(list->GetGroupRows(2), (std::vector<int>{3}));
  // Rows keep their indexes, texts and item data.
  EXPECT_EQ(list->GetItemText(4, 2), "Weight");
  // Grouping places rows under headers but does not renumber them: row 4 still has its 100 + 4.
  EXPECT_EQ(list->GetItemData(4), 104);
  // Each group header offers its task link (UI string 125).
  auto* link = list->itemWidget(list->GroupItem(1), 0)->findChild<QLabel*>("groupTaskLink");
  ASSERT_NE(link, nullptr);
  EXPECT_TRUE(link->text().contains("#125"));

  // Grouping again by another column replaces the groups.
  EXPECT_TRUE(list->GroupByColumn(0));  // every cell empty: one group with an empty header
  ASSERT_EQ(list->GetGroupCount(), 1);
  EXPECT_EQ(list->GetGroupHeader(0), "");
  EXPECT_EQ(list->GetGroupRows(0).size(), 5u);
}

TEST_F(GroupingList, GroupingAnEmptyListAnswersFalseAndSwitchesTheGroupViewOff) {
  EXPECT_FALSE(list->GroupByColumn(2));
  EXPECT_FALSE(list->IsGroupViewEnabled());
  EXPECT_EQ(list->GetGroupCount(), 0);

  AddRows({"A"});
  ASSERT_TRUE(list->GroupByColumn(2));
  // Emptying a grouped list and grouping it again must give the same answers as a list that never
  // had rows.
  list->DeleteAllItems();
  EXPECT_FALSE(list->GroupByColumn(2));
  EXPECT_FALSE(list->IsGroupViewEnabled());
  EXPECT_EQ(list->GetGroupCount(), 0);
}

TEST_F(GroupingList, AGroupWhoseLastRowIsDeletedLeavesNoHeader) {
  AddRows({"A", "B", "A"});
  ASSERT_TRUE(list->GroupByColumn(2));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  list->DeleteItem(1);  // the only "B"
  EXPECT_EQ(list->GetGroupCount(), 1);
  EXPECT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->GetGroupHeader(0), "A");
  list->DeleteItem(0);  // one "A" is left
  EXPECT_EQ(list->GetGroupCount(), 1);
  // Of rows 0 to 2, "B" and then the first "A" were deleted. The remaining "A" began as row 2 and
  // now has index 0, and the group's row list has followed it.
  EXPECT_EQ(list->GetGroupRows(0), (std::vector<int>{0}));
  list->DeleteItem(0);
  EXPECT_EQ(list->GetGroupCount(), 0);
  EXPECT_EQ(list->topLevelItemCount(), 0);

  // Emptied at once: no header stays either.
  AddRows({"A", "B"});
  ASSERT_TRUE(list->GroupByColumn(2));
  list->DeleteAllItems();
  EXPECT_EQ(list->GetGroupCount(), 0);
  EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(GroupingList, TaskLinkTicksEveryRowOfItsGroup) {
  AddRows({"A", "B", "A"});
  list->GroupByColumn(2);
  auto* link = list->itemWidget(list->GroupItem(0), 0)->findChild<QLabel*>("groupTaskLink");
  ASSERT_NE(link, nullptr);
  // Emitting the label's signal takes the place of a click on the link. Rows 0 and 2 belong to
  // group 0, so "B" between them stays unticked.
  emit link->linkActivated("group");
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
}

TEST_F(GroupingList, HeaderMenuGroupsByTheColumnAndOffersDisableOnlyWhileGrouped) {
  AddRows({"A", "B", "A"});
  // Gives the last column a known width, so that the point five pixels into its heading is sure to
  // hit it.
  list->header()->resizeSection(2, 120);
  list->OnContextMenu(list->header(), GlobalOfHeading(2));
  // The entry consists of string 126 and the heading under the mouse. `choose` is still 0, so this
  // first menu changes nothing.
  EXPECT_EQ(entries, (MenuEntries{{"#126 Kind", 1}}));

  choose = 1;
  list->OnContextMenu(list->header(), GlobalOfHeading(2));
  EXPECT_TRUE(list->IsGroupViewEnabled());
  EXPECT_EQ(list->GetGroupCount(), 2);

  choose = 0;
  list->OnContextMenu(list->header(), GlobalOfHeading(1));
  // While the list is grouped, a second entry with command 2 is offered for ending it. The first
  // follows the heading clicked, here "Date", not the column grouped by.
  EXPECT_EQ(entries, (MenuEntries{{"#126 Date", 1}, {"#127", 2}}));

  choose = 2;
  list->OnContextMenu(list->header(), GlobalOfHeading(1));
  EXPECT_FALSE(list->IsGroupViewEnabled());
  EXPECT_EQ(list->GetGroupCount(), 0);
  // -1 is the answer for a row that belongs to no group.
  EXPECT_EQ(list->GetRowGroup(0), -1);

  // Beyond the last heading there is no menu.
  menus = 0;
  // `length` is the width of all headings together, so 20 pixels more lie to the right of the last
  // one.
  const QPoint beyond = list->header()->mapToGlobal(QPoint(list->header()->length() + 20, 5));
  list->OnContextMenu(list->header(), beyond);
  EXPECT_EQ(menus, 0);
}

TEST_F(GroupingList, RowsMenuDependsOnWhereTheClickLands) {
  AddRows({"A", "B", "A"});
  menus = 0;
  list->OnContextMenu(list, GlobalOfRow(0));  // not grouped: no menu
  EXPECT_EQ(menus, 0);

  list->GroupByColumn(2);
  // (-1, -1) is the position that stands for a menu opened by the keyboard instead of the mouse.
  list->OnContextMenu(list, QPoint(-1, -1));  // menu key: no menu
  EXPECT_EQ(menus, 0);

  list->OnContextMenu(list, GlobalOfGroup(1));
  // On a group header the menu has everything: commands 3 to 5 tick, untick and delete that group,
  // 7 and 8 expand and collapse all groups, and 9 ends the grouping.
  EXPECT_EQ(entries, (MenuEntries{{"#130 B", 3}, {"#131 B", 4}, {"#132 B", 5}, {"-", 0}, {"#133", 7}, {"#134", 8}, {"#127", 9}}));

  list->OnContextMenu(list, GlobalOfRow(2));
  // Row 2 belongs to "A", so the group commands name that group. Expanding and collapsing are not
  // offered on a row.
  EXPECT_EQ(entries, (MenuEntries{{"#130 A", 3}, {"#131 A", 4}, {"#132 A", 5}, {"-", 0}, {"#127", 9}}));

  list->OnContextMenu(list, GlobalOfEmptyArea());
  // Empty space belongs to no group, which leaves the commands that concern the whole list.
  EXPECT_EQ(entries, (MenuEntries{{"#133", 7}, {"#134", 8}, {"#127", 9}}));
}

TEST_F(GroupingList, GroupCommandsCheckUncheckDeleteCollapseAndDisable) {
  AddRows({"A", "B", "A", "B"});
  list->GroupByColumn(2);

  choose = 3;
  // The click lands on one row, but the command works on its whole group and ticks row 0 as well.
  list->OnContextMenu(list, GlobalOfRow(2));
  EXPECT_EQ(Checked(), (std::vector<int>{0, 2}));
  choose = 4;
  list->OnContextMenu(list, GlobalOfGroup(0));
  EXPECT_TRUE(Checked().empty());

  // Collapsing comes first because the groups start expanded; only then does expanding have
  // something to change.
  choose = 8;
  list->OnContextMenu(list, GlobalOfEmptyArea());
  EXPECT_TRUE(list->IsGroupCollapsed(0));
  EXPECT_TRUE(list->IsGroupCollapsed(1));
  choose = 7;
  list->OnContextMenu(list, GlobalOfEmptyArea());
  EXPECT_FALSE(list->IsGroupCollapsed(0));
  EXPECT_FALSE(list->IsGroupCollapsed(1));

  // Deleting group B removes its rows; the others move up and keep their data.
  choose = 5;
  list->OnContextMenu(list, GlobalOfGroup(1));
  ASSERT_EQ(list->GetItemCount(), 2);
  // Data 100 and 102 show that the survivors are the former rows 0 and 2, now numbered 0 and 1
  // without a gap.
  EXPECT_EQ(list->GetItemData(0), 100);
  EXPECT_EQ(list->GetItemData(1), 102);
  EXPECT_EQ(list->GetGroupIds(), (std::vector<int>{0}));
  EXPECT_EQ(list->GetGroupRows(0), (std::vector<int>{0, 1}));

  choose = 9;
  list->OnContextMenu(list, GlobalOfRow(0));
  EXPECT_FALSE(list->IsGroupViewEnabled());
  EXPECT_EQ(list->GetItemCount(), 2);
}

TEST_F(GroupingList, CheckGroupDoesNothingWithoutCheckBoxes) {
  AddRows({"A", "A"});
  // The group command is still carried out but finds no boxes to tick, and SetCheck answers false
  // for the same reason.
  list->SetCheckBoxes(false);
  list->GroupByColumn(2);
  choose = 3;
  list->OnContextMenu(list, GlobalOfGroup(0));
  EXPECT_TRUE(Checked().empty());
  EXPECT_FALSE(list->SetCheck(0, true));
}

// A row taken out of the ticking (a measurement moved already) shows no check box and stays
// unticked: by the user's click, SetCheck, its group's task link, or check boxes switched on again.
TEST_F(GroupingList, ARowThatIsNotCheckableShowsNoBoxAndIsNeverTicked) {
  AddRows({"A", "A", "B"});
  list->GroupByColumn(2);
  // The row is ticked first, so that taking it out of the ticking also has to untick it and report
  // that as a change.
  ASSERT_TRUE(list->SetCheck(1, true));
  std::vector<std::pair<int, bool>> changes;
  QObject::connect(list, &CListCtrl_Category_Groups::RowCheckChanged,
                   [&](int row, bool checked) { changes.emplace_back(row, checked); });
  ASSERT_TRUE(list->SetCheckable(1, false));
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{1, false}}));
  EXPECT_FALSE(list->IsCheckable(1));
  // Qt draws a check box for an item only if its check state holds a value, so an invalid value
  // means no box at all.
  EXPECT_FALSE(list->RowItem(1)->data(0, Qt::CheckStateRole).isValid());
  EXPECT_FALSE(list->RowItem(1)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(list->SetCheck(1, true));
  // Group "A" consists of rows 0 and 1; ticking it has to pass over row 1 and still reach row 0.
  list->CheckGroup(list->GetRowGroup(1), true);
  EXPECT_EQ(Checked(), (std::vector<int>{0}));
  list->SetCheckBoxes(false);
  // Switching the boxes on again gives them back to ordinary rows. Row 1 must stay without one
  // until SetCheckable allows it.
  list->SetCheckBoxes(true);
  EXPECT_FALSE(list->RowItem(1)->data(0, Qt::CheckStateRole).isValid());
  EXPECT_TRUE(list->RowItem(0)->data(0, Qt::CheckStateRole).isValid());
  ASSERT_TRUE(list->SetCheckable(1, true));
  EXPECT_TRUE(list->SetCheck(1, true));
}

TEST_F(GroupingList, DeleteKeyPostsToTheParentWithOrWithoutASelection) {
  AddRows({"A", "B"});
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent runs the list's key handling at once, while the message to the parent is posted.
  // That is why the count is still 0 until events are processed.
  QApplication::sendEvent(list, &press);
  EXPECT_EQ(parent.deletes, 0);  // posted, not yet delivered
  QApplication::processEvents();
  EXPECT_EQ(parent.deletes, 1);

  list->SetItemSelected(1, true);
  QApplication::sendEvent(list, &press);
  QApplication::processEvents();
  EXPECT_EQ(parent.deletes, 2);
  EXPECT_EQ(list->GetItemCount(), 2);  // the list itself deletes nothing
}

TEST_F(GroupingList, DroppedFilesReachTheParentInOrder) {
  list->SetAcceptFileDrops(true);
  QMimeData mime;
  // The web address between the two files has no local path, so it must be left out without
  // disturbing the order of the others.
  mime.setUrls({QUrl::fromLocalFile("/data/one.TML"), QUrl("https://example.org/x"),
                QUrl::fromLocalFile("/data/two three.tml")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // The events go to the viewport, the part of an item view that receives drops. Entering has to
  // be accepted, since Qt offers no drop to a widget that refused the drag.
  QApplication::sendEvent(list->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &drop);
  EXPECT_EQ(parent.dropped, (QStringList{"/data/one.TML", "/data/two three.tml"}));
}

TEST_F(GroupingList, HeaderClickSortsRowsAndGroupingClearsTheArrow) {
  AddRows({"10", "b", "9"});
  // Stands for a click on the heading. The first click sorts upwards, with numbers by value (9
  // before 10) and ahead of text; the second sorts downwards and brings "b" to the top.
  emit list->header()->sectionClicked(2);
  EXPECT_EQ(list->GetItemText(0, 2), "9");  // numbers by value
  EXPECT_EQ(list->GetItemText(1, 2), "10");
  EXPECT_EQ(list->GetItemText(2, 2), "b");
  EXPECT_EQ(list->GetItemData(1), 100);  // item data travels with its row
  EXPECT_TRUE(list->header()->isSortIndicatorShown());
  emit list->header()->sectionClicked(2);
  EXPECT_EQ(list->GetItemText(0, 2), "b");

  list->GroupByColumn(2);
  EXPECT_FALSE(list->header()->isSortIndicatorShown());
}

TEST_F(GroupingList, RowTextColourIsAskedWhenTheRowIsPainted) {
  AddRows({"A", "B", "C"});
  // The function outlives this test body (the list keeps it), so it owns what it counts.
  auto asked = std::make_shared<int>(0);
  CListCtrl_Category_Groups* rows = list;
  list->SetRowTextColorFunction([asked, rows](int row) {
    ++*asked;
    // Picks its row by item data, not by index: 101 is "B". An invalid colour leaves the row with
    // its usual text colour.
    return rows->GetItemData(row) == 101 ? QColor(255, 0, 0) : QColor();
  });
  EXPECT_EQ(list->GetRowTextColor(1), QColor(255, 0, 0));
  EXPECT_FALSE(list->GetRowTextColor(0).isValid());
  *asked = 0;
  // repaint paints at once, so the count can be checked right after it without processing events.
  list->viewport()->repaint();
  EXPECT_GT(*asked, 0);
  // The index handed over follows deletions.
  list->DeleteItem(0);
  // "B" has moved from index 1 to 0. It keeps its red only if the function is called with the new
  // index, where the data 101 now is.
  EXPECT_EQ(list->GetRowTextColor(0), QColor(255, 0, 0));
}

TEST(GroupingListLifetime, RowColourIsNotAskedWhileTheListIsDestroyed) {
  // The flags are shared with the colour function because it is kept by the list and may be called
  // until the end of the block below, where the parent and the list are destroyed.
  auto destroying = std::make_shared<bool>(false);
  auto askedWhileDestroying = std::make_shared<bool>(false);
  {
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* list = new CListCtrl_Category_Groups(&parent);
    layout->addWidget(list);
    list->InsertColumn(0, "Kind", Qt::AlignLeft, 120);
    for (int row = 0; row < 3; ++row) list->InsertItem(row, QStringLiteral("row %1").arg(row));
    list->SetRowTextColorFunction([destroying, askedWhileDestroying](int) {
      if (*destroying) *askedWhileDestroying = true;
      return QColor(0, 0, 255);
    });
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Painting and deleting before the end put the list into a used state, with colours already
    // asked for, before it is destroyed.
    list->viewport()->repaint();
    list->DeleteItem(0);
    *destroying = true;
  }
  EXPECT_FALSE(*askedWhileDestroying);
}

TEST_F(GroupingList, CheckChangesAreReported) {
  AddRows({"A", "B"});
  std::vector<std::pair<int, bool>> changes;
  QObject::connect(list, &CListCtrl_Category_Groups::RowCheckChanged,
                   [&](int row, bool checked) { changes.emplace_back(row, checked); });
  list->SetCheck(1, true);
  // Ticking a ticked row changes nothing and must not be reported, so three calls give two
  // entries.
  list->SetCheck(1, true);
  list->SetCheck(1, false);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
}

TEST_F(GroupingList, PressedRowMovedByTheDragDistanceStartsOneDragWhenDraggingIsOn) {
  AddRows({"A", "B", "C"});
  list->GroupByColumn(2);
  std::vector<int> started;
  QObject::connect(list, &CListCtrl_Category_Groups::RowDragStarted, [&](int row) { started.push_back(row); });
  QWidget* viewport = list->viewport();
  // Presses at `from`, then moves with the button held by `distance` pixels, twice.
  auto drag = [&](const QPoint& from, int distance) {
    // Press, moves and release make one complete gesture, so a press from one call cannot count
    // towards the next.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 2; ++step) {
      const QPoint to = from + QPoint(0, step * distance);
      // No button changes during a move, hence NoButton; the second button argument says that the
      // left one is being held.
      QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
      QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(0, 2 * distance));
  };
  const QPoint rowB = list->visualItemRect(list->RowItem(1)).center();
  // The distance at which Qt regards a movement as a drag, so the first step of `far` pixels is
  // just enough.
  const int far = QApplication::startDragDistance();

  drag(rowB, far);  // dragging is off by default
  list->SetRowDragging(true);
  drag(rowB, 1);  // too short
  drag(list->visualItemRect(list->GroupItem(0)).center(), far);  // a group header is no row
  EXPECT_TRUE(started.empty());
  drag(rowB, far);
  EXPECT_EQ(started, std::vector<int>{1});  // once, although the mouse moved on
}

TEST_F(GroupingList, GroupTextInTheHeaderOnlyBlanksTheRowsCellButKeepsItsText) {
  AddRows({"Static pressure at rated load", "Weight", "Static pressure at rated load"});
  list->SetGroupTextInHeaderOnly(true);
  ASSERT_TRUE(list->GroupByColumn(2));
  // Shown blank under the group's header; the row's text, and what assistive tools read.
  EXPECT_EQ(list->RowItem(0)->data(2, Qt::DisplayRole).toString(), "");
  // What is blanked is the display only: screen readers still get the text, and so does
  // GetItemText, on which sorting and grouping rely.
  EXPECT_EQ(list->RowItem(0)->data(2, Qt::AccessibleTextRole).toString(), "Static pressure at rated load");
  EXPECT_EQ(list->GetItemText(0, 2), "Static pressure at rated load");
  EXPECT_EQ(list->RowItem(0)->data(1, Qt::DisplayRole).toString(), "2026-01-01");  // other columns as they are
  // Sorting and grouping again still go by the text.
  list->SortByColumn(2, false);
  EXPECT_EQ(list->GetItemText(0, 2), "Weight");
  ASSERT_TRUE(list->GroupByColumn(2));
  // Sorting downwards put "Weight" in row 0, and groups are numbered by first appearance, so it
  // now heads group 0.
  EXPECT_EQ(list->GetGroupHeader(0), "Weight");
  // Without groups the cells show their texts.
  list->RemoveAllGroups();
  EXPECT_EQ(list->RowItem(0)->data(2, Qt::DisplayRole).toString(), "Weight");
}

TEST_F(GroupingList, FittedColumnsFollowTheirTextsAndTellTheWidthTheListNeeds) {
  AddRows({"Weight"});
  std::vector<int> told;
  QObject::connect(list, &CListCtrl_Category_Groups::NeededWidthChanged, list, [&told](int width) { told.push_back(width); });
  list->SetFitColumnsToContents(true);
  // The width is told from the event loop, not from within the call, so the test has to wait for
  // the first report.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty(); }));
  const int narrow = told.back();
  EXPECT_EQ(list->NeededWidth(), narrow);
  const int before = list->columnWidth(1);

  // A longer text widens its column, and the list needs as much more.
  list->SetItemText(0, 1, QStringLiteral("2026-01-01 and a long remark"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 2; }));
  const int wider = list->columnWidth(1) - before;
  EXPECT_GT(wider, 50);
  // The needed width must grow by exactly what the column gained: no other column may change, and
  // nothing may be counted twice.
  EXPECT_EQ(told.back(), narrow + wider);
  EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance("2026-01-01 and a long remark"));

  // A group header longer than the columns: the list needs the header's width.
  const QString longKind(QStringLiteral("A kind whose name is longer than every column of the list together"));
  list->SetItemText(0, 2, longKind);
  ASSERT_TRUE(list->GroupByColumn(2));
  // Setting the text and grouping happen without events in between, and the test waits for them as
  // the third report.
  ASSERT_TRUE(QTest::qWaitFor([&] { return told.size() == 3; }));
  const QWidget* header = list->itemWidget(list->GroupItem(0), 0);
  // A header row spans the columns and starts one indentation to the right, so both its own width
  // and the indentation have to fit.
  EXPECT_GE(told.back(), header->sizeHint().width() + list->indentation());
}
