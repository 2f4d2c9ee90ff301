// The test list's menu of the inspection test view: its entries per test, the CSV export of a
// test's recordings, the deletion of a test's files and the copy of its acceleration recording
// into the project's acceleration measurements.
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

#include "NadrViewFixture.h"
#include "charts/CsvTextWriter.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/view/NadrTestCsvExport.h"
#include "nadr/eval/SINGLENADRTESTITEM.h"
#include "platform/FileDialog.h"
#include "projects/ProjectFolders.h"
#include "tml/CTMLFileVR3.h"
#include "tml/TMLRecordFlags.h"

namespace {

using namespace nadrviewtest;
using testsupport::CMessageRecorder;

class NadrTestMenu : public NadrView {
protected:
  // The file dialog handler outlives a test and may refer to its local variables, so it is removed
  // before the view is torn down.
  void TearDown() override {
    SetFileDialogHandler({});
    NadrView::TearDown();
  }
  // Opens the view on `set` and waits for its evaluation (kind doubles).
  void OpenSet(const CSimNadrTestSet& set) {
    // An ASSERT in here ends only this helper; the calling test continues and has to check what it
    // needs itself.
    ASSERT_TRUE(Write(set));
    ASSERT_NE(Open(), nullptr);
    // The doubles are installed before the wait, so the awaited evaluation runs on them.
    m_view->Runner().SetEvaluator(KindDoubles(true, false));
    ASSERT_TRUE(WaitForState(NADREVAL_DONE));
    // Stands in for the popup menu: it records the entries offered and returns m_answer, but only
    // if the menu holds that command. A command that is not offered counts as 0, as if the menu
    // had been dismissed.
    m_view->SetTestMenuChooser([this](const QStringList& items, const std::vector<int>& ids, QPoint) {
      m_menus.push_back(items);
      const auto at = std::find(ids.begin(), ids.end(), m_answer);
      return at == ids.end() ? 0 : m_answer;
    });
  }
  // Right-clicks list row `row` and answers the menu with `command` (0: none).
  void RightClickRow(int row, int command) {
    // The answer must be in place first, because the chooser runs inside the call at the end.
    // Scrolling comes before the rectangle is taken, so that the click point lies in the visible
    // part of the list.
    m_answer = command;
    CListCtrl_Category_Groups* list = m_view->TestList();
    list->scrollToItem(list->RowItem(row));
    m_view->OnTestListRightClick(list->visualItemRect(list->RowItem(row)).center());
  }
  // A row and a test have different numbers: the item data of a row is the index into the runner's
  // tests. Returns the first row of the kind, or -1 when the list has none.
  int RowOfCode(std::uint8_t code) const {
    CListCtrl_Category_Groups* list = m_view->TestList();
    for (int row = 0; row < list->GetItemCount(); ++row)
      if (m_view->Runner().Tests()[static_cast<size_t>(list->GetItemData(row))].type == code) return row;
    return -1;
  }
  // The result refers into the runner's list; a caller that needs it after a deletion takes a
  // copy.
  const SINGLENADRTESTITEM& TestOfRow(int row) const {
    return m_view->Runner().Tests()[static_cast<size_t>(m_view->TestList()->GetItemData(row))];
  }
  // The exported text's lines (without the last line feed).
  static QStringList CsvLines(const QString& path) {
    // The export is UTF-16 with the low byte first, without a byte order mark and with bare line
    // feeds. The mark is looked for in the raw bytes, before decoding.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("\xFF\xFE"));
    QString text = QStringDecoder(QStringConverter::Utf16LE)(bytes);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
    // Without this, the final line feed would give one more, empty, line and upset the line
    // counts.
    text.chop(1);
    return text.split(QLatin1Char('\n'));
  }
  static std::vector<std::optional<double>> Fields(const QString& line, const CSVSEPARATORS& s) {
    // Every column ends with a separator, the last one too, so the split leaves one empty field at
    // the end, which is dropped. Other empty fields mean "no sample" and stay apart from 0: with
    // ";" and "," the line "0,5;;" gives 0.5 and no value.
    QStringList fields = line.split(s.strList);
    EXPECT_TRUE(fields.last().isEmpty()) << line.toStdString();
    fields.removeLast();
    std::vector<std::optional<double>> values;
    for (QString f : fields) {
      if (f.isEmpty()) {
        values.push_back(std::nullopt);
        continue;
      }
      values.push_back(f.replace(s.strDecimal, QStringLiteral(".")).toDouble());
    }
    return values;
  }

