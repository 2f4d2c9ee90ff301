// The project tree control: measurement nodes and their entries, day groups, searches,
// clicks and the Delete key as the project page sees them, and the painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <thread>
#include <vector>

#include "TestVR3Files.h"
#include "core/AppGlobals.h"
#include "core/PrintfNumber.h"
#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "platform/LocalZoneOfThread.h"
#include "platform/MessageMap.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "projects/ColumnTree/CColumnTreeCtrl.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementItemReader.h"
#include "support/TimeZoneScope.h"
#include "support/WaitUntil.h"

namespace {

// Runs the project tree control in a real window over a temporary data folder and checks what a
// user or the page would notice: nodes, files on disk, message boxes, posted messages and painted
// pixels. The fixture puts the tree on a page that records messages until Take, and answers
// message boxes with m_answer while keeping each request in m_boxes. Tests build projects with
// AddProject, add measurements from copied files or cloud names, then act by mouse, key, drag or
// direct call. The data root, the box handler, the display scale and the default locale are
// global, so whoever changes them has to set them back.
constexpr unsigned kSelectProject = 0x800E;
constexpr unsigned kOpenItem = 0x800F;
constexpr unsigned kDeleteProject = 0x8011;
constexpr unsigned kQueueAdd = 0x8084;
constexpr unsigned kQueueRemove = 0x8086;
// Added to the DataID to form a project node's item data: project 7 carries 0x0F000007.
constexpr std::uint32_t kProjectFlag = 0x0F000000;
// Combined with the index of the node's entry in the measurement list: 0x00FF0001 belongs to entry
// 1.
constexpr std::uint32_t kMeasFlag = 0x00FF0000;

// The project page as the tree sees it: it records the messages the tree posts.
class CTestPage : public QWidget {
public:
  struct MSG {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
  };
  LRESULT Record(PROGRAMMESSAGE& msg) {
    m_messages.push_back({msg.message, msg.wParam, msg.lParam});
    return 0;
  }
  // Several tests also call this just before the action they check, to throw away what building
  // the tree may have posted.
  std::vector<MSG> Take() {
    QCoreApplication::sendPostedEvents(this);
    return std::exchange(m_messages, {});
  }
  std::vector<MSG> m_messages;
  // Registered by name, but the tests compare with the written-out numbers above, so changing the
  // value of one of these names makes them fail. The map is declared after m_messages and is
  // therefore destroyed before the vector its handlers fill.
  CMessageMap m_messageMap{this,
                           {{WM_TREE_SELECT_PROJECT, &CTestPage::Record},
                            {WM_TREE_OPEN_ITEM, &CTestPage::Record},
                            {WM_TREE_DELETE_PROJECT, &CTestPage::Record},
                            {WM_OSTREL_QUEUE_ADD, &CTestPage::Record},
                            {WM_OSTREL_QUEUE_REMOVE, &CTestPage::Record}}};
};

// The hue advances by 47 degrees and wraps at 360, so image 7 has hue 329 and image 8 has 376 -
// 360 = 16. As 47 and 360 share no factor, the 25 hues all differ. The indices used below, up to
// 18, lie inside the list.
QList<QIcon> TestImages() {
  QList<QIcon> images;
  for (int i = 0; i < 25; ++i) {
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromHsv((i * 47) % 360, 200, 200));
    images << QIcon(pixmap);
  }
  return images;
}

class ProjectTree : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadEnglishUiTexts());  // the questions and messages of moves and deletions
    ASSERT_TRUE(m_root.isValid());
    // Kept for TearDown, because the data root is global and the temporary folder disappears with
    // the fixture.
    m_oldDataRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    auto* layout = new QVBoxLayout(&m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ctrl = new CColumnTreeCtrl(&m_page);
    layout->addWidget(m_ctrl);
    m_ctrl->InsertColumn(0, "Project", HDF_LEFT, 380);
    m_ctrl->ReadColumnWidths();
    Tree().ModifyStyle(0, 0x1007);
    Tree().SetImageList(TestImages(), 16);
    m_page.resize(420, 360);
    m_page.show();
    // The answer is read from the fixture when a box comes up, not when the handler is set, so a
    // test can change m_answer between two actions. No dialog opens that would wait for a user.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& request) {
      m_boxes.push_back(request);
      return m_answer;
    });
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture and must be gone before the fixture is
    // destroyed.
    SetMessageBoxHandler({});
    g_strDataRoot = m_oldDataRoot;
  }

  CCustomTreeChildCtrl& Tree() { return m_ctrl->GetTreeCtrl(); }

  // A lift project with two kind folders.
  struct PROJECT {
    HTREEITEM node, load, single, acceleration, ostrel;
  };
  // Builds nodes and touches no disk; a test that needs the project's folders creates them itself,
  // and the failed-move test relies on their absence. The item data of the folders (2, 3, 7, 17)
  // are the kinds that the searches and the moves go by. The acceleration and Ostrel folders are
  // still empty and are not expanded here.
  PROJECT AddProject(const QString& name, int DataID) {
    PROJECT p{};
    p.node = Tree().InsertItem(name, 0, 0);
    Tree().SetItemData(p.node, kProjectFlag + static_cast<std::uint32_t>(DataID));
    p.load = Tree().InsertItem("Load Measurements", 2, 2, p.node);
    Tree().SetItemData(p.load, 2);
    p.single = Tree().InsertItem("Weight Measurement", 3, 3, p.load);
    Tree().SetItemData(p.single, 3);
    p.acceleration = Tree().InsertItem("Acceleration", 8, 8, p.node);
    Tree().SetItemData(p.acceleration, 7);
    p.ostrel = Tree().InsertItem("Ostrel", 16, 16, p.node);
    Tree().SetItemData(p.ostrel, 17);
    Tree().Expand(p.node, true);
    Tree().Expand(p.load, true);
    return p;
  }

  // Gives a path below the temporary root, for example Projects/projdt7/Load/SINGLE/00000001.TML,
  // and creates nothing.
  QString ProjectFile(int DataID, const QString& relative) const {
    return QDir(m_root.path()).filePath(QStringLiteral("Projects/projdt%1/%2").arg(DataID).arg(relative));
  }
  // A copy of a reference load-device file in the project's folder.
  QString CopyWeightFile(int DataID, const QString& name) const {
    const QString target = ProjectFile(DataID, "Load/SINGLE/" + name);
    QDir().mkpath(QFileInfo(target).path());
    // QFile::copy does not overwrite, so a name that is already in the folder fails the test here.
    // A test may reuse a name once the earlier file has been moved or deleted.
    EXPECT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/SINGLE.TML", target));
    return target;
  }

  // In viewport coordinates, which is why the mouse events of the tests go to the viewport and not
  // to the tree widget.
  QPoint LabelPoint(HTREEITEM node) { return Tree().GetLabelRect(node).center(); }

  QTemporaryDir m_root;
  QString m_oldDataRoot;
  CTestPage m_page;
  CColumnTreeCtrl* m_ctrl = nullptr;
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_answer = IDYES;
};

