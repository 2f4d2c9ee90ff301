// The batch evaluation page: rows added by drops, the file dialog and AddFile; conversion into
// the page's own folder; row loading and evaluation with its limit of evaluations at once;
// settling rows and the run button; the close handshake.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <algorithm>
#include <functional>
#include <memory>

#include "BatchFixtures.h"
#include "SyntheticRide.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "evaluation/RideEvalTypes.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/CPaneContainer.h"
#include "platform/FileDialog.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "support/MessageRecorder.h"
#include "support/TestFifo.h"
#include "support/WithoutFileOverride.h"
#include "support/WaitUntil.h"

using namespace batchtest;

namespace {

// A recorded ride (rest, up, rest, down, rest) at 200 Hz, written once per program.
const QString& RidePath() {
  // The folder is constructed before the path, so it exists when the lambda writes into it, and it
  // is removed with the file only at program exit. Every test can therefore read or copy the one
  // ride.
  static QTemporaryDir dir;
  static const QString path = [] {
    const QString p = dir.filePath("ride.TML");
    // The same 200 goes into the signal and into the file's rate, so that the recording's time
    // base fits its samples; change both together.
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(200);
    RIDEFILE f;
    f.rate = 200;
    f.samples = static_cast<int>(ride.z.size());
    f.acceleration = [&ride](int i) {
      const auto k = static_cast<std::size_t>(i);
      return std::array<double, 3>{ride.x[k], ride.y[k], ride.z[k]};
    };
    // A failed write gives an empty path, and since the static is set only once it stays empty for
    // later tests too; SetUp checks for that.
    return WriteRide(p, f) ? p : QString();
  }();
  return path;
}

// Gives each test a fresh folder, parent widget and request. A page is a child of m_parent but is
// owned by a local unique_ptr of the test, so it is destroyed before the fixture's members and the
// parent never deletes it a second time.
class BatchPage : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Each UI text becomes "#" and its number, so the tests can expect "#377" or "#1093" whatever
    // the language.
    FillUiTextsWithIds();
    SetUiText(1773, QStringLiteral("#1773 %1: %2"));  // a file not read: its name and the reason
    // Must be set before a page is made: the page's batch folder lies under it, in "Batch/".
    g_strAccFolder = m_dir.filePath("ACC");
    ASSERT_TRUE(QDir().mkpath(g_strAccFolder));
    ASSERT_FALSE(RidePath().isEmpty());
    m_request.project.Name = QStringLiteral("Hall B");
    m_request.project.DataID = 7;
  }
  // SelectFilesAddsEveryChosenFile installs a handler that refers to local variables of its test;
  // it must not outlive them into the next test.
  void TearDown() override { SetFileDialogHandler({}); }

  QString Path(const QString& name) const { return m_dir.filePath(name); }
  std::unique_ptr<CBatchProcessingDlg> NewPage() { return std::make_unique<CBatchProcessingDlg>(m_request, &m_parent); }
  // The cast is unchecked, so IDC_RUN has to stay a QPushButton; the same holds for
  // IDC_SELECT_FILES where tests click it.
  static QPushButton* RunButton(const CBatchProcessingDlg& page) {
    return static_cast<QPushButton*>(page.Control(CBatchProcessingDlg::IDC_RUN));
  }
  // Lets the page work until `done` holds.
  static bool Until(const std::function<bool()>& done) { return testsupport::WaitUntil(done); }
  // A row counts as settled once it is converted and, if that succeeded, evaluated. A row whose
  // conversion failed gets no evaluation, so waiting for its bEvaluated would never end. A page
  // without rows is settled as soon as its converter is idle.
  static bool AllSettled(const CBatchProcessingDlg& page) {
    for (int i = 0; i < page.RowCount(); ++i) {
      const BATCHARRAYDEF& row = *page.Row(i);
      if (!row.bConverted || (row.bConversionOk && !row.bEvaluated)) return false;
    }
    return !page.IsConverterBusy();
  }
  // SendMessage delivers at once, so the rows are already in the page when this returns and a test
  // may count them without waiting.
  static void Drop(CBatchProcessingDlg& page, const QStringList& paths) {
    SendMessage(&page, WM_DROPFILES, 0, 0, MakeMessagePayload(paths));
  }

  QTemporaryDir m_dir;
  QWidget m_parent;
  MEASUREMENTREF m_request;
};

