// The acceleration-device page's measurements into projects and to the batch page, against
// the simulated device and the real project page: lift drops and the move button into
// ACC/VR3 with numbered names on a clash, escalator drops marked with the answer of the
// escalator question and filed into the set they were dropped on, the batch page's drop, the
// automatic deletion on the device, and rows that are not downloaded in full.
#include <QDrag>
#include <QPushButton>
#include <QSettings>

#include "ProjectPageForDrops.h"
#include "VR3PageFixture.h"
#include "pages/CBatchProcessingDlg.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"
#include "platform/ThreadHandOver.h"
#include "projects/ProjectPageFiles.h"
#include "support/FileSizeQuota.h"
#include "platform/CFileSaver.h"
#include "tml/CTMLFileVR3.h"

namespace {
// Tree kinds, written out.
constexpr std::uint32_t kTransferRideFolder = 7;
constexpr std::uint32_t kTransferSoundFolder = 8;
constexpr std::uint32_t kTransferHandrail = 13;
constexpr std::uint32_t kTransferSteps = 14;

class VR3PageTransfer : public VR3PageFixture {
protected:
  void SetUp() override {
    VR3PageFixture::SetUp();
    QSettings().remove("DataTransmission");
    // Stored recordings are deleted on the device unless a test turns that off.
    QSettings().setValue("DataTransmission/AutoDelete", 1);
    m_projects.SetUp(m_dir.filePath("root"), {{7, "Lift A", 0}, {9, "Escalator C", 1}}, m_page.get());
    // The escalator project has a set named after the parts of a set, which must not confuse
    // the target, and a plain one.
    QString plainSet;
    ASSERT_TRUE(CreateEscalatorMeasurementSet(ProjectFile(9, ""), plainSet));
    ASSERT_TRUE(QDir().mkpath(ProjectFile(9, "Escalators/Handrail Steps Sound")));
    ASSERT_TRUE(QFile::copy(plainSet + "/PROJDATA.TML", ProjectFile(9, "Escalators/Handrail Steps Sound/PROJDATA.TML")));
    m_projects.OpenPage();
    m_page->SetMainWindow(&m_projects.m_main);
    m_page->show();
    // The drag ends on the tree node m_dropOn, or on the batch page m_dropOnBatch.
    m_page->SetDragRunner([this](QDrag& drag) {
      ++m_drags;
      if (m_dropOn != 0) m_projects.DropOnTree(*drag.mimeData(), m_dropOn);
      if (m_dropOnBatch) DropOnBatch(*drag.mimeData());
    });
    m_page->SetEscalatorQuestion([this](const QString& info, int positioning) {
      m_questions.emplace_back(info, positioning);
      return m_escalatorAnswer;
    });
  }
  void TearDown() override {
    m_batch.reset();
    m_projects.TearDown();
    QSettings().remove("DataTransmission");
    VR3PageFixture::TearDown();
  }

  QString ProjectFile(int DataID, const QString& relative) const { return m_projects.ProjectFile(DataID, relative); }
  CCustomTreeChildCtrl& Tree() const { return m_projects.Tree(); }
  // The set node of project 9 whose folder is `name`, and its folder node of `kind` (0: the set).
  HTREEITEM SetNode(const QString& name, std::uint32_t kind = 0) const {
    const HTREEITEM project = Tree().FindProjectItem(9);
    for (HTREEITEM set = Tree().GetChildItem(project); set; set = Tree().GetNextSiblingItem(set)) {
      if (QFileInfo(QFileInfo(Tree().GetMeasListItem(set).path).path()).fileName() != name) continue;
      if (kind == 0) return set;
      for (HTREEITEM child = Tree().GetChildItem(set); child; child = Tree().GetNextSiblingItem(child)) {
        if (Tree().GetItemData(child) == kind) return child;
        if (Tree().GetMeasListItem(child).kind == static_cast<int>(kind)) return child;
      }
    }
    return 0;
  }
  void DropOnBatch(const QMimeData& data) {
    QWidget* viewport = m_batch->List()->viewport();
    const QPoint point = viewport->rect().center();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &drop);
  }
  // The user drags `row` onto the tree node (0: off the tree).
  void DragRow(int row, HTREEITEM node) {
    m_dropOn = node;
    CProjectPageForDrops::PressAndDrag(List(), List().visualItemRect(List().RowItem(row)));
  }
  // The device with A, B and C, downloaded.
  void Download() {
    for (const char* name : {"A", "B", "C"}) m_sim.Files().AddFile(QString("TML/%1.TML").arg(name), Recording(name));
    ConnectAndDownload();
    ASSERT_EQ(List().GetItemCount(), 3);
  }
  bool OnDevice(const char* name) { return m_sim.Files().Exists(QString("TML/") + name); }
  // The three escalator records of a stored file.
  std::vector<int> EscalatorRecords(const QString& path) {
    CTMLFileVR3 file;
    if (!file.Load(path, 0xFFFFFFFFu)) return {};
    return {file.m_EscalatorMeasPositioning.Get(), file.m_EscalatorDirection.Get(), file.m_EscalatorHandrailSide.Get()};
  }