// Follows one weight file from the call to its node, its item data and its list entry, then checks
// that refused calls leave no trace in the list.
TEST_F(ProjectTree, MeasurementNodesGetEntriesAndItemData) {
  const PROJECT p = AddProject("Lift A", 7);
  const QString file = CopyWeightFile(7, "00000001.TML");
  const HTREEITEM node = Tree().AddMeasurementItem(p.single, file, 3, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(Tree().GetParentItem(node), p.single);
  EXPECT_TRUE(Tree().GetItemText(node).endsWith(" ID: LIFT 12"));
  // The first measurement takes index 0 of the list, so its item data is the bare flag.
  EXPECT_EQ(Tree().GetItemData(node), kMeasFlag | 0u);
  const PROJECTMEASLISTITEM entry = Tree().GetMeasListItem(node);
  EXPECT_EQ(entry.path, file);
  EXPECT_EQ(entry.kind, 3);
  EXPECT_EQ(entry.hItem, node);
  EXPECT_EQ(entry.size, 0u);

  // Refused kinds, unreadable files: no node, no entry.
  for (int kind : {2, 10, 18, 22, 0, 25}) EXPECT_EQ(Tree().AddMeasurementItem(p.single, file, kind, nullptr, 0, true), 0u) << kind;
  // The same file that kind 3 accepted is refused as kind 7: the file's content has to fit the
  // kind it is added as.
  EXPECT_EQ(Tree().AddMeasurementItem(p.acceleration, file, 7, nullptr, 0, true), 0u);
  EXPECT_EQ(Tree().GetMeasList().size(), 1u);

  // Non-measurement nodes have the empty entry.
  EXPECT_EQ(Tree().GetMeasListItem(p.single), PROJECTMEASLISTITEM{});
  EXPECT_EQ(Tree().GetMeasListItem(p.node), PROJECTMEASLISTITEM{});

  // Without a parent the node goes to the root level.
  const HTREEITEM loose = Tree().AddMeasurementItem(0, file, 3, nullptr, 0, true);
  ASSERT_NE(loose, 0u);
  EXPECT_EQ(Tree().GetParentItem(loose), 0u);
  // Index 1 follows directly on the first node's 0, so the refused calls in between used up no
  // index.
  EXPECT_EQ(Tree().GetItemData(loose), kMeasFlag | 1u);
}

// Tells two numbers apart: the index in the list, which is handed out again, and the node id,
// which is not. A handle kept after a deletion therefore finds the empty entry and not some later
// node's.
TEST_F(ProjectTree, DeletedNodesFreeTheirEntryAndTheirIdIsNeverReused) {
  const PROJECT p = AddProject("Lift A", 7);
  const QString a = CopyWeightFile(7, "00000001.TML");
  const QString b = CopyWeightFile(7, "00000002.TML");
  const HTREEITEM first = Tree().AddMeasurementItem(p.single, a, 3, nullptr, 0, false);
  const HTREEITEM second = Tree().AddMeasurementItem(p.single, b, 3, nullptr, 0, false);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(Tree().DeleteItem(first));
  EXPECT_EQ(Tree().GetMeasListItem(first), PROJECTMEASLISTITEM{});
  // The freed index is given to the next node; the node id is new; the other entry stays put.
  const HTREEITEM third = Tree().AddMeasurementItem(p.single, a, 3, nullptr, 0, false);
  ASSERT_NE(third, 0u);
  EXPECT_NE(third, first);
  EXPECT_EQ(Tree().GetItemData(third), kMeasFlag | 0u);
  EXPECT_EQ(Tree().GetItemData(second), kMeasFlag | 1u);
  EXPECT_EQ(Tree().GetMeasListItem(second).path, b);
  // Deleting a project frees the entries of everything below it.
  ASSERT_TRUE(Tree().DeleteItem(p.node));
  // Freeing an entry clears it and need not shorten the list, so the check is for hItem 0 in the
  // slots and not for an empty list. Moving entries up would break the indices held in the item
  // data of other nodes.
  for (const PROJECTMEASLISTITEM& entry : Tree().GetMeasList()) EXPECT_EQ(entry.hItem, 0u);
}

TEST_F(ProjectTree, CloudFilesOfOneDayShareTheirProjectsDayNode) {
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);
  // 1700000000 and 1700003600 fall on 2023-11-14 (UTC); 1700100000 on 2023-11-16.
  const HTREEITEM n1 = Tree().AddMeasurementItem(a.ostrel, "1700000000.TGZ", 19, nullptr, 100, false);
  // The three names stand for 22:13:20 and 23:13:20 on November 14 and 02:00:00 on November 16, so
  // the first two belong together and the third needs a day of its own.
  const HTREEITEM n2 = Tree().AddMeasurementItem(a.ostrel, "1700003600.TGZ", 19, nullptr, 100, false);
  const HTREEITEM n3 = Tree().AddMeasurementItem(a.ostrel, "1700100000.TGZ", 19, nullptr, 100, false);
  ASSERT_TRUE(n1 && n2 && n3);
  const HTREEITEM day = Tree().GetParentItem(n1);
  EXPECT_EQ(Tree().GetParentItem(n2), day);
  EXPECT_NE(Tree().GetParentItem(n3), day);
  EXPECT_EQ(Tree().GetItemText(day), "11/14/2023 (UTC)");
  // 18 is the item data of a day group. AddMeasurementItem refuses 18 as a measurement kind, as
  // the first test shows.
  EXPECT_EQ(Tree().GetItemData(day), 18u);
  int image = 0, selected = 0;
  ASSERT_TRUE(Tree().GetItemImage(day, image, selected));
  EXPECT_EQ(image, 17);
  ASSERT_TRUE(Tree().GetItemImage(n1, image, selected));
  EXPECT_EQ(image, 18);
  EXPECT_EQ(Tree().GetParentItem(day), a.ostrel);
  // Day nodes stand in the order of their days.
  EXPECT_EQ(Tree().GetChildItem(a.ostrel), day);

  // The same day in another project gets that project's own day node, also right after the
  // first project's day was used.
  const HTREEITEM other = Tree().AddMeasurementItem(b.ostrel, "1700002000.TGZ", 19, nullptr, 100, false);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(Tree().GetItemText(Tree().GetParentItem(other)), "11/14/2023 (UTC)");
  EXPECT_EQ(Tree().GetParentItem(Tree().GetParentItem(other)), b.ostrel);
  // The way up from the entry passes its day group and the Ostrel folder before it reaches the
  // project node.
  EXPECT_EQ(Tree().GetProjectIdOfItem(Tree().GetProjectOfItem(other)), 8);
  // Back in the first project: its existing day node is found again.
  const HTREEITEM again = Tree().AddMeasurementItem(a.ostrel, "1700001800.TGZ", 19, nullptr, 100, false);
  EXPECT_EQ(Tree().GetParentItem(again), day);
}

