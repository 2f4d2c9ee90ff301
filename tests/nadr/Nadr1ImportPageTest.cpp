// The import page of the older inspection program's database, with the real project page on
// a project database in a temporary data root and a main window that relays between them as
// the program's does: the list, the start, the imported projects and their test folders, the
// results per row, and closing the tab during an import.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <functional>
#include <memory>
#include <vector>

#include "OldNadrProjectsFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/DeviceCharTable.h"
#include "core/UiTextsForTest.h"
#include "nadr/olddb/CNadr1ImportDlg.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/ProgramMessageEvent.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "support/WaitUntil.h"

namespace {

constexpr int kImportWaitMs = testsupport::kHangTimeoutMs;  // a bound for a hang, not a delay
constexpr std::uint32_t kImportNadrKind = 9;

// The main window: relays the import's messages to the project page and records the close.
class CImportMainWindow : public QWidget {
public:
  CProjectDlg* m_pProjects = nullptr;
  std::function<void()> m_onNewProject;  // runs before the project page creates the project
  int m_closed = 0;
  bool m_importingWhenClosed = true;
  CNadr1ImportDlg* m_pPage = nullptr;

  LRESULT OnNewProject(PROGRAMMESSAGE& msg) {
    if (m_onNewProject) m_onNewProject();
    return SendMessage(m_pProjects, std::move(msg));
  }
  LRESULT OnDone(PROGRAMMESSAGE& msg) {
    PostMessage(m_pProjects, std::move(msg));
    return 0;
  }
  LRESULT OnTabClosed(WPARAM, LPARAM) {
    ++m_closed;
    m_importingWhenClosed = m_pPage->IsImporting();
    return 0;
  }
  CMessageMap m_map{this,
                    {{WM_IMPORT_NEW_PROJECT, &CImportMainWindow::OnNewProject},
                     {WM_IMPORT_DONE, &CImportMainWindow::OnDone},
                     {WM_TAB_CLOSED, &CImportMainWindow::OnTabClosed}}};
};

// Records the progress the worker posts to the page.
class CProgressRecorder : public QObject {
public:
  std::vector<LPARAM> m_values;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == CProgramMessageEvent::EventType()) {
      PROGRAMMESSAGE& msg = static_cast<CProgramMessageEvent*>(event)->Message();
      if (msg.message == WM_IMPORT_PROGRESS) m_values.push_back(msg.lParam);
    }
    return false;
  }
};

class ImportPage : public ::testing::Test {
public:
  COldNadrProjectsFixture m_old{QStringLiteral("C:\\NADR\\Daten")};

protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    FillDeviceCharTable();
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(QDir(m_root.path()).mkdir("Projects"));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return 1;
    });
    CProjectDatabase db;
    ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
    QSettings profile;
    profile.beginGroup("NadrImport");
    profile.setValue("Driver", "QSQLITE");
    profile.setValue("DatabaseFile", m_old.File());
    profile.setValue("DataFolder", m_old.DataFolder());
  }
  void TearDown() override {
    m_page.reset();
    m_projects.reset();
    SetMessageBoxHandler({});
    QSettings().remove("NadrImport");
    g_strDataRoot = m_savedRoot;
  }

  void Open() {
    m_projects = std::make_unique<CProjectDlg>();
    m_projects->SetMainWindow(&m_main);
    m_main.m_pProjects = m_projects.get();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_projects->IsLoading(); }, kImportWaitMs));
    m_page = std::make_unique<CNadr1ImportDlg>(&m_main);
    m_main.m_pPage = m_page.get();
    m_page->installEventFilter(&m_progress);
    m_page->OnInitDialog();
  }
  CListCtrl_Category_Groups& List() const { return *m_page->List(); }
  int RowOf(int oldId) const {
    for (int row = 0; row < List().GetItemCount(); ++row)
      if (List().GetItemData(row) == oldId) return row;
    return -1;
  }
  void Tick(std::initializer_list<int> oldIds) {
    for (int id : oldIds) List().SetCheck(RowOf(id), true);
  }
  bool WaitForImportEnd() {
    return QTest::qWaitFor([this] { return !m_page->IsImporting() && !m_progress.m_values.empty() &&
                                           m_progress.m_values.back() == 100; },
                           kImportWaitMs);
  }
  int ProjectCount() {
    CProjectDatabase db;
    if (!db.Open()) return -1;
    QSqlQuery q(db.Connection());
    return q.exec("SELECT COUNT(*) FROM Projekte") && q.next() ? q.value(0).toInt() : -1;
  }
  // The nodes below the inspection folder of a project.
  QStringList NadrNodes(int DataID) const {
    CCustomTreeChildCtrl& tree = m_projects->Tree();
    const HTREEITEM folder = tree.FindItemInProject(tree.FindProjectItem(DataID), kImportNadrKind);
    QStringList texts;
    for (HTREEITEM child = tree.GetChildItem(folder); child != 0; child = tree.GetNextSiblingItem(child))
      texts << tree.GetItemText(child).section('\t', 0, 0);
    return texts;
  }
  QStringList FilesIn(int DataID, const char* test) const {
    return QDir(m_root.filePath(QStringLiteral("Projects/projdt%1/NADR/00000000/%2").arg(DataID).arg(test)))
        .entryList(QDir::Files);
  }

  QTemporaryDir m_root;
  QString m_savedRoot;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  CImportMainWindow m_main;
  CProgressRecorder m_progress;
  std::unique_ptr<CProjectDlg> m_projects;
  std::unique_ptr<CNadr1ImportDlg> m_page;
};

