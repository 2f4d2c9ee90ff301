// Creating a project (row, folders, node) and rebuilding one project node.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FakeProjectTree.h"
#include "ProjectDbFixture.h"
#include "core/AppGlobals.h"
#include "core/UiTextsForTest.h"
#include "projects/CProjectNodeBuilder.h"
#include "support/WithoutFileOverride.h"
#include "projects/CProjectSchema.h"
#include "projects/CProjectTable.h"
#include "projects/MeasKind.h"

namespace {
// The 18 folders of a new project, below its project folder.
const QStringList kAllFolders = {"Load",   "Load/SINGLE", "Load/BALANCE", "Load/TRACTION", "Load/COMBPLAT",
                                 "Load/ADJUST", "Load/MEAS", "ACC",    "ACC/VR3",   "Sound",
                                 "NADR",   "YX",          "Escalators",   "BRKForce",      "Buffer",
                                 "OSTREL", "Fenwyn"};

// One expected folder of the tree. The parent is named by its text, so texts have to be unique
// within a project.
struct KINDNODE {
  const char* text;
  const char* parent;  // "" = the project node
  int kind;
};
// A lift project's kind folders in order, with UI texts shown as "#<id>".
const std::vector<KINDNODE> kLiftKindFolders = {
    {"#145", "", 2},         {"#136", "#145", 3},    {"#135", "#145", 4},  {"#137", "#145", 5},
    {"#396", "#145", 20},    {"#763", "#145", 24},   {"#138", "#145", 6},  {"#278", "", 7},
    {"#380", "", 8},         {"#385", "", 9},        {"#451", "", 11},     {"BRKForce", "", 16},
    {"#397", "", 23},        {"Ostrel", "", 17},     {"Fenwyn", "", 21},
};

class ProjectNode : public ProjectDbFixture {
protected:
  // Brings the schema up to date, replaces the UI texts by their ids and points the global data
  // root at a temporary folder. The Projects folder is made here because new project folders are
  // created inside it.
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    FillUiTextsWithIds();
    // The data root is a global that outlives the fixture, so TearDown puts the old value back.
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_root.path();
    ASSERT_TRUE(QDir(m_root.path()).mkdir("Projects"));
  }
  void TearDown() override { g_strDataRoot = m_savedRoot; }