TEST_F(ProjectTree, WearMonitorFilesOfADayShareItsNodeWithTheCloudList) {
  const PROJECT p = AddProject("Lift A", 7);
  // Both recorded 2024-06-15 12:30:00 (UTC).
  const QString reference = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/QV_310.TML";
  QDir().mkpath(ProjectFile(7, "OSTREL"));
  const QString plain = ProjectFile(7, "OSTREL/1718454600.TML");
  const QString raw = ProjectFile(7, "OSTREL/1718454601.INV");
  ASSERT_TRUE(QFile::copy(reference, plain));
  ASSERT_TRUE(QFile::copy(reference, raw));
  // Both files have the same content, so they share a day whatever their names say. The .INV one
  // is told apart by the word "raw" in its text.
  const HTREEITEM n1 = Tree().AddMeasurementItem(p.ostrel, plain, 17, nullptr, 0, true);
  const HTREEITEM n2 = Tree().AddMeasurementItem(p.ostrel, raw, 17, nullptr, 0, true);
  ASSERT_TRUE(n1 && n2);
  const HTREEITEM day = Tree().GetParentItem(n1);
  EXPECT_EQ(Tree().GetParentItem(n2), day);
  EXPECT_EQ(Tree().GetItemText(day), "6/15/2024 (UTC)");
  EXPECT_TRUE(Tree().GetItemText(n2).contains(" raw (UTC) | 3-7"));
  // The cloud copy of a recording on disk is not listed; another ride of the day joins it.
  EXPECT_EQ(Tree().AddMeasurementItem(p.ostrel, "1718454600.TGZ", 19, nullptr, 4000, false), 0u);
  // 1718458200 is 3600 seconds after the recording on disk, that is 13:30 on the same day, so it
  // gets a row of its own in the existing group.
  const HTREEITEM cloud = Tree().AddMeasurementItem(p.ostrel, "1718458200.TGZ", 19, nullptr, 4000, false);
  ASSERT_NE(cloud, 0u);
  EXPECT_EQ(Tree().GetParentItem(cloud), day);

  // Deleting the downloaded files removes them and their nodes; the cloud entry stays.
  Tree().DeleteOstrelFiles(p.node, 7);
  EXPECT_FALSE(QFile::exists(plain));
  EXPECT_FALSE(QFile::exists(raw));
  EXPECT_EQ(Tree().GetMeasListItem(n1), PROJECTMEASLISTITEM{});
  // The day group lost two of its three rows but not the cloud entry, which has no downloaded file
  // behind it.
  EXPECT_EQ(Tree().GetMeasListItem(cloud).hItem, cloud);
}

// A downloaded file whose recording lies on another day than its cloud name's: the cloud
// entry's day empties and goes. Two files of one recording under two names read apart.
TEST_F(ProjectTree, DownloadedWearFilesLeaveNoEmptyDayAndNoTwoRowsAlike) {
  const PROJECT p = AddProject("Lift A", 7);
  const QString reference = qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/QV_310.TML";
  QDir().mkpath(ProjectFile(7, "OSTREL"));
  // Listed as 1718000000 (6/10/2024); the file holds 6/15/2024 12:30:00 PM (UTC).
  const HTREEITEM cloud = Tree().AddMeasurementItem(p.ostrel, "1718000000.TGZ", 19, nullptr, 100, false);
  ASSERT_NE(cloud, 0u);
  // Taken while the cloud entry exists: its day comes from the number in its name, whereas the
  // downloaded file's day comes from the recording inside it.
  const HTREEITEM cloudDay = Tree().GetParentItem(cloud);
  EXPECT_EQ(Tree().GetItemText(cloudDay), "6/10/2024 (UTC)");
  const QString first = ProjectFile(7, "OSTREL/1718000000.TML");
  ASSERT_TRUE(QFile::copy(reference, first));
  const HTREEITEM n1 = Tree().AddMeasurementItem(p.ostrel, first, 17, nullptr, 0, true);
  ASSERT_NE(n1, 0u);
  ASSERT_TRUE(Tree().DeleteItem(cloud));  // the download replaces the listed entry
  EXPECT_EQ(Tree().GetItemText(Tree().GetChildItem(p.ostrel)), "6/15/2024 (UTC)");
  // One group is left. The June 10 group went with its last entry, without a call that deletes the
  // group itself.
  EXPECT_EQ(Tree().GetNextSiblingItem(Tree().GetChildItem(p.ostrel)), 0u);

  // A second file of the same recording: both rows name their files.
  const QString caption = Tree().GetItemText(n1);
  const QString second = ProjectFile(7, "OSTREL/1718100000.TML");
  ASSERT_TRUE(QFile::copy(reference, second));
  const HTREEITEM n2 = Tree().AddMeasurementItem(p.ostrel, second, 17, nullptr, 0, true);
  ASSERT_NE(n2, 0u);
  EXPECT_EQ(Tree().GetItemText(n1), caption + " (1718000000.TML)");
  EXPECT_EQ(Tree().GetItemText(n2), caption + " (1718100000.TML)");
}

// Recordings and day groups stand in time order whatever the UI language's date form: as
// text, "10/11/2023" would come before "9/30/2023", "10:00:00 AM" before "6:00:00 AM" and the
// German "02.10.2023" before "30.09.2023".
TEST_F(ProjectTree, RecordingsAndDayGroupsStandInTimeOrderInEitherLanguage) {
  // In UTC these are October 11 10:00, October 2 01:30, October 11 06:00, October 11 19:00,
  // September 30 22:00 and October 11 08:00. They are out of order on purpose, so that the order
  // of adding cannot pass for the order of time.
  const char* const listed[] = {"1697018400.TGZ", "1696210200.TGZ", "1697004000.TGZ",
                                "1697050800.TGZ", "1696111200.TGZ", "1697011200.TGZ"};
  struct Case {
    QLocale language;
    QStringList days;
    QStringList lastDay;
  } const cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates),
       {"9/30/2023 (UTC)", "10/2/2023 (UTC)", "10/11/2023 (UTC)"},
       {"10/11/2023 6:00:00 AM (UTC)", "10/11/2023 8:00:00 AM (UTC)", "10/11/2023 10:00:00 AM (UTC)",
        "10/11/2023 7:00:00 PM (UTC)"}},
      {QLocale(QLocale::German, QLocale::Germany),
       {"30.09.2023 (UTC)", "02.10.2023 (UTC)", "11.10.2023 (UTC)"},
       {"11.10.2023 06:00:00 (UTC)", "11.10.2023 08:00:00 (UTC)", "11.10.2023 10:00:00 (UTC)",
        "11.10.2023 19:00:00 (UTC)"}},
  };
  // Texts of the direct children from top to bottom, so that comparing the lists checks order and
  // number at once.
  const auto children = [this](HTREEITEM node) {
    QStringList texts;
    for (HTREEITEM child = Tree().GetChildItem(node); child; child = Tree().GetNextSiblingItem(child))
      texts << Tree().GetItemText(child);
    return texts;
  };
  int DataID = 7;
  for (const Case& c : cases) {
    // The default locale decides the form of the dates and holds for the whole process, so it is
    // set before the nodes are added and put to US English again after the loop.
    QLocale::setDefault(c.language);
    // Each language gets a project of its own. In the same project the second round would add the
    // same cloud names again, and those are refused as duplicates.
    const PROJECT p = AddProject("Lift", DataID++);
    for (const char* name : listed) ASSERT_NE(Tree().AddMeasurementItem(p.ostrel, name, 19, nullptr, 100, false), 0u);
    EXPECT_EQ(children(p.ostrel), c.days);
    // The third of the three day groups, October 11, which holds four of the six recordings.
    const HTREEITEM lastDay = Tree().GetNextSiblingItem(Tree().GetNextSiblingItem(Tree().GetChildItem(p.ostrel)));
    EXPECT_EQ(children(lastDay), c.lastDay);
  }
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

  // Nodes without a recording time (measurement sets named by their campaign) follow the
  // recordings, among themselves by their text.
  const PROJECT p = AddProject("Escalator", 9);
  for (const char* name : {"b campaign", "A campaign"}) {
    MEASITEMREAD set;
    set.caption = name;
    set.entryPath = ProjectFile(9, QStringLiteral("Escalators/%1/PROJDATA.TML").arg(name));
    ASSERT_NE(Tree().AddReadMeasurementItem(p.acceleration, set, 12, 0, false), 0u);
  }
  MEASITEMREAD recorded;
  recorded.caption = "z recorded";
  recorded.entryPath = ProjectFile(9, "ACC/VR3/ride.TML");
  // Zero is a real time here and does not mean that none is known: this node goes before the two
  // campaigns although it is added last and its text begins with "z".
  recorded.sortTime = 0;
  ASSERT_NE(Tree().AddReadMeasurementItem(p.acceleration, recorded, 7, 0, false), 0u);
  EXPECT_EQ(children(p.acceleration), QStringList({"z recorded", "A campaign", "b campaign"}));
}

