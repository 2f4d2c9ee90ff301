// The tree loader: projects read by name into batches of nodes on a worker, the folders it
// makes, the folder scans, stopping, database failures; the project folder layout.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "ProjectDbFixture.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "platform/COleDateTime.h"
#include "platform/MessageMap.h"
#include "projects/CMeasurementScanTree.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTreeBatch.h"
#include "projects/CProjectTreeLoader.h"
#include "projects/ProjectFolders.h"
#include "support/TestFifo.h"
#include "support/WaitUntil.h"
#include "tml/CTMLFileSound.h"

namespace {
// Message number the receiver's map listens for. It has to be the number the loader posts under,
// or OnEnable is not reached and the counts of posts in the tests come out as zero.
constexpr unsigned kEnableControls = 0x800C;
// Joined by OR with the DataID in a project's item data: DataID 3 gives 0x0F000003.
constexpr std::uint32_t kProjectFlag = 0x0F000000;

// Records what the loader posts.
class CReceiver : public QObject {
public:
  // One message as it arrived. The tests see lParam 0 for the start of a load and 1 for its end;
  // failure is empty both for an empty text and for a message without one.
  struct POSTED {
    WPARAM wParam;
    LPARAM lParam;
    QString failure;
  };
  LRESULT OnEnable(PROGRAMMESSAGE& msg) {
    // The pointer is null when the message carries no QString, so it is tested before it is read.
    const QString* failure = msg.Payload<QString>();
    m_posted.push_back({msg.wParam, msg.lParam, failure ? *failure : QString()});
    return 0;
  }
  std::vector<POSTED> Take() {
    // Nothing runs an event loop in these tests, so messages posted to this object wait in Qt's
    // queue until they are delivered here. Reading m_posted without this call would miss them.
    QCoreApplication::sendPostedEvents(this);
    // Leaves the list empty, so that the next Take returns just what was posted since this one.
    return std::exchange(m_posted, {});
  }
  std::vector<POSTED> m_posted;
  CMessageMap m_map{this, {{kEnableControls, &CReceiver::OnEnable}}};
};

// A tree in memory that batches are replayed into; measurements are listed by caption.
struct REPLAYNODE {
  // 0 means no parent. Node ids start at 1, so 0 is free to mean "none" here, "not made" on
  // insertion and "not found" in a search.
  IProjectTree::Node parent = 0;
  QString text;
  int value = 0;  // installation type, kind
  // For a kind folder this is the kind again; for a project it stays 0 until SetNodeData is
  // called.
  std::uint32_t data = 0;
  // Measurements carry the kind of their folder in value too, so this flag is what tells the two
  // apart in FindChild.
  bool measurement = false;
  std::vector<IProjectTree::Node> children;
};

// Nodes live in a map by id and hold the ids of their children. Access goes through at(), which
// throws for an unknown id, so an operation on a node that was never made fails the test instead
// of passing unnoticed.
class CReplayTree final : public IProjectTreeReplay {
public:
  Node InsertProjectNode(const QString& text, int installationType) override {
    // Plays a tree control that refuses the insertion: 0 is returned and no root is added.
    if (m_failProjects.count(text)) return 0;
    const Node node = Make({0, text, installationType, 0, false, {}});
    m_roots.push_back(node);
    return node;
  }
  // Unlinks the children but leaves their entries in m_nodes. Walks from a parent no longer meet
  // them, while the size of the map does not shrink.
  void DeleteChildNodes(Node node) override { m_nodes.at(node).children.clear(); }
  void SetNodeData(Node node, std::uint32_t data) override { m_nodes.at(node).data = data; }
  Node InsertKindFolderNode(Node parent, const QString& text, int kind) override {
    // The kind is stored twice: as value, which FindChild compares, and as the item data.
    return Child(parent, {parent, text, kind, static_cast<std::uint32_t>(kind), false, {}});
  }
  Node AddMeasurement(Node parent, const QString& path, int kind) override {
    // The text is the full path, so the folder scan tests compare paths where the loader tests
    // compare captions.
    REPLAYNODE n{parent, path, kind, 0, false, {}};
    n.measurement = true;
    return Child(parent, n);
  }
  Node AddReadMeasurement(Node parent, const MEASITEMREAD& read, int kind) override {
    REPLAYNODE n{parent, read.caption, kind, 0, false, {}};
    n.measurement = true;
    return Child(parent, n);
  }
  void BeginProject() override { ++m_projectsBegun; }

