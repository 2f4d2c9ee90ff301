// The load-device page's measurements into projects, against the simulated instrument and the
// real project page on a database in a temporary data root: rows dragged onto the project tree
// and the move button, numbered names on a clash, automatic deletion on the instrument, and
// what a failed move or a busy page leave.
#include <gtest/gtest.h>

#include <QDrag>
#include <QPushButton>
#include <QSettings>

#include "ProjectPageForDrops.h"
#include "TAVPageFixture.h"

namespace {
// The wire values, written out.
constexpr unsigned kTransferEnableControls = 0x8002;
constexpr std::uint32_t kTransferMeasFolder = 6;
constexpr std::uint32_t kTransferSingleFolder = 3;

class TAVPageTransfer : public TAVPageFixture {
protected:
  void SetUp() override {
    TAVPageFixture::SetUp();
    QSettings().remove("DataTransmission");
    // Stored recordings are deleted on the device unless a test turns that off.
    QSettings().setValue("DataTransmission/AutoDelete", 1);
    m_projects.SetUp(m_dir.filePath("root"), {{7, "Lift A", 0}, {8, "Lift B", 0}}, &m_page);
    m_projects.OpenPage();
    m_page.SetMainWindow(&m_projects.m_main);
    m_page.show();
    // The drag ends on the tree node m_dropOn; 0: somewhere outside the tree.
    m_page.SetDragRunner([this](QDrag& drag) {
      ++m_drags;
      if (m_dropOn != 0) m_projects.DropOnTree(*drag.mimeData(), m_dropOn);
    });
  }
  void TearDown() override {
    m_projects.TearDown();
    QSettings().remove("DataTransmission");
    TAVPageFixture::TearDown();
  }

  QString ProjectFile(int DataID, const QString& relative) const { return m_projects.ProjectFile(DataID, relative); }
  HTREEITEM Folder(int DataID, std::uint32_t kind) const { return m_projects.Folder(DataID, kind); }
  QStringList NodePaths(HTREEITEM folder) const { return m_projects.NodePaths(folder); }
  QStringList Files(int DataID, const QString& folder) const { return m_projects.Files(DataID, folder); }
  // The user presses on `row` of the list and drags it onto `node` (0: off the tree).
  void DragRow(int row, HTREEITEM node) {
    m_dropOn = node;
    CProjectPageForDrops::PressAndDrag(List(), List().visualItemRect(List().RowItem(row)));
  }
  void SelectProject(int DataID) {
    m_projects.SelectProject(DataID);
    ASSERT_EQ(m_page.Project().DataID, DataID);
  }
  static void Deliver() { CProjectPageForDrops::Deliver(); }
  // The row of the downloaded file `name`, -1 when it has none.
  int RowOf(const QString& name) {
    for (int row = 0; row < List().GetItemCount(); ++row) {
      if (m_page.Measurements()[size_t(List().GetItemData(row))].strFileName == name) return row;
    }
    return -1;
  }
  static void Write(const QString& path, const QByteArray& bytes) { CProjectPageForDrops::Write(path, bytes); }
  static QByteArray Read(const QString& path) { return CProjectPageForDrops::Read(path); }
  // The instrument with M1 and M2 (continuous recordings) and S1 (single weights), downloaded.
  void Download() {
    m_sim.Files().AddFile("MEAS/M1.TML", Fixture("MEAS313.TML"));
    m_sim.Files().AddFile("MEAS/M2.TML", Fixture("MEAS313.TML"));
    m_sim.Files().AddFile("SINGLE/S1.TML", Fixture("SINGLE.TML"));
    ConnectAndDownload();
    ASSERT_EQ(List().GetItemCount(), 3);
  }