// Recordings of the night the private zone's clock springs from 02:00 to 03:00 and of the
// night it falls back: each shows its device's clock reading and stands in the order of the
// readings, whatever order they were added in; two readings of the repeated 02:30 keep the
// order they were added in.
TEST_F(ProjectTree, RecordingsInASkippedOrRepeatedHourStandInTheOrderOfTheirClockReadings) {
  const TimeZoneScope zone(GaplandZone());
  const PROJECT p = AddProject("Lift", 7);
  // The stamps read as year, month, day, hour, minute and second: 260329031000 is 2026-03-29
  // 03:10:00. C is added before B and A, and G after F2, so sorting has to move some and leave the
  // others in place.
  const char* const added[][2] = {{"260329031000", "C"}, {"261025023000", "F1"}, {"260329023000", "B"},
                                  {"260329015930", "A"}, {"261025023000", "F2"}, {"261025030000", "G"}};
  const CLocalZoneOfThread fill;
  for (const auto& [stamp, id] : added) {
    const QString path = ProjectFile(7, QStringLiteral("ACC/VR3/%1.TML").arg(QLatin1String(id)));
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(tmltest::WriteFile(path, vr3test::HeaderFile(QLatin1String(id), stamp)));
    ASSERT_NE(Tree().AddMeasurementItem(p.acceleration, path, 7, nullptr, 0, false), 0u) << id;
  }
  // Builds the expected text with the same date and time functions as the UI, so the test does not
  // depend on a particular date form.
  const auto shown = [](int month, int day, QTime time, const char* id) {
    return UiDateText(QDate(2026, month, day)) + " " + UiTimeText(time) + " ID: " + id;
  };
  QStringList texts;
  for (HTREEITEM child = Tree().GetChildItem(p.acceleration); child; child = Tree().GetNextSiblingItem(child))
    texts << Tree().GetItemText(child);
  const QStringList expected{shown(3, 29, QTime(1, 59, 30), "A"), shown(3, 29, QTime(2, 30), "B"),
                             shown(3, 29, QTime(3, 10), "C"),     shown(10, 25, QTime(2, 30), "F1"),
                             shown(10, 25, QTime(2, 30), "F2"),   shown(10, 25, QTime(3, 0), "G")};
  // F1 and F2 have equal readings and stay in the order of adding, which needs a sort that keeps
  // equal keys in place. The lists are joined into one text so that a failure shows both of them
  // in full.
  EXPECT_EQ(texts.join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST_F(ProjectTree, CloudDuplicatesAreNotListed) {
  const PROJECT p = AddProject("Lift A", 7);
  ASSERT_NE(Tree().AddMeasurementItem(p.ostrel, "1700000000.TGZ", 19, nullptr, 500, false), 0u);
  struct Case {
    const char* name;
    std::uint64_t size;
    bool listed;
  } cases[] = {
      {"1700000000.TGZ", 500, false},  // the same cloud file again
      {"1700000000.RGZ", 500, false},  // same recording, same size
      {"1700000000.RGZ", 900, true},   // same recording, another file
  };
  for (const Case& c : cases) {
    // The cases build on each other: the entry of 500 bytes from before the loop is what the first
    // two are compared with, and the third is added beside it.
    EXPECT_EQ(Tree().AddMeasurementItem(p.ostrel, c.name, 19, nullptr, c.size, false) != 0, c.listed) << c.name << c.size;
  }
  // A file of the recording on disk (size 0) hides every cloud copy of it.
  const HTREEITEM disk = Tree().AddMeasurementItem(p.ostrel, "1700050000.TGZ", 19, nullptr, 0, false);
  ASSERT_NE(disk, 0u);
  // The number in the name identifies the recording, so neither the other extension nor the other
  // size helps this copy past the file on disk.
  EXPECT_EQ(Tree().AddMeasurementItem(p.ostrel, "1700050000.INV", 19, nullptr, 1234, false), 0u);
  // Another installation may have a recording of the same second.
  const PROJECT other = AddProject("Lift B", 8);
  EXPECT_NE(Tree().AddMeasurementItem(other.ostrel, "1700000000.TGZ", 19, nullptr, 500, false), 0u);
  // Names without a number are not listed, and make no day node.
  const int before = Tree().GetCount();
  // The count is compared as well as the result, because a day group made before the refusal would
  // stay behind empty.
  EXPECT_EQ(Tree().AddMeasurementItem(p.ostrel, "report.TGZ", 19, nullptr, 7, false), 0u);
  EXPECT_EQ(Tree().GetCount(), before);
}

TEST_F(ProjectTree, SearchesFindProjectsFoldersAndTexts) {
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);
  const HTREEITEM stray = Tree().InsertItem("No flag", 0, 0);
  // 42 without the project flag: a root node with such data is not taken for project 42, and the
  // searches below give -1 for it.
  Tree().SetItemData(stray, 42);

  EXPECT_EQ(Tree().FindProjectItem(8), b.node);
  EXPECT_EQ(Tree().FindProjectItem(9), 0u);
  EXPECT_EQ(Tree().GetProjectIdOfItem(a.node), 7);
  // Reads the node's own data and does not climb to the project. To get from an inner node to its
  // project, GetProjectOfItem comes first.
  EXPECT_EQ(Tree().GetProjectIdOfItem(a.single), -1);
  EXPECT_EQ(Tree().GetProjectIdOfItem(stray), -1);

  EXPECT_EQ(Tree().GetSelectedProjectID(), -1);
  EXPECT_EQ(Tree().FindItemInSelectedProject(3), 0u);
  ASSERT_TRUE(Tree().SelectItem(b.single));
  EXPECT_EQ(Tree().GetSelectedProjectID(), 8);
  // Both projects have a folder with item data 3; the selection decides that B's is found. The
  // next check shows that the search covers the project node itself.
  EXPECT_EQ(Tree().FindItemInSelectedProject(3), b.single);
  EXPECT_EQ(Tree().FindItemInSelectedProject(kProjectFlag + 8), b.node);
  // Any node of the project will do as the starting point: from the acceleration folder the search
  // finds a folder in another branch. Node 0 gives 0.
  EXPECT_EQ(Tree().FindItemInProject(a.acceleration, 3), a.single);
  EXPECT_EQ(Tree().FindItemInProject(0, 3), 0u);
  ASSERT_TRUE(Tree().SelectItem(stray));
  EXPECT_EQ(Tree().GetSelectedProjectID(), -1);

  // With false the search reaches the folder two levels down; with true it does not, yet it does
  // match the start node itself. Upper and lower case count.
  EXPECT_EQ(Tree().FindChildByText(a.node, "Weight Measurement", false), a.single);
  EXPECT_EQ(Tree().FindChildByText(a.node, "Weight Measurement", true), 0u);
  EXPECT_EQ(Tree().FindChildByText(a.node, "weight measurement", false), 0u);
  EXPECT_EQ(Tree().FindChildByText(a.node, "Lift A", true), a.node);
}

TEST_F(ProjectTree, OstrelWalksPostForCloudEntriesAndDeleteFilesOnDisk) {
  const PROJECT p = AddProject("Lift A", 7);
  const HTREEITEM c1 = Tree().AddMeasurementItem(p.ostrel, "1700000000.TGZ", 19, nullptr, 10, false);
  const HTREEITEM c2 = Tree().AddMeasurementItem(p.ostrel, "1700100000.TGZ", 19, nullptr, 10, false);
  ASSERT_TRUE(c1 && c2);
  m_page.Take();
  Tree().QueueOstrelDownloads(p.node, 7);
  std::vector<CTestPage::MSG> messages = m_page.Take();
  ASSERT_EQ(messages.size(), 2u);
  for (const CTestPage::MSG& m : messages) {
    EXPECT_EQ(m.message, kQueueAdd);
    EXPECT_EQ(m.wParam, 7u);
  }
  // The order of the two messages is not part of the contract, so the sum of the two handles is
  // compared instead of each one.
  EXPECT_EQ(static_cast<HTREEITEM>(messages[0].lParam) + static_cast<HTREEITEM>(messages[1].lParam), c1 + c2);
  // Started at the day group of c1, the walk stays below that group. c2 lies on another day and
  // gets no message.
  Tree().CancelOstrelDownloads(Tree().GetParentItem(c1), 7);
  messages = m_page.Take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kQueueRemove);
  EXPECT_EQ(static_cast<HTREEITEM>(messages[0].lParam), c1);
  // Cloud entries have no file on disk: the delete walk leaves them.
  Tree().DeleteOstrelFiles(p.node, 7);
  EXPECT_EQ(Tree().GetMeasListItem(c1).hItem, c1);
}