  QStringList RootTexts() const {
    QStringList texts;
    // Roots stand in the order of insertion, so comparing this list also checks the sorting by
    // name.
    for (const Node root : m_roots) texts << m_nodes.at(root).text;
    return texts;
  }
  QStringList ChildTexts(Node node) const {
    QStringList texts;
    for (const Node child : m_nodes.at(node).children) texts << m_nodes.at(child).text;
    return texts;
  }
  // Every node below node, depth first, as "text" lines indented by depth.
  int Count(Node node) const {
    // Starts at one for the node itself: a project with 15 folders below it counts 16.
    int count = 1;
    for (const Node child : m_nodes.at(node).children) count += Count(child);
    return count;
  }
  // Searches depth first and returns the first folder of that kind, or 0. It has to descend, since
  // some kind folders hang below other folders and not directly below the project.
  Node FindChild(Node node, int kind) const {
    for (const Node child : m_nodes.at(node).children) {
      if (m_nodes.at(child).value == kind && !m_nodes.at(child).measurement) return child;
      if (const Node found = FindChild(child, kind)) return found;
    }
    return 0;
  }

  std::map<Node, REPLAYNODE> m_nodes;
  std::vector<Node> m_roots;
  // Project names whose insertion is to fail.
  std::set<QString> m_failProjects;
  int m_projectsBegun = 0;

private:
  Node Make(REPLAYNODE node) {
    m_nodes.emplace(m_next, std::move(node));
    // Ids are handed out in rising order and not used again, even after DeleteChildNodes.
    return m_next++;
  }
  Node Child(Node parent, REPLAYNODE node) {
    const Node made = Make(std::move(node));
    // The parent is looked up after the insertion, and an unknown one, 0 included, throws here.
    m_nodes.at(parent).children.push_back(made);
    return made;
  }
  Node m_next = 1;
};

void WriteFile(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A failed ASSERT in a helper leaves just the helper. The test is marked as failed but goes on
  // in its caller.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Writes a sound recording that the loader can read. Version, date and the empty measurement are
// the same for all files; the id alone differs, which is why the tests compare the end of the
// caption.
void WriteSoundFile(const QString& path, const QString& id) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  CTMLFileSound sound;
  ASSERT_TRUE(sound.m_Version.SetVersion(1.0f));
  ASSERT_TRUE(sound.m_DateTime.SetDateTime(COleDateTime(2024, 2, 29, 8, 0, 5)));
  ASSERT_TRUE(sound.m_ID.SetID(id.toStdString().c_str()));
  ASSERT_TRUE(sound.m_Measurement.SetPayload("", 0));
  sound.m_Measurement.Decode();
  ASSERT_TRUE(sound.Save(path));
}

class TreeLoader : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    // Texts from the UI table then read as "#" and their number, such as "#151", so the
    // expectations do not depend on a language.
    FillUiTextsWithIds();
    m_savedRoot = g_strDataRoot;
    // The data root is a global, so it is pointed at this test's own folder; TearDown puts the
    // saved value back for the tests that follow.
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(QDir(m_root.path()).mkdir("Projects"));
  }
  void TearDown() override { g_strDataRoot = m_savedRoot; }

  // The name is a QVariant so that a NULL can be stored. DataDir is built from the DataID (7 gives
  // projdt7) and must agree with ProjectPath.
  void AddProject(int DataID, const QVariant& name, int type, int deleted = 0) {
    ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht) "
                     "VALUES (?, ?, ?, ?, 0, ?)",
                     {DataID, name, QStringLiteral("projdt%1").arg(DataID), type, deleted}));
  }
  QString ProjectPath(int DataID) const { return m_root.filePath(QStringLiteral("Projects/projdt%1").arg(DataID)); }

  // Runs the load on this thread and replays every batch.
  QString Load() {
    // Run does the whole load before it returns; its batches stay in the loader until TakeBatches
    // fetches them.
    const QString failure = m_loader.Run();
    for (auto& batch : m_loader.TakeBatches()) {
      // A new list for each batch: it holds the tree nodes made from this batch's operations, to
      // which later operations of the same batch refer.
      std::vector<IProjectTree::Node> nodes;
      ReplayBatch(*batch, m_tree, nodes);
      ++m_batches;
    }
    return failure;
  }

  CProjectDatabase m_db{Settings()};
  QTemporaryDir m_root;
  QString m_savedRoot;
  CReceiver m_receiver;
  // Declared after the database and the receiver it is given, so it is built after them and
  // destroyed before them.
  CProjectTreeLoader m_loader{m_db, &m_receiver};
  CReplayTree m_tree;
  int m_batches = 0;
};

