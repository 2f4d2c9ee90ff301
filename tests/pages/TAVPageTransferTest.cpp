// The load-device page's measurements into projects, against the simulated instrument and the
// real project page on a database in a temporary data root: rows dragged onto the project tree
// and the move button, numbered names on a clash, automatic deletion on the instrument, and
// what a failed move or a busy page leave.
#include <gtest/gtest.h>

#include <QDrag>
#include <QDropEvent>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include "TAVPageFixture.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ProjectFolders.h"

namespace {
// The wire values, written out.
constexpr unsigned kTransferProjectSelected = 0x807F;
constexpr unsigned kTransferAddLoadFile = 0x8038;
constexpr unsigned kTransferEnableControls = 0x8002;
constexpr std::uint32_t kTransferMeasFolder = 6;
constexpr std::uint32_t kTransferSingleFolder = 3;

// The main window between the two pages: project selections go to the load-device page, the
// stored-file messages to the project page; the stored files are counted on the way.
class CTransferMainWindow : public QObject {
public:
  QObject* m_pLoadPage = nullptr;
  QObject* m_pProjectPage = nullptr;
  std::vector<std::pair<WPARAM, QString>> m_stored;

  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg) {
    PostMessage(m_pLoadPage, std::move(msg));
    return 0;
  }
  LRESULT OnAddLoadFile(PROGRAMMESSAGE& msg) {
    if (const QString* path = msg.Payload<QString>()) m_stored.emplace_back(msg.wParam, *path);
    PostMessage(m_pProjectPage, std::move(msg));
    return 0;
  }

private:
  CMessageMap m_map{this,
                    {{kTransferProjectSelected, &CTransferMainWindow::OnProjectSelected},
                     {kTransferAddLoadFile, &CTransferMainWindow::OnAddLoadFile}}};
};

class TAVPageTransfer : public TAVPageFixture {
protected:
  void SetUp() override {
    TAVPageFixture::SetUp();
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_dir.filePath("root");
    ASSERT_TRUE(QDir().mkpath(g_strDataRoot + "/Projects"));
    QSettings().remove("DataTransmission");
    {
      CProjectDatabase db;
      ASSERT_TRUE(CProjectSchema::BringUpToDate(db));
      ASSERT_TRUE(db.Open());
      QSqlQuery query(db.Connection());
      for (const auto& [DataID, name] : {std::pair{7, "Lift A"}, std::pair{8, "Lift B"}}) {
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, "
                                              "Elevator_Type, bGeloescht, SuspIn, SuspOut) VALUES (%1, '%2', "
                                              "'projdt%1', 0, 0, 0, 1, 1)")
                                   .arg(DataID)
                                   .arg(name)));
        ASSERT_TRUE(QDir().mkpath(ProjectFile(DataID, "")));
      }
      db.Close();
    }
    m_projectPage = std::make_unique<CProjectDlg>();
    m_projectPage->SetMainWindow(&m_main);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_projectPage->IsLoading(); }, 20000));
    m_projectPage->resize(420, 500);
    m_projectPage->show();
    m_main.m_pLoadPage = &m_page;
    m_main.m_pProjectPage = m_projectPage.get();
    m_page.SetMainWindow(&m_main);
    m_page.show();
    // The drag ends on the tree node m_dropOn; 0: somewhere outside the tree.
    m_page.SetDragRunner([this](QDrag& drag) {
      ++m_drags;
      if (m_dropOn != 0) DropOnTree(*drag.mimeData(), m_dropOn);
    });
  }
  void TearDown() override {
    m_projectPage.reset();
    QSettings().remove("DataTransmission");
    g_strDataRoot = m_savedRoot;
    TAVPageFixture::TearDown();
  }

  QString ProjectFile(int DataID, const QString& relative) const {
    return QDir(g_strDataRoot).filePath(QStringLiteral("Projects/projdt%1/%2").arg(DataID).arg(relative));
  }
  CCustomTreeChildCtrl& Tree() const { return m_projectPage->Tree(); }
  // The kind folder node of a project.
  HTREEITEM Folder(int DataID, std::uint32_t kind) const {
    return Tree().FindItemInProject(Tree().FindProjectItem(DataID), kind);
  }
  // The paths of the measurement nodes below a node.
  QStringList NodePaths(HTREEITEM folder) const {
    QStringList paths;
    for (HTREEITEM child = Tree().GetChildItem(folder); child != 0; child = Tree().GetNextSiblingItem(child))
      paths << QFileInfo(Tree().GetMeasListItem(child).path).fileName();
    return paths;
  }
  QStringList Files(int DataID, const QString& folder) const {
    return QDir(ProjectFile(DataID, folder)).entryList(QDir::Files, QDir::Name);
  }
  // What the drag system does over the tree: enter, move and drop on the node's label.
  void DropOnTree(const QMimeData& data, HTREEITEM node) {
    for (HTREEITEM up = Tree().GetParentItem(node); up; up = Tree().GetParentItem(up)) Tree().Expand(up, true);
    Tree().EnsureVisible(node);
    QWidget* viewport = Tree().viewport();
    const QPoint point = Tree().GetLabelRect(node).center();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
  }
  // The user presses on `row` of the list and drags it onto `node` (0: off the tree).
  void DragRow(int row, HTREEITEM node) {
    m_dropOn = node;
    QWidget* viewport = List().viewport();
    const QPoint start = List().visualItemRect(List().RowItem(row)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    const QPoint away = start + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, away);
    Deliver();
  }
  // The user clicks on the project's node in the tree: the project page selects it.
  void SelectProject(int DataID) {
    const HTREEITEM project = Tree().FindProjectItem(DataID);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, Tree().GetLabelRect(project).center());
    Deliver();
    ASSERT_EQ(m_page.Project().DataID, DataID);
  }
  static void Deliver() {
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
  }
  // The row of the downloaded file `name`, -1 when it has none.
  int RowOf(const QString& name) {
    for (int row = 0; row < List().GetItemCount(); ++row) {
      if (m_page.Measurements()[size_t(List().GetItemData(row))].strFileName == name) return row;
    }
    return -1;
  }
  void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("none");
  }
  // The instrument with M1 and M2 (continuous recordings) and S1 (single weights), downloaded.
  void Download() {
    m_sim.Files().AddFile("MEAS/M1.TML", Fixture("MEAS313.TML"));
    m_sim.Files().AddFile("MEAS/M2.TML", Fixture("MEAS313.TML"));
    m_sim.Files().AddFile("SINGLE/S1.TML", Fixture("SINGLE.TML"));
    ConnectAndDownload();
    ASSERT_EQ(List().GetItemCount(), 3);
  }

  QString m_savedRoot;
  CTransferMainWindow m_main;
  std::unique_ptr<CProjectDlg> m_projectPage;
  HTREEITEM m_dropOn = 0;
  int m_drags = 0;
};