TEST_F(ProjectTree, ClicksPostSelectionAndOpenMessages) {
  const PROJECT p = AddProject("Lift A", 7);
  const HTREEITEM stray = Tree().InsertItem("No flag", 0, 0);
  m_page.Take();
  QWidget* viewport = Tree().viewport();

  // A click in the indentation only focuses the tree.
  const QRect row = Tree().GetItemRect(p.single);
  // Three pixels from the left edge of the row is still in the indentation of this nested node,
  // well before its label.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(row.left() + 3, row.center().y()));
  EXPECT_TRUE(m_page.Take().empty());
  EXPECT_EQ(Tree().GetSelectedItem(), 0u);

  QTest::mouseClick(viewport, Qt::LeftButton, {}, LabelPoint(p.single));
  std::vector<CTestPage::MSG> messages = m_page.Take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kSelectProject);
  // The selection message carries the node's own item data first, here the folder's 3, and the
  // DataID of its project second. For a node outside any project the second value is -1, as the
  // click on the stray node shows.
  EXPECT_EQ(messages[0].wParam, 3u);
  EXPECT_EQ(messages[0].lParam, 7);
  EXPECT_EQ(Tree().GetSelectedItem(), p.single);

  QTest::mouseClick(viewport, Qt::LeftButton, {}, LabelPoint(stray));
  messages = m_page.Take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].lParam, -1);

  QTest::mouseDClick(viewport, Qt::LeftButton, {}, LabelPoint(p.acceleration));
  messages = m_page.Take();
  // A double click also brings ordinary presses, which may post selection messages, so the open
  // message is searched for and not expected at a fixed place.
  const auto open = std::find_if(messages.begin(), messages.end(), [](const CTestPage::MSG& m) { return m.message == kOpenItem; });
  ASSERT_NE(open, messages.end());
  // The DataID comes first and the node second, as with the Open command in the menu test, where
  // it is 42. In this tree the folder's item data happens to be 7 as well.
  EXPECT_EQ(open->wParam, 7u);
  EXPECT_EQ(static_cast<HTREEITEM>(open->lParam), p.acceleration);
}

// On a folder the key does nothing at all. On a project the tree posts a request and keeps the
// node, because question and deletion are the page's business.
TEST_F(ProjectTree, DeleteKeyOnFoldersAndProjects) {
  const PROJECT p = AddProject("Lift A", 7);
  m_page.Take();
  Tree().setFocus();
  Tree().SelectItem(p.single);
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_TRUE(m_page.Take().empty());
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_NE(Tree().GetItemText(p.single), QString());

  Tree().SelectItem(p.node);
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  const std::vector<CTestPage::MSG> messages = m_page.Take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, kDeleteProject);
  EXPECT_EQ(static_cast<HTREEITEM>(messages[0].wParam), p.node);
  EXPECT_EQ(messages[0].lParam, 7);
  EXPECT_NE(Tree().GetItemText(p.node), QString());  // the page asks and deletes
}

TEST_F(ProjectTree, DeleteKeyRemovesRecordingSyncFileAndTestSet) {
  const PROJECT p = AddProject("Lift A", 7);
  const QString file = CopyWeightFile(7, "00000001.TML");
  // Same folder and base name as the recording. A .TML file takes its .SNC along when it is
  // deleted.
  const QString sync = ProjectFile(7, "Load/SINGLE/00000001.SNC");
  ASSERT_TRUE(QFile::copy(file, sync));
  const HTREEITEM node = Tree().AddMeasurementItem(p.single, file, 3, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  Tree().setFocus();
  Tree().SelectItem(node);

  // No and Cancel have to act alike. Both passes use the same node, which shows that a refused
  // deletion leaves it usable.
  for (int answer : {IDNO, IDCANCEL}) {
    m_answer = answer;
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(Tree().GetMeasListItem(node).hItem, node);
  }
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].nType, MB_YESNOCANCEL | MB_ICONQUESTION);

  m_answer = IDYES;
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(QFile::exists(sync));
  EXPECT_EQ(Tree().GetMeasListItem(node), PROJECTMEASLISTITEM{});
  // The empty text shows that the node itself is gone and not just its entry in the list.
  EXPECT_EQ(Tree().GetItemText(node), QString());
  EXPECT_EQ(m_boxes.size(), 3u);  // the question only

  // A lower-case ".tml" has no sync file to go with it.
  const QString lower = CopyWeightFile(7, "00000003.tml");
  const QString keep = ProjectFile(7, "Load/SINGLE/00000003.SNC");
  ASSERT_TRUE(QFile::copy(lower, keep));
  const HTREEITEM lowerNode = Tree().AddMeasurementItem(p.single, lower, 3, nullptr, 0, true);
  Tree().SelectItem(lowerNode);
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_FALSE(QFile::exists(lower));
  EXPECT_TRUE(QFile::exists(keep));
}

