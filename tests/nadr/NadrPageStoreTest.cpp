// The inspection page's test sets into projects, against the three simulated units and the
// real project page on a database in a temporary data root: the row drag onto the tree, the
// numbered folder names, the comparison posted for the dragged row, the deletions on the
// units (their journals) with and without AutoDelete, and the Delete key.
#include <QDialog>
#include <QDrag>
#include <QHBoxLayout>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include "core/LanguageStrings.h"
#include "../pages/ProjectPageForDrops.h"
#include "NadrPageFixture.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "nadr/units/NadrProjectRow.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"
#include "sim/CSimFileSystem.h"
#include "sim/CSimNadrScenario.h"

namespace {
using namespace nadrtest;

constexpr std::uint32_t kStoreNadrFolder = 9;
constexpr unsigned kStoreDovProjectData = 0x8049;

// Closes every project-data comparison the project page shows, and counts them.
class CStoreCompareCloser : public QObject {
public:
  CStoreCompareCloser() { qApp->installEventFilter(this); }
  ~CStoreCompareCloser() override { qApp->removeEventFilter(this); }
  int m_count = 0;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->objectName() == "CProjDataCompareDlg") {
      ++m_count;
      QTimer::singleShot(0, dialog, &QDialog::reject);
    }
    return false;
  }
};

// Where a played drag goes over the tree: hovering a node, then released on a node, off the
// nodes, or outside the tree.
enum class RELEASE { OnNode, OffNodes, Outside };

class StorePage : public NadrScenarioPage {
protected:
  void SetUp() override {
    NadrScenarioPage::SetUp();
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    QSettings().remove("DataTransmission");
    // Stored recordings are deleted on the device unless a test turns that off.
    QSettings().setValue("DataTransmission/AutoDelete", 1);
  }
  void TearDown() override {
    m_page.reset();
    m_projects.TearDown();
    QSettings().remove("DataTransmission");
    NadrScenarioPage::TearDown();
  }

  // P1 safeties (both units, weighings), P2 traction (load device only, no weighings), P3
  // buffer (sensor unit only, no weighings); with `brokenP4` also P4 whose one test cannot be
  // read from the sensor unit.
  void Download(bool brokenP4 = false) {
    CSimNadrScenario scenario;
    scenario.Clock(SIMUNIT_SENSOR) = SIMUNITCLOCK{1000, 200000.0, 150.0, {}};
    scenario.Clock(SIMUNIT_LOAD) = SIMUNITCLOCK{1000, 12700.0, -150.0, {}};
    scenario.AddProject("P1").tests = {{4, 3.5, 1.5}};
    SIMSCENARIOPROJECT& p2 = scenario.AddProject("P2");
    p2.tests = {{8, 4.0, 1.5}};
    p2.weighings = false;
    SIMSCENARIOPROJECT& p3 = scenario.AddProject("P3");
    p3.tests = {{16, 5.0, 1.5}};
    p3.weighings = false;
    if (brokenP4) {
      SIMSCENARIOPROJECT& p4 = scenario.AddProject("P4");
      p4.tests = {{2, 6.0, 1.5}};
      p4.weighings = false;
    }
    FillUnits(scenario);
    if (brokenP4) {
      QByteArray accel = *m_kl2.Files().File("PR/P4/ACC_DATA.TML");
      const SIMTESTWINDOW window = scenario.TrueWindow("P4", 0);
      const std::uint32_t first = scenario.Clock(SIMUNIT_SENSOR).CounterAt(0.0);
      const qsizetype record = qsizetype((window.from[SIMUNIT_SENSOR] + window.to[SIMUNIT_SENSOR]) / 2 - first);
      accel[CSimNadrScenario::kAccelHeaderSize + 17 + record * 24 + 23] = 0;
      m_kl2.Files().AddFile("PR/P4/ACC_DATA.TML", accel);
    }
    ConnectAll();
    ASSERT_TRUE(WaitUntil([&] { return m_page->IsDownloadDone(NADRUNIT_KL2) && m_page->IsDownloadDone(NADRUNIT_TAV); }));
    ASSERT_TRUE(WaitIdle(NADRUNIT_KL2) && WaitIdle(NADRUNIT_TAV));
    CProjectPageForDrops::Deliver();
    for (CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()}) files->ClearJournal();

