// The escalator sound tab: the position count, the level table with its differences and
// warnings, the K2A and uncertainty edits, saving, the close question and the agreement with
// the campaign tab's reading of the saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <memory>

#include "EscalatorTabFixture.h"
#include "EscalatorTestRecordings.h"
#include "core/SensorRegistry.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "escalator/CEscalatorSoundDlg.h"
#include "escalator/CListCtrlTimEx.h"
#include "escalator/EscalatorReportSensors.h"
#include "escalator/EscalatorSoundValues.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/MessageRecorder.h"
#include "tml/CTMLFileEscalatorSound.h"

namespace {

using namespace escalatortest;
using SoundDlg = CEscalatorSoundDlg;

// Gives a stored file `count` positions with every array present (zeros).
void StorePositions(CTMLFileEscalatorSound& file, int count) {
  // Sets the position count as well as the array lengths, so the two agree until a test changes
  // the count afterwards.
  ASSERT_TRUE(ResizeSoundArrays(file, count));
  for (CTMLItemDoubleArrayEx* array :
       {&file.m_PositionArray, &file.m_AmbientArray, &file.m_RQupArray, &file.m_RQdownArray, &file.m_ISO11201upArray,
        &file.m_ISO11201downArray, &file.m_ISO11205upArray, &file.m_ISO11205downArray, &file.m_RQCorrectionArray})
    array->SetValid(true);
}

// Runs the real tab on the sound file of a test campaign. A test may first alter the stored file
// with EditFile, then calls Open, acts through the controls or Type, and compares three things:
// the grid's text, the values in tab->File() and the messages or boxes recorded. The helpers below
// Open use tab without a check, so they may be called only once it exists.
class EscalatorSoundTab : public EscalatorTabFixture<SoundDlg> {
protected:
  void SetUp() override {
    EscalatorTabFixture::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be tested
    // here before the campaign path is used.
    if (HasFatalFailure()) return;
    ref.path = SoundPath(campaign);
    ref.kind = 15;
  }
  // Changes the stored file before the tab opens it.
  template <typename Change>
  void EditFile(Change change) {
    CTMLFileEscalatorSound file;
    ASSERT_TRUE(file.Load(ref.path, 0xFFFF));
    change(file);
    ASSERT_TRUE(file.Save(ref.path));
  }
  // Insists that the tab opens. The test for an unreadable file therefore creates its tab itself.
  void Open() {
    tab = std::make_unique<SoundDlg>(ref, &mainWindow);
    RecordMainWindowMessages();
    ASSERT_TRUE(tab->OnInitDialog());
  }
  // The cast is unchecked: the id must belong to a line edit.
  QLineEdit* Edit(int id) const { return static_cast<QLineEdit*>(tab->Control(id)); }
  // Returns the text shown, which can differ from the stored value: 12.345 is shown as 12.35, and
  // refused input stays visible.
  QString Cell(int row, int column) const { return tab->List()->GetItemText(row, column); }
  // Types into a cell as the grid's in-place edit leaves it, then delivers its notice.
  void Type(int row, int column, const QString& text) {
    // Setting the text changes only the grid; the tab reads and stores the value when it handles
    // the notice on the next line.
    tab->List()->SetItemText(row, column, text);
    tab->OnSoundListEdit(static_cast<WPARAM>(row), static_cast<LPARAM>(column));
  }
  // Ambient and ride-quality levels at the two landings.
  void Levels(double ambient, double up, double down) {
    // The level columns move with the method, so they are asked for on each call. Choose the
    // method before calling this. The ambient column is 2 under each method used here.
    const SoundDlg::SOUNDCOLUMNS& c = tab->Columns();
    for (int row : {0, 1}) {
      Type(row, 2, QString::number(ambient));
      Type(row, c.rqUp, QString::number(up));
      Type(row, c.rqDown, QString::number(down));
    }
  }
  bool K2AWarning() const { return tab->IsWarningShown(SoundDlg::IDC_K2A_WARNING); }
  bool NotApplicable() const { return tab->IsWarningShown(SoundDlg::IDC_NOT_APPLICABLE_WARNING); }
};

TEST_F(EscalatorSoundTab, PositionCountSetsTheRowsAndKeepsEnteredValues) {
  Open();
  // The file has no positions yet, but both landings are listed all the same.
  EXPECT_EQ(tab->List()->rowCount(), 2);
  EXPECT_EQ(Cell(0, 1), "Upper landing");
  // The edit counts additional positions and the two landings come on top, so 3 gives 5 rows, the
  // added ones labelled 3.1 to 3.3.
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("3");
  ASSERT_EQ(tab->List()->rowCount(), 5);
  const char* labels[] = {"1", "2", "3.1", "3.2", "3.3"};
  for (int row = 0; row < 5; ++row) EXPECT_EQ(Cell(row, 0), labels[row]);
  EXPECT_EQ(tab->File().m_NoOfMeasPos.Get(), 5);
  EXPECT_FALSE(tab->IsSaved());

  Type(0, 2, "40");
  Type(1, 2, "41");
  Type(3, 1, "12.345");
  EXPECT_EQ(Cell(3, 1), "12.35");  // metres: two decimals
  // The typed number passes through a float, so the expected value must too; the double 12.345
  // would differ slightly.
  EXPECT_DOUBLE_EQ(tab->File().m_PositionArray.GetAt(3), static_cast<double>(12.345f));
  // Dropping to 0 removes the added rows but never the landings.
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("0");
  EXPECT_EQ(tab->List()->rowCount(), 2);
  EXPECT_EQ(tab->File().m_NoOfMeasPos.Get(), 2);
  // Growing again must bring back the landings' levels unchanged, while the added row starts at
  // 0.0.
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("1");
  ASSERT_EQ(tab->List()->rowCount(), 3);
  EXPECT_EQ(Cell(0, 2), "40.0");
  EXPECT_EQ(Cell(1, 2), "41.0");
  EXPECT_EQ(Cell(2, 2), "0.0");

  // A landing has no position value; a refused count leaves the table as it was.
  Type(0, 1, "5");
  EXPECT_EQ(Cell(0, 1), "Upper landing");
  // 1001 is one above the limit, and 2147483647 would overflow an int once the two landings were
  // added. The edit must leave rows, count and arrays at 3 for each of them.
  for (const char* refused : {"1001", "-1", "2147483647", "x"}) {
    Edit(SoundDlg::IDC_POSITION_COUNT)->setText(refused);
    EXPECT_EQ(tab->List()->rowCount(), 3) << refused;
    EXPECT_EQ(tab->File().m_NoOfMeasPos.Get(), 3) << refused;
    EXPECT_EQ(tab->File().m_AmbientArray.GetCount(), 3) << refused;
  }
}

TEST_F(EscalatorSoundTab, WarningsFollowTheMethodTheLevelsAndK2A) {
  Open();
  // Without positions there is no difference yet (99999990): K2A is asked for.
  static_cast<QRadioButton*>(tab->Control(SoundDlg::IDC_ISO11201_RADIO))->click();
  EXPECT_EQ(tab->Method(), 1);
  EXPECT_TRUE(tab->Control(SoundDlg::IDC_INDICATOR_K2A)->isVisibleTo(tab.get()));
  EXPECT_TRUE(K2AWarning());
  // Now the two landings are stored with zero levels, so the smallest difference is 0 instead of
  // the "no difference" marker.
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("0");
  // The button is already checked, but a click still emits clicked, so the choice can be evaluated
  // again with the positions in place.
  static_cast<QRadioButton*>(tab->Control(SoundDlg::IDC_ISO11201_RADIO))->click();
  // Nothing entered: a difference of exactly 0 raises no warning.
  EXPECT_FALSE(K2AWarning());
  EXPECT_FALSE(NotApplicable());
  // Differences are 58 - 50 = 8 up and 57 - 50 = 7 down; the smaller one, 7, decides and calls for
  // a K2A.
  Levels(50.0, 58.0, 57.0);
  EXPECT_DOUBLE_EQ(tab->ComputeLevelDifferences(1), 7.0);
  EXPECT_EQ(Cell(0, tab->Columns().diffUp), "8.0");
  EXPECT_EQ(Cell(1, tab->Columns().diffDown), "7.0");
  EXPECT_TRUE(K2AWarning());
  EXPECT_FALSE(NotApplicable());
  // Any K2A ends the request for a value, but 2.5 is too high for the method and raises the other
  // warning. 1.5 clears both.
  Edit(SoundDlg::IDC_INDICATOR_K2A)->setText("2.5");
  EXPECT_FALSE(K2AWarning());
  EXPECT_TRUE(NotApplicable());
  Edit(SoundDlg::IDC_INDICATOR_K2A)->setText("1.5");
  EXPECT_FALSE(NotApplicable());

  struct CASE {
    const char* name;
    int method;
    double ambient, up, down;
    bool notApplicable;
  };
  // The K2A of 1.5 typed above stays in force, so only method and difference vary. 59.9 - 50 = 9.9
  // misses the ISO 11205 limit of 10, whereas a difference of exactly 0 counts as nothing entered.
  // The method 0 row must stay last, because the checks after the loop rely on it.
  const CASE cases[] = {
      {"ISO 11205 at 9.9", 2, 50.0, 59.9, 60.0, true},
      {"ISO 11205 at 10", 2, 50.0, 60.0, 61.0, false},
      {"ISO 11205 with no difference", 2, 50.0, 50.0, 50.0, false},
      {"ISO 11201 with K2A 1.5 at 5", 1, 50.0, 55.0, 56.0, true},
      {"ride quality never", 0, 50.0, 51.0, 51.0, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // The method comes first, since Levels writes to the columns that belong to it.
    tab->OnMethodChosen(c.method);
    Levels(c.ambient, c.up, c.down);
    EXPECT_EQ(NotApplicable(), c.notApplicable);
    EXPECT_FALSE(K2AWarning());
  }
  // Method 0 hides the K2A and uncertainty controls and has no difference columns.
  EXPECT_FALSE(tab->Control(SoundDlg::IDC_INDICATOR_K2A)->isVisibleTo(tab.get()));
  // -1 marks a column the method doesn't have, so it must not be used as a cell position.
  EXPECT_EQ(tab->Columns().diffUp, -1);
  EXPECT_EQ(tab->List()->columnCount(), 6);
}

TEST_F(EscalatorSoundTab, ACommaIsReadAsAPointAndBadTextChangesNothing) {
  Open();
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("0");
  // Method 1 supplies the difference and ISO 11201 columns used below.
  tab->OnMethodChosen(1);
  Type(0, tab->Columns().rqUp, "60");
  Type(0, 2, "55,5");
  EXPECT_DOUBLE_EQ(tab->File().m_AmbientArray.GetAt(0), 55.5);
  EXPECT_EQ(Cell(0, 2), "55.5");
  // 60 - 55.5 = 4.5. The down level is still 0, so its difference is 0 - 55.5 = -55.5.
  EXPECT_EQ(Cell(0, tab->Columns().diffUp), "4.5");
  EXPECT_EQ(Cell(0, tab->Columns().diffDown), "-55.5");
  // C number parsing accepts "nan" and "inf", so they need refusing on their own, not just plain
  // words.
  for (const char* bad : {"nan", "inf", "loud"}) {
    Type(0, 2, bad);
    EXPECT_DOUBLE_EQ(tab->File().m_AmbientArray.GetAt(0), 55.5) << bad;
    EXPECT_EQ(Cell(0, 2), bad);  // the typed text stays until it is rewritten
  }
  // The ISO columns of the method take values too.
  Type(1, tab->Columns().iso11201Down, "62,3");
  // 62.3 has no exact float form, hence the cast; 55.5 above is exact and can be compared
  // directly.
  EXPECT_DOUBLE_EQ(tab->File().m_ISO11201downArray.GetAt(1), static_cast<double>(62.3f));
  EXPECT_EQ(Cell(1, tab->Columns().iso11201Down), "62.3");
}

// A new sound file has no positions: a level typed at a landing is stored, not only shown.
TEST_F(EscalatorSoundTab, ALevelTypedAtALandingOfANewFileIsKept) {
  Open();
  // Guards the premise: if the test file came with two positions, the test would prove nothing.
  ASSERT_FALSE(tab->File().m_NoOfMeasPos.IsValid() && tab->File().m_NoOfMeasPos.Get() >= 2);
  // Row 1 doesn't exist in the arrays yet, so storing the level has to create both landings first.
  Type(1, 2, "48,5");
  EXPECT_EQ(tab->File().m_NoOfMeasPos.Get(), 2);
  EXPECT_DOUBLE_EQ(tab->File().m_AmbientArray.GetAt(1), 48.5);
  EXPECT_EQ(Cell(1, 2), "48.5");
  EXPECT_FALSE(tab->IsSaved());
}

// Goes the whole way through the grid's own cell editor, where the other tests use Type and call
// the handler directly.
TEST_F(EscalatorSoundTab, TheGridPostsItsEditAndTheTabStoresIt) {
  Open();
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("0");
  mainWindow.show();
  CListCtrlTimEx* list = tab->List();
  // The label column is read-only; the ambient column must be editable or editItem would open no
  // editor.
  EXPECT_FALSE(list->item(0, 0)->flags() & Qt::ItemIsEditable);
  ASSERT_TRUE(list->item(0, 2)->flags() & Qt::ItemIsEditable);
  list->setCurrentCell(0, 2);
  list->editItem(list->item(0, 2));
  // Qt creates the in-place editor as a child of the viewport, so it can be found only while the
  // cell is being edited.
  auto* editor = list->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("47,5");
  QTest::keyClick(editor, Qt::Key_Return);
  // The editor commits from the event loop, then the notice is delivered.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_DOUBLE_EQ(tab->File().m_AmbientArray.GetAt(0), 47.5);
  EXPECT_EQ(Cell(0, 2), "47.5");
  EXPECT_FALSE(tab->IsSaved());
}

TEST_F(EscalatorSoundTab, OpeningRoundsK2AAndLeavesTheTabUnmodified) {
  EditFile([](CTMLFileEscalatorSound& file) {
    file.m_SoundLevelMethod.Set(1);
    file.m_IndicatorK2A.Set(2.54);
    file.m_MeasurementUncertainty.Set(1.26);
    file.m_RQDeviceSerial.Set("RQ-77");
    // Four stored positions are the two landings plus two, so the edit shows 2 while the table has
    // 4 rows.
    StorePositions(file, 4);
  });
  Open();
  // Opening rounds 2.54 to 2.5 and 1.26 to 1.3 in memory, and fills the edits; none of that may
  // count as a change by the user.
  EXPECT_TRUE(tab->IsSaved());
  EXPECT_FALSE(tab->Control(SoundDlg::IDC_SAVE)->isEnabled());
  EXPECT_EQ(tab->Method(), 1);
  EXPECT_DOUBLE_EQ(tab->File().m_IndicatorK2A.Get(), static_cast<double>(2.5f));
  EXPECT_DOUBLE_EQ(tab->File().m_MeasurementUncertainty.Get(), static_cast<double>(1.3f));
  EXPECT_EQ(Edit(SoundDlg::IDC_POSITION_COUNT)->text(), "2");
  EXPECT_EQ(Edit(SoundDlg::IDC_RQ_SERIAL)->text(), "RQ-77");
  EXPECT_EQ(tab->List()->rowCount(), 4);
  EXPECT_FALSE(K2AWarning());
  EXPECT_TRUE(NotApplicable());  // K2A above 2
  // Clearing the edit keeps the stored value.
  Edit(SoundDlg::IDC_INDICATOR_K2A)->clear();
  EXPECT_TRUE(tab->File().m_IndicatorK2A.IsValid());
  EXPECT_DOUBLE_EQ(tab->File().m_IndicatorK2A.Get(), static_cast<double>(2.5f));
}

TEST_F(EscalatorSoundTab, AHugeStoredCountListsOnlyWhatTheArraysHold) {
  EditFile([](CTMLFileEscalatorSound& file) {
    StorePositions(file, 3);
    // Set after StorePositions, so that the count contradicts arrays of length 3. Trusting it
    // would mean about two billion rows.
    file.m_NoOfMeasPos.Set(INT_MAX);
  });
  Open();
  EXPECT_EQ(tab->List()->rowCount(), 3);
  EXPECT_EQ(tab->File().m_AmbientArray.GetCount(), 3);
}

TEST_F(EscalatorSoundTab, AnUnreadableFileLeavesTheTabEmpty) {
  ref.path = QDir(campaign).filePath("Sound/missing.tml");
  // Open isn't used because it asserts success. Here OnInitDialog must return false before any
  // column or edit is filled.
  tab = std::make_unique<SoundDlg>(ref, &mainWindow);
  EXPECT_FALSE(tab->OnInitDialog());
  EXPECT_EQ(tab->List()->columnCount(), 0);
  EXPECT_TRUE(Edit(SoundDlg::IDC_RQ_SERIAL)->text().isEmpty());
}

TEST_F(EscalatorSoundTab, AFailedSaveKeepsTheTabModifiedAndTheQuestionComes) {
  Open();
  Edit(SoundDlg::IDC_RQ_MANUFACTURER)->setText("Meter Co/SLM 2");
  const QString moved = QDir(campaign).filePath("SoundAway");
  // Moving the folder away makes the path in ref invalid, so saving fails without any change to
  // the tab itself.
  ASSERT_TRUE(QDir().rename(QDir(campaign).filePath("Sound"), moved));
  static_cast<QPushButton*>(tab->Control(SoundDlg::IDC_SAVE))->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].startsWith("The sound data could not be saved"));
  EXPECT_FALSE(tab->IsSaved());
  EXPECT_TRUE(tab->Control(SoundDlg::IDC_SAVE)->isEnabled());