  QString ProjectPath(const QString& dataDir) const { return m_root.filePath("Projects/" + dataDir); }
  // Creates the parent folders first, so a test can lay down files before the project exists. A
  // failed assertion leaves only this helper, not the calling test.
  static void WriteFile(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // The kind folders below project: (text, parent text, kind), depth first in order.
  std::vector<std::tuple<QString, QString, int>> KindFolders(IProjectTree::Node project) const {
    std::vector<std::tuple<QString, QString, int>> result;
    // A std::function, because the walk calls itself. Each folder is entered before its children,
    // which gives the order of kLiftKindFolders, and measurement nodes are passed over together
    // with anything below them.
    std::function<void(IProjectTree::Node, const QString&)> walk = [&](IProjectTree::Node node, const QString& parent) {
      for (const IProjectTree::Node child : m_tree.At(node).children) {
        const FAKENODE& n = m_tree.At(child);
        if (n.measurement) continue;
        result.emplace_back(n.text, parent, n.kind);
        walk(child, n.text);
      }
    };
    walk(project, "");
    return result;
  }
  void ExpectLiftKindFolders(IProjectTree::Node project) const {
    const auto folders = KindFolders(project);
    // Has to stop here on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(folders.size(), kLiftKindFolders.size());
    for (size_t i = 0; i < folders.size(); ++i) {
      EXPECT_EQ(std::get<0>(folders[i]), kLiftKindFolders[i].text) << i;
      EXPECT_EQ(std::get<1>(folders[i]), kLiftKindFolders[i].parent) << i;
      EXPECT_EQ(std::get<2>(folders[i]), kLiftKindFolders[i].kind) << i;
    }
    // The folders directly below the project carry their kind as item data as well.
    for (const IProjectTree::Node child : m_tree.At(project).children) {
      EXPECT_EQ(m_tree.At(child).data, static_cast<std::uint32_t>(m_tree.At(child).kind));
    }
  }
  // Writes the row directly, bypassing CreateProject, so a test can choose folder name, type and
  // deleted mark. No folder or node is made. The highest DataID is the row just added, since ids
  // ascend.
  int AddProjectRow(const QString& name, const QString& dataDir, int installationType, int deleted = 0) {
    EXPECT_TRUE(Exec("INSERT INTO Projekte (Name, DataDir, Installation_Type, bGeloescht) VALUES (?, ?, ?, ?)",
                     {name, dataDir, installationType, deleted}));
    return Value("SELECT MAX(DataID) FROM Projekte").toInt();
  }

  // The code under test works through this connection, while Exec and Value use the fixture's own,
  // so results are read back independently.
  CProjectDatabase m_db{Settings()};
  QTemporaryDir m_root;
  QString m_savedRoot;
  FakeProjectTree m_tree;
};

TEST_F(ProjectNode, NewProjectInEmptyTableGetsFirstIdItsRowFoldersAndNode) {
  // Starts at 0 so that the later check proves the call has set it.
  IProjectTree::Node node = 0;
  ASSERT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), 1);

  // The row with its defaults.
  struct COLUMN {
    const char* name;
    QVariant value;
  };
  // Both sides are compared as text, so the numeric defaults match whatever numeric type the
  // database returns.
  const COLUMN columns[] = {
      {"Name", "#151"},         {"SuspIn", 1},           {"SuspOut", 1},           {"GearIn", 1},
      {"GearOut", 1},           {"ropeCount", 0},        {"typeCompensation", 0},  {"typeRope", 0},
      {"ropeDiaZaehl", 0},      {"ropeDiaNenn", 1},      {"typeBelt", 255},        {"tiedownRopeCount", 0},
      {"tiedownropeDiaZaehl", 0}, {"tiedownropeDiaNenn", 1}, {"typeEmergencyBrake", 0}, {"typeSafeties", 1},
      {"Installation_Type", 0}, {"bGeloescht", 0},       {"DataDir", "projdt1"},   {"limitID", -1},
  };
  for (const COLUMN& c : columns)
    EXPECT_EQ(Value(QString("SELECT %1 FROM Projekte WHERE DataID = 1").arg(c.name)).toString(), c.value.toString())
        << c.name;
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 1);

  // The 18 folders.
  const QString project = ProjectPath("projdt1");
  EXPECT_TRUE(QFileInfo(project).isDir());
  for (const QString& folder : kAllFolders) EXPECT_TRUE(QFileInfo(project + "/" + folder).isDir()) << qPrintable(folder);
  // Seventeen names are checked above, and the project folder itself is the eighteenth. Ten of
  // them lie directly below it. The six below Load and ACC/VR3 make up the rest.
  EXPECT_EQ(QDir(project).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 10);

  // The node: "unnamed", lift image, item data, 15 kind folders, no measurements.
  ASSERT_NE(node, 0u);
  ASSERT_EQ(m_tree.m_roots, std::vector<IProjectTree::Node>{node});
  EXPECT_EQ(m_tree.At(node).text, "#151");
  EXPECT_EQ(m_tree.At(node).installationType, 0);
  // The item data is 0x0F000000 combined with the DataID, here 1.
  EXPECT_EQ(m_tree.At(node).data, 0x0F000001u);
  ExpectLiftKindFolders(node);
  // Fifteen kind folders and the project node. A measurement node would raise the count.
  EXPECT_EQ(m_tree.NodeCount(), 16u);
}

