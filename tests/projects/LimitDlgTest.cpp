// The limit-set editor page: creating, editing, deleting limit sets in their display units,
// the questions on a pending change, and failures of the database (widgets, offscreen).
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

#include "ProjectDbFixture.h"
#include "UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "projects/CComboBoxFind.h"
#include "projects/CLimitDlg.h"
#include "projects/CLimitTable.h"
#include "projects/CProjectSchema.h"
#include "projects/LimitSetUnits.h"
#include "support/MessageRecorder.h"

namespace {

using testsupport::RECORDEDMESSAGE;

// Every test starts with the four predefined sets already stored under the ids 1 to 4. Message
// boxes are answered from a script and their texts kept, and what the page posts to m_main is
// recorded, so a test can check the form, the database, the questions and the messages after one
// action.
class LimitDlg : public ProjectDbFixture {
protected:
  // The user texts are replaced by their ids, which is why the tests expect strings such as
  // "#328". The schema has to be in place before the predefined sets can be added.
  void SetUp() override {
    FillUiTextsWithIds();
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    ASSERT_EQ(CLimitTable::AddPredefinedLimitSets(m_db), 4);
    // Each box takes the next scripted answer. With the script used up the answer is IDOK, so a
    // plain error box needs no entry, while a question needs one.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) -> int {
      m_boxes.push_back(box.strText);
      if (m_answers.empty()) return IDOK;
      const int answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    });
  }
  // The handler holds a pointer to this fixture and must be gone before the fixture is. The unit
  // settings outlive a test and would change the numbers the next one sees.
  void TearDown() override {
    SetMessageBoxHandler({});
    QSettings().remove("Units");
  }
  // The page inside a stand-in main window, set up as the program opens it.
  void Open(CProjectDatabase& db) {
    // m_main is the parent, so a page that a test does not delete goes away with it.
    m_dlg = new CLimitDlg(db, &m_main);
    m_dlg->OnInitDialog();
    // Drops what was posted during set-up, so that Posted() shows only the effect of the test's
    // own actions.
    m_recorder.Clear();
  }
  CComboBoxFind* Combo() { return m_dlg->findChild<CComboBoxFind*>("1101"); }
  // The controls carry their numeric id as object name, so the id written as text finds them.
  QLineEdit* Edit(int id) { return m_dlg->findChild<QLineEdit*>(QString::number(id)); }
  // Takes the index into LIMITSETDEF::limits, not a control id; 14 for example is the sound limit.
  QLineEdit* Limit(int limit) { return Edit(CLimitDlg::kLimitEditIds[limit]); }
  QPushButton* Button(int id) { return m_dlg->findChild<QPushButton*>(QString::number(id)); }
  // Does what a user's choice does: moves the selection, then runs the handler. The handler may
  // put the selection back, so read the combo box again afterwards. An id that is not in the list
  // gives index -1, which clears the selection.
  void Select(int limitID) {
    Combo()->setCurrentIndex(Combo()->FindItemData(limitID));
    m_dlg->OnSelchangeLimitSet();
  }
  // Selecting everything first makes the keys replace the old text. An empty text sends no key at
  // all and so leaves the field as it was.
  static void Type(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
  std::vector<unsigned> Posted() {
    std::vector<unsigned> messages;
    for (const RECORDEDMESSAGE& m : m_recorder.Messages()) messages.push_back(m.message);
    return messages;
  }
  // Counts rows marked as deleted too.
  int RowCount() { return Value("SELECT COUNT(*) FROM Limits").toInt(); }

  CProjectDatabase m_db{Settings()};
  QWidget m_main;
  // Declared after m_main, because it is built on its address and has to be destroyed before it.
  testsupport::CMessageRecorder m_recorder{&m_main};
  CLimitDlg* m_dlg = nullptr;
  // One answer for each expected box, in the order in which the boxes appear.
  std::deque<int> m_answers;
  std::vector<QString> m_boxes;
};

}  // namespace