TEST_F(ProjectTree, FilesThatCannotBeDeletedKeepTheirNodeAndShowTheError) {
  const PROJECT p = AddProject("Lift A", 7);
  // A measurement outside the project's folder, and one reached through a link.
  const QString outside = QDir(m_root.path()).filePath("elsewhere/00000001.TML");
  QDir().mkpath(QFileInfo(outside).path());
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/tav/SINGLE.TML", outside));
  QDir().mkpath(ProjectFile(7, "Load"));
  ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), ProjectFile(7, "Load/LINKED")));
  // The second path lies inside the project's folder by name, but through the link it leads to the
  // same outside file. Comparing path texts would let it pass, so the place the link leads to has
  // to count.
  for (const QString& path : {outside, ProjectFile(7, "Load/LINKED/00000001.TML")}) {
    const HTREEITEM node = Tree().AddMeasurementItem(p.single, path, 3, nullptr, 0, true);
    ASSERT_NE(node, 0u) << path.toStdString();
    m_boxes.clear();
    Tree().setFocus();
    Tree().SelectItem(node);
    QTest::keyClick(&Tree(), Qt::Key_Delete);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_EQ(Tree().GetMeasListItem(node).hItem, node);
    // The first box is the question, answered with Yes, and the second the error. The boxes are
    // cleared in each pass so that these indices hold.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].nType, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(m_boxes[1].strText.contains("00000001.TML"));
  }
}

TEST_F(ProjectTree, CloudEntryDeletesOnlyItsNode) {
  const PROJECT p = AddProject("Lift A", 7);
  const HTREEITEM node = Tree().AddMeasurementItem(p.ostrel, "1700000000.TGZ", 19, nullptr, 10, false);
  ASSERT_NE(node, 0u);
  Tree().setFocus();
  Tree().SelectItem(node);
  QTest::keyClick(&Tree(), Qt::Key_Delete);
  EXPECT_EQ(Tree().GetMeasListItem(node), PROJECTMEASLISTITEM{});
  // The question is asked here as well, but with no file on disk there is nothing that could fail,
  // so no error box follows.
  EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(ProjectTree, WorkerThreadsAddNodesThroughTheInterfaceThread) {
  const PROJECT p = AddProject("Lift A", 7);
  const QString file = CopyWeightFile(7, "00000001.TML");
  // Atomic because the worker writes it while this thread may read. added is stored before done,
  // so once done is seen the node id is there too.
  std::atomic<HTREEITEM> added{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    added = Tree().AddMeasurementItem(p.single, file, 3, nullptr, 0, true);
    done = true;
  });
  // The wait comes before the join because adding needs the interface thread, which could not do
  // its part while blocked in join. It is an EXPECT and not an ASSERT: leaving the test here would
  // destroy a thread that is still joinable, and that ends the process.
  EXPECT_TRUE(testsupport::WaitUntil([&] { return done.load(); }));
  worker.join();
  ASSERT_NE(added.load(), 0u);
  EXPECT_EQ(Tree().GetParentItem(added), p.single);
}

TEST_F(ProjectTree, ClickOnAPartlyHiddenRowScrollsItIntoView) {
  // Thirty expanded projects are far more than the 360-pixel page can show, so some row reaches
  // past the bottom edge.
  for (int i = 0; i < 30; ++i) AddProject(QStringLiteral("Lift %1").arg(i, 2, 10, QLatin1Char('0')), i);
  QApplication::processEvents();
  const int height = Tree().viewport()->height();
  HTREEITEM partly = 0;
  for (QTreeWidgetItem* item = Tree().itemAt(QPoint(0, 0)); item && !partly; item = Tree().itemBelow(item)) {
    const HTREEITEM node = item->data(0, CCustomTreeChildCtrl::kRoleNodeId).value<HTREEITEM>();
    const QRect row = Tree().GetItemRect(node);
    // The last visible pixel line is height - 1, and QRect::bottom() is the row's own last line.
    // With a height of 330, a row from 320 to 339 is cut, while one from 310 to 329 just fits.
    if (row.top() < height && row.bottom() >= height) partly = node;
  }
  ASSERT_NE(partly, 0u) << "no row cut by the bottom edge";
  // Clicks the lowest visible line, because the middle of a cut row may lie outside the viewport.
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(LabelPoint(partly).x(), height - 1));
  EXPECT_EQ(Tree().GetSelectedItem(), partly);
  EXPECT_LE(Tree().GetItemRect(partly).bottom(), height - 1);
  // Scrolling the row into view must not count as a second selection, so there is exactly one
  // message.
  EXPECT_EQ(m_page.Take().size(), 1u);
}

TEST_F(ProjectTree, NarrowTreeScrollsHeaderAndRowsTogether) {
  AddProject("Lift A", 7);
  m_page.resize(200, 300);
  QApplication::processEvents();
  QScrollBar* bar = Tree().horizontalScrollBar();
  // The column is 380 wide and the page 200, so there must be something to scroll. Without this
  // check the comparison of the offsets could pass with zero on both sides.
  ASSERT_GT(bar->maximum(), 0);
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  EXPECT_EQ(m_ctrl->GetHeaderCtrl().offset(), bar->maximum());
  // Wide enough again: nothing is left scrolled.
  m_page.resize(600, 300);
  QApplication::processEvents();
  EXPECT_EQ(m_ctrl->GetHeaderCtrl().offset(), 0);
}

// --- Painting ------------------------------------------------------------------------------

TEST(ProjectTreeButtons, BitmapFollowsTheDisplayScale) {
  const double old = g_dDpiScale;
  struct Case {
    double scale;
    int size;
  } cases[] = {{1.0, 9}, {1.25, 11}, {1.5, 14}, {2.0, 18}, {1.75, 18}};
  for (const Case& c : cases) {
    g_dDpiScale = c.scale;
    // Created after the scale is set and anew in each pass, so that each tree loads its button
    // images for the scale under test.
    CCustomTreeChildCtrl tree;
    ASSERT_TRUE(tree.m_buttonImages.IsLoaded()) << c.scale;
    EXPECT_EQ(tree.m_buttonImages.ImageWidth(), c.size) << c.scale;
    EXPECT_EQ(tree.m_buttonImages.Height(), c.size) << c.scale;
    EXPECT_EQ(tree.m_buttonImages.ImageCount(), 2) << c.scale;
  }
  g_dDpiScale = old;
}

QImage Grab(QWidget& widget) { return widget.grab().toImage(); }

TEST_F(ProjectTree, LongTextsEndWithinTheFirstColumn) {
  m_ctrl->GetHeaderCtrl().resizeSection(0, 150);
  const PROJECT p = AddProject(QString(60, QLatin1Char('W')), 7);
  const QImage image = Grab(*Tree().viewport());
  const QRect row = Tree().GetItemRect(p.node);
  // Nothing but background right of the first column's grid line.
  const QRgb base = Tree().palette().color(QPalette::Active, QPalette::Base).rgb();
  // The column ends at 150. Starting at 152 leaves out the grid line, so a differing pixel here
  // means that the text or its row ran past the column.
  for (int x = 152; x < image.width(); ++x) {
    EXPECT_EQ(image.pixel(x, row.center().y()), base) << x;
  }
}

