// The escalator campaign tab: the evaluation of a campaign's recordings with their rows, the
// sound row, saving the header and the close handshake.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

#include "EscalatorTabFixture.h"
#include "EscalatorTestRecordings.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/UiTextsForTest.h"
#include "escalator/CEscalatorCampaignDlg.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/MessageRecorder.h"
#include "tml/CTMLFileEscalator.h"
#include "support/WaitUntil.h"

namespace {

using namespace escalatortest;
using Dlg = CEscalatorCampaignDlg;

// Fixture for the tab's tests: a test first writes its recordings and adjusts ref, then calls
// Open, and usually RunToEnd before it looks at results. The campaign folder, the main window, the
// message recorder and the recorded message boxes are set up by the base fixture.
class EscalatorCampaignTab : public EscalatorTabFixture<Dlg> {
protected:
  void SetUp() override {
    InstallEvaluationBodies();
    EscalatorTabFixture::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so without this check the lines
    // below would go on with a half-prepared campaign.
    if (HasFatalFailure()) return;
    ref.path = HeaderPath(campaign);
    ref.kind = 12;
    ref.project.escalator_angle = 30.0;
    ref.project.escalator_direction = 2;
  }
  // Opens the tab inside a top-level window that stands for the main window.
  void Open() {
    tab = std::make_unique<Dlg>(ref, kTreeItem, &mainWindow);
    // Recording begins before OnInitDialog, so the rename test's count of exactly one message also
    // shows that opening the tab sends the main window nothing.
    RecordMainWindowMessages();
    tab->OnInitDialog();
  }
  // Lets the evaluation run to its end.
  bool RunToEnd() { return testsupport::WaitUntil([this] { return tab->IsEvaluationDone(); }); }
  QString Text(int row, int column) const { return tab->List()->GetItemText(row, column); }
  QLineEdit* NameEdit() const { return static_cast<QLineEdit*>(tab->Control(Dlg::IDC_NAME)); }

  // An arbitrary value; it must come back as wParam when the tab asks the tree to change its
  // item's text.
  static constexpr WPARAM kTreeItem = 77;
};

TEST_F(EscalatorCampaignTab, TwoStepRecordingsThenTheHandrailThenTheSoundRow) {
  WriteTwoStepRunsAndAHandrailRun(1);
  ASSERT_TRUE(WriteCompleteSound(campaign));
  Open();
  // Open returns while the recordings are still being evaluated, so the running state has to be
  // checked here, before RunToEnd.
  EXPECT_EQ(tab->StatusText(), "Evaluating...");
  EXPECT_FALSE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());
  ASSERT_TRUE(RunToEnd());

