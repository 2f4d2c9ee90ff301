// The inspection test view as a tab of the main window, with the project page on its own
// database and generated measurements in a project folder: start-up, the states and rows
// of loading and evaluating, the verdicts by standard, the layout, and closing (also while
// the threads run) with the header lines and the project columns saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "../support/FileSizeQuota.h"
#include "../support/MessageRecorder.h"
#include "NadrViewDataFixture.h"
#include "NadrViewFixture.h"
#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/Messaging.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "projects/CDbUse.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectTable.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileDOV.h"
#include "tml/TMLRecordFlags.h"
#include "support/WaitUntil.h"

namespace {

using namespace nadrviewtest;
using testsupport::CMessageRecorder;

TEST_F(NadrView, AGeneratedSetIsLoadedEvaluatedAndShownWithItsVerdicts) {
  ASSERT_TRUE(Write(FullTractionSet()));
  ASSERT_NE(Open(), nullptr);
  // The double replaces the real evaluation before WaitForState handles messages, so the short
  // generated runs need no plausible physics and the verdicts below are fixed.
  m_view->Runner().SetEvaluator(KindDoubles(true, false));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));

  std::vector<int> expected{NADREVAL_LOADING, NADREVAL_LOADED, NADREVAL_EVALUATING};
  // The order is checked as a whole: three states, one report for each of the seven tests, then
  // done, so 11 entries. An extra or missing report fails the comparison.
  for (int i = 0; i < 7; ++i) expected.push_back(NADREVAL_TEST_EVALUATED);
  expected.push_back(NADREVAL_DONE);
  EXPECT_EQ(States(), expected);
  CListCtrl_Category_Groups* list = m_view->TestList();
  ASSERT_EQ(list->GetItemCount(), 7);
  for (int row = 0; row < 7; ++row) {
    EXPECT_EQ(Cell(row, 2), "100 %") << row;
    // EN 81, the set's standard, judges every test but the unintended movement, which it sets
    // no limit for.
    const bool movement = m_view->Runner().Tests()[static_cast<std::size_t>(list->GetItemData(row))].type == NADRTEST_UIM;
    // A row need not have its test's index because the list is grouped by kind, so the kind is
    // looked up through the item data before the verdict is chosen.
    EXPECT_EQ(Cell(row, 3), movement ? "-" : "passed") << row;
    // The tick does not depend on the verdict: the "-" row is ticked for printing as well.
    EXPECT_TRUE(list->GetCheck(row)) << row;
    EXPECT_FALSE(Cell(row, 0).isEmpty()) << row;
  }
  // Grouped by kind: two emergency-brake rows share a group.
  EXPECT_EQ(list->GetGroupCount(), 6);
  // The set has to end with the unintended movement test, as its result is read from the last
  // index.
  const int uim = static_cast<int>(m_view->Runner().Tests().size()) - 1;
  EXPECT_DOUBLE_EQ(m_view->Runner().Eval(uim)->uim.brakeForceUsed, -5000.0);
  EXPECT_EQ(m_view->StatusText(), "Evaluation done");
  EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::IDC_PRINT)->isEnabled());
  EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::IDC_A17)->isEnabled());
  EXPECT_TRUE(static_cast<QRadioButton*>(m_view->Control(CNADRA17ViewDlg::IDC_EN81))->isChecked());
}