  CProjectPageForDrops m_projects;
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
  EXPECT_TRUE(m_projects.m_main.m_stored.empty());
  // Automatic deletion (on by default): gone from the instrument, the list and the temporary folder.
  EXPECT_FALSE(m_sim.Files().Exists("MEAS/M1.TML"));
  EXPECT_FALSE(m_sim.Files().Exists("SINGLE/S1.TML"));
  EXPECT_TRUE(m_sim.Files().Exists("MEAS/M2.TML"));
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(RowOf("M2.TML"), 0);
  EXPECT_FALSE(QFile::exists(g_strTAVFolder + "/Temp/MEAS/M1.TML"));
}

TEST_F(TAVPageTransfer, TheButtonMovesTheCheckedRowsIntoTheSelectedProjectAndWithoutAutoDeleteMarksThemMoved) {
  SetUiText(821, QStringLiteral("The measurement could not be moved into the project:\n%1\n%2"));
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  auto* button = static_cast<QPushButton*>(m_page.Control(CTAVDlg::IDC_MOVE_TO_PROJECT));
  EXPECT_FALSE(button->isEnabled());  // no project yet
  SelectProject(7);
  ASSERT_TRUE(button->isEnabled());
  button->click();  // nothing checked: nothing happens
  Deliver();
  EXPECT_TRUE(m_projects.m_main.m_stored.empty());

  List().SetCheck(RowOf("M2.TML"), true);
  List().SetCheck(RowOf("S1.TML"), true);
  button->click();
  Deliver();
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(Files(7, "Load/MEAS"), QStringList{"M2.TML"});
  EXPECT_EQ(Files(7, "Load/SINGLE"), QStringList{"S1.TML"});
  // One message per file to the main window, which the project page turned into nodes.
  ASSERT_EQ(m_projects.m_main.m_stored.size(), 2u);
  for (const CDropsMainWindow::STORED& stored : m_projects.m_main.m_stored) {
    EXPECT_EQ(stored.message, CDropsMainWindow::kAddLoadFile);
    EXPECT_EQ(stored.DataID, 7u);
    EXPECT_TRUE(QFile::exists(stored.path)) << stored.path.toStdString();
  }
  EXPECT_EQ(NodePaths(Folder(7, kTransferMeasFolder)), QStringList{"M2.TML"});
  EXPECT_EQ(NodePaths(Folder(7, kTransferSingleFolder)), QStringList{"S1.TML"});
  // The instrument keeps them; the rows stay, unchecked.
  EXPECT_EQ(m_sim.Files().Files().size(), 3u);
  EXPECT_EQ(List().GetItemCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(List().GetCheck(row)) << row;

  // Each moved row says so and has no check box: it can be neither ticked (also not by its
  // group's "tick all") nor dragged again.
  for (const char* name : {"M2.TML", "S1.TML"}) {
    EXPECT_EQ(List().GetItemText(RowOf(name), 0), "#1530") << name;
    EXPECT_FALSE(List().IsCheckable(RowOf(name))) << name;
    EXPECT_FALSE(List().SetCheck(RowOf(name), true)) << name;
  }
  EXPECT_EQ(List().GetItemText(RowOf("M1.TML"), 0), "");
  List().CheckGroup(List().GetRowGroup(RowOf("M2.TML")), true);
  EXPECT_TRUE(List().GetCheck(RowOf("M1.TML")));
  EXPECT_FALSE(List().GetCheck(RowOf("M2.TML")));
  const int drags = m_drags;
  DragRow(RowOf("S1.TML"), Folder(8, kTransferMeasFolder));
  EXPECT_EQ(m_drags, drags);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_TRUE(Files(8, "Load/SINGLE").isEmpty());

  // A recording whose file left the temporary folder behind the page's back: the failure
  // names it as the list shows it, not by a temporary path, and the row stays ticked.
  SetUiText(821, QStringLiteral("not moved: %1 (%2)"));
  SetUiText(1531, QStringLiteral("%1 of %2 (ID: %3)"));
  SetUiText(1532, QStringLiteral("gone: %1"));
  ASSERT_TRUE(QFile::remove(g_strTAVFolder + "/Temp/MEAS/M1.TML"));
  button->click();
  Deliver();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  EXPECT_EQ(m_boxes[0].strCaption, "#182");
  const int m1 = RowOf("M1.TML");
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("not moved: #138 of %1 (ID: %2) (gone: M1.TML)")
                                    .arg(List().GetItemText(m1, 1), List().GetItemText(m1, 2)));
  EXPECT_FALSE(List().GetItemText(m1, 1).isEmpty());
  EXPECT_TRUE(List().GetCheck(m1));
  EXPECT_EQ(m_projects.m_main.m_stored.size(), 2u);
}

TEST_F(TAVPageTransfer, ADropOffTheTreeOrIntoAProjectWithoutFolderMovesNothing) {
  SetUiText(821, QStringLiteral("The measurement could not be moved into the project:\n%1\n%2"));
  Download();
  List().SetCheck(RowOf("S1.TML"), true);
  DragRow(RowOf("M1.TML"), 0);
  EXPECT_EQ(m_drags, 1);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(List().GetItemCount(), 3);
  EXPECT_EQ(m_sim.Files().Files().size(), 3u);
  EXPECT_TRUE(Files(7, "Load/MEAS").isEmpty());

  // Project A's folder went away behind the page's back: the failure is shown, in the
  // catalogue's words with the folder named, and nothing moves.
  SetUiText(821, QStringLiteral("not moved: %1 (%2)"));
  SetUiText(822, QStringLiteral("no folder %1"));
  ASSERT_TRUE(QDir(ProjectFile(7, "")).removeRecursively());
  DragRow(RowOf("M1.TML"), Folder(7, kTransferMeasFolder));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_TRUE(m_boxes[0].strText.startsWith("not moved: "));
  EXPECT_TRUE(m_boxes[0].strText.contains("no folder ") && m_boxes[0].strText.contains("projdt7"));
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