    m_projects.SetUp(m_dir.filePath("root"), {{7, "Lift A", 0}, {8, "Lift B", 0}, {9, "Lift C", 0}}, nullptr);
    for (int DataID : {7, 8, 9}) ASSERT_TRUE(QDir().mkpath(m_projects.ProjectFile(DataID, "NADR")));
    m_projects.OpenPage();
    m_page->SetMainWindow(&m_projects.m_main);
    m_page->show();
    m_page->SetDragRunner([this](QDrag& drag) { PlayDrag(drag); });
  }
  // What the drag system does: the drag hovers m_hover, then is released as m_release says.
  void PlayDrag(QDrag& drag) {
    ++m_drags;
    m_lastHotSpot = drag.hotSpot();
    m_lastPicture = drag.pixmap().toImage();
    if (m_release == RELEASE::Outside) return;
    CCustomTreeChildCtrl& tree = m_projects.Tree();
    tree.EnsureVisible(m_hover);
    QWidget* viewport = tree.viewport();
    const QMimeData& data = *drag.mimeData();
    const QPoint onNode = tree.GetLabelRect(m_hover).center();
    const QPoint offNodes(viewport->width() / 2, viewport->height() - 3);
    QDragEnterEvent enter(onNode, Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent over(onNode, Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &over);
    m_actionOnNode = over.isAccepted() ? over.dropAction() : Qt::IgnoreAction;
    const QPoint at = m_release == RELEASE::OnNode ? onNode : offNodes;
    QDragMoveEvent away(at, Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &away);
    m_actionAtRelease = away.isAccepted() ? away.dropAction() : Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), Qt::MoveAction | Qt::LinkAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
  }
  // Drags the row of `d` over the node `hover` and releases it as `release` says.
  void DragRow(const QString& d, HTREEITEM hover, RELEASE release = RELEASE::OnNode) {
    m_hover = hover;
    m_release = release;
    const int row = RowOf(d);
    ASSERT_GE(row, 0) << d.toStdString();
    CListCtrl_Category_Groups& list = *m_page->List();
    list.scrollToItem(list.RowItem(row));
    CProjectPageForDrops::PressAndDrag(list, list.visualItemRect(list.RowItem(row)));
    CProjectPageForDrops::Deliver();
  }
  int RowOf(const QString& d) const {
    for (int row = 0; row < m_page->List()->GetItemCount(); ++row) {
      const auto index = static_cast<std::size_t>(m_page->List()->GetItemData(row));
      if (index < m_page->Rows().size() && m_page->Rows()[index].strFolder == d) return row;
    }
    return -1;
  }
  QString Stored(int DataID, const QString& folder) const { return m_projects.ProjectFile(DataID, "NADR/" + folder); }
  QStringList StoredSets(int DataID) const {
    return QDir(Stored(DataID, "")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  QStringList NodePaths(int DataID) const {
    QStringList paths;
    const HTREEITEM folder = m_projects.Folder(DataID, kStoreNadrFolder);
    for (HTREEITEM child = m_projects.Tree().GetChildItem(folder); child; child = m_projects.Tree().GetNextSiblingItem(child))
      paths << m_projects.Tree().GetMeasListItem(child).path;
    return paths;
  }
  // The deletions in a unit's journal.
  static QStringList Deleted(const CSimFileSystem& files) {
    return files.Journal().filter(QRegularExpression("^DF "));
  }
  static QStringList Deletions(const QString& d, const QStringList& files) {
    QStringList lines;
    for (const QString& file : files) lines << QStringLiteral("DF PR/%1/%2").arg(d, file);
    return lines << QStringLiteral("DF PR/%1").arg(d);
  }
  QString Temp(const QString& d) const { return g_strNADRFolder + "/Temp/" + d; }
  HTREEITEM ProjectNode(int DataID) const { return m_projects.Tree().FindProjectItem(DataID); }

  CProjectPageForDrops m_projects;
  CStoreCompareCloser m_compare;
  HTREEITEM m_hover = 0;
  RELEASE m_release = RELEASE::OnNode;
  int m_drags = 0;
  QPoint m_lastHotSpot;
  QImage m_lastPicture;
  Qt::DropAction m_actionOnNode = Qt::IgnoreAction;
  Qt::DropAction m_actionAtRelease = Qt::IgnoreAction;
};

TEST_F(StorePage, AReadySetLandsUnderItsNameOrTheNextNumberedOneAndItsComparisonReachesTheProjectPage) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  // Project 8 holds an empty folder P2, project 9 P3 and P3_01: neither is replaced.
  ASSERT_TRUE(QDir().mkpath(Stored(8, "P2")));
  ASSERT_TRUE(QDir().mkpath(Stored(9, "P3")));
  ASSERT_TRUE(QDir().mkpath(Stored(9, "P3_01/DOV")));
  struct CASE {
    const char* d;
    int DataID;
    const char* folder;
  };
  const CASE cases[] = {{"P1", 7, "P1"}, {"P2", 8, "P2_01"}, {"P3", 9, "P3_02"}};
  for (const CASE& c : cases) {
    const std::size_t posted = m_projects.m_main.m_stored.size();
    const int compared = m_compare.m_count;
    DragRow(c.d, ProjectNode(c.DataID));
    const QString target = Stored(c.DataID, c.folder);
    // The whole set moved; its sync tables keep the name d.
    EXPECT_TRUE(QFile::exists(target + "/DOV/PROJDATA.TML")) << c.folder;
    EXPECT_TRUE(QFile::exists(target + "/DOV/" + QString(c.d) + ".SNC")) << c.folder;
    EXPECT_FALSE(QFile::exists(Temp(c.d))) << c.d;
    // The node and the comparison name the suffixed folder.
    EXPECT_EQ(NodePaths(c.DataID), QStringList{target}) << c.folder;
    ASSERT_EQ(m_projects.m_main.m_stored.size(), posted + 1) << c.d;
    const CDropsMainWindow::STORED& sent = m_projects.m_main.m_stored.back();
    EXPECT_EQ(sent.message, kStoreDovProjectData);
    EXPECT_EQ(sent.DataID, WPARAM(c.DataID));
    EXPECT_EQ(sent.path, target + "/DOV/PROJDATA.TML");
    EXPECT_EQ(m_compare.m_count, compared + 1) << c.d;  // the scenario's lift is not the project's
  }
  EXPECT_TRUE(QDir(Stored(8, "P2")).isEmpty());
  EXPECT_EQ(StoredSets(9), (QStringList{"P3", "P3_01", "P3_02"}));
  EXPECT_EQ(QDir(Stored(9, "P3_01")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"DOV"});
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(m_lastHotSpot, QPoint(-10, -14));
}