// A Projects folder that refuses the new project's folder: no project is made (its row is
// marked deleted, no node), and the refusal names the folder and the system's reason.
TEST_F(ProjectNode, ANewProjectWhoseFolderCannotBeMadeIsRefusedWithTheReason) {
  // The first placeholder receives the folder path, the second the system's reason, so the whole
  // message can be compared below.
  SetUiText(1458, "folder %1: %2");
  const QString projects = m_root.filePath("Projects");
  // Without write permission on Projects no folder can be created in it, though it can still be
  // read and entered.
  ASSERT_TRUE(QFile::setPermissions(projects, QFile::ReadOwner | QFile::ExeOwner));
  IProjectTree::Node node = 1;
  QString refusal;
  int DataID = 0;
  {
    // An account that may ignore file modes would create the folder all the same, so that ability
    // is given up for this block. If that is impossible, the test is skipped.
    const CWithoutFileOverride user;
    if (!user.Why().empty()) GTEST_SKIP() << "the capabilities to ignore modes cannot be given up: " << user.Why();
    DataID = CProjectNodeBuilder::CreateProject(m_db, m_tree, &node, &refusal);
  }
  // Write permission has to be back before the second project is created further down.
  QFile::setPermissions(projects, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(DataID, -1);
  // The node went in as 1 and has to come back as 0, so a caller cannot take an old value for a
  // new node.
  EXPECT_EQ(node, 0u);
  EXPECT_EQ(refusal, QStringLiteral("folder %1: access is denied").arg(ProjectPath("projdt1")));
  EXPECT_TRUE(m_tree.m_roots.empty());
  // The row may still exist but has to be marked deleted. It keeps its number, which is why the
  // next project gets 2.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte WHERE bGeloescht = 0").toInt(), 0);
  EXPECT_TRUE(QDir(projects).isEmpty());

  // Once the folder can be made, the next project is whole and gets the next number.
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node, &refusal), 2);
  // The text of the first refusal was still in the variable, so success has to clear it.
  EXPECT_TRUE(refusal.isEmpty());
  EXPECT_TRUE(QFileInfo(ProjectPath("projdt2") + "/ACC/VR3").isDir());
}

// The buffer folder of the tree carries the name the inspection test list gives the buffer
// test, in each UI language.
TEST_F(ProjectNode, TheBufferFolderIsNamedAsTheTestListNamesTheBufferTest) {
  for (const auto& [catalogue, name] : {std::pair{".en.txt", "Buffer"}, std::pair{".de.txt", "Puffer"}}) {
    // Replaces the id texts from SetUp with a real catalogue. The German path is derived from the
    // English one by exchanging the ending.
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS).replace(".en.txt", catalogue)));
    IProjectTree::Node node = 0;
    // Each pass adds a project to the same table, so the id is only checked to be positive.
    ASSERT_GT(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), 0);
    QStringList buffers;
    for (const auto& [text, parent, kind] : KindFolders(node))
      if (kind == MEASKIND_BUFFER) buffers << text;
    // Exactly one folder may have the buffer kind. The next check ties its text to
    // MeasKindFolderText, so the two cannot drift apart.
    EXPECT_EQ(buffers, QStringList{name}) << catalogue;
    EXPECT_EQ(MeasKindFolderText(MEASKIND_BUFFER), name) << catalogue;
  }
}

TEST_F(ProjectNode, LiftNodeIsFilledFromEveryKindFolderInOrder) {
  CProjectNodeBuilder::CreateProject(m_db, m_tree);
  const QString p = ProjectPath("projdt1") + "/";
  // The scans follow the order of the kind folders in the tree, not the order of the folder list:
  // ADJUST comes before BALANCE. The group folder #145 has no scan of its own. Two kinds need
  // several patterns, YX two and OSTREL five, so fourteen scanned kinds give nineteen scans.
  const std::vector<FAKESCAN> expected = {
      {p + "Load/SINGLE", "*.tml", 3}, {p + "Load/ADJUST", "*.tml", 4},   {p + "Load/BALANCE", "*.tml", 5},
      {p + "Load/TRACTION", "*.tml", 20}, {p + "Load/COMBPLAT", "*.tml", 24}, {p + "Load/MEAS", "*.tml", 6},
      {p + "ACC/VR3", "*.tml", 7},     {p + "Sound", "*.tml", 8},         {p + "NADR", "*.", 9},
      {p + "YX", "*.yxr", 11},         {p + "YX", "*.cal", 11},           {p + "BRKForce", "*.tml", 16},
      {p + "Buffer", "*.tml", 23},     {p + "OSTREL", "*.tml", 17},       {p + "OSTREL", "*.inv", 17},
      {p + "OSTREL", "*.tc1", 17},     {p + "OSTREL", "*.tc2", 17},       {p + "OSTREL", "*.tc3", 17},
      {p + "Fenwyn", "*.tml", 21},
  };
  EXPECT_EQ(m_tree.m_scans, expected);
}

