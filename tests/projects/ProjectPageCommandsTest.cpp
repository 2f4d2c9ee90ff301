// The page's requests that ask or tell the user: deleting a project, taking over the project
// data of a test-control unit file.
#include <gtest/gtest.h>

#include <QDir>

#include "ProjectDbFixture.h"
#include "core/AppGlobals.h"
#include "platform/MessageBox.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/DeviceProjectData.h"
#include "projects/ProjectPageCommands.h"

namespace {
// Gives each test a database with one project, "Tower", whose folder with a Sound subfolder lies
// under a temporary data root. The message boxes go to a handler that records them in m_boxes and
// answers at once with m_answer, so no test waits for a user.
class PageCommands : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    m_id = CProjectTable::CreateProjectRow(m_db, "Tower");
    ASSERT_GE(m_id, 0);
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_dir.filePath("root");
    m_folder = g_strDataRoot + "/Projects/projdt" + QString::number(m_id);
    ASSERT_TRUE(QDir().mkpath(m_folder + "/Sound"));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return m_answer;
    });
  }
  // The handler captures this fixture and the data root is a global, so both are put back before
  // the fixture goes.
  void TearDown() override {
    SetMessageBoxHandler({});
    g_strDataRoot = m_savedRoot;
  }
  bool Deleted() { return Value("SELECT bGeloescht FROM Projekte WHERE DataID = ?", {m_id}).toInt() == 1; }

  CProjectDatabase m_db{Settings()};
  int m_id = -1;
  int m_answer = IDYES;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  QString m_savedRoot, m_folder;
};

TEST_F(PageCommands, DeleteAsksFirstAndChangesNothingUnlessTheAnswerIsYes) {
  // DataID -1 stands for no project: the answer is false before a question is shown.
  EXPECT_FALSE(ConfirmAndDeleteProject(nullptr, m_db, -1, [] { return true; }));
  EXPECT_TRUE(m_boxes.empty());
  for (int answer : {IDNO, IDCANCEL}) {
    m_answer = answer;
    EXPECT_FALSE(ConfirmAndDeleteProject(nullptr, m_db, m_id, [] { return true; }));
  }
  // Two boxes for two refusals: each attempt asked once, and neither No nor Cancel led to an error
  // box.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strText, "Shall the selected project really be deleted?");
  EXPECT_EQ(m_boxes[0].nType, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
  EXPECT_FALSE(Deleted());
  EXPECT_TRUE(QDir(m_folder).exists());

  m_answer = IDYES;
  EXPECT_TRUE(ConfirmAndDeleteProject(nullptr, m_db, m_id, [] { return true; }));
  EXPECT_TRUE(Deleted());
  EXPECT_FALSE(QDir(m_folder).exists());
  EXPECT_EQ(m_boxes.size(), 3u);  // the question only
}

TEST_F(PageCommands, AFailedStepIsReported) {
  // The callback returning false plays the step that fails after the user said Yes (m_answer is
  // still IDYES). The question is therefore box 0 and the error box 1, and the folder must still
  // be there.
  EXPECT_FALSE(ConfirmAndDeleteProject(nullptr, m_db, m_id, [] { return false; }));
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].strText, "An error occurred while deleting the project.");
  EXPECT_EQ(m_boxes[1].nType, unsigned(MB_ICONERROR));
  EXPECT_TRUE(QDir(m_folder).exists());
}

class NoChooser : public IProjectDataChooser {
public:
  // Refuses every choice; the unreadable file is reported without it.
  bool ChooseProjectData(const PROJECTRECORD&, const PROJECTRECORD&, PROJDATACHOICES&) override { return false; }
};

TEST_F(PageCommands, AnUnreadableDeviceFileIsReported) {
  NoChooser chooser;
  EXPECT_FALSE(TakeDovProjectDataFile(nullptr, m_db, m_dir.filePath("missing.TML"), m_id, chooser));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "Invalid file format!");
  EXPECT_EQ(m_boxes[0].nType, unsigned(MB_ICONERROR));
}
}  // namespace