// Five rows, of which DataID 4 is deleted. By name the rest come as unnamed (3), Alpha (2), Mid
// (5), Zeta (1), so neither the order of insertion nor that of the ids would pass.
TEST_F(TreeLoader, UndeletedProjectsComeByNameWithUnnamedForAnEmptyName) {
  AddProject(1, "Zeta", 0);
  AddProject(2, "Alpha", 1);
  AddProject(3, QVariant(QMetaType::fromType<QString>()), 0);  // NULL name
  AddProject(4, "Beta", 0, 1);                                 // deleted
  AddProject(5, "Mid", 2);
  EXPECT_TRUE(Load().isEmpty());
  EXPECT_EQ(m_tree.RootTexts(), QStringList({"#151", "Alpha", "Mid", "Zeta"}));
  EXPECT_EQ(m_tree.m_projectsBegun, 4);
  const std::vector<CReceiver::POSTED> posted = m_receiver.Take();
  // A load that runs to its end posts twice, once at the start and once at the end.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].lParam, 0);
  EXPECT_EQ(posted[1].lParam, 1);
  EXPECT_TRUE(posted[1].failure.isEmpty());
  EXPECT_TRUE(m_loader.IsFinished());

  // Item data, icons by type; only a lift gets kind folders.
  const auto& nodes = m_tree.m_nodes;
  const IProjectTree::Node unnamed = m_tree.m_roots[0], alpha = m_tree.m_roots[1], mid = m_tree.m_roots[2],
                           zeta = m_tree.m_roots[3];
  EXPECT_EQ(nodes.at(unnamed).data, kProjectFlag | 3u);
  EXPECT_EQ(nodes.at(alpha).data, kProjectFlag | 2u);
  EXPECT_EQ(nodes.at(alpha).value, 1);
  EXPECT_EQ(nodes.at(mid).value, 2);
  EXPECT_TRUE(nodes.at(alpha).children.empty());
  EXPECT_TRUE(nodes.at(mid).children.empty());
  // Nine of the 15 folders hang directly below the project, as the next check lists them; the
  // other six lie deeper.
  EXPECT_EQ(m_tree.Count(zeta), 16);  // the project and its 15 kind folders
  EXPECT_EQ(m_tree.ChildTexts(zeta), QStringList({"#145", "#278", "#380", "#385", "#451", "BRKForce", "#397", "Ostrel",
                                                  "Fenwyn"}));
  // The row is not changed.
  EXPECT_TRUE(Value("SELECT Name FROM Projekte WHERE DataID = 3").isNull());
}

TEST_F(TreeLoader, EveryProjectGetsItsSixteenFolders) {
  AddProject(7, "Lift", 0);
  // An escalator gets no kind folders in the tree, but the same folders on disk as a lift.
  AddProject(8, "Escalator", 1);
  ASSERT_TRUE(Load().isEmpty());
  const QStringList folders = {"Load",   "Load/SINGLE", "Load/BALANCE", "Load/TRACTION", "Load/COMBPLAT",
                               "Load/ADJUST", "Load/MEAS", "ACC",    "ACC/VR3",   "Sound",
                               "NADR",   "YX",          "Escalators",   "OSTREL",        "Fenwyn"};
  for (int DataID : {7, 8}) {
    for (const QString& folder : folders)
      EXPECT_TRUE(QFileInfo(ProjectPath(DataID) + "/" + folder).isDir()) << DataID << " " << folder.toStdString();
    // BRKForce has a node in the tree and Buffer has a path in ProjectKindFolder, yet loading
    // makes a folder for neither.
    EXPECT_FALSE(QFileInfo::exists(ProjectPath(DataID) + "/BRKForce"));
    EXPECT_FALSE(QFileInfo::exists(ProjectPath(DataID) + "/Buffer"));
  }
}