  const std::vector<ESCALATOR_EVAL_TYPE>& records = tab->Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].kind, ESCREC_STEPS);
  EXPECT_EQ(records[1].kind, ESCREC_STEPS);
  EXPECT_EQ(records[2].kind, ESCREC_HANDRAIL);
  for (const ESCALATOR_EVAL_TYPE& r : records) {
    EXPECT_EQ(r.result, 0) << r.path.toStdString();
    // Guards segments[0] below, which means nothing without at least one detected movement.
    ASSERT_GE(r.movementCount, 1) << r.path.toStdString();
    EXPECT_EQ(r.results.dInclination, 30.0);
    // The running period is 6 s .. 14 s of the recording, whose first 0.1 s were cut.
    const ISOSEGMENT& s = r.results.segments[0];
    // Taken at 1000 values per second, the period less the cut would be 5900 to 13900, so these
    // limits leave about one second at either end for where the detection sets the edges.
    EXPECT_GT(s.nStart, 5000) << r.path.toStdString();
    EXPECT_LT(s.nEnd, 15000) << r.path.toStdString();
    std::printf("seg %d %d mean %g max %g count %d\n", s.nStart, s.nEnd, s.dMean, s.dMax, r.movementCount);
    EXPECT_GT(s.dMean, 0.05);
    EXPECT_GE(s.dMax, s.dMean);
  }
  // Rows go in at the top: the sound row first, then the handrail and the steps.
  CListCtrl_Category_Groups* list = tab->List();
  // Three recordings and the sound row. The texts are read by fixed row numbers below, hence the
  // ASSERT.
  ASSERT_EQ(list->GetItemCount(), 4);
  EXPECT_EQ(Text(0, Dlg::COL_ID), "Sound Level Measurement");
  EXPECT_EQ(Text(0, Dlg::COL_TESTS), "Ride quality sound pressure level");
  EXPECT_EQ(list->GetItemData(0), Dlg::IMAGE_DONE);
  EXPECT_TRUE(Text(1, Dlg::COL_ID).endsWith(" ID: HAND"));
  EXPECT_EQ(Text(1, Dlg::COL_TESTS), "Handrail");
  EXPECT_EQ(Text(1, Dlg::COL_SIDE), "Right");
  EXPECT_EQ(Text(1, Dlg::COL_DIRECTION), "Up");
  // Both step rows must show the same texts, so their order between themselves is not tested.
  for (int row : {2, 3}) {
    EXPECT_EQ(Text(row, Dlg::COL_TESTS), "Steps/Pallet");
    EXPECT_EQ(Text(row, Dlg::COL_ERROR), "");
    EXPECT_EQ(list->GetItemData(row), Dlg::IMAGE_DONE);
  }
  // Four rows but three groups, because the two step recordings share one. The headers are sorted
  // before comparing, so the order of the group ids does not matter.
  EXPECT_EQ(list->GetGroupCount(), 3);
  QStringList groups;
  for (int id : list->GetGroupIds()) groups << list->GetGroupHeader(id);
  groups.sort();
  EXPECT_EQ(groups, QStringList({"Handrail", "Ride quality sound pressure level", "Steps/Pallet"}));
  EXPECT_EQ(tab->StatusText(), "Evaluation done");
  EXPECT_EQ(tab->StatusIcon(), Dlg::IDI_DONE);
  EXPECT_TRUE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());
}

TEST_F(EscalatorCampaignTab, UnusableAndUnreadableRecordingsDoNotStopTheSequence) {
  RECORDING withoutY;
  // 0x5 is binary 101: bit 1 is clear, which makes the file readable but unusable for a steps
  // evaluation. The handrail recording below has bit 0 alone and still evaluates with result 0.
  withoutY.mask = 0x5;
  Write("Steps/00000001.TML", withoutY);
  QFile garbage(QDir(campaign).filePath("Steps/00000002.TML"));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a recording");
  garbage.close();
  RECORDING handrail;
  handrail.mask = 0x1;
  Write("Handrail/00000003.TML", handrail);
  Open();
  ASSERT_TRUE(RunToEnd());

  const std::vector<ESCALATOR_EVAL_TYPE>& records = tab->Records();
  ASSERT_EQ(records.size(), 3u);
  // Records are matched by file name, so the test does not depend on the order in which the files
  // are evaluated.
  for (const ESCALATOR_EVAL_TYPE& r : records) {
    if (r.path.endsWith("00000001.TML")) EXPECT_EQ(r.result, kEscalatorRecordingUnusable);
    if (r.path.endsWith("00000002.TML")) EXPECT_EQ(r.result, -1);
    if (r.path.endsWith("00000003.TML")) EXPECT_EQ(r.result, 0);
  }
  // The unreadable one has no row; the sound file of a new campaign is incomplete.
  ASSERT_EQ(tab->List()->GetItemCount(), 3);
  EXPECT_EQ(Text(0, Dlg::COL_ID), "Sound Level Measurement");
  EXPECT_EQ(Text(0, Dlg::COL_ERROR), "The necessary information has not been entered!");
  EXPECT_EQ(tab->List()->GetItemData(0), Dlg::IMAGE_ERROR);
  EXPECT_EQ(Text(1, Dlg::COL_TESTS), "Handrail");
  EXPECT_EQ(Text(2, Dlg::COL_TESTS), "Steps/Pallet");
  // Only the code and the separator are compared; the description after them is left open.
  EXPECT_TRUE(Text(2, Dlg::COL_ERROR).startsWith("Error 0x0100 - "));
  EXPECT_EQ(tab->List()->GetItemData(2), Dlg::IMAGE_ERROR);
  // One good recording is enough to enable the report, even with the other two failed and the
  // sound data incomplete.
  EXPECT_TRUE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());
}