TEST_F(ImportPage, ListShowsTheListableProjectsGroupedByName) {
  OLDPROJECTROW r;
  r.ids = {5, 0, 7, 3, 2};
  for (const auto& [id, name, deleted, ext] : {std::tuple{1, "Bravo", 0, true}, std::tuple{2, "Alpha", 0, true},
                                                std::tuple{3, "Hidden", 1, true}, std::tuple{4, "NoExt", 0, false}}) {
    r.DataID = id;
    r.Name = QString::fromUtf8(name);
    r.deleted = deleted;
    r.ext = ext;
    ASSERT_TRUE(m_old.AddProject(r));
  }
  Open();
  ASSERT_EQ(List().GetItemCount(), 2);
  EXPECT_EQ(List().GetItemData(0), 2);
  EXPECT_EQ(List().GetItemText(0, CNadr1ImportDlg::kColName), "Alpha");
  EXPECT_EQ(List().GetItemText(0, CNadr1ImportDlg::kColSerial), "F-100");
  EXPECT_EQ(List().GetItemText(0, CNadr1ImportDlg::kColTests),
            "1x Safeties, 1x Machine Brake, 1x Emergency Brake, 1x Buffer");
  EXPECT_FALSE(List().GetItemText(0, CNadr1ImportDlg::kColCreated).isEmpty());
  EXPECT_TRUE(List().IsGroupViewEnabled());
  EXPECT_EQ(List().GetGroupCount(), 2);
  EXPECT_EQ(List().GetColumnHeading(4), "Import NADR 1.0 data");
  EXPECT_EQ(m_page->StartButton()->text(), "Start import");
}

// A database that cannot be read says so; a readable one without projects says that it holds none.
TEST_F(ImportPage, NoDatabaseOrNoListableProjectShowsTheErrorRow) {
  struct Case {
    const char* what;
    std::function<void(ImportPage&)> prepare;
    const char* row;
  } cases[] = {
      {"nothing listable", [](ImportPage&) {}, "The database holds no projects."},
      {"only deleted projects",
       [](ImportPage& t) {
         OLDPROJECTROW r;
         r.DataID = 4;
         r.Name = QStringLiteral("Gone");
         r.deleted = true;
         ASSERT_TRUE(t.m_old.AddProject(r));
       },
       "The database holds no projects."},
      {"no project table", [](ImportPage& t) { ASSERT_TRUE(t.m_old.Exec("DROP TABLE Projekte")); }, "Error accessing database!"},
      {"no file", [](ImportPage& t) { QSettings().setValue("NadrImport/DatabaseFile", t.m_old.Path("none.mdb")); },
       "Error accessing database!"},
  };
  for (const Case& c : cases) {
    c.prepare(*this);
    Open();
    ASSERT_EQ(List().GetItemCount(), 1) << c.what;
    EXPECT_EQ(List().GetItemText(0, 0), c.row) << c.what;
    EXPECT_EQ(List().GetItemData(0), 0) << c.what;
    // Ticked and started, the error row imports nothing.
    List().SetCheck(0, true);
    m_page->OnStartImport();
    ASSERT_TRUE(WaitForImportEnd()) << c.what;
    EXPECT_EQ(ProjectCount(), 0) << c.what;
    m_page.reset();
    m_progress.m_values.clear();
  }
}