TEST_F(BatchPage, ThreeDropsAreConvertedInRowOrderIntoThePagesOwnFolder) {
  auto page = NewPage();
  EXPECT_TRUE(RunButton(*page)->isEnabled()) << "an empty page is settled";
  EXPECT_EQ(page->Request().project.Name, "Hall B");
  const QString a = Path("a.TML"), b = Path("b.TML"), c = Path("c.TML");
  for (const QString& p : {a, b, c}) ASSERT_TRUE(QFile::copy(RidePath(), p));

  Drop(*page, {a, b, c});
  EXPECT_EQ(page->RowCount(), 3);
  // The list runs against the row order: with three rows, item 0 shows c, which is row 2. Going
  // from a row to its list item therefore needs FindItem.
  EXPECT_EQ(page->List()->GetItemText(0, CBatchProcessingDlg::COL_FILE), c) << "the last dropped on top";
  EXPECT_EQ(page->ItemImage(0), CBatchProcessingDlg::IMG_PENDING);
  EXPECT_FALSE(RunButton(*page)->isEnabled());
  ASSERT_TRUE(Until([&] { return AllSettled(*page); }));

  // Copied now because it is still needed after the page has been destroyed.
  const QString folder = page->BatchFolder();
  EXPECT_TRUE(folder.startsWith(QDir(g_strAccFolder).filePath("Batch/")));
  for (int i = 0; i < 3; ++i) {
    const BATCHARRAYDEF& row = *page->Row(i);
    // The file is named after the row's index, so row 2 becomes 00000002.TML; the pattern with its
    // seven fixed zeros holds for indexes below 10.
    EXPECT_EQ(row.strConvertedPath, QDir(folder).filePath(QStringLiteral("0000000%1.TML").arg(i)));
    EXPECT_EQ(row.nFileType, BFT_VR3_TML);
    EXPECT_TRUE(row.bEvaluated && row.bEvaluationOk) << i;
    // The synthetic ride goes up once and down once, which makes two travels.
    EXPECT_EQ(row.evaluator.m_nTravels, 2) << i;
    EXPECT_EQ(row.evaluator.m_nAllocated, 0u) << "the samples are freed, the results stay";
    const int item = page->FindItem(i);
    EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_IMPORT), "OK");
    EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_EVALUATION), "OK");
    EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_FILE_TYPE), "#1093");
    EXPECT_TRUE(page->List()->GetItemText(item, CBatchProcessingDlg::COL_ID).endsWith(" ID: RIDE 7"));
    EXPECT_EQ(page->ItemImage(item), CBatchProcessingDlg::IMG_EVALUATED);
  }
  EXPECT_TRUE(RunButton(*page)->isEnabled());
  page.reset();
  EXPECT_FALSE(QFileInfo::exists(folder)) << "the page's folder goes with the page";
}

// Each page numbers its rows from 0, so both write a 00000000.TML from the same source; only their
// separate folders keep the two conversions apart.
TEST_F(BatchPage, TwoOpenPagesNeverShareAFile) {
  auto first = NewPage();
  auto second = NewPage();
  ASSERT_FALSE(first->BatchFolder().isEmpty());
  EXPECT_NE(first->BatchFolder(), second->BatchFolder());
  first->AddFile(RidePath());
  second->AddFile(RidePath());
  ASSERT_TRUE(Until([&] { return AllSettled(*first) && AllSettled(*second); }));
  EXPECT_EQ(first->Row(0)->strConvertedPath, QDir(first->BatchFolder()).filePath("00000000.TML"));
  EXPECT_EQ(second->Row(0)->strConvertedPath, QDir(second->BatchFolder()).filePath("00000000.TML"));
  EXPECT_TRUE(first->Row(0)->bEvaluationOk && second->Row(0)->bEvaluationOk);
}

