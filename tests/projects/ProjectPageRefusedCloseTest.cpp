// A close that stopped the project page's workers and was then refused (they did not end in
// time) gives the page its work back: exports and imports run again, and a tree load that the
// stop ended is made anew, whole.
#include <QFile>
#include <QPushButton>

#include <set>

#include "ProjectPageHarness.h"
#include "platform/Messaging.h"

namespace {
constexpr unsigned kRefusedCloseExport = 0x8060;

class ProjectPageRefusedClose : public ProjectPageHarness {
protected:
  void SetUp() override {
    ProjectPageHarness::SetUp();
    ASSERT_TRUE(m_out.isValid());
  }
  int UndeletedProjects() { return Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(); }
  QStringList RootTexts() const {
    QStringList texts;
    for (HTREEITEM n = Tree().GetRootItem(); n != 0; n = Tree().GetNextSiblingItem(n)) texts << Tree().GetItemText(n);
    return texts;
  }
  QTemporaryDir m_out;
};

TEST_F(ProjectPageRefusedClose, ExportAndImportWorkAgain) {
  AddProject(1, "Tower A");
  ASSERT_TRUE(QDir().mkpath(ProjectFolder(1) + "/ACC/VR3"));
  QFile recording(ProjectFolder(1) + "/ACC/VR3/00000003.TML");
  ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
  recording.write(QByteArray(512, '\x5A'));
  recording.close();
  Open();
  m_page->StopWorkers();
  m_page->ResumeWorkers();

  m_dialogAnswer = m_out.filePath("tower.cpf");
  SendMessage(m_page.get(), kRefusedCloseExport, static_cast<WPARAM>(Tree().FindProjectItem(1)), 1);
  EXPECT_TRUE(QFile::exists(m_dialogAnswer));
  EXPECT_TRUE(m_boxes.empty());
  static_cast<QPushButton*>(m_page->Control(CProjectDlg::IDC_IMPORT))->click();
  EXPECT_EQ(UndeletedProjects(), 2);
  EXPECT_EQ(RootTexts().count("Tower A"), 2);
  EXPECT_TRUE(m_page->isEnabled());
}

// Stopped at once, the load may have ended before its first project or after its last: either
// way the page shows every project once and is enabled again.
TEST_F(ProjectPageRefusedClose, ALoadTheStopEndedIsMadeAnewAndWhole) {
  constexpr int kProjects = 60;
  for (int id = 1; id <= kProjects; ++id) AddProject(id, QStringLiteral("P%1").arg(id, 3, 10, QChar('0')));
  m_page = std::make_unique<CProjectDlg>();
  m_page->SetMainWindow(&m_main);
  m_page->StopWorkers();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return m_page->WorkersFinished(); }));
  m_page->ResumeWorkers();
  ASSERT_TRUE(testsupport::WaitUntil([&] { return !m_page->IsLoading(); }));
  const QStringList roots = RootTexts();
  EXPECT_EQ(roots.size(), kProjects);
  EXPECT_EQ(std::set<QString>(roots.begin(), roots.end()).size(), static_cast<size_t>(kProjects));
  EXPECT_TRUE(m_page->Control(CProjectDlg::IDC_NEW_PROJECT)->isEnabled());
}
}  // namespace