TEST_F(TreeLoader, MeasurementsAreReadOnTheWorkerAndMatchedWithoutRegardToCase) {
  AddProject(1, "Lift", 0);
  WriteSoundFile(ProjectPath(1) + "/Sound/00000001.TML", "UPPER");
  WriteSoundFile(ProjectPath(1) + "/Sound/00000002.tml", "lower");
  WriteFile(ProjectPath(1) + "/Sound/00000003.tml", "not a sound file");
  // A readable recording under a foreign extension: the name decides first, so it is left out
  // although its content would do.
  WriteSoundFile(ProjectPath(1) + "/Sound/00000004.txt", "other pattern");
  ASSERT_TRUE(Load().isEmpty());
  // 8 is the kind of the Sound folder, as the layout test at the end shows.
  const IProjectTree::Node sound = m_tree.FindChild(m_tree.m_roots.at(0), 8);
  ASSERT_NE(sound, 0u);
  const QStringList captions = m_tree.ChildTexts(sound);
  // Of the four files, the third fails on its content and the fourth on its name.
  ASSERT_EQ(captions.size(), 2);
  EXPECT_TRUE(captions[0].endsWith("ID: UPPER")) << captions[0].toStdString();
  EXPECT_TRUE(captions[1].endsWith("ID: lower")) << captions[1].toStdString();
}

TEST_F(TreeLoader, ProjectsComeInSeveralBatches) {
  // Padded to two digits so that the order by text is the order by number; without it P10 would
  // come before P2.
  for (int id = 1; id <= 20; ++id) AddProject(id, QStringLiteral("P%1").arg(id, 2, 10, QChar('0')), 0);
  ASSERT_TRUE(Load().isEmpty());
  EXPECT_EQ(m_tree.m_roots.size(), 20u);
  EXPECT_GE(m_batches, 3);  // at most eight projects per batch
  EXPECT_EQ(m_tree.RootTexts().first(), "P01");
  EXPECT_EQ(m_tree.RootTexts().last(), "P20");
}

TEST_F(TreeLoader, AStoppedLoadEndsBeforeTheNextRowAndPostsNoEnd) {
  AddProject(1, "A", 0);
  AddProject(2, "B", 0);
  // The stop is set before the load begins and Run does not clear it, so the load meets it before
  // the first row.
  m_loader.Stop();
  EXPECT_TRUE(Load().isEmpty());
  EXPECT_TRUE(m_tree.m_roots.empty());
  const std::vector<CReceiver::POSTED> posted = m_receiver.Take();
  // Just the start is posted. Whoever stops a load must ask IsFinished, since no message tells of
  // the end.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].lParam, 0);
  EXPECT_TRUE(m_loader.IsFinished());
}

TEST_F(TreeLoader, AThreadedLoadFinishesAndCanBeStoppedAtOnce) {
  for (int id = 1; id <= 30; ++id) AddProject(id, QStringLiteral("P%1").arg(id), 0);
  m_loader.Start();
  // Batches are taken after Join, when the worker can add no more.
  m_loader.Join();
  EXPECT_TRUE(m_loader.IsFinished());
  int projects = 0;
  for (auto& batch : m_loader.TakeBatches()) projects += batch->ProjectCount();
  EXPECT_EQ(projects, 30);

  // The same loader is started a second time. How many projects it gets through before the stop
  // depends on timing, so they are not counted.
  m_loader.Start();
  m_loader.Stop();
  m_loader.Join();
  EXPECT_TRUE(m_loader.IsFinished());
}

// A close that was refused takes its stop back: a load that has not acted on the stop goes on
// (also one that has ended on its own); one that has must be started anew.
TEST_F(TreeLoader, AStopIsTakenBackUnlessTheLoadHasActedOnIt) {
  AddProject(1, "A", 0);
  AddProject(2, "B", 0);
  m_loader.Stop();
  // No load has met the stop yet, so it can be withdrawn and the load below runs whole.
  EXPECT_TRUE(m_loader.Resume());
  EXPECT_TRUE(Load().isEmpty());
  EXPECT_EQ(m_tree.RootTexts(), QStringList({"A", "B"}));
  EXPECT_EQ(m_receiver.Take().size(), 2u) << "the load posted its end";
  m_loader.Stop();
  EXPECT_TRUE(m_loader.Resume()) << "a load that has ended on its own";

  m_loader.Stop();
  // The replay tree still holds A and B from the first load, so a count of two means that this one
  // added none.
  Load();
  EXPECT_EQ(m_tree.RootTexts().size(), 2) << "the stopped load added nothing";
  EXPECT_FALSE(m_loader.Resume());
}

