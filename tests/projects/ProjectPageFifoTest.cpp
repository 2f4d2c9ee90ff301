// A FIFO where the project page reads files never stalls it: one among a project's recordings
// is left out of the tree, which loads, and the page closes; one chosen as the archive to
// import is refused by its type, named with its reason, and the page goes on working.
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include "ProjectPageHarness.h"
#include "support/PlatformTextsOfCatalogue.h"
#include "support/TestFifo.h"

namespace {
constexpr unsigned kFifoBoxIconError = 0x10;

class ProjectPageFifo : public ProjectPageHarness {
protected:
  void SetUp() override {
    ProjectPageHarness::SetUp();
    ASSERT_TRUE(m_out.isValid());
  }
  QTemporaryDir m_out;
};

TEST_F(ProjectPageFifo, AFifoAmongTheRecordingsIsLeftOutAndThePageLoadsAndCloses) {
  AddProject(1, "Tower A");
  ASSERT_TRUE(QDir().mkpath(ProjectFolder(1) + "/ACC/VR3"));
  ASSERT_TRUE(QDir().mkpath(ProjectFolder(1) + "/Load/MEAS"));
  const testsupport::CTestFifo ride(ProjectFolder(1) + "/ACC/VR3/00000009.TML");
  const testsupport::CTestFifo load(ProjectFolder(1) + "/Load/MEAS/00000001.TML");
  ASSERT_TRUE(ride.IsMade() && load.IsMade());

  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  EXPECT_TRUE(testsupport::UntilWithoutWaitingOn({&ride, &load}, [&] { return !m_page->IsLoading(); }));
  const HTREEITEM project = Tree().FindProjectItem(1);
  ASSERT_NE(project, 0u);
  EXPECT_EQ(Tree().GetCount(), 16) << "the project and its kind folders, no recording";
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NEW_PROJECT)->isEnabled());
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_IMPORT)->isEnabled());
  m_page->StopWorkers();
  EXPECT_TRUE(testsupport::WaitUntil([&] { return m_page->WorkersFinished(); }));
  m_page.reset();
}

TEST_F(ProjectPageFifo, AnArchiveThatIsAFifoIsRefusedByItsTypeWithItsNameAndReason) {
  const CPlatformTextsOfCatalogue platformTexts;
  SetUiText(1229, QStringLiteral("The project could not be imported from\n%1\n\n%2"));
  SetUiText(1462, QStringLiteral("%1 cannot be read: %2"));
  SetUiText(1619, QStringLiteral("it is a device or a pipe, not a file"));
  AddProject(1, "Tower A");
  Open();
  const testsupport::CTestFifo fifo(m_out.filePath("tower.cpf"));
  ASSERT_TRUE(fifo.IsMade());
  m_dialogAnswer = fifo.Path();
  // The import runs in its progress box's own loop: an import that waits on the FIFO is let go
  // after a while, so that the test ends (and fails).
  bool released = false;
  QElapsedTimer running;
  running.start();
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (running.elapsed() < testsupport::kFifoWaitMs) return;
    released = true;
    fifo.Release();
  });
  watch.start(50);
  static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_IMPORT))->click();
  watch.stop();
  EXPECT_FALSE(released) << "the import waited on the FIFO";

  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].nType & 0xF0, kFifoBoxIconError);
  EXPECT_TRUE(m_boxes[0].strText.contains(fifo.Path())) << m_boxes[0].strText.toStdString();
  EXPECT_TRUE(m_boxes[0].strText.contains("it is a device or a pipe, not a file")) << m_boxes[0].strText.toStdString();
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 1);
  EXPECT_TRUE(m_page->isEnabled());
  EXPECT_TRUE(testsupport::WaitUntil([&] { return m_page->WorkersFinished(); }));
}
}  // namespace