TEST_F(BatchPage, RowsThatCannotBeEvaluatedSettleAsFailed) {
  RIDEFILE noZ;
  // This row passes the conversion and fails in the evaluation, while notes.txt below already
  // fails in the conversion. The two take different paths to the same failed image.
  noZ.channels = 0x03;  // a recorder file whose data cannot be loaded
  ASSERT_TRUE(WriteRide(Path("noz.TML"), noZ));
  ASSERT_TRUE(WriteBytes(Path("notes.txt"), "no recording"));
  ASSERT_TRUE(QDir().mkpath(Path("folder")));
  auto page = NewPage();
  // Dots are replaced in the whole path, not just the last name, since the temporary folder's own
  // path may hold one: "/tmp/a.b/folder" becomes "/tmp/a_b/folder". Without any dot the path is
  // unchanged, and mkpath also succeeds on a folder that exists.
  const QString noDot = QDir(Path("folder")).absolutePath().replace(QLatin1Char('.'), QLatin1Char('_'));
  ASSERT_TRUE(QDir().mkpath(noDot));

  Drop(*page, {Path("noz.TML"), Path("notes.txt"), noDot});
  EXPECT_EQ(page->RowCount(), 2) << "a path without a '.' adds no row";
  ASSERT_TRUE(Until([&] { return AllSettled(*page); }));

  // The refused path takes no index, so noz.TML is row 0 and notes.txt row 1.
  const BATCHARRAYDEF& unloadable = *page->Row(0);
  EXPECT_TRUE(unloadable.bConversionOk);
  EXPECT_TRUE(unloadable.bEvaluated);
  EXPECT_FALSE(unloadable.bEvaluationOk);
  const int item0 = page->FindItem(0);
  EXPECT_EQ(page->List()->GetItemText(item0, CBatchProcessingDlg::COL_EVALUATION), "#377");
  EXPECT_EQ(page->ItemImage(item0), CBatchProcessingDlg::IMG_FAILED);

  const BATCHARRAYDEF& unknown = *page->Row(1);
  EXPECT_FALSE(unknown.bConversionOk);
  EXPECT_EQ(unknown.nFileType, BFT_NONE);
  const int item1 = page->FindItem(1);
  EXPECT_EQ(page->List()->GetItemText(item1, CBatchProcessingDlg::COL_IMPORT), "#377");
  EXPECT_EQ(page->List()->GetItemText(item1, CBatchProcessingDlg::COL_FILE_TYPE), "");
  EXPECT_EQ(page->ItemImage(item1), CBatchProcessingDlg::IMG_FAILED);
  EXPECT_TRUE(RunButton(*page)->isEnabled()) << "settled rows hold nothing back";
}

TEST_F(BatchPage, OnlyTheFinishedStageOrAnErrorSettlesARow) {
  ASSERT_TRUE(WriteBytes(Path("notes.txt"), "no recording"));
  auto page = NewPage();
  page->AddFile(Path("notes.txt"));
  // The handlers are called by hand below. The row's conversion has failed and the converter is
  // idle, so no message from a worker can change the row in between.
  ASSERT_TRUE(Until([&] { return AllSettled(*page); }));
  const BATCHARRAYDEF& row = *page->Row(0);
  const int item = page->FindItem(0);

  page->OnEvalProgress(RIDESTAGE_TRAVELS, 0);
  EXPECT_FALSE(row.bEvaluated);
  EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_EVALUATION), "");
  // With one row, 0 is the only valid index; 5 lies past the end and -1 before the start, and both
  // must be ignored.
  page->OnEvalProgress(RIDESTAGE_FINISHED, 5);  // no such row
  page->OnEvalError(RIDEERR_NO_TRAVEL, -1);
  EXPECT_FALSE(row.bEvaluated);

  page->OnEvalProgress(RIDESTAGE_FINISHED, 0);
  EXPECT_TRUE(row.bEvaluated && row.bEvaluationOk);
  EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_EVALUATION), "OK");
  // An error reported after the finished stage still wins: the row turns from "OK" to failed.
  page->OnEvalError(RIDEERR_NO_TRAVEL, 0);
  EXPECT_FALSE(row.bEvaluationOk);
  EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_EVALUATION), "#377");
  EXPECT_EQ(page->OnBatchFileConverted(0, 9), 0) << "an unknown row changes nothing";
}