// A close refused at once takes its stop back while the load runs on its thread: whichever of
// the two comes first, a load that goes on (Resume true) ends whole and says so, and one that
// acted on the stop (Resume false, to be started anew) ends without its last rows and says
// nothing.
TEST_F(TreeLoader, AStopTakenBackWhileTheThreadLoadsLeavesTheLoadWholeOrStopped) {
  constexpr int kProjects = 60;
  for (int id = 1; id <= kProjects; ++id) AddProject(id, QStringLiteral("P%1").arg(id), 0);
  m_loader.Start();
  bool goesOn = true;
  // Sets and withdraws the stop until the load acts on one, which makes Resume false, or ends on
  // its own. Either outcome is valid, and the checks below branch on goesOn.
  while (goesOn && !m_loader.IsFinished()) {
    m_loader.Stop();
    goesOn = m_loader.Resume();
  }
  m_loader.Join();
  int projects = 0;
  for (auto& batch : m_loader.TakeBatches()) projects += batch->ProjectCount();
  const std::vector<CReceiver::POSTED> posted = m_receiver.Take();
  // The start is posted in both outcomes, so back() below has an element.
  ASSERT_FALSE(posted.empty());
  if (goesOn) {
    EXPECT_EQ(projects, kProjects);
    EXPECT_EQ(posted.back().lParam, 1);
  } else {
    EXPECT_LT(projects, kProjects);
    EXPECT_EQ(posted.size(), 1u) << "a stopped load posts no end";
  }
}

// The program ends without waiting for a load that hangs on the database: once abandoned, the
// load touches neither the owner's database object nor the receiver, both gone at once (the
// sanitizers catch any use). Here the database is locked by another connection, so that the
// load waits in its query and fails once its owner has gone.
TEST_F(TreeLoader, AnAbandonedLoadTouchesNothingOfItsOwner) {
  AddProject(1, "A", 0);
  PROJECTDBSETTINGS settings = Settings();
  // The locked query gives up after 200 milliseconds, which bounds how long the test waits.
  settings.connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");
  // Taken after the row is stored and held until the load has ended, so the load ends by its
  // timeout and not by getting the lock.
  ASSERT_TRUE(Exec("BEGIN EXCLUSIVE"));
  // Held by pointers so that the database and the receiver can be destroyed while the loader lives
  // on to be asked whether it has finished.
  auto db = std::make_unique<CProjectDatabase>(settings);
  auto receiver = std::make_unique<CReceiver>();
  auto loader = std::make_unique<CProjectTreeLoader>(*db, receiver.get());
  loader->Start();
  loader->Stop();
  // Must come before the two objects are destroyed; from here on the load may not use them.
  loader->Abandon();
  db.reset();
  receiver.reset();
  EXPECT_TRUE(testsupport::WaitUntilWithoutEvents([&] { return loader->IsFinished(); }));
  loader->Join();
  EXPECT_TRUE(Exec("COMMIT"));
}

// A FIFO among the recordings is left out as any file that cannot be read is: the load never
// waits on it, ends, and enables the page.
TEST_F(TreeLoader, AFifoAmongTheRecordingsIsLeftOutWithoutBeingWaitedOn) {
  AddProject(1, "Lift", 0);
  AddProject(2, "Next", 0);
  // The folders have to exist before the FIFOs can be made in them; WriteSoundFile makes its own.
  ASSERT_TRUE(QDir().mkpath(ProjectPath(1) + "/ACC/VR3"));
  ASSERT_TRUE(QDir().mkpath(ProjectPath(1) + "/Load/MEAS"));
  WriteSoundFile(ProjectPath(1) + "/Sound/00000001.TML", "HEARD");
  // Both FIFOs have names that fit the pattern for recordings, so the loader does come upon them.
  const testsupport::CTestFifo ride(ProjectPath(1) + "/ACC/VR3/00000009.TML");
  const testsupport::CTestFifo load(ProjectPath(1) + "/Load/MEAS/00000002.TML");
  ASSERT_TRUE(ride.IsMade() && load.IsMade());

  // Runs on its own thread, which leaves this one free to watch the FIFOs. Load() would run on
  // this thread.
  m_loader.Start();
  EXPECT_TRUE(testsupport::UntilWithoutWaitingOn({&ride, &load}, [&] { return m_loader.IsFinished(); }));
  m_loader.Join();
  for (auto& batch : m_loader.TakeBatches()) {
    std::vector<IProjectTree::Node> nodes;
    ReplayBatch(*batch, m_tree, nodes);
  }
  EXPECT_EQ(m_tree.RootTexts(), QStringList({"Lift", "Next"}));
  const IProjectTree::Node lift = m_tree.m_roots.at(0);
  // Kind 7 is ACC/VR3 and kind 6 is Load/MEAS, the folders holding the FIFOs: the folder nodes are
  // there, but empty.
  EXPECT_TRUE(m_tree.ChildTexts(m_tree.FindChild(lift, 7)).isEmpty());
  EXPECT_TRUE(m_tree.ChildTexts(m_tree.FindChild(lift, 6)).isEmpty());
  ASSERT_EQ(m_tree.ChildTexts(m_tree.FindChild(lift, 8)).size(), 1);
  EXPECT_TRUE(m_tree.ChildTexts(m_tree.FindChild(lift, 8))[0].endsWith("ID: HEARD"));
  const std::vector<CReceiver::POSTED> posted = m_receiver.Take();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].lParam, 1);
  EXPECT_TRUE(posted[1].failure.isEmpty());
}

