// The batch run: the workbook it writes (read back with openpyxl), the recordings it files
// into the project with their companions and announcements, and its failures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <set>
#include <memory>
#include <vector>

#include "BatchFixtures.h"
#include "SyntheticRide.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/UiTextsForTest.h"
#include "platform/CFileSaver.h"
#include "pages/CBatchProcessingDlg.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Messaging.h"
#include "platform/ProgramMessageEvent.h"
#include "platform/WindowMessages.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "support/WaitUntil.h"

using namespace batchtest;

namespace {

// The stand-in for the main window: keeps the file-stored messages with their paths.
struct STOREDFILE {
  unsigned message;
  WPARAM project;
  QString path;
};
class CStoredFileRecorder : public QObject {
public:
  std::vector<STOREDFILE> files;
  bool event(QEvent* e) override {
    if (e->type() != CProgramMessageEvent::EventType()) return QObject::event(e);
    const PROGRAMMESSAGE& m = static_cast<CProgramMessageEvent*>(e)->Message();
    const QString* path = m.Payload<QString>();
    files.push_back({m.message, m.wParam, path ? *path : QString()});
    return true;
  }
};

// A cell of the first sheet as openpyxl reads it.
struct WORKBOOKCELL {
  int row, column;
  QString type, value;
};
struct WORKBOOK {
  bool bRead = false;
  QStringList sheets;
  std::vector<WORKBOOKCELL> cells;
  QString At(int row, int column) const {
    for (const auto& c : cells)
      if (c.row == row && c.column == column) return c.value;
    return {};
  }
};

WORKBOOK ReadWorkbook(const QString& path) {
  QProcess python;
  python.start(QStringLiteral(QUILLON_PYTHON), {QStringLiteral(QUILLON_READ_WORKBOOK), path});
  WORKBOOK book;
  // Bounded only against a hang: the interpreter may start slowly on a loaded machine.
  if (!python.waitForFinished(testsupport::kHangTimeoutMs) || python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return book;
  }
  const QJsonObject json = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  for (const auto& s : json["sheets"].toArray()) book.sheets << s.toString();
  for (const auto& c : json["cells"].toArray()) {
    const QJsonArray a = c.toArray();
    book.cells.push_back({a[0].toInt(), a[1].toInt(), a[2].toString(), a[3].toString()});
  }
  book.bRead = true;
  return book;
}

class BatchRun : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    FillUiTextsWithIds();
    g_strAccFolder = m_dir.filePath("ACC");
    g_strDataRoot = m_dir.filePath("root");
    ASSERT_TRUE(QDir().mkpath(g_strAccFolder));
    m_request.project.Name = QStringLiteral("Hall B");
    m_request.project.DataID = 7;
    m_projectFolder = ProjectFolderOfDataDir(ProjectDataDirName(7));
    ASSERT_TRUE(CreateProjectFolderTree(m_projectFolder, PROJECTFOLDERS::All));
    // The highest number present is 0x0F.
    ASSERT_TRUE(WriteBytes(QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).filePath("0000000F.TML"), "x"));
    SetFileDialogHandler([this](const FILEDIALOGREQUEST& r) {
      m_dialogs.push_back(r);
      return m_target;
    });
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& r) {
      m_boxes << r.strText;
      m_boxKinds.push_back({r.strCaption, r.nType});
      return IDOK;
    });
  }
  void TearDown() override {
    SetFileDialogHandler({});
    SetMessageBoxHandler({});
    g_strDataRoot.clear();
  }

  // A ride of two travels; rides of other names are other recordings (recorded a few seconds
  // apart), the same name gives the same bytes.
  QString Ride(const QString& name) {
    const evaltest::RIDESIGNAL ride = evaltest::SyntheticRide(200);
    RIDEFILE f;
    f.rate = 200;
    f.date = COleDateTime(2024, 5, 6, 7, 8, name.isEmpty() ? 0 : name.at(0).unicode() % 60);
    f.samples = static_cast<int>(ride.z.size());
    f.acceleration = [ride](int i) {
      const auto k = static_cast<std::size_t>(i);
      return std::array<double, 3>{ride.x[k], ride.y[k], ride.z[k]};
    };
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(WriteRide(path, f));
    return path;
  }
  // A page with `paths` converted and evaluated, reporting to m_main.
  std::unique_ptr<CBatchProcessingDlg> SettledPage(const QStringList& paths) {
    auto page = std::make_unique<CBatchProcessingDlg>(m_request, &m_parent);
    page->SetMainWindow(&m_main);
    for (const QString& p : paths) page->AddFile(p);
    auto settled = [&] {
      for (int i = 0; i < page->RowCount(); ++i)
        if (!page->Row(i)->bEvaluated) return false;
      return !page->IsConverterBusy();
    };
    EXPECT_TRUE(testsupport::WaitUntil(settled));
    return page;
  }
  // The companions a hand-terminal import leaves beside its converted file: sound and syncs.
  static void AddCompanions(const QString& converted) {
    for (const char* c : {".SND", ".SNC", ".SND.SNC"}) ASSERT_TRUE(WriteBytes(converted + c, c));
  }
  QString InKind(int kind, const QString& name) const { return QDir(KindFolderIn(m_projectFolder, kind)).filePath(name); }

  QTemporaryDir m_dir;
  QWidget m_parent;
  CStoredFileRecorder m_main;
  MEASUREMENTREF m_request;
  QString m_projectFolder;
  QString m_target;
  std::vector<FILEDIALOGREQUEST> m_dialogs;
  QStringList m_boxes;
  std::vector<std::pair<QString, unsigned>> m_boxKinds;  // caption and type of each box
};

}  // namespace