  answer = IDYES;  // the save fails again: the tab stays
  // Yes brings two more boxes, the question and then the failure message, which makes three with
  // the one from the Save button. The tab must not report itself closed, or the edit would be
  // lost.
  SendMessage(tab.get(), WM_TAB_CLOSE, 5, 6);
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], "The current editing is not saved.\nSave changes?");
  EXPECT_EQ(CountMessages(WM_TAB_CLOSED), 0);

  ASSERT_TRUE(QDir().rename(moved, QDir(campaign).filePath("Sound")));
  struct CASE {
    int answer;
    bool closed;
  };
  // Cancel has to come first, since No closes the tab. With the folder back in place, a save would
  // now succeed, so the file can show whether No wrote anything.
  for (const CASE c : {CASE{IDCANCEL, false}, CASE{IDNO, true}}) {
    answer = c.answer;
    // Earlier messages are dropped, so the count below covers this answer alone.
    recorder->Clear();
    SendMessage(tab.get(), WM_TAB_CLOSE, 5, 6);
    EXPECT_EQ(CountMessages(WM_TAB_CLOSED), c.closed ? 1 : 0) << c.answer;
  }
  CTMLFileEscalatorSound stored;
  ASSERT_TRUE(stored.Load(ref.path, 0xFFFF));
  EXPECT_TRUE(stored.m_RQDeviceManufacturer.Get().isEmpty());  // No discarded the edit
}