TEST_F(TreeLoader, ADatabaseFailureEndsTheLoadWithAMessage) {
  // The table cannot be read: the load ends, the page is enabled again and told why.
  ASSERT_TRUE(Exec("DROP TABLE Projekte"));
  const QString failure = Load();
  EXPECT_FALSE(failure.isEmpty());
  const std::vector<CReceiver::POSTED> posted = m_receiver.Take();
  // Unlike a stopped load, a failed one does post its end, and the message carries the same text
  // that Run returns.
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].lParam, 1);
  EXPECT_EQ(posted[1].failure, failure);

  // No connection at all.
  PROJECTDBSETTINGS settings = Settings();
  // SQLite creates a missing file but not a missing folder, so this connection cannot be opened.
  settings.databaseName = m_root.filePath("missing/folder/db.sqlite");
  CProjectDatabase missing(settings);
  CProjectTreeLoader loader(missing, &m_receiver);
  EXPECT_FALSE(loader.Run().isEmpty());
  // The earlier Take emptied the receiver, so the last message is from the second loader.
  EXPECT_EQ(m_receiver.Take().back().lParam, 1);
}

// The message names the database and the reason in the UI language, as the catalogue has it.
TEST_F(TreeLoader, AListThatCannotBeReadIsNamedWithFileAndReasonInTheUiLanguage) {
  const QLocale locale;
  // Replaces the numbered texts from SetUp with the German catalogue; the next SetUp fills in the
  // numbers again.
  ASSERT_TRUE(LoadUiTextsOfLanguage("de"));
  ASSERT_TRUE(Exec("DROP TABLE Projekte"));
  const QString failure = Load();
  // Put back before the check, so that the default locale is restored whatever the comparison
  // gives.
  QLocale::setDefault(locale);
  EXPECT_EQ(failure.toStdString(),
            QString::fromUtf8("Die Projektliste konnte nicht aus der Projektdatenbank gelesen werden:\n%1\n\n"
                              "die Projektdatenbank hat einen Fehler gemeldet (1)")
                .arg(m_file)
                .toStdString());
}

TEST_F(TreeLoader, ADataDirLeadingOutsideTheProjectsFolderGetsNoFolders) {
  // Inserted directly, since AddProject builds DataDir itself. From Projects, "../outside" leads
  // to a folder beside it in the data root.
  ASSERT_TRUE(Exec("INSERT INTO Projekte (DataID, Name, DataDir, Installation_Type, Elevator_Type, bGeloescht) "
                   "VALUES (1, 'Odd', '../outside', 0, 0, 0)"));
  ASSERT_TRUE(Load().isEmpty());
  // The project is still listed; just the making of folders is left out.
  EXPECT_EQ(m_tree.RootTexts(), QStringList({"Odd"}));
  EXPECT_FALSE(QFileInfo::exists(m_root.filePath("outside")));
}

// --- Folder scans ---------------------------------------------------------------------------------

class FolderScan : public ::testing::Test {
protected:
  void SetUp() override {
    FillUiTextsWithIds();
    // The scans need a parent node to hang their finds on; neither a database nor a loader is
    // involved.
    m_project = m_tree.InsertProjectNode("P", 0);
  }
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
  CReplayTree m_tree;
  IProjectTree::Node m_project = 0;
};