  CProjectPageForDrops m_projects;
  std::unique_ptr<CBatchProcessingDlg> m_batch;
  HTREEITEM m_dropOn = 0;
  bool m_dropOnBatch = false;
  int m_drags = 0;
  std::vector<std::pair<QString, int>> m_questions;
  std::optional<CVR3Dlg::ESCALATORANSWER> m_escalatorAnswer;
};

TEST_F(VR3PageTransfer, ALiftDropMovesTheDraggedRowThenTheCheckedRowsIntoTheRideFolderAndDeletesThemOnTheDevice) {
  Download();
  ASSERT_TRUE(QDir().mkpath(ProjectFile(7, "ACC/VR3")));
  CProjectPageForDrops::Write(ProjectFile(7, "ACC/VR3/A.TML"), "older");
  List().SetCheck(RowOf("C.TML"), true);

  // Dropped on the project's sound folder: a lift project takes recordings into ACC/VR3.
  DragRow(RowOf("A.TML"), m_projects.Folder(7, kTransferSoundFolder));
  EXPECT_EQ(m_drags, 1);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(m_projects.Files(7, "ACC/VR3"), (QStringList{"A.TML", "A_01.TML", "C.TML"}));
  EXPECT_EQ(CProjectPageForDrops::Read(ProjectFile(7, "ACC/VR3/A.TML")), "older");
  EXPECT_EQ(CProjectPageForDrops::Read(ProjectFile(7, "ACC/VR3/A_01.TML")), Recording("A"));
  EXPECT_EQ(m_projects.NodePaths(m_projects.Folder(7, kTransferRideFolder)), (QStringList{"A_01.TML", "C.TML"}));
  EXPECT_TRUE(m_projects.m_main.m_stored.empty());
  EXPECT_TRUE(m_questions.empty());
  // Deleted on the device, gone from the list and the temporary folder.
  EXPECT_FALSE(OnDevice("A.TML"));
  EXPECT_FALSE(OnDevice("C.TML"));
  EXPECT_TRUE(OnDevice("B.TML"));
  EXPECT_EQ(List().GetItemCount(), 1);
  EXPECT_EQ(RowOf("B.TML"), 0);
  EXPECT_FALSE(QFile::exists(CVR3Dlg::TempPath("A.TML")));
}