TEST_F(LimitDlg, StartsWithTheListAndNothingSelected) {
  Open(m_db);
  // The entry for a new set plus the four predefined ones.
  ASSERT_EQ(Combo()->count(), 5);
  EXPECT_EQ(Combo()->itemText(0), "#328");
  EXPECT_EQ(Combo()->GetItemData(0), -1);
  EXPECT_EQ(Combo()->currentIndex(), -1);
  // -2 stands for no selection, as opposed to -1, the entry for a new set.
  EXPECT_EQ(m_dlg->CurrentLimitId(), -2);
  EXPECT_FALSE(Limit(0)->isEnabled());
  EXPECT_FALSE(Edit(CLimitDlg::IDC_LIMIT_NAME)->isEnabled());
  EXPECT_FALSE(Button(CLimitDlg::IDC_LIMIT_APPLY)->isEnabled());
  EXPECT_FALSE(Button(CLimitDlg::IDC_LIMIT_DELETE)->isEnabled());
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(LimitDlg, NewSetInMgIsStoredInSiAndShownAgainWithItsDecimals) {
  QSettings().setValue("Units/Acceleration", 1);  // mg
  Open(m_db);
  Select(-1);
  EXPECT_TRUE(Limit(0)->isEnabled());
  // The expected text is built with the current locale, so the test does not depend on the decimal
  // sign. Values in mg show one decimal.
  EXPECT_EQ(Limit(0)->text(), QLocale().toString(0.0, 'f', 1));
  EXPECT_FALSE(m_dlg->IsModified());
  // A name with a quote is stored as it is.
  Type(Edit(CLimitDlg::IDC_LIMIT_NAME), "O'Neill's lift");
  Type(Limit(0), "150");
  // Sound has no choice of unit here, so 55.5 is stored as typed.
  Type(Limit(14), QLocale().toString(55.5, 'f', 1));
  EXPECT_TRUE(m_dlg->IsModified());
  EXPECT_TRUE(Button(CLimitDlg::IDC_LIMIT_APPLY)->isEnabled());
  Button(CLimitDlg::IDC_LIMIT_APPLY)->click();

  const int id = m_dlg->CurrentLimitId();
  // The ids 1 to 4 belong to the predefined sets, so a higher one proves that a row was added.
  ASSERT_GT(id, 4);
  EXPECT_EQ(Value("SELECT name FROM Limits WHERE limitID = ?", {id}).toString(), "O'Neill's lift");
  // 150 mg are 150 * 0.00980665 = 1.4709975 m/s².
  EXPECT_NEAR(Value("SELECT maxhorvib_raw FROM Limits WHERE limitID = ?", {id}).toDouble(), 1.4709975, 1e-12);
  EXPECT_DOUBLE_EQ(Value("SELECT maxsound FROM Limits WHERE limitID = ?", {id}).toDouble(), 55.5);
  EXPECT_EQ(Value("SELECT deleted FROM Limits WHERE limitID = ?", {id}).toInt(), 0);
  EXPECT_EQ(Combo()->itemText(Combo()->currentIndex()), "O'Neill's lift");
  EXPECT_EQ(Combo()->GetItemData(Combo()->currentIndex()), id);
  EXPECT_FALSE(m_dlg->IsModified());
  EXPECT_FALSE(Button(CLimitDlg::IDC_LIMIT_APPLY)->isEnabled());
  EXPECT_EQ(Posted(), std::vector<unsigned>{WM_LIMITS_CHANGED});

  // Going to another set and back makes the form show the stored values instead of the typed ones:
  // 1.4709975 m/s² has to come out as 150.0 mg again. Neither change of selection may ask a
  // question, since the save left nothing pending.
  Select(1);
  Select(id);
  EXPECT_EQ(Limit(0)->text(), QLocale().toString(150.0, 'f', 1));
  EXPECT_EQ(Edit(CLimitDlg::IDC_LIMIT_NAME)->text(), "O'Neill's lift");
  EXPECT_TRUE(Button(CLimitDlg::IDC_LIMIT_DELETE)->isEnabled());
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(LimitDlg, EditingAStoredSetRenamesItsEntryAndAnEmptyNameIsNull) {
  Open(m_db);
  Select(2);
  Type(Edit(CLimitDlg::IDC_LIMIT_NAME), "");
  // Type() with an empty text has only selected the old name. Clearing from code sends no
  // textEdited signal, so the handler is called directly and the test does not depend on the
  // signal that is connected.
  Edit(CLimitDlg::IDC_LIMIT_NAME)->clear();
  m_dlg->OnEditChange();
  Button(CLimitDlg::IDC_LIMIT_APPLY)->click();
  EXPECT_TRUE(Value("SELECT name FROM Limits WHERE limitID = 2").isNull());
  EXPECT_EQ(Combo()->itemText(Combo()->FindItemData(2)), "");
  // Still four rows: the set was changed in place and not added again.
  EXPECT_EQ(RowCount(), 4);
}

TEST_F(LimitDlg, ReadsInDisplayUnitsOrInSiRounded) {
  // Each value has more decimals than are kept, so a missing rounding step shows.
  ASSERT_TRUE(Exec("UPDATE Limits SET maxhorvib_raw = 0.12345678901234, maxjerk = 1.23456, maxsound = 55.56, "
                   "minspeedpercent = 92.04 WHERE limitID = 1"));
  QSettings().setValue("Units/Acceleration", 2);  // g: 4 decimals
  QSettings().setValue("Units/Jerk", 1);          // ft/s³: 2 decimals
  Open(m_db);
  LIMITSETDEF set;
  ASSERT_TRUE(m_dlg->ReadLimitSet(1, set, true));
  EXPECT_DOUBLE_EQ(set.limits[0], 0.0126);  // 0.1234568 / 9.80665 = 0.012589
  EXPECT_DOUBLE_EQ(set.limits[15], 4.05);   // 1.23456 / 0.3048 = 4.0504
  // Sound and percentages have no display unit and are rounded to one decimal in both modes: 55.56
  // gives 55.6 and 92.04 gives 92.0.
  EXPECT_DOUBLE_EQ(set.limits[14], 55.6);
  EXPECT_DOUBLE_EQ(set.limits[18], 92.0);
  ASSERT_TRUE(m_dlg->ReadLimitSet(1, set, false));
  // In SI units the acceleration keeps ten decimals, so 0.12345678901234 becomes 0.1234567890,
  // while 1.23456 is short enough to stay as it is.
  EXPECT_DOUBLE_EQ(set.limits[0], 0.1234567890);
  EXPECT_DOUBLE_EQ(set.limits[15], 1.23456);
  EXPECT_DOUBLE_EQ(set.limits[14], 55.6);
  EXPECT_DOUBLE_EQ(set.limits[18], 92.0);

  // No such row, or a database that does not open: false, the set untouched.
  LIMITSETDEF untouched = set;
  EXPECT_FALSE(m_dlg->ReadLimitSet(99, set, true));
  PROJECTDBSETTINGS missing = Settings();
  // SQLite creates a missing file but not a missing folder, so opening this database fails.
  missing.databaseName = m_dir.filePath("no/such/folder/db.sqlite");
  CProjectDatabase unreachable(missing);
  EXPECT_FALSE(ReadLimitSetInUnits(unreachable, 1, set, false));
  EXPECT_EQ(set, untouched);
}

TEST_F(LimitDlg, DeletingMarksTheRowAndTheSetLeavesTheList) {
  Open(m_db);
  Select(3);
  // Answering No first shows that the row, the selection and the current id stay.
  m_answers = {IDNO};
  Button(CLimitDlg::IDC_LIMIT_DELETE)->click();
  EXPECT_EQ(m_boxes, std::vector<QString>{"#329"});
  EXPECT_EQ(Value("SELECT deleted FROM Limits WHERE limitID = 3").toInt(), 0);
  EXPECT_EQ(m_dlg->CurrentLimitId(), 3);

  m_answers = {IDYES};
  Button(CLimitDlg::IDC_LIMIT_DELETE)->click();
  EXPECT_EQ(Value("SELECT deleted FROM Limits WHERE limitID = 3").toInt(), 1);
  // The row is only marked, so the count stays at four.
  EXPECT_EQ(RowCount(), 4);
  EXPECT_EQ(Combo()->FindItemData(3), -1);
  EXPECT_EQ(Combo()->currentIndex(), -1);
  EXPECT_EQ(m_dlg->CurrentLimitId(), -2);
  EXPECT_FALSE(Limit(0)->isEnabled());
  EXPECT_FALSE(Button(CLimitDlg::IDC_LIMIT_DELETE)->isEnabled());
  // One message for two clicks: the refused deletion posts nothing.
  EXPECT_EQ(Posted(), std::vector<unsigned>{WM_LIMITS_CHANGED});
  // The list read again leaves it out too.
  ASSERT_TRUE(m_dlg->FillLimitSetList());
  EXPECT_EQ(Combo()->FindItemData(3), -1);
  // The entry for a new set and the three sets that are left.
  EXPECT_EQ(Combo()->count(), 4);
}

TEST_F(LimitDlg, AFailedSaveKeepsTheChangePending) {
  Open(m_db);
  Select(-1);
  Type(Edit(CLimitDlg::IDC_LIMIT_NAME), "Tower");
  // The database still opens, but every statement on Limits now fails.
  ASSERT_TRUE(Exec("ALTER TABLE Limits RENAME TO LimitsAway"));
  Button(CLimitDlg::IDC_LIMIT_APPLY)->click();
  ASSERT_EQ(m_boxes.size(), 1u);  // the error
  EXPECT_TRUE(m_dlg->IsModified());
  EXPECT_TRUE(Button(CLimitDlg::IDC_LIMIT_APPLY)->isEnabled());
  EXPECT_EQ(m_dlg->CurrentLimitId(), -1);
  EXPECT_EQ(Combo()->itemText(0), "#328");  // "New entry" is not renamed
  EXPECT_EQ(Combo()->count(), 5);
  EXPECT_TRUE(Posted().empty());

  // Choosing another set, answering Yes: the save fails again and the form stays.
  m_boxes.clear();
  // Yes answers the question about the change, OK closes the error that follows from the failed
  // save.
  m_answers = {IDYES, IDOK};
  Select(1);
  ASSERT_EQ(m_boxes.size(), 2u);  // the question, then the error
  EXPECT_EQ(m_boxes[0], "#346");
  EXPECT_EQ(m_dlg->CurrentLimitId(), -1);
  // The combo box had already moved to set 1, so the page has to set it back to match the form.
  EXPECT_EQ(Combo()->GetItemData(Combo()->currentIndex()), -1);
  EXPECT_EQ(Edit(CLimitDlg::IDC_LIMIT_NAME)->text(), "Tower");
  EXPECT_TRUE(m_dlg->IsModified());
}

TEST_F(LimitDlg, PendingChangeOnSelection) {
  struct Case {
    int answer;
    int shownAfter;     // current limit id
    const char* name1;  // stored name of set 1 afterwards
  } cases[] = {{IDCANCEL, 1, "Q标"}, {IDNO, 2, "Q标"}, {IDYES, 2, "Changed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Puts the name back, so that no round depends on what an earlier one saved.
    ASSERT_TRUE(Exec("UPDATE Limits SET name = ? WHERE limitID = 1", {QString::fromUtf8("Q标")}));
    Open(m_db);
    Select(1);
    Type(Edit(CLimitDlg::IDC_LIMIT_NAME), "Changed");
    m_boxes.clear();
    m_answers = {c.answer};
    Select(2);
    EXPECT_EQ(m_boxes, std::vector<QString>{"#346"});
    EXPECT_EQ(m_dlg->CurrentLimitId(), c.shownAfter);
    EXPECT_EQ(Combo()->GetItemData(Combo()->currentIndex()), c.shownAfter);
    EXPECT_EQ(Value("SELECT name FROM Limits WHERE limitID = 1").toString(), QString::fromUtf8(c.name1));
    // Only Cancel leaves the change pending; No drops it and Yes stores it.
    EXPECT_EQ(m_dlg->IsModified(), c.answer == IDCANCEL);
    // Removes this round's page, which would otherwise stay under m_main beside the next one.
    delete m_dlg;
  }
}

TEST_F(LimitDlg, ClosingWithAPendingChangeAsksAndCancelKeepsTheTab) {
  struct Case {
    int answer;
    bool closed;
    const char* name1;
  } cases[] = {{IDCANCEL, false, "Q标"}, {IDNO, true, "Q标"}, {IDYES, true, "Kept"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(Exec("UPDATE Limits SET name = ? WHERE limitID = 1", {QString::fromUtf8("Q标")}));
    Open(m_db);
    Select(1);
    Type(Edit(CLimitDlg::IDC_LIMIT_NAME), "Kept");
    m_boxes.clear();
    m_answers = {c.answer};
    // Both numbers are arbitrary and must come back unchanged in WM_TAB_CLOSED.
    m_dlg->OnTabClose(17, 4711);
    EXPECT_EQ(m_boxes, std::vector<QString>{"#346"});
    std::vector<RECORDEDMESSAGE> closed;
    // A save posts WM_LIMITS_CHANGED as well, so only the closing messages are compared.
    for (const RECORDEDMESSAGE& m : m_recorder.Messages())
      if (m.message == WM_TAB_CLOSED) closed.push_back(m);
    const std::vector<RECORDEDMESSAGE> expected =
        c.closed ? std::vector<RECORDEDMESSAGE>{{WM_TAB_CLOSED, 17, 4711}} : std::vector<RECORDEDMESSAGE>{};
    EXPECT_EQ(closed, expected);
    EXPECT_EQ(Value("SELECT name FROM Limits WHERE limitID = 1").toString(), QString::fromUtf8(c.name1));
    delete m_dlg;
  }
  // Nothing pending: no question.
  Open(m_db);
  m_boxes.clear();
  m_dlg->OnTabClose(1, 2);
  EXPECT_TRUE(m_boxes.empty());
  // The whole list is compared here, so a message about changed limits would fail the test too.
  EXPECT_EQ(m_recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{WM_TAB_CLOSED, 1, 2}}));
}

TEST_F(LimitDlg, ANumberThatDoesNotReadIsNotSaved) {
  Open(m_db);
  Select(1);
  // Index 7 is maxverrms, which is 0 in set 1; the check below shows that it stays 0.
  Type(Limit(7), "abc");
  Button(CLimitDlg::IDC_LIMIT_APPLY)->click();
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_dlg->IsModified());
  EXPECT_DOUBLE_EQ(Value("SELECT maxverrms FROM Limits WHERE limitID = 1").toDouble(), 0.0);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(LimitDlg, ADatabaseThatDoesNotOpenIsReported) {
  PROJECTDBSETTINGS missing = Settings();
  missing.databaseName = m_dir.filePath("no/such/folder/db.sqlite");
  CProjectDatabase unreachable(missing);
  // The error appears while the page is being set up, and the list then lacks even the entry for a
  // new set.
  Open(unreachable);
  EXPECT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(Combo()->count(), 0);
  EXPECT_FALSE(m_dlg->FillLimitSetList());
}