TEST_F(FolderScan, PatternsMatchWithoutRegardToCase) {
  // "*." means a name without a dot: set1 fits, set.1 does not. "*.tml" wants something before the
  // extension, so a bare ".tml" fails, and ".." is refused even by "*".
  struct CASE {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"a.tml", "*.tml", true},    {"A.TML", "*.tml", true},  {"a.Tml", "*.TML", true}, {"a.tmlx", "*.tml", false},
      {".tml", "*.tml", false},    {"a.yxr", "*.yxr", true},  {"set1", "*.", true},     {"set.1", "*.", false},
      {"README", "*.", true},      {"a.tml", "*", true},      {"..", "*", false},
  };
  for (const CASE& c : cases) EXPECT_EQ(NameMatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST_F(FolderScan, InspectionSetsAreEntriesWithoutADotFilesAndFoldersAlike) {
  QDir().mkpath(Path("NADR/20240101_1"));
  WriteFile(Path("NADR/PLAIN"));
  WriteFile(Path("NADR/note.txt"));
  EXPECT_TRUE(m_tree.ScanMeasurementFolder(m_project, Path("NADR"), "*.", 9));
  EXPECT_EQ(m_tree.ChildTexts(m_project), QStringList({Path("NADR/20240101_1"), Path("NADR/PLAIN")}));
  // False tells a folder that is not there from one that was read.
  EXPECT_FALSE(m_tree.ScanMeasurementFolder(m_project, Path("missing"), "*.", 9));
}

// Hidden files and folders of the user whose names look like the temporaries of the saver of
// earlier versions are listed like any other entry and stay with their content; only the
// program's own temporaries are no recordings.
TEST_F(FolderScan, OnlyTheProgramsTemporariesAreLeftOutOfTheListing) {
  WriteFile(Path("Notes/.photos.save-2026/site/lift.jpg"), "the user's photo");
  WriteFile(Path("Notes/.todo.save-42"), "the user's list");
  // This name and the next have the form of the program's own temporaries. Both are left out, the
  // file as well as the folder with a recording in it.
  WriteFile(Path("Notes/.quillon-0123abcd.tmp"), "a save's temporary");
  WriteFile(Path("Notes/.quillon-89abcdef.tmp/00000001.TML"), "a folder copy's temporary");
  WriteFile(Path("Notes/ride.TML"));
  QStringList listed;
  for (const FOLDERENTRY& entry : MatchingFolderEntries(Path("Notes"), "*")) listed << entry.name;
  EXPECT_EQ(listed, QStringList({".photos.save-2026", ".todo.save-42", "ride.TML"}));
  // The scan must give the same entries as the plain listing above.
  EXPECT_TRUE(m_tree.ScanMeasurementFolder(m_project, Path("Notes"), "*", 9));
  EXPECT_EQ(m_tree.ChildTexts(m_project),
            QStringList({Path("Notes/.photos.save-2026"), Path("Notes/.todo.save-42"), Path("Notes/ride.TML")}));
  // Reads the content back to show that listing did not clear the user's folder away.
  QFile photo(Path("Notes/.photos.save-2026/site/lift.jpg"));
  ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
  EXPECT_EQ(photo.readAll(), "the user's photo");
  EXPECT_TRUE(QFileInfo::exists(Path("Notes/.todo.save-42")));
}

TEST_F(FolderScan, EscalatorSetsGetHandrailStepsAndTheirSoundFile) {
  QDir().mkpath(Path("Escalators/0000000A/HANDRAIL"));
  // The sub-folders are spelt HANDRAIL, Steps and sound on purpose: they must be found whatever
  // their case.
  WriteFile(Path("Escalators/0000000A/HANDRAIL/1.TML"));
  WriteFile(Path("Escalators/0000000A/Steps/2.tml"));
  WriteFile(Path("Escalators/0000000A/sound/SOUND.TML"));
  QDir().mkpath(Path("Escalators/0000000B"));  // no sub-folders at all
  // Kind 12 is an escalator set. Each set gets a folder for kind 13 and one for the steps, and its
  // sound file is added as kind 15.
  EXPECT_TRUE(m_tree.ScanMeasurementFolder(m_project, Path("Escalators"), "*.", 12));
  const std::vector<IProjectTree::Node> sets = m_tree.m_nodes.at(m_project).children;
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(m_tree.ChildTexts(sets[0]),
            QStringList({"#513", "#514", Path("Escalators/0000000A/sound/SOUND.TML")}));
  const std::vector<IProjectTree::Node> a = m_tree.m_nodes.at(sets[0]).children;
  EXPECT_EQ(m_tree.m_nodes.at(a[0]).data, 13u);
  EXPECT_EQ(m_tree.ChildTexts(a[0]), QStringList({Path("Escalators/0000000A/HANDRAIL/1.TML")}));
  EXPECT_EQ(m_tree.ChildTexts(a[1]), QStringList({Path("Escalators/0000000A/Steps/2.tml")}));
  EXPECT_EQ(m_tree.m_nodes.at(a[2]).value, 15);
  // A set without sub-folders still gets its two folder nodes, but no sound entry.
  EXPECT_EQ(m_tree.ChildTexts(sets[1]), QStringList({"#513", "#514"}));
}

TEST_F(FolderScan, ReplayLeavesOutTheChildrenOfANodeThatCouldNotBeMade) {
  CProjectTreeBatch batch;
  // This is a handle within the batch, not a node of the tree; ReplayBatch turns one into the
  // other.
  const IProjectTree::Node a = batch.InsertProjectNode("A", 0);
  batch.InsertKindFolderNode(a, "under A", 3);
  const IProjectTree::Node b = batch.InsertProjectNode("B", 0);
  batch.InsertKindFolderNode(b, "under B", 3);
  CReplayTree tree;
  // Inserting A now yields 0, so "under A" must be skipped: adding it below node 0 would throw in
  // the replay tree.
  tree.m_failProjects.insert("A");
  // In slices of one op, as the page inserts them bit by bit.
  std::vector<IProjectTree::Node> nodes;
  // The node list and this position are kept between the calls, because "under B" comes in a later
  // slice than the project it belongs to.
  std::size_t next = 0;
  while (next < batch.Ops().size()) next = ReplayBatch(batch, tree, nodes, next, 1);
  EXPECT_EQ(tree.RootTexts(), QStringList({"B"}));
  EXPECT_EQ(tree.ChildTexts(tree.m_roots[0]), QStringList({"under B"}));
}

// --- Project folder layout ----------------------------------------------------------------------

TEST(ProjectKindFolder, KindsMapToTheirFolderBelowTheProjectOfTheDataID) {
  QTemporaryDir root;
  // There is no fixture here, so the global is saved and put back by hand.
  const QString saved = g_strDataRoot;
  g_strDataRoot = root.path();
  const QString p = root.path() + "/Projects/projdt42";
  // Kinds 13 and 14 put the set's name into the path; the other folders listed do not depend on
  // it. Kinds without a folder of their own, and unknown ones such as 99, give an empty string.
  struct CASE {
    int kind;
    QString folder;
  } cases[] = {
      {3, p + "/Load/SINGLE"}, {4, p + "/Load/ADJUST"}, {5, p + "/Load/BALANCE"}, {6, p + "/Load/MEAS"},
      {20, p + "/Load/TRACTION"}, {24, p + "/Load/COMBPLAT"}, {7, p + "/ACC/VR3"}, {8, p + "/Sound"},
      {9, p + "/NADR"}, {11, p + "/YX"}, {13, p + "/Escalators/0000ABCD/Handrail"},
      {14, p + "/Escalators/0000ABCD/Steps"}, {17, p + "/OSTREL"}, {21, p + "/Fenwyn"}, {23, p + "/Buffer"},
      {2, ""}, {12, ""}, {15, ""}, {16, ""}, {18, ""}, {19, ""}, {0, ""}, {99, ""},
  };
  for (const CASE& c : cases) EXPECT_EQ(ProjectKindFolder(c.kind, 42, "0000ABCD"), c.folder) << c.kind;
  // The number is not checked: -1 simply becomes projdt-1.
  EXPECT_EQ(ProjectKindFolder(8, -1, ""), root.path() + "/Projects/projdt-1/Sound");
  // The set names a folder inside Escalators, nothing else.
  EXPECT_EQ(ProjectKindFolder(13, 42, "../x"), "");
  EXPECT_EQ(ProjectKindFolder(13, 42, ""), "");
  // Only the path is built.
  EXPECT_FALSE(QFileInfo::exists(p));
  g_strDataRoot = saved;
}

}  // namespace