TEST_F(BatchPage, NoMoreRowsEvaluateAtOnceThanAllowedAndTheRestWait) {
  auto page = NewPage();
  // Set before the drop, so that the limit already holds when the first converted row wants to
  // evaluate.
  page->SetMaxRunningEvaluations(1);
  QStringList paths;
  for (int i = 0; i < 3; ++i) {
    paths << Path(QStringLiteral("r%1.TML").arg(i));
    ASSERT_TRUE(QFile::copy(RidePath(), paths.back()));
  }
  Drop(*page, paths);
  int most = 0;
  bool waited = false;
  // The counts are sampled each time the wait polls, before the test for the end. For `most` to
  // come out as exactly 1, at least one poll has to meet a running evaluation and none may meet
  // two.
  ASSERT_TRUE(Until([&] {
    most = std::max(most, page->RunningEvaluations());
    waited = waited || page->WaitingEvaluations() > 0;
    return AllSettled(*page);
  }));
  EXPECT_EQ(most, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(page->Row(i)->bEvaluationOk) << i;
  EXPECT_EQ(page->WaitingEvaluations(), 0);
  (void)waited;  // whether one had to wait depends on the machine's speed
}

TEST_F(BatchPage, SelectFilesAddsEveryChosenFile) {
  std::vector<FILEDIALOGREQUEST> asked;
  const QString a = Path("x.TML"), b = Path("y.TML");
  for (const QString& p : {a, b}) ASSERT_TRUE(QFile::copy(RidePath(), p));
  // Several chosen paths come back in one string, separated by line breaks, and an empty string
  // means cancelled. The request is stored first, so the size is 1 on the first call, which
  // returns both files, and 2 on the second, which cancels.
  SetFileDialogHandler([&](const FILEDIALOGREQUEST& r) {
    asked.push_back(r);
    return asked.size() == 1 ? a + "\n" + b : QString();
  });
  auto page = NewPage();
  static_cast<QPushButton*>(page->Control(CBatchProcessingDlg::IDC_SELECT_FILES))->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].bMultiple);
  EXPECT_FALSE(asked[0].bSave);
  EXPECT_EQ(page->RowCount(), 2);
  static_cast<QPushButton*>(page->Control(CBatchProcessingDlg::IDC_SELECT_FILES))->click();
  EXPECT_EQ(page->RowCount(), 2) << "a cancelled dialog adds nothing";
  ASSERT_TRUE(Until([&] { return AllSettled(*page); }));
}

TEST_F(BatchPage, ClosingWhileRowsEvaluateLeavesNoThreadRunning) {
  auto page = NewPage();
  testsupport::CMessageRecorder closed(&m_parent);
  QStringList paths;
  for (int i = 0; i < 4; ++i) {
    paths << Path(QStringLiteral("c%1.TML").arg(i));
    ASSERT_TRUE(QFile::copy(RidePath(), paths.back()));
  }
  Drop(*page, paths);
  // The close has to meet a running evaluation, otherwise the test would show nothing about
  // stopping one.
  ASSERT_TRUE(Until([&] { return page->RunningEvaluations() > 0; }));
  // The close is only queued here; the page answers its parent with WM_TAB_CLOSED once it is done.
  // The 3 and 4 are arbitrary marks that must come back unchanged.
  PostMessage(page.get(), WM_TAB_CLOSE, 3, 4);
  ASSERT_TRUE(Until([&] {
    for (const auto& m : closed.Messages())
      if (m.message == WM_TAB_CLOSED) return true;
    return false;
  }));
  // Other messages may come before the answer, but it must be the last one recorded.
  EXPECT_EQ(closed.Messages().back(), (testsupport::RECORDEDMESSAGE{WM_TAB_CLOSED, 3, 4}));
  EXPECT_FALSE(page->IsConverterBusy());
  for (int i = 0; i < page->RowCount(); ++i) EXPECT_FALSE(page->Row(i)->evaluator.m_bBusy) << i;
  page->AddFile(RidePath());
  EXPECT_FALSE(page->IsConverterBusy()) << "a closing page converts nothing more";
  page.reset();
}