// Before any database has been chosen nothing has failed: the list is empty and a hint says how
// to choose one. Once one is chosen its projects show and the hint goes.
TEST_F(ImportPage, BeforeADatabaseIsChosenTheListIsEmptyWithAHint) {
  OLDPROJECTROW r;
  r.DataID = 1;
  r.Name = QStringLiteral("Bravo");
  r.ids = {5, 0, 0, 0, 0};
  ASSERT_TRUE(m_old.AddProject(r));
  QSettings().remove("NadrImport/DatabaseFile");
  QSettings().remove("NadrImport/DataFolder");
  Open();
  EXPECT_EQ(List().GetItemCount(), 0);
  const QLabel* hint = m_page->NoDatabaseHint();
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->isHidden());
  EXPECT_TRUE(hint->text().contains("No database of the older inspection program has been chosen yet"));
  EXPECT_TRUE(hint->text().contains("\"Database...\"")) << hint->text().toStdString();

  const QStringList answers{m_old.File(), m_old.DataFolder()};
  int asked = 0;
  SetFileDialogHandler([&](const FILEDIALOGREQUEST&) { return asked < answers.size() ? answers[asked++] : QString(); });
  m_page->OnChooseDatabase();
  SetFileDialogHandler({});
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(hint->isHidden());
  ASSERT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(List().GetItemText(0, CNadr1ImportDlg::kColName), "Bravo");
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ImportPage, StartWithoutATickedRowSaysSo) {
  ASSERT_TRUE(m_old.AddProject(OLDPROJECTROW{}));
  Open();
  m_page->OnStartImport();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "No measurements selected!");
  EXPECT_EQ(m_boxes[0].strCaption, "Error");
  EXPECT_EQ(m_boxes[0].nType & MB_ICONERROR, unsigned(MB_ICONERROR));
  EXPECT_FALSE(m_page->IsImporting());
}