TEST_F(TAVPageTransfer, ADraggedRowTakesTheNextFreeNameAndTheCheckedRowsFollowIntoTheProjectUnderTheCursor) {
  Download();
  // Project B holds M1.TML and M1_01.TML already.
  ASSERT_TRUE(QDir().mkpath(ProjectFile(8, "Load/MEAS")));
  Write(ProjectFile(8, "Load/MEAS/M1.TML"), "first");
  Write(ProjectFile(8, "Load/MEAS/M1_01.TML"), "second");
  List().SetCheck(RowOf("S1.TML"), true);

  // Dropped on project B's single-weights folder: the project of any node counts.
  DragRow(RowOf("M1.TML"), Folder(8, kTransferSingleFolder));
  EXPECT_EQ(m_drags, 1);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(Files(8, "Load/MEAS"), (QStringList{"M1.TML", "M1_01.TML", "M1_02.TML"}));
  EXPECT_EQ(Read(ProjectFile(8, "Load/MEAS/M1.TML")), "first");
  EXPECT_EQ(Read(ProjectFile(8, "Load/MEAS/M1_01.TML")), "second");
  EXPECT_EQ(Read(ProjectFile(8, "Load/MEAS/M1_02.TML")), Fixture("MEAS313.TML"));
  EXPECT_EQ(Files(8, "Load/SINGLE"), QStringList{"S1.TML"});
  EXPECT_TRUE(Files(7, "Load/MEAS").isEmpty());
  // The tree shows the nodes itself; the main window hears nothing of a drop.
  EXPECT_EQ(NodePaths(Folder(8, kTransferMeasFolder)), QStringList{"M1_02.TML"});
  EXPECT_EQ(NodePaths(Folder(8, kTransferSingleFolder)), QStringList{"S1.TML"});
  EXPECT_TRUE(m_main.m_stored.empty());
  // Automatic deletion (on by default): gone from the instrument, the list and the temporary folder.
  EXPECT_FALSE(m_sim.Files().Exists("MEAS/M1.TML"));
  EXPECT_FALSE(m_sim.Files().Exists("SINGLE/S1.TML"));
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/M2.TML"));
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(RowOf("M2.TML"), 0);
  EXPECT_FALSE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/M1.TML"));
}

