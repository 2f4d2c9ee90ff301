// The project tree's context menu as the project page sees it: the entries offered for a
// right click and the requests its commands post.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <vector>

#include "platform/MessageBox.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

namespace {

// Builds a small project tree inside a page widget that records messages, then right-clicks nodes
// and checks two things: the commands offered and the request sent by the chosen one. RightClick
// stores the wanted command and sends a context menu event. During that event the chooser
// installed in SetUp notes the offered commands in m_offered and returns the index of the wanted
// one. The request then arrives either as a message, which the page keeps until Take, or as an
// entry in m_fileCommands.
class CMenuTestPage : public QWidget {
public:
  struct MSG {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const MSG&, const MSG&) = default;
  };
  LRESULT Record(PROGRAMMESSAGE& msg) {
    m_messages.push_back({msg.message, msg.wParam, msg.lParam});
    return 0;
  }
  // Posted messages wait in Qt's event queue, so they are delivered to Record first. The exchange
  // leaves m_messages empty, and the next Take returns just what came after this one.
  std::vector<MSG> Take() {
    QCoreApplication::sendPostedEvents(this);
    return std::exchange(m_messages, {});
  }
  std::vector<MSG> m_messages;
  // Values written out: they are the page's.
  CMessageMap m_messageMap{this,
                           {{0x800F, &CMenuTestPage::Record}, {0x8011, &CMenuTestPage::Record},
                            {0x802F, &CMenuTestPage::Record}, {0x805D, &CMenuTestPage::Record},
                            {0x8079, &CMenuTestPage::Record},
                            {0x8060, &CMenuTestPage::Record}, {0x8071, &CMenuTestPage::Record},
                            {0x8075, &CMenuTestPage::Record}, {0x8080, &CMenuTestPage::Record},
                            {0x8084, &CMenuTestPage::Record}, {0x808A, &CMenuTestPage::Record}}};
};

class ProjectTreeMenu : public ::testing::Test {
protected:
  void SetUp() override {
    auto* layout = new QVBoxLayout(&m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ctrl = new CColumnTreeCtrl(&m_page);
    layout->addWidget(m_ctrl);
    m_ctrl->InsertColumn(0, "Project", HDF_LEFT, 380);
    Tree().ModifyStyle(0, 0x1007);
    m_page.resize(420, 360);
    m_page.show();
    m_project = Tree().InsertItem("Lift", 0, 0);
    // A project node's item data is the flag 0x0F000000 plus its DataID, here 42. The two folders
    // below carry a plain number without the flag.
    Tree().SetItemData(m_project, 0x0F000000u + 42u);
    m_rides = Tree().InsertItem("Acceleration", 8, 8, m_project);
    Tree().SetItemData(m_rides, 7);
    m_nadr = Tree().InsertItem("Inspection", 10, 10, m_project);
    Tree().SetItemData(m_nadr, 9);
    Tree().Expand(m_project, true);
    // Takes the place of the popup, so no menu waits for a user. If m_take is not among the
    // entries the result is -1, which means nothing was chosen.
    Tree().SetMenuChooser([this](const std::vector<TREEMENUENTRY>& entries) {
      m_offered.clear();
      for (const TREEMENUENTRY& e : entries) m_offered.push_back(e.cmd);
      for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].cmd == m_take) return static_cast<int>(i);
      return -1;
    });
    Tree().SetFileCommandHandler([this](TREECMD cmd, HTREEITEM node, int DataID, const PROJECTMEASLISTITEM&) {
      m_fileCommands.push_back({cmd, node, DataID});
    });
    SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDNO; });
  }
  void TearDown() override { SetMessageBoxHandler({}); }

  CCustomTreeChildCtrl& Tree() { return m_ctrl->GetTreeCtrl(); }

  // m_take has to be set before the event goes out, because sendEvent runs the chooser before it
  // returns. Clearing m_offered keeps the previous click's entries from passing for this one's.
  void RightClick(HTREEITEM node, TREECMD take) {
    m_take = take;
    m_offered.clear();
    const QPoint point = Tree().GetLabelRect(node).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, Tree().viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(Tree().viewport(), &event);
  }

  struct FILECMD {
    TREECMD cmd;
    HTREEITEM node;
    int DataID;
    friend bool operator==(const FILECMD&, const FILECMD&) = default;
  };

  CMenuTestPage m_page;
  CColumnTreeCtrl* m_ctrl = nullptr;
  HTREEITEM m_project = 0, m_rides = 0, m_nadr = 0;
  TREECMD m_take = TREECMD::Open;
  std::vector<TREECMD> m_offered;
  std::vector<FILECMD> m_fileCommands;
};