TEST_F(ProjectTree, DisabledTreeIsGreyAndSelectionFollowsTheFocus) {
  const PROJECT p = AddProject("Lift A", 7);
  Tree().SelectItem(p.acceleration);
  const QRect label = Tree().GetLabelRect(p.acceleration);
  // Twenty pixels past the end of the text, so that the colour read is the row's fill and not part
  // of a letter. It also shows that the selection covers more than the label.
  const QPoint inside(label.right() + 20, label.top() + 2);  // full row: right of the text
  const QPalette& palette = Tree().palette();

  Tree().setFocus();
  QApplication::processEvents();
  // Whether a window gets the focus depends on the platform the test runs on, so the focused
  // colour is checked just when it did. The unfocused colour below is checked in either case.
  if (Tree().hasFocus()) {
    EXPECT_EQ(Grab(*Tree().viewport()).pixel(inside), palette.color(QPalette::Active, QPalette::Highlight).rgb());
  }
  Tree().clearFocus();
  QApplication::processEvents();
  EXPECT_EQ(Grab(*Tree().viewport()).pixel(inside), palette.color(QPalette::Active, QPalette::Window).rgb());

  m_ctrl->setEnabled(false);
  const QImage disabled = Grab(*Tree().viewport());
  // The corner pixel lies below the rows and shows the background of the disabled tree; the
  // selected row has a darker colour of its own. The colours come from the Active group although
  // the widget is disabled.
  EXPECT_EQ(disabled.pixel(disabled.width() - 2, disabled.height() - 2), palette.color(QPalette::Active, QPalette::Button).rgb());
  EXPECT_EQ(disabled.pixel(inside), palette.color(QPalette::Active, QPalette::Dark).rgb());
}

TEST_F(ProjectTree, ExpandButtonsAreDrawnForNodesWithChildren) {
  const PROJECT p = AddProject("Lift A", 7);
  const QImage image = Grab(*Tree().viewport());
  const QRect row = Tree().GetItemRect(p.node);
  // The button sits in the root column, centred on the row: its frame is not background.
  const QRgb base = Tree().palette().color(QPalette::Active, QPalette::Base).rgb();
  int drawn = 0;
  for (int y = row.top(); y <= row.bottom(); ++y) {
    // Looks just at the indentation strip of the root level, so the icon and the text to its right
    // cannot add to the count.
    for (int x = row.left(); x < row.left() + Tree().indentation(); ++x) {
      if (image.pixel(x, y) != base) ++drawn;
    }
  }
  // The frame of a 9-pixel button alone is 32 pixels.
  EXPECT_GE(drawn, 32);
}


// --- Moving a measurement to another project by drag and drop ------------------------------------

class ProjectTreeDrag : public ProjectTree {
protected:
  // Presses on `from`, moves to `to` with the button held and releases there.
  void Drag(HTREEITEM from, HTREEITEM to) {
    // Opens the ancestors of both nodes first, because the points to press and release at are
    // taken from their labels.
    for (HTREEITEM node : {from, to}) {
      for (HTREEITEM up = Tree().GetParentItem(node); up; up = Tree().GetParentItem(up)) Tree().Expand(up, true);
    }
    // Has to come before the points are worked out: scrolling afterwards would move the rows away
    // from under them.
    Tree().EnsureVisible(from);
    QWidget* viewport = Tree().viewport();
    const QPoint start = LabelPoint(from);
    const QPoint end = LabelPoint(to);
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    // A short move near the press comes before the jump to the target, so the drag can begin on
    // the source node before the pointer is over another one.
    for (const QPoint& p : {start + QPoint(0, 3), end}) {
      // For a move no button has changed, hence NoButton, while the second value says that the
      // left one is still held.
      QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
      QCoreApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
  }
  QStringList Files(int DataID, const QString& folder) const {
    return QDir(ProjectFile(DataID, folder)).entryList(QDir::Files, QDir::Name);
  }
  // Collects the handles into a vector of its own, so a caller can go through them without
  // depending on sibling links that may change.
  std::vector<HTREEITEM> Children(HTREEITEM node) {
    std::vector<HTREEITEM> nodes;
    for (HTREEITEM c = Tree().GetChildItem(node); c; c = Tree().GetNextSiblingItem(c)) nodes.push_back(c);
    return nodes;
  }
};

TEST_F(ProjectTreeDrag, AMeasurementMovesIntoTheTargetKindFolderWithNumberedNamesOnAClash) {
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);
  // Project B holds a file of the same name already.
  CopyWeightFile(8, "0000002B.TML");
  // The first pass meets 0000002B and becomes _01. The second meets both of them and becomes _02.
  // The source can have the same name each time because the pass before has moved it away.
  for (const char* expected : {"0000002B_01", "0000002B_02"}) {
    const QString file = CopyWeightFile(7, "0000002B.TML");
    ASSERT_TRUE(QFile::copy(file, ProjectFile(7, "Load/SINGLE/0000002B.SNC")));
    const HTREEITEM node = Tree().AddMeasurementItem(a.single, file, 3, nullptr, 0, true);
    ASSERT_NE(node, 0u);
    m_boxes.clear();
    // Dropped on any node of the other project: here its acceleration folder.
    Drag(node, b.acceleration);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, "Shall the measurement really be moved?");
    EXPECT_EQ(m_boxes[0].nType, MB_YESNOCANCEL | MB_ICONQUESTION);
    // The old handle is dead after the move; the target project gets a new node, which is looked
    // up below by the path of its file.
    EXPECT_EQ(Tree().GetMeasListItem(node), PROJECTMEASLISTITEM{});
    EXPECT_FALSE(QFile::exists(file));
    const QString moved = ProjectFile(8, QStringLiteral("Load/SINGLE/%1.TML").arg(expected));
    EXPECT_TRUE(QFile::exists(moved));
    EXPECT_TRUE(QFile::exists(ProjectFile(8, QStringLiteral("Load/SINGLE/%1.SNC").arg(expected))));
    // The node now sits under the target's folder of the same kind.
    bool found = false;
    // The drop was on the acceleration folder, yet the node has to be under the weight folder: the
    // kind of the measurement picks the folder, the drop just picks the project.
    for (HTREEITEM c : Children(b.single)) found |= Tree().GetMeasListItem(c).path == moved;
    EXPECT_TRUE(found) << expected;
  }
  EXPECT_TRUE(Files(7, "Load/SINGLE").isEmpty());
  // The file that was there first keeps its name, and recording and sync file always share a
  // number.
  EXPECT_EQ(Files(8, "Load/SINGLE"), (QStringList{"0000002B.TML", "0000002B_01.SNC", "0000002B_01.TML",
                                                  "0000002B_02.SNC", "0000002B_02.TML"}));
  EXPECT_TRUE(Children(a.single).empty());
}