TEST_F(BatchRun, OneLinePerTravelThenTheRecordingsGoIntoTheProject) {
  auto page = SettledPage({Ride("a.TML"), Ride("b.TML"), Ride("c.TML")});
  ASSERT_EQ(page->RowCount(), 3);
  AddCompanions(page->Row(0)->strConvertedPath);
  page->Row(1)->evaluator.m_nTravels = 0;
  page->Row(2)->evaluator.m_nTravels = 3;
  m_target = m_dir.filePath("out/Batch_Hall B.xlsx");
  ASSERT_TRUE(QDir().mkpath(m_dir.filePath("out")));

  page->OnProcess();
  ASSERT_EQ(m_dialogs.size(), 1u);
  EXPECT_TRUE(m_dialogs[0].bSave);
  EXPECT_EQ(m_dialogs[0].strFileName, "Batch_Hall B.xlsx");
  EXPECT_EQ(m_dialogs[0].strDefaultSuffix, "xlsx");
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();

  const WORKBOOK book = ReadWorkbook(m_target);
  ASSERT_TRUE(book.bRead);
  EXPECT_EQ(book.sheets, QStringList({"Sheet1", "Sheet2", "Sheet3"}));
  EXPECT_EQ(book.At(0, 0), QString::fromUtf8("单位"));
  EXPECT_EQ(book.At(0, 5), QString::fromUtf8("验收\n日期"));
  EXPECT_EQ(book.At(0, 154), QString::fromUtf8("ISOZ最大幅值所对应频率（0-1Hz）"));
  std::set<int> rows;
  for (const WORKBOOKCELL& c : book.cells) {
    rows.insert(c.row);
    EXPECT_EQ(c.type, "s") << "every cell is a text cell: " << c.row << "," << c.column;
  }
  EXPECT_EQ(rows, (std::set<int>{0, 3, 4, 5, 6, 7}));
  for (int r : {3, 4}) EXPECT_EQ(book.At(r, 1), "a.TML");
  for (int r : {5, 6, 7}) EXPECT_EQ(book.At(r, 1), "c.TML");
  for (int r = 3; r <= 7; ++r) {
    EXPECT_EQ(book.At(r, 2), "RIDE 7");
    EXPECT_EQ(book.At(r, 14), "-") << "the project has no limit set";
    EXPECT_FALSE(book.At(r, 18).isEmpty());
  }

  // The rows' files: numbers after 0x0F, the companions of a beside it.
  for (const QString& f : {InKind(MEASKIND_RIDE, "00000010.TML"), InKind(MEASKIND_RIDE, "00000010.SNC"),
                           InKind(MEASKIND_SOUND, "00000010.TML"), InKind(MEASKIND_SOUND, "00000010.SNC"),
                           InKind(MEASKIND_RIDE, "00000011.TML"), InKind(MEASKIND_RIDE, "00000012.TML")})
    EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
  EXPECT_FALSE(QFileInfo::exists(InKind(MEASKIND_SOUND, "00000011.TML")));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(m_main.files.size(), 4u);
  const unsigned expected[] = {WM_ADD_ACCEL_FILE, WM_ADD_SOUND_FILE, WM_ADD_ACCEL_FILE, WM_ADD_ACCEL_FILE};
  const QString paths[] = {InKind(MEASKIND_RIDE, "00000010.TML"), InKind(MEASKIND_SOUND, "00000010.TML"),
                           InKind(MEASKIND_RIDE, "00000011.TML"), InKind(MEASKIND_RIDE, "00000012.TML")};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(m_main.files[i].message, expected[i]) << i;
    EXPECT_EQ(m_main.files[i].project, 7u);
    EXPECT_EQ(m_main.files[i].path, paths[i]);
  }
  EXPECT_EQ(page->List()->GetItemCount(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(page->Row(i)->bStored);

  // A second run has nothing left to report or store: it says so and writes no workbook.
  m_main.files.clear();
  ASSERT_TRUE(QFile::remove(m_target));
  page->OnProcess();
  EXPECT_EQ(m_boxes, QStringList{UiTextOfId(898)});
  EXPECT_EQ(m_dialogs.size(), 1u) << "no file name is asked for";
  EXPECT_FALSE(QFileInfo::exists(m_target));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(m_main.files.empty());
}

// A row whose file cannot be read again is named to the user and stays for another run; a
// recording that already lies in the project is reported but not copied into it again.
TEST_F(BatchRun, UnreadableRowsAreNamedAndRecordingsOfTheProjectAreNotCopiedAgain) {
  SetUiText(897, QStringLiteral("unreadable:%1"));
  const QString inProject = InKind(MEASKIND_RIDE, "00000020.TML");
  ASSERT_TRUE(QFile::copy(Ride("p.TML"), inProject));
  const QString unreadable = Ride("b.TML");
  auto page = SettledPage({Ride("a.TML"), unreadable, inProject});
  ASSERT_EQ(page->RowCount(), 3);
  ASSERT_TRUE(QFile::remove(page->Row(1)->strConvertedPath));
  const QStringList before = QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).entryList(QDir::Files);
  m_target = m_dir.filePath("u.xlsx");

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    m_boxes.clear();
    page->OnProcess();
    EXPECT_EQ(m_boxes, QStringList{"unreadable:" + QDir::toNativeSeparators(unreadable)});
    EXPECT_FALSE(page->Row(1)->bStored);
    EXPECT_EQ(page->List()->GetItemCount(), 1);
  }
  EXPECT_EQ(m_dialogs.size(), 1u) << "the second run had nothing to report";
  EXPECT_TRUE(page->Row(0)->bStored);
  EXPECT_TRUE(page->Row(2)->bStored);
  // Only a's recording came in; the project's own is reported from where it lies.
  QStringList after = before;
  after << "00000021.TML";  // after the highest number there, the project's own recording
  after.sort();
  EXPECT_EQ(QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).entryList(QDir::Files), after);
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(m_main.files.size(), 1u);
  EXPECT_EQ(m_main.files[0].path, InKind(MEASKIND_RIDE, "00000021.TML"));
  std::set<QString> reported;
  for (const WORKBOOKCELL& c : ReadWorkbook(m_target).cells)
    if (c.row >= 3 && c.column == 1) reported.insert(c.value);
  EXPECT_EQ(reported, (std::set<QString>{"a.TML", "00000020.TML"}));
}