  // One entry per menu opened, so a test can tell "no menu" from "menu without a choice".
  std::vector<QStringList> m_menus;
  int m_answer = 0;
};

// A safeties test of 1 s of acceleration (6000/s) and `loadSeconds` of load (1000/s).
CSimNadrTestSet SafetiesSet(double loadSeconds) {
  CSimNadrTestSet set;
  std::vector<double> vertical(6000);
  for (size_t i = 0; i < vertical.size(); ++i) vertical[i] = 0.5 * std::sin(i * 0.01);
  std::vector<double> load(static_cast<size_t>(loadSeconds * 1000));
  // The load climbs by 1 kg per sample from 800 to 849 and starts again, so a value taken from a
  // neighbouring sample is off by at least 1 kg and cannot pass.
  for (size_t i = 0; i < load.size(); ++i) load[i] = 800.0 + (i % 50);
  set.AddRecordedTest(NADRTEST_SAFETIES, vertical, load);
  // No acceleration and 300 load samples, that is 0.3 s at 1000 per second.
  set.AddRecordedTest(NADRTEST_TRACTION, {}, std::vector<double>(300, 500.0));
  return set;
}

}  // namespace

TEST_F(NadrTestMenu, EntriesFollowTheTestAndBesideTheRowsNoneOpens) {
  OpenSet(FullTractionSet());
  struct CASE {
    std::uint8_t code;
    int entries;
  };
  for (const CASE& c : {CASE{NADRTEST_TRACTION, 2}, CASE{NADRTEST_SAFETIES, 2}, CASE{NADRTEST_UIM, 2},
                        CASE{NADRTEST_EMERGENCY_BRAKE, 3}, CASE{NADRTEST_BUFFER, 3}, CASE{NADRTEST_MACHINE_BRAKE, 3}}) {
    m_menus.clear();
    const int row = RowOfCode(c.code);
    ASSERT_GE(row, 0) << int(c.code);
    // Command 0 only looks at the entries; nothing is exported, deleted or copied.
    RightClickRow(row, 0);
    ASSERT_EQ(m_menus.size(), 1u) << int(c.code);
    EXPECT_EQ(m_menus[0].size(), c.entries) << int(c.code);
    EXPECT_EQ(m_menus[0][0], "Export");
    EXPECT_EQ(m_menus[0][1], "Delete");
    if (c.entries == 3) EXPECT_EQ(m_menus[0][2], "Copy test to acceleration measurement");
  }
  m_menus.clear();
  // A click beside the rows may reach the list's own menu. The stub returns at once, so no real
  // popup can block the test, and it is taken away right after the click.
  CListCtrl_Category_Groups::SetMenuRunner([](QMenu&, const QPoint&) { return nullptr; });
  m_view->OnTestListRightClick(QPoint(5, m_view->TestList()->viewport()->height() - 2));
  CListCtrl_Category_Groups::SetMenuRunner({});
  EXPECT_TRUE(m_menus.empty());
}