// A FIFO dropped as a ride is refused by its type: its row settles as failed at once, the
// converter never waits on it, the other row is converted, and the page closes.
TEST_F(BatchPage, AFifoDroppedAsARideIsRefusedWithoutBeingWaitedOn) {
  auto page = NewPage();
  const testsupport::CTestFifo fifo(Path("fifo.TML"));
  ASSERT_TRUE(fifo.IsMade());
  const QString ride = Path("a.TML");
  ASSERT_TRUE(QFile::copy(RidePath(), ride));
  Drop(*page, {fifo.Path(), ride});
  // Opening a FIFO for reading normally blocks until someone opens it for writing, so a converter
  // that tried to read this one would hang.
  EXPECT_TRUE(testsupport::UntilWithoutWaitingOn({&fifo}, [&] { return AllSettled(*page); }));
  ASSERT_EQ(page->RowCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const BATCHARRAYDEF& row = *page->Row(i);
    // The rows are told apart by their source path, so the checks don't depend on their order.
    const bool isFifo = row.strSourcePath == fifo.Path();
    EXPECT_TRUE(row.bConverted) << i;
    EXPECT_EQ(row.bConversionOk, !isFifo) << i;
    EXPECT_EQ(page->List()->GetItemText(page->FindItem(i), CBatchProcessingDlg::COL_IMPORT),
              isFifo ? "#1773 fifo.TML: it is a device or a pipe, not a file" : "OK");
  }
  // Destroys the page while the FIFO still exists; being declared later, the FIFO would otherwise
  // go first.
  page.reset();
}

// A ride the user may not read settles as failed at once, and its import column names the file
// and why.
TEST_F(BatchPage, ARideTheUserMayNotReadSaysWhy) {
  const QString ride = Path("locked.TML");
  ASSERT_TRUE(QFile::copy(RidePath(), ride));
  // Takes away every permission. The file can still be removed with the test's folder, since
  // deleting depends on the rights to the folder.
  ASSERT_TRUE(QFile::setPermissions(ride, {}));
  // Declared outside the block so that the page outlives the guard, which need only cover the
  // start of the converter's thread.
  std::unique_ptr<CBatchProcessingDlg> page;
  {
    // The converter's thread, which starts with the file, keeps the rights of the one that starts it.
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    page = NewPage();
    page->AddFile(ride);
  }
  ASSERT_TRUE(Until([&] { return AllSettled(*page); }));
  ASSERT_EQ(page->RowCount(), 1);
  EXPECT_FALSE(page->Row(0)->bConversionOk);
  const int item = page->FindItem(0);
  EXPECT_EQ(page->List()->GetItemText(item, CBatchProcessingDlg::COL_IMPORT), "#1773 locked.TML: access is denied");
  EXPECT_EQ(page->ItemImage(item), CBatchProcessingDlg::IMG_FAILED);
  EXPECT_TRUE(RunButton(*page)->isEnabled()) << "a settled row holds nothing back";
}