using M = CMenuTestPage::MSG;

// The order of the parameters depends on the message: 0x802F, 0x8079 and 0x8011 carry the node
// first and the DataID second, while 0x8071 carries the DataID first.
TEST_F(ProjectTreeMenu, ProjectNodeCommandsPostToThePage) {
  RightClick(m_project, TREECMD::NewMeasurement);
  EXPECT_EQ(m_offered, (std::vector<TREECMD>{TREECMD::NewMeasurement, TREECMD::ForceMeasurement,
                                             TREECMD::ExportProject, TREECMD::BatchProcessing,
                                             TREECMD::DeleteProject}));
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x802F, m_project, 42}}));
  RightClick(m_project, TREECMD::ForceMeasurement);
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x8079, m_project, 42}}));
  RightClick(m_project, TREECMD::BatchProcessing);
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x8071, 42, static_cast<LPARAM>(m_project)}}));
  RightClick(m_project, TREECMD::DeleteProject);
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x8011, m_project, 42}}));

  // DataID -1: no menu at all.
  Tree().SetItemData(m_project, 0x0F000000u - 1u);
  RightClick(m_project, TREECMD::NewMeasurement);
  // 0x0F000000 - 1 is 0x0EFFFFFF, and taking the flag off again gives -1. RightClick emptied
  // m_offered, so entries from the earlier clicks cannot hide a menu that failed to open.
  EXPECT_TRUE(m_offered.empty());
  EXPECT_TRUE(m_page.Take().empty());
}

TEST_F(ProjectTreeMenu, FolderCommandsPostOrGoToTheFileCommands) {
  RightClick(m_rides, TREECMD::ExportAll);
  EXPECT_EQ(m_offered, (std::vector<TREECMD>{TREECMD::Import, TREECMD::ExportAll}));
  RightClick(m_rides, TREECMD::Import);
  // Both commands are listed because RightClick does not clear m_fileCommands. The DataID is 42,
  // the project's, although the clicked folder's own item data is 7.
  EXPECT_EQ(m_fileCommands, (std::vector<FILECMD>{{TREECMD::ExportAll, m_rides, 42}, {TREECMD::Import, m_rides, 42}}));
  RightClick(m_nadr, TREECMD::CreateHydraulicTest);
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x8075, m_nadr, 42}}));
  // Nothing chosen: nothing happens.
  RightClick(m_nadr, TREECMD::Import);
  // Import is not offered on m_nadr, so the chooser returned -1. The count of 2 below is left from
  // the two commands on m_rides.
  EXPECT_TRUE(m_page.Take().empty());
  EXPECT_EQ(m_fileCommands.size(), 2u);
}

TEST_F(ProjectTreeMenu, MeasurementCommandsCarryTheDataIdFirst) {
  const HTREEITEM cloud = Tree().AddMeasurementItem(m_rides, "1700000000.TGZ", 19, nullptr, 100, false);
  ASSERT_NE(cloud, 0u);
  // The clicked point comes from the label's rectangle, so the branch is opened from the top down:
  // first the folder, then the entry's own parent.
  Tree().Expand(m_rides, true);
  Tree().Expand(Tree().GetParentItem(cloud), true);
  RightClick(cloud, TREECMD::DownloadFile);
  EXPECT_EQ(m_offered, (std::vector<TREECMD>{TREECMD::DownloadFile, TREECMD::CancelDownload}));
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x8084, 42, static_cast<LPARAM>(cloud)}}));
  // Open and EditComment are not in this entry's menu, as the list above shows, so they are run
  // directly instead of through RightClick.
  Tree().RunMenuCommand(TREECMD::Open, cloud);
  Tree().RunMenuCommand(TREECMD::EditComment, cloud);
  EXPECT_EQ(m_page.Take(), (std::vector<M>{{0x800F, 42, static_cast<LPARAM>(cloud)}, {0x805D, 42, static_cast<LPARAM>(cloud)}}));
}

}  // namespace