TEST_F(NadrTestMenu, SafetiesExportHoldsAccelerationAt6kHzAndTheLoadItsWholeLength) {
  struct CASE {
    double loadSeconds;
    int lines;
  };
  // The longer recording sets the number of lines: 1 s of acceleration gives 6000, 2 s of load
  // give 2 * 6000 = 12000. In the first case the load column runs out early, in the second the
  // acceleration column.
  for (const CASE& c : {CASE{0.5, 6000}, CASE{2.0, 12000}}) {
    OpenSet(SafetiesSet(c.loadSeconds));
    const int row = RowOfCode(NADRTEST_SAFETIES);
    ASSERT_GE(row, 0);
    const QString target = QDir(m_folder).filePath("../export.csv");
    int dialogs = 0;
    // Answers the save dialog with a fixed path and counts the calls, so an export that asked
    // twice or not at all would be noticed.
    SetFileDialogHandler([&](const FILEDIALOGREQUEST& request) {
      ++dialogs;
      EXPECT_TRUE(request.bSave);
      EXPECT_EQ(request.strDefaultSuffix, "csv");
      return target;
    });
    RightClickRow(row, 1);
    ASSERT_EQ(dialogs, 1);
    const CSVSEPARATORS s = CsvSeparatorsFor(QLocale::system());
    const QStringList lines = CsvLines(target);
    ASSERT_EQ(lines.size(), 1 + c.lines) << c.loadSeconds;
    EXPECT_EQ(lines[0], QStringLiteral("Time [s]%1Z [m/s²]%1Load [kg]%1").arg(s.strList));
    // lines[1] is time 0, so lines[2] is the second sample, 1 / 6000 s, rounded to 0.000167.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("0") + s.strDecimal + QStringLiteral("000167") + s.strList));

    const CNadrEval& eval = *m_view->Runner().Eval(static_cast<int>(m_view->TestList()->GetItemData(row)));
    const double* load = eval.Row(1);
    const double* accel = eval.Row(0);
    ASSERT_NE(load, nullptr);
    ASSERT_NE(accel, nullptr);
    const int loadCount = eval.channels.rowCount[1];
    const int accelCount = eval.channels.rowCount[0];
    std::optional<double> offset;
    for (int i = 0; i < c.lines; ++i) {
      const auto f = Fields(lines[i + 1], s);
      ASSERT_EQ(f.size(), 3u);
      EXPECT_NEAR(*f[0], i / 6000.0, 1e-6);
      if (i < accelCount) {
        // Row 0 is the same signal less its offset at rest.
        ASSERT_TRUE(f[1].has_value());
        // The first line fixes the difference between the exported and the evaluated signal; all
        // later lines must show the same difference, which allows a shift but no change of shape.
        if (!offset) offset = *f[1] - accel[i];
        ASSERT_NEAR(*f[1] - accel[i], *offset, 2e-6) << i;
      } else {
        ASSERT_FALSE(f[1].has_value()) << i;
      }
      const int k = i / 6;  // the load sample due at this line
      if (k < loadCount) {
        ASSERT_TRUE(f[2].has_value()) << i;
        ASSERT_NEAR(*f[2], load[k], 1e-6) << i;
      } else {
        ASSERT_FALSE(f[2].has_value()) << "no invented load after its end, line " << i;
      }
    }
    // The next pass writes another set and opens the view again, so this one is closed first.
    CloseTab();
  }
}