// A ride refused with a reason too long for the list shows the reason whole: it wraps within
// the list's width (taking room from the file column), its row grows to hold it, and every
// cell of the row tells it as its tip; a list wide enough shows it on one line.
TEST_F(BatchPage, AReasonTooLongForTheListWrapsWithinItsWidth) {
  // Replaces the short text from SetUp; together with the long file name it makes the reason too
  // wide for a page of 680 pixels.
  SetUiText(1773, QStringLiteral("not available: %1 cannot be read: %2"));
  const testsupport::CTestFifo fifo(Path("Lift3_Market_Street_morning_ride.TML"));
  ASSERT_TRUE(fifo.IsMade());
  auto page = NewPage();
  page->resize(680, 500);
  // The page is a child of m_parent and becomes visible only with it; the geometry measured below
  // needs a page that is shown and laid out.
  m_parent.show();
  Drop(*page, {fifo.Path()});
  ASSERT_TRUE(testsupport::UntilWithoutWaitingOn({&fifo}, [&] { return AllSettled(*page); }));
  QApplication::processEvents();
  CListCtrl_Category_Groups& list = *page->List();
  const int item = page->FindItem(0);
  const QString reason = list.GetItemText(item, CBatchProcessingDlg::COL_IMPORT);
  const QTreeWidgetItem& row = *list.RowItem(item);
  const QFontMetrics metrics(list.font());
  const int left = list.header()->sectionViewportPosition(CBatchProcessingDlg::COL_IMPORT);
  const int width = list.header()->sectionSize(CBatchProcessingDlg::COL_IMPORT);
  EXPECT_LE(left + width, list.viewport()->width()) << "the reason stays within the list";
  // The lines of the reason wrapped at the column's width, less the cell's margins.
  const int lines = metrics.boundingRect(QRect(0, 0, width - 8, 100000), Qt::TextWordWrap, reason).height() /
                    metrics.lineSpacing();
  EXPECT_GE(lines, 2);
  EXPECT_GE(list.visualItemRect(&row).height(), lines * metrics.lineSpacing()) << "the row holds every line";
  for (int column = 0; column < list.GetColumnCount(); ++column)
    EXPECT_EQ(row.toolTip(column).toStdString(), reason.toStdString()) << column;

  page->resize(2400, 500);
  QApplication::processEvents();
  EXPECT_GE(list.header()->sectionSize(CBatchProcessingDlg::COL_IMPORT), metrics.horizontalAdvance(reason));
  // Less than two line heights leaves room for the cell's margins around one line, but not for a
  // second line.
  EXPECT_LT(list.visualItemRect(&row).height(), 2 * metrics.lineSpacing()) << "one line";
  page.reset();
}

TEST_F(BatchPage, DestroyingThePageDuringAConversionWaitsForNothingForever) {
  auto page = NewPage();
  QStringList paths;
  for (int i = 0; i < 3; ++i) paths << RidePath();
  // No events are processed between the drop and the reset, so the page is destroyed with the
  // conversions still under way.
  Drop(*page, paths);
  page.reset();  // the converter may be waiting for its hand-over: it must be released
  // The check is that the reset returns at all; a converter left waiting would hang the test here.
  SUCCEED();
}

}  // namespace

// In a tab narrower and lower than the page was designed, its buttons stay in sight: the file
// button above the list, the run button below it, neither beyond the tab.
TEST_F(BatchPage, ButtonsStayInSightInANarrowTab) {
  CPaneContainer container;
  QTabWidget* pane = container.AddPane();
  auto page = NewPage();
  // Kept because release() empties the unique_ptr: the container takes the page over, and the test
  // still has to reach its controls.
  CBatchProcessingDlg* shown = page.get();
  container.AddTab(pane, container.AddToTabList(page.release(), QStringLiteral("batch"), -1, 501));
  container.resize(560, 320);
  container.show();
  QApplication::processEvents();
  // All rectangles are mapped into the container's coordinates, since the tab, the list and the
  // buttons have different parents and could not be compared otherwise.
  const QRect tab(shown->parentWidget()->mapTo(&container, QPoint()), shown->parentWidget()->size());
  const QRect list(shown->Control(CBatchProcessingDlg::IDC_LIST)->mapTo(&container, QPoint()),
                   shown->Control(CBatchProcessingDlg::IDC_LIST)->size());
  for (int id : {CBatchProcessingDlg::IDC_SELECT_FILES, CBatchProcessingDlg::IDC_RUN}) {
    QWidget* button = shown->Control(id);
    const QRect placed(button->mapTo(&container, QPoint()), button->size());
    EXPECT_TRUE(tab.contains(placed)) << id;
    EXPECT_FALSE(placed.intersects(list)) << id;
  }
}