// The deletions follow each stored row's own needs: the sensor unit only for rows with
// acceleration tests, the load device only for rows with load tests or weighings.
// Parameter: the profile's AutoDelete, -1 for no key (which deletes nothing, as 0).
class StoreAutoDelete : public StorePage, public ::testing::WithParamInterface<int> {};

TEST_P(StoreAutoDelete, StoredRowsLeaveTheListAndAreDeletedOnTheUnitsTheyNeedOrStayUnchecked) {
  if (GetParam() >= 0)
    QSettings().setValue("DataTransmission/AutoDelete", GetParam());
  else
    QSettings().remove("DataTransmission/AutoDelete");
  Download();
  m_page->List()->SetCheck(RowOf("P3"), true);
  DragRow("P2", ProjectNode(8));
  EXPECT_EQ(StoredSets(8), (QStringList{"P2", "P3"}));
  EXPECT_TRUE(QDir(Temp("P1")).exists());
  EXPECT_TRUE(m_boxes.empty());
  if (GetParam() <= 0) {
    EXPECT_EQ(m_page->List()->GetItemCount(), 3);
    EXPECT_FALSE(m_page->List()->GetCheck(RowOf("P3")));
    for (const CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()})
      EXPECT_TRUE(Deleted(*files).isEmpty()) << Deleted(*files).join(' ').toStdString();
    return;
  }
  EXPECT_EQ(m_page->List()->GetItemCount(), 1);
  EXPECT_EQ(RowOf("P1"), 0);
  EXPECT_EQ(Deleted(m_dov.Files()), Deletions("P2", {"P2.TML", "SYNCTABL.TML"}) + Deletions("P3", {"P3.TML", "SYNCTABL.TML"}));
  EXPECT_EQ(Deleted(m_kl2.Files()), Deletions("P3", {"ACC_DATA.TML", "SYNCTABL.TML"}));
  EXPECT_EQ(Deleted(m_tav.Files()), Deletions("P2", {"LOADDATA.TML", "SYNCTABL.TML"}));
  EXPECT_TRUE(m_tav.Files().Exists("PR/P1/CARWEIGH.TML"));
}

INSTANTIATE_TEST_SUITE_P(NoKeyOnOff, StoreAutoDelete, ::testing::Values(-1, 1, 0));