TEST_F(ProjectNode, ProjectsGetConsecutiveIdsAndTheirOwnFolders) {
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree), 1);
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree), 2);
  EXPECT_EQ(Value("SELECT DataDir FROM Projekte WHERE DataID = 2").toString(), "projdt2");
  EXPECT_TRUE(QFileInfo(ProjectPath("projdt2") + "/Load/MEAS").isDir());
  ASSERT_EQ(m_tree.m_roots.size(), 2u);
  // The second project's item data ends in 2, its DataID.
  EXPECT_EQ(m_tree.At(m_tree.m_roots[1]).data, 0x0F000002u);
}

TEST_F(ProjectNode, FilesLeftInAFolderOfTheSameNameAppearAndStayUntouched) {
  // The folders exist before the project does. The mix of .TML and .tml shows that the pattern
  // *.tml matches whatever the case, and that a node shows the name as it is on disk.
  WriteFile(ProjectPath("projdt1") + "/Load/SINGLE/00000001.TML", "weights");
  WriteFile(ProjectPath("projdt1") + "/ACC/VR3/0000000A.tml", "ride");
  WriteFile(ProjectPath("projdt1") + "/NADR/00000003/DOV/PROJDATA.TML");
  WriteFile(ProjectPath("projdt1") + "/OSTREL/5F000000.TC2");
  WriteFile(ProjectPath("projdt1") + "/Sound/notes.txt", "keep");

  IProjectTree::Node node = 0;
  ASSERT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), 1);
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 3)), QStringList{"00000001.TML"});
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 7)), QStringList{"0000000A.tml"});
  // Here the entry is the numbered folder itself, not the PROJDATA.TML further down in it.
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 9)), QStringList{"00000003"});
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 17)), QStringList{"5F000000.TC2"});
  // The only file in Sound does not fit the pattern, so it gets no node. It must still be on disk,
  // as checked below.
  EXPECT_TRUE(m_tree.ChildTexts(m_tree.KindFolder(node, 8)).isEmpty());

  QFile weights(ProjectPath("projdt1") + "/Load/SINGLE/00000001.TML");
  ASSERT_TRUE(weights.open(QIODevice::ReadOnly));
  EXPECT_EQ(weights.readAll(), "weights");
  EXPECT_TRUE(QFileInfo::exists(ProjectPath("projdt1") + "/Sound/notes.txt"));
}

TEST_F(ProjectNode, FoldersFoundWhateverTheirCaseAreNotMadeTwice) {
  // The database will say projdt1 while the disk has PROJDT1, and likewise load for Load.
  WriteFile(ProjectPath("PROJDT1") + "/load/single/00000001.TML");
  IProjectTree::Node node = 0;
  ASSERT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), 1);
  EXPECT_FALSE(QFileInfo::exists(ProjectPath("projdt1")));
  EXPECT_FALSE(QFileInfo::exists(ProjectPath("PROJDT1") + "/Load"));
  // The missing MEAS is added inside the existing lower-case folder, not in a second Load beside
  // it.
  EXPECT_TRUE(QFileInfo(ProjectPath("PROJDT1") + "/load/MEAS").isDir());
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 3)), QStringList{"00000001.TML"});
}

TEST_F(ProjectNode, AFileInPlaceOfAFolderIsLeftAndTheOtherFoldersAreMade) {
  WriteFile(ProjectPath("projdt1") + "/Sound", "not a folder");
  // The project still counts as made. Only a refused project folder makes CreateProject fail, not
  // a single subfolder that cannot be created.
  ASSERT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree), 1);
  QFile sound(ProjectPath("projdt1") + "/Sound");
  ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
  EXPECT_EQ(sound.readAll(), "not a folder");
  // Fenwyn is the last name in the list, so the work went on past the blocked one.
  EXPECT_TRUE(QFileInfo(ProjectPath("projdt1") + "/Fenwyn").isDir());
}

TEST_F(ProjectNode, NoRowMeansNoFoldersAndNoNode) {
  // Without the table no row can be added, so this checks that nothing is created on disk or in
  // the tree before the row exists.
  ASSERT_TRUE(Exec("DROP TABLE Projekte"));
  IProjectTree::Node node = 77;
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), -1);
  // Even on failure the node is set, here from 77 to 0.
  EXPECT_EQ(node, 0u);
  EXPECT_TRUE(m_tree.m_roots.empty());
  EXPECT_TRUE(QDir(m_root.filePath("Projects")).isEmpty());
}