TEST_F(NadrTestMenu, ATractionTestExportsOneLinePerLoadSampleAndAPressureFileItsInterval) {
  OpenSet(SafetiesSet(0.5));
  const int row = RowOfCode(NADRTEST_TRACTION);
  ASSERT_GE(row, 0);
  const QString target = QDir(m_folder).filePath("../traction.csv");
  QString error;
  // 0, 1 and 19 name the evaluation rows for acceleration, load and pressure. A traction test
  // holds only load, so the other two columns are left out.
  ASSERT_TRUE(m_view->ExportTestCsv(target, static_cast<int>(m_view->TestList()->GetItemData(row)), 0, 1, 19, error))
      << error.toStdString();
  const QStringList lines = CsvLines(target);
  // The header and one line for each of the 300 load samples; the time step follows the load
  // because there is no acceleration.
  ASSERT_EQ(lines.size(), 301);
  const CSVSEPARATORS s = CsvSeparatorsFor(QLocale::system());
  EXPECT_EQ(lines[0], QStringLiteral("Time [s]%1Load [kg]%1").arg(s.strList));

  // A pressure recording alone: time and pressure at 0.0005 s, equal to the evaluated row 19.
  QTemporaryDir dir;
  SIMPRESSUREFILE pressure;
  for (int i = 0; i < 100; ++i) pressure.pressure.push_back(4000.0 + 3 * i);
  SINGLENADRTESTITEM test;
  // Only the pressure path is set. The empty acceleration and load paths must not produce columns
  // or an error.
  test.pressureFile = dir.filePath("PRESS.TML");
  ASSERT_TRUE(SimWritePressureFile(test.pressureFile, pressure));
  CNadrEval eval;
  ASSERT_TRUE(eval.LoadPressureFile(test.pressureFile, 19));
  ASSERT_TRUE(WriteNadrTestCsv(dir.filePath("p.csv"), test, eval, 0, 1, 19, s, error)) << error.toStdString();
  const QStringList p = CsvLines(dir.filePath("p.csv"));
  ASSERT_EQ(p.size(), 1 + eval.channels.rowCount[19]);
  EXPECT_EQ(p[0], QStringLiteral("Time [s]%1Pressure [kPa]%1").arg(s.strList));
  for (int i : {0, 1, 57}) {
    const auto f = Fields(p[i + 1], s);
    // Sample 57, for example, stands at 57 * 0.0005 = 0.0285 s.
    EXPECT_NEAR(*f[0], i * 0.0005, 1e-9);
    EXPECT_NEAR(*f[1], eval.Row(19)[i], 1e-6);
  }

  // A source that cannot be read: nothing written, the reason told.
  QFile::remove(test.pressureFile);
  // `eval` still holds the pressure row, yet the export has to fail because the recording itself
  // is gone.
  EXPECT_FALSE(WriteNadrTestCsv(dir.filePath("q.csv"), test, eval, 0, 1, 19, s, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("q.csv")));
}

TEST_F(NadrTestMenu, DeleteAsksAndYesRemovesTheFilesTheRowAndTheTestForGood) {
  OpenSet(FullTractionSet());
  const int rows = m_view->TestList()->GetItemCount();
  const int row = RowOfCode(NADRTEST_SAFETIES);
  ASSERT_GE(row, 0);
  // A copy, because the paths are checked after the deletion has taken the test from the list.
  const SINGLENADRTESTITEM test = TestOfRow(row);
  ASSERT_TRUE(QFile::exists(test.accelFile));
  // One answer for each expected question, used up from the front: two refusals, then the consent.
  std::vector<int> answers = {IDNO, IDCANCEL, IDYES};
  std::vector<MESSAGEBOXREQUEST> asked;
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& request) {
    asked.push_back(request);
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  });
  RightClickRow(row, 2);
  RightClickRow(row, 2);
  // After No and Cancel both the row and the file must still be there.
  EXPECT_EQ(m_view->TestList()->GetItemCount(), rows);
  EXPECT_TRUE(QFile::exists(test.accelFile));
  RightClickRow(row, 2);
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].strText, "Shall the measurement really be deleted?");
  EXPECT_EQ(asked[0].strCaption, "Question");
  EXPECT_EQ(m_view->TestList()->GetItemCount(), rows - 1);
  EXPECT_FALSE(QFile::exists(test.accelFile));
  EXPECT_FALSE(QFile::exists(test.loadFile));
  EXPECT_EQ(RowOfCode(NADRTEST_SAFETIES), -1);

  // Opening the same measurement again shows that the deletion was stored and is not just a change
  // of the list on screen.
  CloseTab();
  ASSERT_NE(Open(), nullptr);
  m_view->Runner().SetEvaluator(KindDoubles(true, false));
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_EQ(m_view->TestList()->GetItemCount(), rows - 1);
  EXPECT_EQ(RowOfCode(NADRTEST_SAFETIES), -1);
}