TEST_F(VR3PageTransfer, AnEscalatorDropIsMarkedWithTheAnswerAndFiledInThePartOfTheSetItWasDroppedOn) {
  Download();
  const QString set = "Handrail Steps Sound";
  // On the handrail node: handrail preset; the answer says handrail, down, right.
  m_escalatorAnswer = CVR3Dlg::ESCALATORANSWER{0, 1, 1};
  DragRow(RowOf("A.TML"), SetNode(set, kTransferHandrail));
  ASSERT_EQ(m_questions.size(), 1u);
  EXPECT_EQ(m_questions[0].second, 0);
  EXPECT_TRUE(m_questions[0].first.endsWith(" ID: A")) << m_questions[0].first.toStdString();
  const QString handrail = ProjectFile(9, "Escalators/" + set + "/Handrail/A.TML");
  EXPECT_EQ(EscalatorRecords(handrail), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(m_projects.NodePaths(SetNode(set, kTransferHandrail)), QStringList{"A.TML"});
  // Nothing went anywhere else in the project.
  EXPECT_FALSE(QFileInfo::exists(ProjectFile(9, "Escalators/Handrail")));
  EXPECT_FALSE(QFileInfo::exists(ProjectFile(9, "Escalators/" + set + "/Steps/A.TML")));
  EXPECT_FALSE(OnDevice("A.TML"));

  // On the set node: nothing preset; steps, up. The side of a steps recording is 1.
  m_escalatorAnswer = CVR3Dlg::ESCALATORANSWER{1, 0, -1};
  DragRow(RowOf("B.TML"), SetNode(set));
  ASSERT_EQ(m_questions.size(), 2u);
  EXPECT_EQ(m_questions[1].second, -1);
  EXPECT_EQ(EscalatorRecords(ProjectFile(9, "Escalators/" + set + "/Steps/B.TML")), (std::vector<int>{2, 0, 1}));
  EXPECT_EQ(m_projects.NodePaths(SetNode(set, kTransferSteps)), QStringList{"B.TML"});

  // Cancel moves nothing and leaves the file as it came.
  m_escalatorAnswer.reset();
  DragRow(RowOf("C.TML"), SetNode(set, kTransferSteps));
  EXPECT_EQ(m_questions.size(), 3u);
  EXPECT_EQ(m_questions[2].second, 1);
  EXPECT_EQ(Local("C.TML"), Recording("C"));
  EXPECT_TRUE(OnDevice("C.TML"));
  EXPECT_EQ(List().GetItemCount(), 1);
  // The project node is no measurement set: no question, nothing moves.
  DragRow(RowOf("C.TML"), Tree().FindProjectItem(9));
  EXPECT_EQ(m_questions.size(), 3u);
  EXPECT_EQ(Local("C.TML"), Recording("C"));
  EXPECT_TRUE(m_boxes.empty());

  // The answer cannot be written into the file (the disk is full): shown in the catalogue's
  // words, nothing moves.
  SetUiText(826, QStringLiteral("not marked: %1"));
  SetUiText(1531, QStringLiteral("%1 of %2 (ID: %3)"));
  m_escalatorAnswer = CVR3Dlg::ESCALATORANSWER{0, 0, 0};
  {
    const CFileSizeQuota quota(64);
    DragRow(RowOf("C.TML"), SetNode(set, kTransferHandrail));
  }
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  // Named as the list shows it, with the disk's reason.
  EXPECT_TRUE(m_boxes[0].strText.startsWith("not marked: ") && m_boxes[0].strText.contains("(ID: C)"))
      << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(m_boxes[0].strText.endsWith(SaveFailureReason(EFBIG))) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(Local("C.TML"), Recording("C"));
  EXPECT_EQ(m_projects.NodePaths(SetNode(set, kTransferHandrail)), QStringList{"A.TML"});
  EXPECT_TRUE(OnDevice("C.TML"));
  EXPECT_EQ(RowOf("C.TML"), 0);
}

TEST_F(VR3PageTransfer, TheButtonMovesTheCheckedRowsIntoALiftProjectOnlyAndReportsEachFile) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  auto* button = static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_MOVE_TO_PROJECT));
  m_projects.SelectProject(7);
  ASSERT_TRUE(button->isEnabled());
  List().SetCheck(RowOf("A.TML"), true);
  List().SetCheck(RowOf("C.TML"), true);
  button->click();
  CProjectPageForDrops::Deliver();
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(m_projects.Files(7, "ACC/VR3"), (QStringList{"A.TML", "C.TML"}));
  ASSERT_EQ(m_projects.m_main.m_stored.size(), 2u);
  for (const CDropsMainWindow::STORED& stored : m_projects.m_main.m_stored) {
    EXPECT_EQ(stored.message, CDropsMainWindow::kAddAccelFile);
    EXPECT_EQ(stored.DataID, 7u);
    EXPECT_TRUE(QFile::exists(stored.path)) << stored.path.toStdString();
  }
  EXPECT_EQ(m_projects.NodePaths(m_projects.Folder(7, kTransferRideFolder)), (QStringList{"A.TML", "C.TML"}));
  // Without automatic deletion the device keeps them and the rows stay, unchecked.
  EXPECT_TRUE(OnDevice("A.TML") && OnDevice("C.TML"));
  EXPECT_EQ(List().GetItemCount(), 3);
  for (int row = 0; row < 3; ++row) EXPECT_FALSE(List().GetCheck(row)) << row;

  // An escalator project takes nothing by the button.
  m_projects.SelectProject(9);
  ASSERT_EQ(m_page->Project().DataID, 9);
  List().SetCheck(RowOf("B.TML"), true);
  button->click();
  CProjectPageForDrops::Deliver();
  EXPECT_EQ(m_projects.m_main.m_stored.size(), 2u);
  EXPECT_TRUE(QFile::exists(CVR3Dlg::TempPath("B.TML")));
  EXPECT_TRUE(List().GetCheck(RowOf("B.TML")));
}