TEST_F(ImportPage, TickedProjectsBecomeProjectsWithTheirConvertedTests) {
  // Project 1: safeties starting 1.5 s in (its window starts at 0), a buffer test with a
  // negative start and a machine brake without a measurement; its graphs in "Daten/P1".
  ASSERT_TRUE(QDir(m_old.DataFolder()).mkpath("Daten/P1"));
  OLDTESTGRAPH load{130, 0.01, std::vector<float>(400, 2.0f)};
  OLDTESTGRAPH accel{131, 0.01, std::vector<float>(400, 0.5f)};
  ASSERT_TRUE(WriteOldGraphFile(m_old.DataFolder() + "/Daten/P1/graphs.dat", {load, accel}));
  OLDTESTDIAGNOSE diagnose;
  diagnose.dataId = 11;
  diagnose.graphCount = 2;
  ASSERT_TRUE(m_old.AddDiagnose(diagnose));
  diagnose.dataId = 12;
  ASSERT_TRUE(m_old.AddDiagnose(diagnose));
  OLDPROJECTROW r;
  r.Name = "Alpha";
  r.ratio = "2:1";
  r.ids = {11, 0, 0, 12, 0};
  r.starts = {1.5, 0.0, 0.0, -1.0, 0.0};
  r.ends = {3.5, -1.0, -1.0, 2.0, -1.0};
  ASSERT_TRUE(m_old.AddProject(r));
  // Projects 2 and 3 have no tests.
  for (const auto& [id, name] : {std::pair{2, "Bravo"}, std::pair{3, "Charlie"}}) {
    OLDPROJECTROW plain;
    plain.DataID = id;
    plain.Name = name;
    plain.DataDir = QStringLiteral("P%1").arg(id);
    ASSERT_TRUE(m_old.AddProject(plain));
  }
  Open();
  ASSERT_EQ(List().GetItemCount(), 3);
  Tick({1, 2, 3});
  m_page->OnStartImport();
  EXPECT_FALSE(List().GetCheck(0));
  ASSERT_TRUE(WaitForImportEnd());
  EXPECT_EQ(m_progress.m_values, (std::vector<LPARAM>{0, 33, 66, 100}));
  EXPECT_EQ(m_page->Progress()->value(), 100);

  ASSERT_EQ(ProjectCount(), 3);
  ASSERT_TRUE(QTest::qWaitFor([this] { return NadrNodes(3).size() == 1; }, kImportWaitMs));
  for (int DataID : {1, 2, 3}) {
    EXPECT_EQ(NadrNodes(DataID).size(), 1) << DataID;  // the imported test set
    EXPECT_TRUE(QFile::exists(m_root.filePath(QStringLiteral("Projects/projdt%1/NADR/00000000/DOV/PROJDATA.TML").arg(DataID))));
  }
  ASSERT_TRUE(QTest::qWaitFor([this] { return !List().GetItemText(RowOf(3), 4).isEmpty(); }, kImportWaitMs));
  EXPECT_EQ(List().GetItemText(RowOf(1), 4), "Imported as project 1");
  EXPECT_EQ(List().GetItemText(RowOf(2), 4), "Imported as project 2; it has no test recordings");

  // The safeties test from the start of its graphs, the buffer test not at all.
  EXPECT_EQ(FilesIn(1, "SEITEFAS").size(), 2);
  EXPECT_TRUE(FilesIn(1, "REFFUB").isEmpty());
  EXPECT_TRUE(FilesIn(1, "ENIGNE").isEmpty());

  // The new project keeps its own value where the ratio's end holds no number.
  CProjectDatabase db;
  ASSERT_TRUE(db.Open());
  QSqlQuery q(db.Connection());
  ASSERT_TRUE(q.exec("SELECT SuspIn, SuspOut, Name, aOrt FROM Projekte WHERE DataID = 1") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
  EXPECT_EQ(q.value(1).toInt(), 1);
  EXPECT_EQ(q.value(2).toString(), "Alpha");
  EXPECT_EQ(q.value(3).toString(), "Town");
}

// The process's highest resident size so far, in kilobytes.
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST_F(ImportPage, AWindowPastTheGraphIsRefusedAndNamedWithoutItsArray) {
  // The safeties window ends 2e9 values in, by a damaged end or by a tiny time step: the
  // graph holds 400 values, so the measurement is refused before a 16 GB array is made,
  // and the traction test of the same project is still converted.
  struct Case {
    double step;
    double end;
  } cases[] = {{1.0, 2.0e9}, {1.0e-9, 2.0}};
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    const QString folder = QStringLiteral("Daten/P%1").arg(id);
    ASSERT_TRUE(QDir(m_old.DataFolder()).mkpath(folder));
    OLDTESTGRAPH safeties{130, c.step, std::vector<float>(400, 2.0f)};
    ASSERT_TRUE(WriteOldGraphFile(m_old.DataFolder() + "/" + folder + "/safeties.dat", {safeties}));
    ASSERT_TRUE(WriteOldGraphFile(m_old.DataFolder() + "/" + folder + "/traction.dat",
                                  {OLDTESTGRAPH{130, 0.01, std::vector<float>(400, 2.0f)}}));
    OLDTESTDIAGNOSE diagnose;
    diagnose.graphCount = 1;
    diagnose.dataId = 10 * id + 1;
    diagnose.file = "safeties.dat";
    ASSERT_TRUE(m_old.AddDiagnose(diagnose));
    diagnose.dataId = 10 * id + 2;
    diagnose.file = "traction.dat";
    ASSERT_TRUE(m_old.AddDiagnose(diagnose));
    OLDPROJECTROW r;
    r.DataID = id;
    r.Name = QStringLiteral("Lift %1").arg(id);
    r.DataDir = QStringLiteral("P%1").arg(id);
    r.ids = {10 * id + 1, 10 * id + 2, 0, 0, 0};
    r.starts = {2.0, 0.0, 0.0, 0.0, 0.0};
    r.ends = {c.end, -1.0, -1.0, -1.0, -1.0};
    ASSERT_TRUE(m_old.AddProject(r));
  }
  Open();
  Tick({1, 2});
  const long before = PeakResidentKb();
  m_page->OnStartImport();
  ASSERT_TRUE(WaitForImportEnd());
  EXPECT_LT(PeakResidentKb() - before, 200L * 1024);
  for (int DataID : {1, 2}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !List().GetItemText(RowOf(DataID), 4).isEmpty(); }, kImportWaitMs));
    EXPECT_EQ(List().GetItemText(RowOf(DataID), 4),
              QStringLiteral("Imported as project %1; not converted: Safeties").arg(DataID));
    EXPECT_TRUE(FilesIn(DataID, "SEITEFAS").isEmpty()) << DataID;
    EXPECT_EQ(FilesIn(DataID, "NOITCART").size(), 1) << DataID;
  }
}

TEST_F(ImportPage, SkippedProjectsTellWhyInTheirRow) {
  for (int id : {1, 2}) {
    OLDPROJECTROW r;
    r.DataID = id;
    r.Name = QStringLiteral("Lift %1").arg(id);
    ASSERT_TRUE(m_old.AddProject(r));
  }
  Open();
  Tick({1, 2});
  // Project 1 is gone from the old database once the list is shown; project 2 cannot be made.
  ASSERT_TRUE(m_old.Exec("DELETE FROM Projekte WHERE DataID = 1"));
  {
    CProjectDatabase db;
    ASSERT_TRUE(db.Open());
    ASSERT_TRUE(QSqlQuery(db.Connection())
                    .exec("CREATE TRIGGER refuse BEFORE INSERT ON Projekte BEGIN SELECT RAISE(ABORT, 'no'); END"));
  }
  m_page->OnStartImport();
  ASSERT_TRUE(WaitForImportEnd());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !List().GetItemText(RowOf(2), 4).isEmpty(); }, kImportWaitMs));
  EXPECT_EQ(List().GetItemText(RowOf(1), 4), "Not imported: the project cannot be read from the old database");
  EXPECT_EQ(List().GetItemText(RowOf(2), 4), "Not imported: the new project could not be created");
  EXPECT_EQ(m_progress.m_values, (std::vector<LPARAM>{0, 50, 100}));
}