TEST_F(NadrTestMenu, CopyNumbersTheNamesAndAnnouncesEachCopy) {
  OpenSet(FullTractionSet());
  const int row = RowOfCode(NADRTEST_BUFFER);
  ASSERT_GE(row, 0);
  const QString source = TestOfRow(row).accelFile;
  const QString folder = ProjectSubFolder(ProjectFolderOfDataDir(ProjectDataDirName(m_DataID)), "ACC/VR3");
  // The copy does not create this folder itself, as the refusal at the end shows, so the test has
  // to provide it.
  ASSERT_TRUE(QDir().mkpath(folder));
  // Listens at the main window, to which each copy is announced; it has to be in place before the
  // first click.
  CMessageRecorder main(m_main.get());
  for (int i = 0; i < 3; ++i) RightClickRow(row, 3);
  const QString name = QFileInfo(source).completeBaseName();
  const QString suffix = QFileInfo(source).suffix();
  // The first copy keeps the name, and each further one takes the next free number: name, name_01,
  // name_02.
  for (const QString& copy : {name + "." + suffix, name + "_01." + suffix, name + "_02." + suffix})
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(copy))) << copy.toStdString();
  EXPECT_TRUE(QFile::exists(source));
  int announced = 0;
  for (const auto& m : main.Messages())
    if (m.message == WM_ADD_ACCEL_FILE && m.wParam == static_cast<WPARAM>(m_DataID)) ++announced;
  EXPECT_EQ(announced, 3);

  // Without the project's acceleration folder the copy is refused with a message.
  ASSERT_TRUE(QDir(folder).removeRecursively());
  std::vector<QString> told;
  SetMessageBoxHandler([&](const MESSAGEBOXREQUEST& request) {
    told.push_back(request.strText);
    return IDOK;
  });
  // Exactly one message box tells of the refusal.
  RightClickRow(row, 3);
  EXPECT_EQ(told.size(), 1u);
}

TEST_F(NadrTestMenu, TheRealMenuOpensAtTheClickedRow) {
  OpenSet(FullTractionSet());
  // An empty chooser brings back the real popup menu, which runs its own event loop inside
  // OnTestListRightClick.
  m_view->SetTestMenuChooser({});
  m_main->resize(1200, 800);
  m_main->show();
  const int row = RowOfCode(NADRTEST_BUFFER);
  ASSERT_GE(row, 0);
  CListCtrl_Category_Groups* list = m_view->TestList();
  list->scrollToItem(list->RowItem(row));
  // Lets the window finish its layout before the position of the row is read.
  QCoreApplication::processEvents();
  QStringList shown;
  // Looks again until the menu's own event loop shows it.
  auto look = std::make_shared<std::function<void()>>();
  *look = [&shown, look] {
    // Until the popup is up, the function schedules itself again after 1 ms and gives control back
    // to the event loop, which needs it to show the menu.
    QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) {
      QTimer::singleShot(1, *look);
      return;
    }
    for (const QAction* action : menu->actions()) shown << action->text();
    // With QUILLON_SHOT set the window and its open menu are saved (a look at the menu).
    NadrView::Shot(menu->window() == menu ? static_cast<QWidget*>(menu) : menu->window());
    // Closing the menu ends its event loop and lets OnTestListRightClick return. The function
    // holds a shared pointer to itself, so clearing it afterwards breaks the cycle; the timer runs
    // a copy, which makes this possible while it executes.
    menu->close();
    *look = nullptr;
  };
  // Must be queued before the click: the call below does not return until the menu has been
  // closed.
  QTimer::singleShot(0, *look);
  m_view->OnTestListRightClick(list->visualItemRect(list->RowItem(row)).center());
  EXPECT_EQ(shown, (QStringList{"Export", "Delete", "Copy test to acceleration measurement"}));
}