TEST_F(EscalatorSoundTab, TheCampaignReadsWhatTheTabSaved) {
  Open();
  Edit(SoundDlg::IDC_ISO11201_SERIAL)->setText("S-1201");
  Edit(SoundDlg::IDC_RQ_SERIAL)->setText("RQ-77");
  Edit(SoundDlg::IDC_RQ_CALIBRATION)->setText("17.12.26");  // a two-digit year
  Edit(SoundDlg::IDC_POSITION_COUNT)->setText("1");
  for (int row = 0; row < 3; ++row) {
    Type(row, 2, "40");
    Type(row, tab->Columns().rqUp, "60,5");
    Type(row, tab->Columns().rqDown, "61");
  }
  Type(2, 1, "3,5");
  // Yes saves and then closes. The single box counted below is the question; a second one would
  // mean that the save failed.
  answer = IDYES;
  SendMessage(tab.get(), WM_TAB_CLOSE, 1, 2);
  EXPECT_EQ(CountMessages(WM_TAB_CLOSED), 1);
  EXPECT_TRUE(tab->IsSaved());
  EXPECT_TRUE(boxes.size() == 1u);

  CTMLFileEscalatorSound stored;
  ASSERT_TRUE(stored.Load(ref.path, 0xFFFF));
  EXPECT_EQ(stored.m_ISO11201DeviceSerial.Get(), "S-1201");
  EXPECT_EQ(stored.m_NoOfMeasPos.Get(), 3);
  // No method was chosen in this test, so the saved file carries method 0.
  EXPECT_EQ(stored.m_SoundLevelMethod.Get(), 0);
  EXPECT_DOUBLE_EQ(stored.m_RQupArray.GetAt(2), 60.5);
  EXPECT_DOUBLE_EQ(stored.m_PositionArray.GetAt(2), 3.5);

  InstallEvaluationBodies();
  MEASUREMENTREF header;
  header.path = HeaderPath(campaign);
  // Both ways, so the campaign needs the up and the down levels at all three positions.
  header.project.escalator_direction = 2;
  CEscalatorCampaignDlg campaignTab(header, 1);
  ASSERT_TRUE(campaignTab.OnInitDialog());
  EXPECT_TRUE(campaignTab.ReadSoundFile(false));
  // The reports' instrument list: the meter, calibrated in this century.
  CSensorReportList instruments;
  CollectEscalatorReportSensors(instruments, {}, campaign, header.project.escalator_direction);
  // An ISO 11201 serial was saved as well, but with method 0 only the ride-quality meter is
  // listed.
  ASSERT_EQ(instruments.GetSize(), 1);
  EXPECT_EQ(GetSensorSerial(instruments, 0), "RQ-77");
  EXPECT_EQ(GetSensorCalibDate(instruments, 0).date(), QDate(2026, 12, 17));

  // A missing level at the added position makes the campaign call the data incomplete.
  tab = std::make_unique<SoundDlg>(ref, &mainWindow);
  ASSERT_TRUE(tab->OnInitDialog());
  // A level of 0 counts as missing, and the direction needs this one.
  Type(2, tab->Columns().rqDown, "0");
  // campaignTab reads the file on disk again, so the change has to be saved before it can see it.
  ASSERT_TRUE(tab->SaveSoundFile());
  EXPECT_FALSE(campaignTab.ReadSoundFile(false));
}

}  // namespace