// Each case builds its own measurement on disk, opens it and closes it again. The same evaluator
// double serves all four, so differences in the verdict column come only from the standard and the
// gear type.
TEST_F(NadrView, VerdictsFollowTheStandardAndAFailedEvaluationShowsErrorWithoutVerdict) {
  struct CASE {
    int standard;  // -1: no parameter block
    int gearType;
    // Expected verdict text of row 0; `traction` is that of row 1.
    const char* safeties;
    const char* traction;
  };
  const CASE cases[] = {
      {NADRSTANDARD_A17, 3, "-", "failed"},           // A17 gives a gear of type 3 no verdict
      {NADRSTANDARD_EN81, 3, "-", "passed"},          // nor EN 81 one of types 2 to 4
      {NADRSTANDARD_EN81, 0, "passed", "passed"},
      {-1, 0, "-", "-"},                               // no standard: nothing judged
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.standard);
    CSimNadrTestSet set;
    // The value -1 would wrap to 255 in the byte, so 0 is written here and the whole parameter
    // block is taken out further down.
    set.SetStandard(static_cast<std::uint8_t>(c.standard < 0 ? 0 : c.standard));
    set.AddTest(NADRTEST_SAFETIES, ShortRun());
    set.AddTest(NADRTEST_TRACTION, ShortRun());
    set.AddTest(NADRTEST_BUFFER, ShortRun());
    // Clears what the previous case left in the same folder, so that its tests are not loaded
    // again.
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(Write(set));
    CTMLFileDOV dov;
    const QString project = QDir(m_folder).filePath("DOV/PROJDATA.TML");
    ASSERT_TRUE(dov.Load(project, kTMLAllRecords));
    // The gear type is changed in a copy of the loaded data and set back, which keeps the other
    // project fields as the generator wrote them.
    DOVPROJECTDATA data = dov.m_ProjectData.m_ProjectData;
    data.byTypeSafeties = static_cast<std::uint8_t>(c.gearType);
    ASSERT_TRUE(dov.m_ProjectData.SetProjectData(data));
    ASSERT_TRUE(dov.Save(project));
    // This has to follow the save above: `dov` was loaded while the block was still in the file.
    if (c.standard < 0) ASSERT_TRUE(SimRemoveRecord(project, "Parameters"));

    ASSERT_NE(Open(), nullptr);
    // The kinds in the third argument get no result from the double; here that is the buffer test,
    // which gives row 2 its error.
    m_view->Runner().SetEvaluator(KindDoubles(true, false, {NADRTEST_BUFFER}));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    EXPECT_EQ(Cell(0, 3), c.safeties);
    EXPECT_EQ(Cell(1, 3), c.traction);
    // Without a result: no verdict, and printed all the same (with the reason).
    EXPECT_EQ(Cell(2, 2), "Error");
    EXPECT_EQ(Cell(2, 3), "-");
    EXPECT_TRUE(m_view->TestList()->GetCheck(2));
    // The tab must be gone before the next round deletes the folder and opens a new view on it.
    CloseTab();
  }
}

TEST_F(NadrView, AnAlignmentThatCouldNotBeStoredShowsInTheStatusLine) {
  CSimNadrTestSet set;
  set.AddTest(NADRTEST_TRACTION, ShortRun());
  ASSERT_TRUE(Write(set));
  {
    // The limit holds only while the view opens and is lifted at the end of the block, so only the
    // write made during opening can fail.
    CFileSizeQuota quota(512);  // PROJDATA.TML is larger
    ASSERT_NE(Open(), nullptr);
  }
  m_view->Runner().SetEvaluator(KindDoubles(true, true));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // Where an undisturbed run ends with "Evaluation done", the status line keeps naming the file
  // that could not be written, even after the evaluation has finished.
  EXPECT_TRUE(m_view->StatusText().contains("PROJDATA.TML")) << m_view->StatusText().toStdString();
  // The failed write does not hold up the evaluation: the row still reaches its full percentage.
  EXPECT_EQ(Cell(0, 2), "100 %");
}

TEST_F(NadrView, AMeasurementWithoutTestsStopsAfterLoading) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_NO_TESTS));
  // A few more rounds of events give a wrongly started evaluation the chance to report a state,
  // which the exact comparison below would then catch.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(States(), (std::vector<int>{NADREVAL_LOADING, NADREVAL_NO_TESTS}));
  EXPECT_FALSE(m_view->Runner().IsRunning());
  EXPECT_EQ(m_view->TestList()->GetItemCount(), 0);
  EXPECT_EQ(m_view->StatusText(), "");
  EXPECT_FALSE(m_view->Control(CNADRA17ViewDlg::IDC_PRINT)->isEnabled());
  EXPECT_FALSE(m_view->Control(CNADRA17ViewDlg::IDC_EN81)->isEnabled());
}