TEST_F(ImportPage, ClosingDuringAnImportEndsAfterTheCurrentProject) {
  for (int id : {1, 2, 3}) {
    OLDPROJECTROW r;
    r.DataID = id;
    r.Name = QStringLiteral("Lift %1").arg(id);
    ASSERT_TRUE(m_old.AddProject(r));
  }
  Open();
  Tick({1, 2, 3});
  // The tab is closed while the worker waits for its first new project.
  m_main.m_onNewProject = [this] {
    m_main.m_onNewProject = nullptr;
    SendMessage(m_page.get(), WM_TAB_CLOSE, 7, 8);
    EXPECT_EQ(m_main.m_closed, 0);
  };
  m_page->OnStartImport();
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_main.m_closed > 0; }, kImportWaitMs));
  EXPECT_FALSE(m_main.m_importingWhenClosed);
  EXPECT_EQ(ProjectCount(), 1);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_main.m_closed, 1);
  // Starting again on a closing page does nothing.
  Tick({2});
  m_page->OnStartImport();
  EXPECT_FALSE(m_page->IsImporting());
}

TEST_F(ImportPage, ClosingWhenIdleAnswersAtOnce) {
  Open();
  SendMessage(m_page.get(), WM_TAB_CLOSE, 1, 2);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_main.m_closed, 1);
}

}  // namespace

namespace {

// The page as a user sees it after an import, in English. With QUILLON_SHOT set, the page's
// picture is saved there and, under an X server, the whole screen beside it ("-root.png").
TEST_F(ImportPage, ShowsAFilledListAfterAnImport) {
  const struct {
    int id;
    const char* name;
    const char* serial;
    std::array<int, 5> ids;
  } projects[] = {{1, "Hotel Bellevue lift 1", "F-2231", {5, 6, 7, 0, 2}},
                  {2, "Hotel Bellevue lift 2", "F-2232", {8, 0, 9, 3, 0}},
                  {3, "Main Street 4", "A-1170", {0, 10, 0, 0, 0}},
                  {4, "Town Hall", "K-0042", {11, 12, 13, 14, 15}}};
  for (const auto& p : projects) {
    OLDPROJECTROW r;
    r.DataID = p.id;
    r.Name = QString::fromUtf8(p.name);
    r.serial = QString::fromUtf8(p.serial);
    r.DataDir = QStringLiteral("P%1").arg(p.id);
    r.ids = p.ids;
    ASSERT_TRUE(m_old.AddProject(r));
  }
  // The traction test of "Main Street 4" has its recording.
  ASSERT_TRUE(QDir(m_old.DataFolder()).mkpath("Daten/P3"));
  ASSERT_TRUE(WriteOldGraphFile(m_old.DataFolder() + "/Daten/P3/graphs.dat",
                                {OLDTESTGRAPH{130, 0.01, std::vector<float>(300, 2.0f)}}));
  OLDTESTDIAGNOSE diagnose;
  diagnose.dataId = 10;
  diagnose.graphCount = 1;
  ASSERT_TRUE(m_old.AddDiagnose(diagnose));
  Open();
  m_main.resize(1100, 420);
  m_page->resize(1100, 420);
  m_main.show();
  m_page->show();
  Tick({3});
  m_page->OnStartImport();
  ASSERT_TRUE(WaitForImportEnd());
  ASSERT_TRUE(QTest::qWaitFor([this] { return !List().GetItemText(RowOf(3), 4).isEmpty(); }, kImportWaitMs));
  List().SetCheck(RowOf(4), true);
  EXPECT_EQ(List().GetItemCount(), 4);
  EXPECT_EQ(List().GetItemText(RowOf(3), 4), "Imported as project 1");
  QCoreApplication::processEvents();
  const QImage shot = m_page->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty()) {
    EXPECT_TRUE(shot.save(path));
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("xcb")) {
      QString root = path;
      root.replace(QLatin1String(".png"), QLatin1String("-root.png"));
      QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), root});
    }
  }
}

}  // namespace