// A deleted test leaves every evaluation that follows: the unintended-movement test is
// evaluated again without the deleted emergency-brake test's force, and a later evaluation
// (a new standard) passes the deleted test by, so no panel or report finds a result of it.
TEST_F(NadrTestMenu, ADeletedBrakeTestLeavesTheEvaluationsThatFollow) {
  OpenSet(FullTractionSet());
  CNadrTestRunner& runner = m_view->Runner();
  std::vector<int> brakes;
  int uim = -1;
  for (size_t i = 0; i < runner.Tests().size(); ++i) {
    if (runner.Tests()[i].type == NADRTEST_EMERGENCY_BRAKE) brakes.push_back(static_cast<int>(i));
    if (runner.Tests()[i].type == NADRTEST_UIM) uim = static_cast<int>(i);
  }
  ASSERT_EQ(brakes.size(), 2u);
  ASSERT_GE(uim, 0);
  ASSERT_NE(runner.Eval(uim), nullptr);
  // The first brake test brakes with -5000 N, the second with -3000 N; the smaller is used.
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, -5000.0);
  // The evaluator is given only the kind, not the index of the test, so the first brake test is
  // recognised by the address of its evaluation. The pointer is only compared, so it does not
  // matter that the test is deleted later.
  const CNadrEval* first = runner.Eval(brakes[0]);
  runner.SetEvaluator([first](CNadrEval& eval, std::uint8_t code) {
    eval.traction.valid = eval.safeties.valid = eval.brake.valid = eval.buffer.valid = eval.uim.valid = true;
    eval.verdictEN81 = eval.verdictA17 = true;
    if (code == NADRTEST_EMERGENCY_BRAKE) eval.brake.brakeForce = {&eval == first ? -5000.0 : -3000.0};
    return true;
  });
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDYES; });
  // Both brake tests have the same kind, so RowOfCode could not tell them apart; the row is found
  // by its test index instead.
  int row = -1;
  for (int r = 0; r < m_view->TestList()->GetItemCount(); ++r)
    if (m_view->TestList()->GetItemData(r) == brakes[0]) row = r;
  ASSERT_GE(row, 0);
  // The new recorder starts without the messages of the first evaluation, which ended in the same
  // state as the one awaited now.
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  RightClickRow(row, 2);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // With the test of -5000 N gone, only the force of the second one, -3000 N, is left to use.
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, -3000.0);

  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  m_view->SetStandard(NADRSTANDARD_A17);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // A deleted test keeps its place among the runner's tests, so the indices taken at the start
  // still hold. What it loses is its evaluation and both result flags, while the other brake test
  // keeps its result.
  EXPECT_EQ(runner.Eval(brakes[0]), nullptr);
  EXPECT_FALSE(runner.Tests()[static_cast<size_t>(brakes[0])].evaluated);
  EXPECT_FALSE(runner.Tests()[static_cast<size_t>(brakes[0])].hasResult);
  EXPECT_TRUE(runner.Tests()[static_cast<size_t>(brakes[1])].hasResult);
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, -3000.0);

  // The last emergency-brake test deleted too: no force of either stays with the
  // unintended-movement test (its own run gives none here), also after the next evaluation.
  row = -1;
  for (int r = 0; r < m_view->TestList()->GetItemCount(); ++r)
    if (m_view->TestList()->GetItemData(r) == brakes[1]) row = r;
  ASSERT_GE(row, 0);
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  RightClickRow(row, 2);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  // The flag tells "no force" from a force that happens to be 0; both have to be reset, or the
  // -3000 N would live on in the result.
  EXPECT_FALSE(runner.Eval(uim)->uim.brakeForceUsedSet);
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, 0.0);
  m_recorder = std::make_unique<CMessageRecorder>(m_view);
  // Goes back to the first standard only to start one more evaluation, which must not bring a
  // force back.
  m_view->SetStandard(NADRSTANDARD_EN81);
  ASSERT_TRUE(WaitForState(NADREVAL_DONE));
  EXPECT_DOUBLE_EQ(runner.Eval(uim)->uim.brakeForceUsed, 0.0);
}