TEST_F(NadrView, TheReportButtonsReadTheUiLanguage) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  const struct {
    const char* catalogue;
    const char* print;
    const char* email;
  } cases[] = {{".en.txt", "Print", "Email"}, {".de.txt", "Drucken", "E-Mail"}};
  for (const auto& c : cases) {
    // The path of the German catalogue is derived from the English one; for the English case the
    // replacement changes nothing. Loading comes before Open because a new view is needed to show
    // the new texts.
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QString::fromUtf8(QUILLON_EN_TEXTS).replace(".en.txt", c.catalogue)));
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(WaitForState(NADREVAL_NO_TESTS));
    EXPECT_EQ(qobject_cast<QPushButton*>(m_view->Control(CNADRA17ViewDlg::IDC_PRINT))->text(), c.print);
    EXPECT_EQ(qobject_cast<QPushButton*>(m_view->Control(CNADRA17ViewDlg::IDC_EMAIL))->text(), c.email);
    CloseTab();
  }
  // The texts are shared by the whole process, and other tests compare English ones, so the
  // English catalogue is put back.
  ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
}

TEST_F(NadrView, ColumnsAreScaledWithTheDisplay) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  const double oldScale = g_dDpiScale;
  // The scale is global, so it is changed only around Open, where the columns get their widths,
  // and restored before the checks.
  g_dDpiScale = 1.25;
  ASSERT_NE(Open(), nullptr);
  g_dDpiScale = oldScale;
  QHeaderView* header = m_view->TestList()->header();
  // Scaled widths are cut, not rounded: 150 * 1.25 = 187.5 gives 187. In the same way 70 gives 87
  // and 110 gives 137 in the columns below.
  EXPECT_EQ(header->sectionSize(0), 187);
  EXPECT_GE(header->sectionSize(1), 12);  // or wider, as its heading needs
  EXPECT_EQ(header->sectionSize(2), 87);
  EXPECT_EQ(header->sectionSize(3), 137);
  EXPECT_EQ(m_view->TestList()->GetColumnHeading(0), "Date / Time");
  EXPECT_EQ(m_view->TestList()->GetColumnHeading(2), "Evaluation");
}

TEST_F(NadrView, ResizingKeepsTheButtonsRightAndGrowsTheListAndChart) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  // Qt holds back resize events for hidden widgets until they are shown, so the window is shown
  // before any geometry is measured.
  m_main->show();
  ASSERT_NE(Open(), nullptr);
  ResizeView(1200, 800);
  QWidget* list = m_view->Control(CNADRA17ViewDlg::IDC_TEST_LIST);
  QWidget* chart = m_view->Control(CNADRA17ViewDlg::IDC_CHART);
  QWidget* print = m_view->Control(CNADRA17ViewDlg::IDC_PRINT);
  QWidget* logo = m_view->Control(CNADRA17ViewDlg::IDC_LOGO);
  QWidget* company = m_view->Control(1206);
  // Copies taken at 1200 x 800. The second size is 100 larger in both directions, so every shift
  // or growth expected below is exactly 100 or 0.
  const QRect listBefore = list->geometry(), chartBefore = chart->geometry(), printBefore = print->geometry();
  const QRect companyBefore = company->geometry(), logoBefore = logo->geometry();
  auto* strip = m_view->findChild<QTabWidget*>(QStringLiteral("nadrStrip"));
  ASSERT_NE(strip, nullptr);
  const QRect stripBefore = strip->geometry();
  ResizeView(1300, 900);
  // List and chart take the new height; the list keeps the width its columns need and the
  // chart takes the new width; the buttons beside the tabs on top and the logo keep to the
  // right edge, the logo to the bottom; the tabs on top widen in place.
  EXPECT_EQ(list->geometry().top(), listBefore.top());
  EXPECT_EQ(list->geometry().height(), listBefore.height() + 100);
  EXPECT_EQ(chart->geometry().height(), chartBefore.height() + 100);
  EXPECT_EQ(list->geometry().width(), listBefore.width());
  EXPECT_EQ(chart->geometry().width(), chartBefore.width() + 100);
  // A translated rectangle keeps its size, so this also checks that the button is moved and not
  // stretched.
  EXPECT_EQ(print->geometry(), printBefore.translated(100, 0));
  EXPECT_EQ(logo->geometry(), logoBefore.translated(100, 100));
  EXPECT_EQ(strip->geometry(), stripBefore.adjusted(0, 0, 100, 0));
  // Only the corner is compared; the field's width is left open.
  EXPECT_EQ(company->geometry().topLeft(), companyBefore.topLeft());
  // isHidden is true only for a widget hidden itself, not for one that is invisible because its
  // parent is.
  EXPECT_TRUE(m_view->Control(CNADRA17ViewDlg::IDC_REPORT_CHART)->isHidden());
}