// A recording chosen from outside the project again, in a later batch, is recognised by its
// content: the project keeps the one copy the first run filed.
TEST_F(BatchRun, ARecordingFromOutsideThatTheProjectHoldsIsNotFiledAgain) {
  const QString outside = Ride("a.TML");
  auto first = SettledPage({outside});
  m_target = m_dir.filePath("first.xlsx");
  first->OnProcess();
  ASSERT_TRUE(first->Row(0)->bStored);
  const QStringList filed = QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).entryList(QDir::Files);
  EXPECT_EQ(filed, QStringList({"0000000F.TML", "00000010.TML"}));
  QCoreApplication::sendPostedEvents();
  m_main.files.clear();

  auto second = SettledPage({outside});
  m_target = m_dir.filePath("second.xlsx");
  second->OnProcess();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
  EXPECT_TRUE(second->Row(0)->bStored);
  EXPECT_EQ(second->List()->GetItemCount(), 0);
  EXPECT_EQ(QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).entryList(QDir::Files), filed);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(m_main.files.empty());
  EXPECT_TRUE(QFileInfo::exists(m_target)) << "the recording is still reported";
}

// A recording that cannot be moved into the project stays in the list with its companions.
TEST_F(BatchRun, ARecordingThatCannotBeStoredStaysWithItsCompanions) {
  SetUiText(832, QStringLiteral("data file %1 not stored in %2"));
  auto page = SettledPage({Ride("a.TML")});
  const QString converted = page->Row(0)->strConvertedPath;
  AddCompanions(converted);
  ASSERT_TRUE(QDir(KindFolderIn(m_projectFolder, MEASKIND_RIDE)).removeRecursively());
  m_target = m_dir.filePath("s.xlsx");
  page->OnProcess();
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes[0].startsWith("data file ")) << m_boxes[0].toStdString();
  EXPECT_FALSE(page->Row(0)->bStored);
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  for (const char* file : {"", ".SNC", ".SND", ".SND.SNC"})
    EXPECT_TRUE(QFileInfo::exists(converted + file)) << file;
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(m_main.files.empty());
}