TEST_F(ProjectNode, ARowWhoseFolderNameCannotBeWrittenIsNotLeftBehind) {
  // The insert goes through, but writing DataDir is aborted. That write is a step of its own, as
  // the folder name contains the id, which is known only once the row exists.
  ASSERT_TRUE(Exec("CREATE TRIGGER refuse BEFORE UPDATE OF DataDir ON Projekte "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree), -1);
  // Counts all rows, including any marked deleted: here the row has to be gone altogether, unlike
  // after a refused folder.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM Projekte").toInt(), 0);
  EXPECT_TRUE(m_tree.m_roots.empty());
}

TEST_F(ProjectNode, TheConnectionIsClosedAfterwardsUnlessTheCallerHeldItOpen) {
  CProjectNodeBuilder::CreateProject(m_db, m_tree);
  EXPECT_FALSE(m_db.IsOpen());
  // Now the caller owns the open connection, and CreateProject must leave it open, so that the
  // caller's later statements still work.
  ASSERT_TRUE(m_db.Open());
  CProjectNodeBuilder::CreateProject(m_db, m_tree);
  EXPECT_TRUE(m_db.IsOpen());
}

TEST_F(ProjectNode, ReloadWithoutNodeAppendsTheProjectAndRemakesItsFolders) {
  // An empty name is shown as text 151, the same one a new project gets.
  const int id = AddProjectRow("", "projdt9", 0);
  WriteFile(ProjectPath("projdt9") + "/ACC/VR3/00000001.TML");
  ASSERT_TRUE(QDir(ProjectPath("projdt9") + "/Load").removeRecursively());

  // Node 0 means the project is not in the tree yet, so a new root is added and returned.
  const IProjectTree::Node node = CProjectNodeBuilder::ReloadProjectNode(m_db, m_tree, id, 0);
  ASSERT_NE(node, 0u);
  EXPECT_EQ(m_tree.m_roots, std::vector<IProjectTree::Node>{node});
  EXPECT_EQ(m_tree.At(node).text, "#151");
  EXPECT_EQ(m_tree.At(node).data, 0x0F000000u | static_cast<std::uint32_t>(id));
  ExpectLiftKindFolders(node);
  EXPECT_EQ(m_tree.ChildTexts(m_tree.KindFolder(node, 7)), QStringList{"00000001.TML"});
  // The standard folders again, but not the force and buffer folders.
  for (const QString& folder : kAllFolders) {
    // A reload does not create these two on disk, although the tree check above has just found
    // their kind folders below the node.
    const bool expected = folder != "BRKForce" && folder != "Buffer";
    EXPECT_EQ(QFileInfo(ProjectPath("projdt9") + "/" + folder).isDir(), expected) << qPrintable(folder);
  }
}

TEST_F(ProjectNode, LiftSwitchedToEscalatorShowsItsCampaignsUnderTheSameNode) {
  IProjectTree::Node node = 0;
  const int id = CProjectNodeBuilder::CreateProject(m_db, m_tree, &node);
  // A lift measurement that must no longer appear once the project is an escalator.
  WriteFile(ProjectPath("projdt1") + "/Load/SINGLE/00000001.TML");
  WriteFile(ProjectPath("projdt1") + "/Escalators/00000000/PROJDATA.TML");
  WriteFile(ProjectPath("projdt1") + "/Escalators/00000002/PROJDATA.TML");
  ASSERT_TRUE(Exec("UPDATE Projekte SET Name = 'Mall', Installation_Type = 1 WHERE DataID = ?", {id}));
  // Drops the scans made by CreateProject, so that the comparison below sees those of the reload
  // alone.
  m_tree.m_scans.clear();

  // The node passed in is reused: its children are replaced, but it keeps its identity and its
  // place in the tree.
  EXPECT_EQ(CProjectNodeBuilder::ReloadProjectNode(m_db, m_tree, id, node), node);
  EXPECT_EQ(m_tree.m_roots, std::vector<IProjectTree::Node>{node});
  EXPECT_EQ(m_tree.At(node).text, "#151");  // the caller renames the node
  EXPECT_EQ(m_tree.At(node).data, 0x0F000001u);
  // The numbered folders hang directly below the project, with no kind folder in between, and
  // 00000000 is a valid one.
  EXPECT_EQ(m_tree.ChildTexts(node), (QStringList{"00000000", "00000002"}));
  for (const IProjectTree::Node child : m_tree.At(node).children) EXPECT_EQ(m_tree.At(child).kind, 12);
  EXPECT_EQ(m_tree.m_scans, (std::vector<FAKESCAN>{{ProjectPath("projdt1") + "/Escalators", "*.", 12}}));
  EXPECT_EQ(m_tree.NodeCount(), 3u);  // the lift's kind folders are gone
}