TEST_F(StorePage, ANotReadyDraggedRowStaysAndTheReadyCheckedRowsAreStoredWithoutAComparison) {
  Download(true);
  const NADRMEASLISTITEM* p4 = nullptr;
  for (const NADRMEASLISTITEM& r : m_page->Rows())
    if (r.strFolder == "P4") p4 = &r;
  ASSERT_TRUE(p4 && !NadrRowStorable(*p4));
  for (const char* d : {"P1", "P3", "P4"}) m_page->List()->SetCheck(RowOf(d), true);
  DragRow("P4", ProjectNode(7));
  EXPECT_EQ(StoredSets(7), (QStringList{"P1", "P3"}));
  EXPECT_TRUE(m_projects.m_main.m_stored.empty());
  EXPECT_EQ(m_compare.m_count, 0);
  // The failed row stays, checked, with its set on the PC and on every unit.
  ASSERT_GE(RowOf("P4"), 0);
  EXPECT_TRUE(m_page->List()->GetCheck(RowOf("P4")));
  EXPECT_TRUE(QDir(Temp("P4")).exists());
  for (const CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()})
    EXPECT_TRUE(Deleted(*files).filter("P4").isEmpty()) << Deleted(*files).join(' ').toStdString();
  EXPECT_TRUE(m_dov.Files().Exists("PR/P4"));
  EXPECT_FALSE(m_dov.Files().Exists("PR/P1"));
}

TEST_F(StorePage, AReleaseOffTheNodesGoesToTheProjectSelectedLastAndOneOutsideTheTreeStoresNothing) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  // Outside the tree: nothing happens.
  DragRow("P1", ProjectNode(8), RELEASE::Outside);
  EXPECT_EQ(m_drags, 1);
  EXPECT_TRUE(StoredSets(8).isEmpty());
  EXPECT_TRUE(QDir(Temp("P1")).exists());
  // Over project 8's node (which the hover selects), released below the last node.
  DragRow("P1", ProjectNode(8), RELEASE::OffNodes);
  EXPECT_EQ(m_actionOnNode, Qt::MoveAction);
  EXPECT_EQ(m_actionAtRelease, Qt::LinkAction);  // the page's "no" cursor
  EXPECT_EQ(StoredSets(8), QStringList{"P1"});
  EXPECT_TRUE(StoredSets(7).isEmpty() && StoredSets(9).isEmpty());
  // The picture shows a stack once any row is checked, whichever row is dragged.
  const QImage single = m_lastPicture;
  m_page->List()->SetCheck(RowOf("P3"), true);
  DragRow("P2", ProjectNode(9));
  EXPECT_NE(m_lastPicture, single);
  EXPECT_EQ(StoredSets(9), (QStringList{"P2", "P3"}));
}

TEST_F(StorePage, TheDeleteKeyAsksFirstAndDeletesOnTheUnitsButKeepsTheSetsOnThePc) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  CListCtrl_Category_Groups& list = *m_page->List();
  list.SetItemSelected(RowOf("P1"), true);
  list.SetCheck(RowOf("P3"), true);
  const auto pressDelete = [&] {
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    CProjectPageForDrops::Deliver();
  };
  for (int answer : {int(IDNO), int(IDCANCEL)}) {
    m_answers = {answer};
    pressDelete();
    EXPECT_EQ(list.GetItemCount(), 3);
    for (const CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()})
      EXPECT_TRUE(Deleted(*files).isEmpty());
  }
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strText, "Shall the measurement really be deleted?");

  // Yes while the sensor unit is unplugged: one prompt for each of P1 and P3, both cancelled.
  m_boxes.clear();
  m_kl2.Disconnect();
  m_answers = {IDYES, IDCANCEL, IDCANCEL};
  pressDelete();
  QStringList texts;
  for (const MESSAGEBOXREQUEST& box : m_boxes) texts << box.strText;
  EXPECT_EQ(texts, (QStringList{"Shall the measurement really be deleted?", "Please connect the KL2 unit!",
                                "Please connect the KL2 unit!"}));
  EXPECT_EQ(list.GetItemCount(), 1);
  EXPECT_EQ(RowOf("P2"), 0);
  EXPECT_EQ(Deleted(m_dov.Files()), Deletions("P1", {"P1.TML", "SYNCTABL.TML"}) + Deletions("P3", {"P3.TML", "SYNCTABL.TML"}));
  EXPECT_EQ(Deleted(m_tav.Files()).filter("PR/P1").size(), 5);  // the recording, its table, two weighings, the folder
  EXPECT_TRUE(Deleted(m_tav.Files()).filter("PR/P3").isEmpty());
  EXPECT_TRUE(QDir(Temp("P1")).exists() && QDir(Temp("P3")).exists());
}

}  // namespace