// A row whose file went into a project while the device keeps it says so and has no check
// box: neither a tick nor a second drag or the button takes it again, and no box names a
// temporary path. A move that fails names the recording as the list shows it.
TEST_F(VR3PageTransfer, AMovedRowSaysMovedAndCannotBeMovedAgain) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  DragRow(RowOf("A.TML"), m_projects.Folder(7, kTransferRideFolder));
  List().SetCheck(RowOf("C.TML"), true);
  m_projects.SelectProject(7);
  static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_MOVE_TO_PROJECT))->click();
  CProjectPageForDrops::Deliver();
  ASSERT_TRUE(m_boxes.empty());
  ASSERT_EQ(m_projects.Files(7, "ACC/VR3"), (QStringList{"A.TML", "C.TML"}));
  for (const char* name : {"A.TML", "C.TML"}) {
    EXPECT_EQ(List().GetItemText(RowOf(name), 0), "#1530") << name;
    EXPECT_FALSE(List().IsCheckable(RowOf(name))) << name;
    EXPECT_FALSE(List().SetCheck(RowOf(name), true)) << name;
  }
  EXPECT_EQ(List().GetItemText(RowOf("B.TML"), 0), "OK");
  List().CheckGroup(List().GetRowGroup(RowOf("A.TML")), true);
  EXPECT_TRUE(List().GetCheck(RowOf("B.TML")));
  EXPECT_FALSE(List().GetCheck(RowOf("A.TML")));
  List().SetCheck(RowOf("B.TML"), false);

  const int drags = m_drags;
  DragRow(RowOf("A.TML"), m_projects.Folder(7, kTransferRideFolder));
  EXPECT_EQ(m_drags, drags);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(m_projects.Files(7, "ACC/VR3"), (QStringList{"A.TML", "C.TML"}));
  EXPECT_EQ(m_projects.m_main.m_stored.size(), 1u);

  // B's file left the temporary folder behind the page's back: the box names it by kind,
  // date and time and id, and the row stays ticked.
  SetUiText(821, QStringLiteral("not moved: %1 (%2)"));
  SetUiText(1531, QStringLiteral("%1 of %2 (ID: %3)"));
  SetUiText(1532, QStringLiteral("gone: %1"));
  ASSERT_TRUE(QFile::remove(CVR3Dlg::TempPath("B.TML")));
  const int b = RowOf("B.TML");
  List().SetCheck(b, true);
  static_cast<QPushButton*>(m_page->Control(CVR3Dlg::IDC_MOVE_TO_PROJECT))->click();
  CProjectPageForDrops::Deliver();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("not moved: #278 of %1 %2 (ID: B) (gone: B.TML)")
                                    .arg(List().GetItemText(b, 1), List().GetItemText(b, 2)));
  EXPECT_FALSE(List().GetItemText(b, 1).isEmpty());
  EXPECT_TRUE(List().GetCheck(b));
}