TEST_F(NadrView, EnterAndEscapeLeaveTheTabOpen) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_NO_TESTS));
  // By default a QDialog closes on Escape and lets Enter press its default button. Each key goes
  // once to an edit field, from where an ignored key travels up to its parents, and once directly
  // to the view.
  for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m_view->Control(1206), &press);
    QKeyEvent viewPress(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m_view, &viewPress);
  }
  // Lets a close that was only posted take effect before the tab is looked for.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(ViewIsOpen());
}

TEST_F(NadrView, ClosingSavesTheHeaderLinesAndOnlyTheColumnsTheViewChanged) {
  ASSERT_TRUE(Write(FullTractionSet()));
  // Removes values left by earlier runs; otherwise the check that no witness line is stored in the
  // profile could fail on an old entry.
  QSettings().remove("NadrReport");
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, true));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // The project page saves a new name meanwhile; the view's copy is stale.
  {
    // Writes past the view, straight into the project's row, so the record the view loaded on
    // opening still has the old name. Saving that record whole on closing would undo the renaming.
    CDbUse use(m_page->Database());
    QSqlQuery update(use.Connection());
    ASSERT_TRUE(update.prepare("UPDATE Projekte SET Name = ? WHERE DataID = ?"));
    update.addBindValue("Renamed on the page");
    update.addBindValue(m_DataID);
    ASSERT_TRUE(update.exec());
  }
  static_cast<QLineEdit*>(m_view->Control(1206))->setText("Lift Check GmbH");
  static_cast<QLineEdit*>(m_view->Control(1257))->setText("Ms Witness");
  // An emptied field is a value of its own: the record must exist in the file and hold an empty
  // text, not be left out.
  static_cast<QLineEdit*>(m_view->Control(1253))->clear();
  CloseTab();
  EXPECT_FALSE(ViewIsOpen());

  CTMLFileDOV dov;
  ASSERT_TRUE(dov.Load(QDir(m_folder).filePath("DOV/PROJDATA.TML"), kTMLAllRecords));
  EXPECT_EQ(dov.m_CompanyLine1.Get(), "Lift Check GmbH");
  EXPECT_EQ(dov.m_WitnessLine1.Get(), "Ms Witness");
  EXPECT_TRUE(dov.m_ConductorLine1.IsValid());
  EXPECT_EQ(dov.m_ConductorLine1.Get(), "");
  QSettings profile;
  // The company line is kept in the profile as well as in the project file, while the witness line
  // goes to the project file only.
  EXPECT_EQ(profile.value("NadrReport/CompanyLine1").toString(), "Lift Check GmbH");
  EXPECT_FALSE(profile.contains("NadrReport/WitnessLine1"));
  // The ratio's defaults are stored, the page's new name is kept.
  const PROJECTRECORD stored = Stored();
  EXPECT_EQ(stored.Name, "Renamed on the page");
  EXPECT_EQ(stored.SuspIn, 1);
  EXPECT_EQ(stored.SuspOut, 1);
}