namespace {

TEST_F(StorePage, AFailedStoreOrABusyUnitIsNamedAndNothingOfTheFailedDropIsDeleted) {
  Download();
  const auto journalsEmpty = [this] {
    for (const CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()})
      if (!Deleted(*files).isEmpty()) return false;
    return true;
  };
  const auto clearJournals = [this] {
    for (CSimFileSystem* files : {&m_dov.Files(), &m_kl2.Files(), &m_tav.Files()}) files->ClearJournal();
    m_boxes.clear();
  };

  // A busy load device: P2 is stored and deleted on the test-control unit; the skip is said.
  m_page->Units().SetBusy(NADRUNIT_TAV, true);
  DragRow("P2", ProjectNode(7));
  m_page->Units().SetBusy(NADRUNIT_TAV, false);
  EXPECT_EQ(StoredSets(7), QStringList{"P2"});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QString(UiTextOfId(839)).replace("%s", "P2"));
  EXPECT_EQ(Deleted(m_dov.Files()), Deletions("P2", {"P2.TML", "SYNCTABL.TML"}));
  EXPECT_TRUE(Deleted(m_tav.Files()).isEmpty());

  // P3's set is gone from the PC: the dragged P1 is stored, P3 is named, and nothing of this
  // drop is deleted on the units.
  clearJournals();
  ASSERT_TRUE(QDir(Temp("P3")).removeRecursively());
  m_page->List()->SetCheck(RowOf("P3"), true);
  DragRow("P1", ProjectNode(8));
  EXPECT_EQ(StoredSets(8), QStringList{"P1"});
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("\"SIM LIFT\" (P3)")) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(m_boxes[0].strText.contains("Nothing was deleted on the units."));
  EXPECT_TRUE(journalsEmpty());
  EXPECT_GE(RowOf("P3"), 0);
  EXPECT_EQ(m_projects.m_main.m_stored.size(), 2u);  // P2's and P1's comparisons

  // A set whose project file cannot be read is stored but not shown; nothing is deleted.
  clearJournals();
  ASSERT_TRUE(QDir().mkpath(Temp("P3") + "/DOV"));
  CProjectPageForDrops::Write(Temp("P3") + "/DOV/PROJDATA.TML", "no project file");
  DragRow("P3", ProjectNode(9));
  EXPECT_EQ(StoredSets(9), QStringList{"P3"});
  EXPECT_TRUE(NodePaths(9).isEmpty());
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("cannot be read")) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(journalsEmpty());
  EXPECT_EQ(m_projects.m_main.m_stored.size(), 2u);  // none for P3
}

// The project tree beside the page after a store, as a user sees it. With QUILLON_SHOT set,
// the screen is saved there.
TEST_F(StorePage, TheTreeShowsTheStoredSetBesideTheRowsLeft) {
  Download();
  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  layout->addWidget(m_projects.m_page.get(), 1);
  layout->addWidget(m_page.get(), 3);
  window.resize(1600, 800);
  window.show();
  m_page->List()->SetCheck(RowOf("P3"), true);
  DragRow("P1", ProjectNode(8));
  const HTREEITEM folder = m_projects.Folder(8, kStoreNadrFolder);
  m_projects.Tree().Expand(ProjectNode(8), true);
  m_projects.Tree().Expand(folder, true);
  CProjectPageForDrops::Deliver();
  const HTREEITEM set = m_projects.Tree().GetChildItem(folder);
  ASSERT_NE(set, 0u);
  EXPECT_TRUE(m_projects.Tree().GetItemText(set).contains("SIM LIFT")) << m_projects.Tree().GetItemText(set).toStdString();
  EXPECT_EQ(m_page->List()->GetItemCount(), 1);
  if (const QString path = qEnvironmentVariable("QUILLON_SHOT"); !path.isEmpty()) {
    // Only for the picture: the X server draws the window before the screen is taken.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.repaint();
    QTest::qWait(300);
    EXPECT_EQ(QProcess::execute("import", {"-window", "root", path}), 0);
  }
  // The pages go back to their owners before the window goes.
  m_projects.m_page->setParent(nullptr);
  m_page->setParent(nullptr);
}

}  // namespace