TEST_F(TAVPageTransfer, TheButtonMovesTheCheckedRowsIntoTheSelectedProjectAndWithoutAutoDeleteKeepsThemUnchecked) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  auto* button = static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_MOVE_TO_PROJECT));
  EXPECT_FALSE(button->isEnabled());  // no project yet
  SelectProject(7);
  ASSERT_TRUE(button->isEnabled());
  button->click();  // nothing checked: nothing happens
  Deliver();
  EXPECT_TRUE(m_main.m_stored.empty());

  List().SetCheck(RowOf("M2.TML"), true);
  List().SetCheck(RowOf("S1.TML"), true);
  button->click();
  Deliver();
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(Files(7, "Load/MEAS"), QStringList{"M2.TML"});
  EXPECT_EQ(Files(7, "Load/SINGLE"), QStringList{"S1.TML"});
  // One message per file to the main window, which the project page turned into nodes.
  ASSERT_EQ(m_main.m_stored.size(), 2u);
  for (const auto& [DataID, path] : m_main.m_stored) {
    EXPECT_EQ(DataID, 7u);
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
  }
  EXPECT_EQ(NodePaths(Folder(7, kTransferMeasFolder)), QStringList{"M2.TML"});
  EXPECT_EQ(NodePaths(Folder(7, kTransferSingleFolder)), QStringList{"S1.TML"});
  // The instrument keeps them; the rows stay, unchecked.
  EXPECT_EQ(m_sim.Files().Files().size(), 3u);
  EXPECT_EQ(List().GetItemCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(List().GetCheck(row)) << row;

  // Dragging a moved row again finds no file: the failure is shown and the checked row stays.
  List().SetCheck(RowOf("M1.TML"), true);
  DragRow(RowOf("S1.TML"), Folder(8, kTransferMeasFolder));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(m_boxes[0].strCaption, "#182");
  EXPECT_TRUE(m_boxes[0].strText.contains("S1.TML"));
  EXPECT_TRUE(List().GetCheck(RowOf("M1.TML")));
  EXPECT_TRUE(Files(8, "Load/MEAS").isEmpty());
  EXPECT_TRUE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/M1.TML"));
}

TEST_F(TAVPageTransfer, ADropOffTheTreeOrIntoAProjectWithoutFolderMovesNothing) {
  Download();
  List().SetCheck(RowOf("S1.TML"), true);
  DragRow(RowOf("M1.TML"), 0);
  EXPECT_EQ(m_drags, 1);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(List().GetItemCount(), 3);
  EXPECT_EQ(m_sim.Files().Files().size(), 3u);
  EXPECT_TRUE(Files(7, "Load/MEAS").isEmpty());

  // Project A's folder went away behind the page's back: the failure is shown, nothing moves.
  ASSERT_TRUE(QDir(ProjectFile(7, "")).removeRecursively());
  DragRow(RowOf("M1.TML"), Folder(7, kTransferMeasFolder));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.contains("projdt7"));
  EXPECT_FALSE(QFileInfo::exists(ProjectFile(7, "")));
  EXPECT_EQ(List().GetItemCount(), 3);
  EXPECT_TRUE(List().GetCheck(RowOf("S1.TML")));
  EXPECT_EQ(m_sim.Files().Files().size(), 3u);
  EXPECT_TRUE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/M1.TML"));
}

TEST_F(TAVPageTransfer, NothingMovesWhileAWorkerOwnsTheInstrument) {
  Download();
  SelectProject(7);
  List().SetCheck(RowOf("M1.TML"), true);
  // A worker began: the button is disabled, and a press that still comes is refused.
  PostMessage(&m_page, kTransferEnableControls, 0, 0);
  Deliver();
  EXPECT_FALSE(m_page.Control(CTAVDlg::IDC_MOVE_TO_PROJECT)->isEnabled());
  m_page.OnMoveToProject();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#390\n\n#391");
  EXPECT_TRUE(Files(7, "Load/MEAS").isEmpty());
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/M1.TML"));
  EXPECT_TRUE(List().GetCheck(RowOf("M1.TML")));

  PostMessage(&m_page, kTransferEnableControls, 0, 1);
  Deliver();
  EXPECT_TRUE(m_page.Control(CTAVDlg::IDC_MOVE_TO_PROJECT)->isEnabled());
}

}  // namespace