TEST_F(ProjectTreeDrag, DropsInsideTheProjectOrAnsweredNoChangeNothing) {
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);
  // The target folder exists, so a move could succeed if it were started. That leaves the answers
  // as the reason why nothing changes.
  QDir().mkpath(ProjectFile(8, "Load/SINGLE"));
  const QString file = CopyWeightFile(7, "00000001.TML");
  const HTREEITEM node = Tree().AddMeasurementItem(a.single, file, 3, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  // Its own project: no question.
  for (HTREEITEM target : {a.node, a.acceleration, a.single}) Drag(node, target);
  EXPECT_TRUE(m_boxes.empty());
  for (int answer : {IDNO, IDCANCEL}) {
    m_answer = answer;
    Drag(node, b.single);
  }
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(Tree().GetMeasListItem(node).path, file);
  EXPECT_TRUE(Children(b.single).empty());
  // Folder and project nodes cannot be dragged.
  m_answer = IDYES;
  Drag(a.single, b.single);
  Drag(a.node, b.node);
  // Still the two boxes from before: dragging a folder or a project does not even lead to the
  // question, although Yes would now be the answer.
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(Tree().GetParentItem(a.single), a.load);
}

TEST_F(ProjectTreeDrag, AFailedMoveLeavesTheTreeAndShowsTheError) {
  // Gives the error text its two placeholders here, so that the file name the test looks for has a
  // place in the message.
  SetUiText(1108, QStringLiteral("The measurement could not be moved:\n%1\n%2"));
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);  // no folder on disk
  HTREEITEM escalators = Tree().InsertItem("Escalator", 1, 1);
  Tree().SetItemData(escalators, kProjectFlag + 9);
  QDir().mkpath(ProjectFile(9, "Escalators"));
  const QString file = CopyWeightFile(7, "00000001.TML");
  const HTREEITEM node = Tree().AddMeasurementItem(a.single, file, 3, nullptr, 0, true);
  ASSERT_NE(node, 0u);
  // Two ways to fail: project 8 has no folder on disk at all, and project 9 has one, but with
  // Escalators in place of Load.
  for (HTREEITEM target : {b.single, escalators}) {
    m_boxes.clear();
    Drag(node, target);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].nType, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(m_boxes[1].strText.contains("00000001.TML"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(Tree().GetMeasListItem(node).path, file);
    EXPECT_EQ(Tree().GetParentItem(node), a.single);
  }
  EXPECT_TRUE(Children(b.single).empty());
  // A failed move must not leave new folders behind in either target.
  EXPECT_FALSE(QFileInfo::exists(ProjectFile(8, "Load")));
  EXPECT_FALSE(QFileInfo::exists(ProjectFile(9, "Load")));

  // The file went away behind the tree's back: the move fails, the node stays.
  const PROJECT c = AddProject("Lift C", 10);
  // This time the target folder is there, which leaves the missing source file as the cause of the
  // failure.
  QDir().mkpath(ProjectFile(10, "Load/SINGLE"));
  ASSERT_TRUE(QFile::remove(file));
  m_boxes.clear();
  Drag(node, c.single);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(m_boxes[1].strText.contains("00000001.TML"));
  EXPECT_EQ(Tree().GetParentItem(node), a.single);
  EXPECT_TRUE(Children(c.single).empty());
  // Nothing half moved may remain in the target, neither the recording nor a file made to reserve
  // its name.
  EXPECT_TRUE(QDir(ProjectFile(10, "Load/SINGLE")).isEmpty());
}

TEST_F(ProjectTreeDrag, TheDateGroupDeleteRemovesOnlyDownloadedWearMonitorFiles) {
  const PROJECT p = AddProject("Lift A", 7);
  QDir().mkpath(ProjectFile(7, "OSTREL"));
  // Recorded 2024-06-15 12:30:00 (UTC).
  const QString downloaded = ProjectFile(7, "OSTREL/1718454600.TC2");
  ASSERT_TRUE(QFile::copy(qEnvironmentVariable("QUILLON_TEST_DATA") + "/tml/wearmon/QV_310.TML", downloaded));
  const HTREEITEM file = Tree().AddMeasurementItem(p.ostrel, downloaded, 17, nullptr, 0, true);
  // 1718450000 is 11:13:20 on June 15, 2024, the same day as the file, so both rows get into one
  // group. The check below makes sure of it.
  const HTREEITEM cloud = Tree().AddMeasurementItem(p.ostrel, "1718450000.TGZ", 19, nullptr, 10, true);
  ASSERT_TRUE(file && cloud);
  const HTREEITEM group = Tree().GetParentItem(file);
  ASSERT_EQ(Tree().GetParentItem(cloud), group);
  m_answer = IDNO;
  // Run with No first, so the same group can be used again for Yes. The deletion after that takes
  // the file and its node but leaves the cloud entry in place.
  Tree().RunMenuCommand(TREECMD::DeleteDayGroup, group);
  EXPECT_TRUE(QFile::exists(downloaded));
  m_answer = IDYES;
  Tree().RunMenuCommand(TREECMD::DeleteDayGroup, group);
  EXPECT_FALSE(QFile::exists(downloaded));
  EXPECT_EQ(Tree().GetMeasListItem(file), PROJECTMEASLISTITEM{});
  EXPECT_EQ(Tree().GetMeasListItem(cloud).hItem, cloud);
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[1].nType, MB_YESNOCANCEL | MB_ICONQUESTION);
}

}  // namespace

// ---- measurements dragged from a device page

TEST_F(ProjectTree, DeviceMeasurementsAreTakenOnANodeWhichBecomesTheSelection) {
  const PROJECT a = AddProject("Lift A", 7);
  const PROJECT b = AddProject("Lift B", 8);
  // Starts with the selection in project A, so a refused drop shows as an unchanged selection and
  // an accepted one as a change to B.
  Tree().SelectItem(a.node);
  QWidget* viewport = Tree().viewport();
  // Enter, move and drop at `point`; whether the move and the drop were taken.
  auto play = [&](const QMimeData& data, const QPoint& point) {
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    // The drop is sent even when the move was refused, which Qt would not do in a real drag. That
    // way the drop's own check is tested apart from the move's.
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    return std::make_pair(move.isAccepted(), drop.isAccepted());
  };

  // Another program's data is refused, also on a node.
  QMimeData text;
  text.setText("0000002B.TML");
  EXPECT_EQ(play(text, LabelPoint(b.single)), std::make_pair(false, false));
  EXPECT_EQ(Tree().GetSelectedItem(), a.node);

  // Below the last node: refused, nothing recorded.
  const CDeviceMeasurementMimeData outside;
  const QPoint empty(5, viewport->height() - 3);
  // Makes sure that the point three pixels above the bottom edge really is below the last node;
  // otherwise the refusal would be tested on a row.
  ASSERT_EQ(Tree().HitTest(empty), 0u);
  EXPECT_EQ(play(outside, empty), std::make_pair(false, false));
  EXPECT_EQ(outside.DropTree(), nullptr);

  // On a folder node of project B: taken, selected, and named in the drop's data.
  const CDeviceMeasurementMimeData dropped;
  EXPECT_EQ(play(dropped, LabelPoint(b.single)), std::make_pair(true, true));
  // Tree and node are written into the dragged data so that the source of the drag can read them
  // after the drop. Drop events hand over const data, so this has to work on a const object.
  EXPECT_EQ(dropped.DropTree(), &Tree());
  EXPECT_EQ(dropped.DropNode(), b.single);
  EXPECT_EQ(Tree().GetSelectedItem(), b.single);
  EXPECT_EQ(Tree().GetSelectedProjectID(), 8);
  EXPECT_TRUE(m_boxes.empty());  // the tree moves nothing itself
}