TEST_F(ProjectNode, OnlyLiftsAndEscalatorsGetChildren) {
  struct CASE {
    int installationType;
    size_t children;
  };
  // Nine is the number of direct children: of the lift's fifteen kind folders, six lie below #145.
  // The escalator has none because its folder holds no campaigns, and type 2 gets a node but no
  // children.
  for (const CASE c : {CASE{0, 9}, CASE{1, 0}, CASE{2, 0}}) {
    // A new tree for each case, so nodes of the previous one cannot be counted.
    FakeProjectTree tree;
    const int id = AddProjectRow("P", QString("type%1").arg(c.installationType), c.installationType);
    const IProjectTree::Node node = CProjectNodeBuilder::ReloadProjectNode(m_db, tree, id, 0);
    ASSERT_NE(node, 0u);
    EXPECT_EQ(tree.At(node).installationType, c.installationType);
    EXPECT_EQ(tree.At(node).children.size(), c.children) << c.installationType;
  }
}

TEST_F(ProjectNode, AProjectThatCannotBeReadLeavesTheTreeAsItWas) {
  const int deleted = AddProjectRow("Gone", "projdt5", 0, 1);
  struct CASE {
    int DataID;
    IProjectTree::Node node;
  };
  // Covers a deleted row, with and without a node passed in, and an id with no row. Each time the
  // passed node comes back unchanged: 4711 was never in the tree, so any attempt to work on it
  // would show.
  for (const CASE c : {CASE{deleted, 0}, CASE{deleted, 4711}, CASE{999, 0}}) {
    EXPECT_EQ(CProjectNodeBuilder::ReloadProjectNode(m_db, m_tree, c.DataID, c.node), c.node);
  }
  EXPECT_EQ(m_tree.NodeCount(), 0u);
  // The folder of a deleted project must not be created again by a reload.
  EXPECT_FALSE(QFileInfo::exists(ProjectPath("projdt5")));
}

TEST_F(ProjectNode, AFolderNameThatIsNoPlainNameCreatesAndScansNothing) {
  // Each name is a path, a dot name or empty, so it cannot be used as a single folder below
  // Projects. The last one shows that a backslash counts as a separator too.
  for (const QString dataDir : {"../outside", "a/b", "..", ".", "", "x\\..\\..\\y"}) {
    FakeProjectTree tree;
    const int id = AddProjectRow("P", dataDir, 0);
    const IProjectTree::Node node = CProjectNodeBuilder::ReloadProjectNode(m_db, tree, id, 0);
    ASSERT_NE(node, 0u) << qPrintable(dataDir);
    // The node and its nine direct kind folders are still built. Only disk access is left out.
    EXPECT_EQ(tree.At(node).children.size(), 9u);
    EXPECT_TRUE(tree.m_scans.empty()) << qPrintable(dataDir);
  }
  // The outermost temporary folder is checked as well, since ../outside would land beside
  // Projects.
  EXPECT_EQ(QDir(m_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Projects"});
  EXPECT_TRUE(QDir(m_root.filePath("Projects")).isEmpty());
}

TEST_F(ProjectNode, ANodeThatCannotBeInsertedGivesNone) {
  // Makes the fake tree refuse project nodes, so the row and the folders succeed and only the tree
  // step fails.
  m_tree.m_failProjectInsert = true;
  IProjectTree::Node node = 5;
  // The project exists in the database, so its id is returned, while node 0 tells the caller that
  // the tree does not show it.
  EXPECT_EQ(CProjectNodeBuilder::CreateProject(m_db, m_tree, &node), 1);
  EXPECT_EQ(node, 0u);
  EXPECT_EQ(CProjectNodeBuilder::ReloadProjectNode(m_db, m_tree, 1, 0), 0u);
}
}  // namespace