TEST_F(EscalatorCampaignTab, AnInclinationOfMinusOneIsAnErrorRowNotAWait) {
  // Has to be set before Open, which hands ref to the tab. If the tab waited for a valid angle,
  // RunToEnd would not succeed.
  ref.project.escalator_angle = -1.0;
  Write("Steps/00000001.TML", RECORDING{});
  Open();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(tab->Records()[0].result, RIDEERR_ISO_MODE);
  // Row 0 is the sound row, so the only recording is in row 1.
  EXPECT_EQ(Text(1, Dlg::COL_ERROR), "Error 0x0018");
  EXPECT_FALSE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());
}

TEST_F(EscalatorCampaignTab, AnEmptyCampaignEndsAtOnceWithOnlyTheSoundRow) {
  Open();
  // No RunToEnd here: with nothing to evaluate, the tab must already be done when OnInitDialog
  // returns.
  EXPECT_TRUE(tab->IsEvaluationDone());
  EXPECT_EQ(tab->StatusText(), "Evaluation done");
  ASSERT_EQ(tab->List()->GetItemCount(), 1);
  EXPECT_EQ(Text(0, Dlg::COL_ID), "Sound Level Measurement");
  EXPECT_FALSE(tab->Control(Dlg::IDC_ISO_REPORT)->isEnabled());
  // The in-situ form needs no results, unlike the ISO report.
  EXPECT_TRUE(tab->Control(Dlg::IDC_IN_SITU_FORM)->isEnabled());
  // Filling the edit fields from the header while opening must not count as an edit.
  EXPECT_FALSE(tab->Control(Dlg::IDC_SAVE)->isEnabled());
  EXPECT_FALSE(tab->IsModified());
}

TEST_F(EscalatorCampaignTab, AnUnreadableHeaderLeavesTheTabEmptyAndTheTitlePlain) {
  ASSERT_TRUE(QFile::remove(ref.path));
  Write("Steps/00000001.TML", RECORDING{});
  EXPECT_EQ(Dlg::TabTitle(ref), "Escalator Analysis (AddOn)");
  // Built without Open, because Open drops the return value of OnInitDialog that is checked here.
  // The recording written above must stay unevaluated.
  tab = std::make_unique<Dlg>(ref, kTreeItem, &mainWindow);
  EXPECT_FALSE(tab->OnInitDialog());
  EXPECT_TRUE(tab->Records().empty());
  EXPECT_EQ(tab->List()->GetItemCount(), 0);
  EXPECT_EQ(tab->StatusText(), "");
  EXPECT_EQ(NameEdit()->text(), "");
}