TEST_F(VR3PageTransfer, ABatchDropHandsTheFilesOverAndLeavesThemInTheTemporaryFolder) {
  QSettings().setValue("DataTransmission/AutoDelete", 0);
  Download();
  MEASUREMENTREF request;
  request.project.DataID = 7;
  m_batch = std::make_unique<CBatchProcessingDlg>(request);
  m_dropOnBatch = true;
  List().SetCheck(RowOf("C.TML"), true);
  DragRow(RowOf("A.TML"), 0);
  ASSERT_EQ(m_batch->RowCount(), 2);
  EXPECT_EQ(m_batch->Row(0)->strSourcePath, CVR3Dlg::TempPath("A.TML"));
  EXPECT_EQ(m_batch->Row(1)->strSourcePath, CVR3Dlg::TempPath("C.TML"));
  EXPECT_EQ(Local("A.TML"), Recording("A"));
  EXPECT_EQ(List().GetItemCount(), 3);
  // The row stayed: it can be handed over again.
  DragRow(RowOf("A.TML"), 0);
  EXPECT_EQ(m_batch->RowCount(), 3);

  // Automatic deletion does not touch it: no copy lies in a project yet, so the device keeps
  // it and the row stays, unchecked; the file stays for the page.
  QSettings().setValue("DataTransmission/AutoDelete", 1);
  List().SetCheck(RowOf("B.TML"), true);
  DragRow(RowOf("B.TML"), 0);
  EXPECT_EQ(m_batch->RowCount(), 4);
  EXPECT_TRUE(OnDevice("B.TML"));
  ASSERT_NE(RowOf("B.TML"), -1);
  EXPECT_FALSE(List().GetCheck(RowOf("B.TML")));
  EXPECT_EQ(Local("B.TML"), Recording("B"));
  EXPECT_TRUE(OnDevice("A.TML") && OnDevice("C.TML"));
  EXPECT_TRUE(m_projects.Files(7, "ACC/VR3").isEmpty());

  // Measurements that are no ride recordings (the load device's) are not taken.
  const CDeviceMeasurementMimeData load;
  QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &load, Qt::LeftButton, {});
  QCoreApplication::sendEvent(m_batch->List()->viewport(), &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(VR3PageTransfer, WhileTheWorkerDownloadsOnlyCompleteRowsLeaveAndTheWorkerDeletesThem) {
  // B is large enough to be in the middle of its download when the user acts.
  m_sim.Files().AddFile("TML/A.TML", Recording("A"));
  m_sim.Files().AddFile("TML/B.TML", Recording("B", 2000));
  auto opens = std::make_shared<int>(0);
  bool acted = false;
  m_sim.SetFileCommandHook([&, opens](const std::string& command, const QByteArray& name) {
    if (command != "DOR" || name != "B.TML" || ++*opens != 2) return;
    // B's download is opening; the user acts on the page meanwhile.
    HandOverTo(
        m_page.get(),
        [&] {
          acted = true;
          ASSERT_TRUE(m_page->IsConnectThreadRunning());
          // A checked row that is still coming keeps the whole drag from starting.
          List().SetCheck(RowOf("B.TML"), true);
          DragRow(RowOf("A.TML"), m_projects.Folder(7, kTransferRideFolder));
          EXPECT_EQ(m_drags, 0);
          DragRow(RowOf("B.TML"), m_projects.Folder(7, kTransferRideFolder));
          EXPECT_EQ(m_drags, 0);
          // A alone moves; the worker is to delete it, and its row stays, unchecked.
          List().SetCheck(RowOf("B.TML"), false);
          List().SetCheck(RowOf("A.TML"), true);
          DragRow(RowOf("A.TML"), m_projects.Folder(7, kTransferRideFolder));
          EXPECT_EQ(m_drags, 1);
          EXPECT_FALSE(List().GetCheck(RowOf("A.TML")));
          EXPECT_TRUE(m_page->Items().At(0)->DeleteMarked);
          EXPECT_TRUE(OnDevice("A.TML"));
        },
        Qt::BlockingQueuedConnection);
  });
  ConnectAndDownload();
  ASSERT_TRUE(acted);
  EXPECT_EQ(m_projects.Files(7, "ACC/VR3"), QStringList{"A.TML"});
  EXPECT_FALSE(OnDevice("A.TML"));
  EXPECT_TRUE(OnDevice("B.TML"));
  EXPECT_EQ(Local("B.TML"), Recording("B", 2000));
  EXPECT_EQ(List().GetItemCount(), 2);
  EXPECT_TRUE(m_boxes.empty());
}

}  // namespace