TEST_F(NadrView, ClosingWhileTheThreadsRunStopsThemFirst) {
  // The first round closes right after opening, without waiting for the loading; the second closes
  // in the middle of an evaluation.
  for (bool duringEvaluation : {false, true}) {
    SCOPED_TRACE(duringEvaluation);
    QDir(m_folder).removeRecursively();
    ASSERT_TRUE(Write(FullTractionSet()));
    ASSERT_NE(Open(), nullptr);
    if (duringEvaluation) {
      // The first evaluation holds on until the close asks the thread to stop.
      CNadrTestRunner* runner = &m_view->Runner();
      // The lambda captures the runner's pointer instead of the fixture, so the evaluation does
      // not go through m_view while the tab is closing. It can only return once a stop is
      // requested: a close that waited for the thread without asking it to stop would not get on.
      runner->SetEvaluator([runner](CNadrEval&, std::uint8_t) {
        testsupport::WaitUntilWithoutEvents([runner] { return runner->StopRequested(); });
        return false;
      });
      // Without this wait the close could come before the evaluation has begun, and the round
      // would only repeat the first one.
      ASSERT_TRUE(WaitForState(NADREVAL_EVALUATING));
      EXPECT_TRUE(m_view->Runner().IsRunning());
    }
    static_cast<QLineEdit*>(m_view->Control(1258))->setText("Closed early");
    CloseTab();
    EXPECT_FALSE(ViewIsOpen());
    CTMLFileDOV dov;
    ASSERT_TRUE(dov.Load(QDir(m_folder).filePath("DOV/PROJDATA.TML"), kTMLAllRecords));
    // Stopping the threads early must not cost the user's input: the line typed just before
    // closing is in the file in both rounds.
    EXPECT_EQ(dov.m_WitnessLine2.Get(), "Closed early");
  }
}

TEST_F(NadrView, AMeasurementWithoutProjectFileStillClosesAndSendsTheRecord) {
  // Only the empty folder is created, so there is no PROJDATA.TML to load and the runner has
  // nothing to start on.
  ASSERT_TRUE(QDir().mkpath(m_folder));
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(m_view->TestList()->GetItemCount(), 0);
  EXPECT_FALSE(m_view->Runner().IsRunning());
  CloseTab();
  EXPECT_FALSE(ViewIsOpen());
  EXPECT_EQ(Stored().SuspIn, 1);  // the ratio's defaults still reach the database
}

TEST_F(NadrView, AFailedSaveOfTheHeaderLinesIsReported) {
  ASSERT_TRUE(Write(CSimNadrTestSet()));
  ASSERT_NE(Open(), nullptr);
  ASSERT_TRUE(WaitForState(NADREVAL_NO_TESTS));
  std::vector<QString> boxes;
  // Answers the message box in place of a user, for whom a modal box would wait, and keeps its
  // text for the checks.
  SetMessageBoxHandler([&boxes](const MESSAGEBOXREQUEST& request) {
    boxes.push_back(request.strText);
    return IDOK;
  });
  {
    CFileSizeQuota quota(512);  // PROJDATA.TML is larger
    // Called directly instead of through CloseTab, so that the return value can be checked and the
    // view stays open for the second attempt.
    EXPECT_FALSE(m_view->SaveReportHeaderLines());
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains("PROJDATA.TML"));
  // With the limit gone the same call succeeds, and the count of boxes stays at one: success is
  // not announced.
  EXPECT_TRUE(m_view->SaveReportHeaderLines());
  EXPECT_EQ(boxes.size(), 1u);
}

// With QUILLON_SHOT set, the view of a loaded set is saved there as a picture.
TEST_F(NadrView, ShotOfALoadedSet) {
  ASSERT_TRUE(Write(FullTractionSet()));
  m_main->resize(1600, 1000);
  m_main->show();
  ASSERT_NE(Open(), nullptr);
  // The buffer test gets no result, so that the picture also has a row with an error.
  m_view->Runner().SetEvaluator(KindDoubles(true, false, {NADRTEST_BUFFER}));
  static_cast<QLineEdit*>(m_view->Control(1257))->setText("A. Witness");
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  Shot(m_main.get());
}

}  // namespace