TEST_F(EscalatorCampaignTab, RenamingPostsOneTreeTextAndAnUnchangedNameNone) {
  // TabTitle is static and takes the name from the header file, so it needs no open tab and shows
  // a new name only once that is saved.
  EXPECT_EQ(Dlg::TabTitle(ref), "unnamed | Escalator Analysis (AddOn)");
  Open();
  EXPECT_EQ(NameEdit()->text(), "unnamed");
  NameEdit()->setText("Hall 3, east");
  static_cast<QLineEdit*>(tab->Control(Dlg::IDC_COMPANY2))->setText("Lift Service Ltd");
  EXPECT_TRUE(tab->IsModified());
  EXPECT_TRUE(tab->Control(Dlg::IDC_SAVE)->isEnabled());
  static_cast<QPushButton*>(tab->Control(Dlg::IDC_SAVE))->click();
  EXPECT_FALSE(tab->IsModified());
  EXPECT_FALSE(tab->Control(Dlg::IDC_SAVE)->isEnabled());
  const auto& sent = recorder->Messages();
  // Two fields were edited but one message is expected: only the campaign name appears in the
  // tree.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, WM_TREE_SET_ITEM_TEXT);
  EXPECT_EQ(sent[0].wParam, kTreeItem);
  CTMLFileEscalator header;
  ASSERT_TRUE(header.Load(ref.path, 0xFFFF));
  EXPECT_EQ(header.m_CampaignName.Get(), "Hall 3, east");
  EXPECT_EQ(header.m_CompanyLine2.Get(), "Lift Service Ltd");
  EXPECT_EQ(Dlg::TabTitle(ref), "Hall 3, east | Escalator Analysis (AddOn)");
  // The tab also names its project, so that campaigns of two projects can be told apart.
  MEASUREMENTREF inProject = ref;
  inProject.projectName = "Mall North";
  EXPECT_EQ(Dlg::TabTitle(inProject), "Hall 3, east | Escalator Analysis (AddOn) | Mall North");

  recorder->Clear();
  // Edits a field other than the name, so this save succeeds without a tree message or a box.
  static_cast<QLineEdit*>(tab->Control(Dlg::IDC_MODEL))->setText("RX 2");
  EXPECT_TRUE(tab->SaveCampaign());
  EXPECT_EQ(CountMessages(WM_TREE_SET_ITEM_TEXT), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(EscalatorCampaignTab, CloseAsksForUnsavedEditsAndEachAnswerEndsAsChosen) {
  struct CASE {
    const char* name;
    int answer;
    bool removeHeader;  // the save fails
    bool closed;
    QString storedName;
  };
  // The stored name is read from disk after the close: "Renamed" only where the save succeeded,
  // and empty where the header file is gone.
  const CASE cases[] = {
      {"Cancel keeps everything", IDCANCEL, false, false, "unnamed"},
      {"Yes saves and closes", IDYES, false, true, "Renamed"},
      {"No discards and closes", IDNO, false, true, "unnamed"},
      {"Yes with a failed save keeps the tab", IDYES, true, false, ""},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh campaign; otherwise the "Renamed" saved by the Yes case would still
    // be there when the No case expects "unnamed".
    SetUp();
    Write("Steps/00000001.TML", RECORDING{});
    Open();
    NameEdit()->setText("Renamed");
    // Removed only after Open, since a tab without a readable header does not open.
    if (c.removeHeader) ASSERT_TRUE(QFile::remove(ref.path));
    answer = c.answer;
    boxes.clear();
    // Mid-evaluation: the first recording is still being loaded or evaluated.
    SendMessage(tab.get(), WM_TAB_CLOSE, 5, 6);
    ASSERT_GE(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The current editing is not saved.\nSave changes?");
    EXPECT_EQ(boxes.size(), c.removeHeader ? 2u : 1u);  // the failed save is shown
    EXPECT_EQ(CountMessages(WM_TAB_CLOSED), c.closed ? 1 : 0);
    if (c.closed) {
      EXPECT_FALSE(tab->Engine().m_bBusy);
      // Compares the last message, because saving the new name in the Yes case sends a tree text
      // before it.
      EXPECT_EQ(recorder->Messages().back(), (testsupport::RECORDEDMESSAGE{WM_TAB_CLOSED, 5, 6}));
    } else {
      EXPECT_TRUE(tab->IsModified());
      EXPECT_EQ(NameEdit()->text(), "Renamed");
      // The evaluation goes on.
      EXPECT_TRUE(RunToEnd());
    }
    EXPECT_EQ(ReadEscalatorCampaignName(ref.path), c.storedName);
    tab.reset();
    recorder.reset();
  }
}

TEST_F(EscalatorCampaignTab, ClosingWithoutEditsStopsTheEvaluationAtOnce) {
  RECORDING longer;
  // Long recordings keep the evaluation busy until the close arrives, and the second file would be
  // started if the sequence went on.
  longer.records = 60000;
  Write("Steps/00000001.TML", longer);
  Write("Steps/00000002.TML", longer);
  Open();
  SendMessage(tab.get(), WM_TAB_CLOSE, 1, 2);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(CountMessages(WM_TAB_CLOSED), 1);
  EXPECT_FALSE(tab->Engine().m_bBusy);
  // Messages the engine posted before it stopped change nothing now.
  QCoreApplication::processEvents();
  // Closing is not finishing: a late engine message that was still handled could mark the
  // evaluation done or add rows, and even the sound row must be absent.
  EXPECT_FALSE(tab->IsEvaluationDone());
  EXPECT_EQ(tab->List()->GetItemCount(), 0);
}

}  // namespace