TEST_F(BatchRun, VerdictsAndAFailedEvaluationInTheWorkbook) {
  m_request.project.limitID = 2;
  m_request.project.ratedSpeed = 0.0;  // every limit 0: every travel passes
  auto page = SettledPage({Ride("a.TML"), Ride("b.TML")});
  page->Row(1)->bEvaluationOk = false;  // as after WM_EVAL_ERROR, with its travels still held
  m_target = m_dir.filePath("v.xlsx");
  page->OnProcess();
  const WORKBOOK book = ReadWorkbook(m_target);
  EXPECT_EQ(book.At(3, 14), "OK");
  EXPECT_EQ(book.At(4, 14), "OK");
  EXPECT_EQ(book.At(5, 14), UiTextOfId(424)) << "one line says the evaluation failed";
  EXPECT_EQ(book.At(5, 18), "");
  EXPECT_EQ(book.At(6, 1), "") << "and nothing more of that row";
  EXPECT_TRUE(page->Row(1)->bStored) << "its recording is still filed";
}

TEST_F(BatchRun, FailuresAreShownAndNothingIsLost) {
  // Cancelled: nothing happens.
  auto page = SettledPage({Ride("a.TML")});
  AddCompanions(page->Row(0)->strConvertedPath);
  page->OnProcess();
  EXPECT_FALSE(page->Row(0)->bStored);

  // The workbook cannot be written: the box names the file and why, and the rows stay on the
  // page for another run.
  SetUiText(1690, QStringLiteral("workbook not stored: %1"));
  m_target = m_dir.filePath("missing/folder/x.xlsx");
  page->OnProcess();
  EXPECT_EQ(m_boxes, QStringList{"workbook not stored: " + FileNotWrittenText(m_target, SaveFailureReason(ENOENT))});
  // The program's error box: its title and its icon.
  ASSERT_EQ(m_boxKinds.size(), 1u);
  EXPECT_EQ(m_boxKinds[0], std::make_pair(UiTextOfId(182), unsigned{MB_OK | MB_ICONERROR}));
  EXPECT_FALSE(UiTextOfId(182).isEmpty());
  EXPECT_TRUE(FileNotWrittenText(m_target, SaveFailureReason(ENOENT)).contains("x.xlsx"));
  EXPECT_FALSE(page->Row(0)->bStored);
  EXPECT_EQ(page->List()->GetItemCount(), 1);
  EXPECT_TRUE(QFileInfo::exists(page->Row(0)->strConvertedPath));

  // A sound file that cannot be moved is shown; the recording and its sync file still go.
  SetUiText(833, QStringLiteral("sound file %1 not stored in %2"));
  m_boxes.clear();
  ASSERT_TRUE(QDir(KindFolderIn(m_projectFolder, MEASKIND_SOUND)).removeRecursively());
  m_target = m_dir.filePath("x.xlsx");
  const QString converted = page->Row(0)->strConvertedPath;
  page->OnProcess();
  ASSERT_EQ(m_boxes.size(), 1);
  EXPECT_TRUE(m_boxes[0].startsWith("sound file ")) << m_boxes[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(InKind(MEASKIND_RIDE, "00000010.TML")));
  EXPECT_TRUE(QFileInfo::exists(InKind(MEASKIND_RIDE, "00000010.SNC")));
  EXPECT_TRUE(QFileInfo::exists(converted + ".SND")) << "the sound stays where it was";
  EXPECT_TRUE(QFileInfo::exists(converted + ".SND.SNC"));
  EXPECT_TRUE(page->Row(0)->bStored);
}

TEST_F(BatchRun, ARideAnalysisRecordingGoesToItsOwnFolderAlone) {
  const QString source = m_dir.filePath("Ride.TML");
  ASSERT_TRUE(WriteBytes(source, RideAnalysisBytes(std::vector<std::array<std::int16_t, 3>>(3000, {0, 0, 1000}), 100)));
  auto page = SettledPage({source});
  ASSERT_EQ(page->Row(0)->nFileType, BFT_RIDE_ANALYSIS);
  AddCompanions(page->Row(0)->strConvertedPath);  // never taken along for this kind
  m_target = m_dir.filePath("r.xlsx");
  page->OnProcess();
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join('|').toStdString();
  EXPECT_TRUE(QFileInfo::exists(InKind(MEASKIND_FENWYN, "00000010.TML")));
  EXPECT_FALSE(QFileInfo::exists(InKind(MEASKIND_SOUND, "00000010.TML")));
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(m_main.files.size(), 1u);
  EXPECT_EQ(m_main.files[0].message, WM_ADD_RIDE_ANALYSIS_FILE);
  EXPECT_EQ(m_main.files[0].path, InKind(MEASKIND_FENWYN, "00000010.TML"));
  for (const WORKBOOKCELL& c : ReadWorkbook(m_target).cells)
    if (c.row >= 3 && c.column == 2) EXPECT_EQ(c.value, "Ride") << "its ID is the source's name";
}
