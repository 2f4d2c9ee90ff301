#include "projects/CProjectNodeBuilder.h"

#include <QSqlError>

#include <array>

#include "core/LanguageStrings.h"
#include "platform/PathNoCase.h"
#include "projects/CProjectDatabase.h"
#include "projects/CProjectTable.h"
#include "projects/DbErrorText.h"
#include "projects/MeasKind.h"
#include "projects/ProjectFolders.h"
#include "projects/ProjectRecord.h"

namespace {
constexpr int kUnnamedProjectTextId = 151;
// "The new project could not be added to the project database:\n<file>\n\n<reason>".
constexpr int kRowNotAddedTextId = 1620;

struct KINDFOLDERNODE {
  int textId;            // UI text id; 0 when the literal is shown
  const char* literal;
  bool underLoadGroup;   // child of the "Load Measurements" node, else of the project node
  int kind;
};

// The kind folders of a lift project, in the order they are appended.
constexpr std::array<KINDFOLDERNODE, 15> kKindFolderNodes{{
    {145, nullptr, false, MEASKIND_LOAD_GROUP},
    {136, nullptr, true, MEASKIND_LOAD_SINGLE},
    {135, nullptr, true, MEASKIND_LOAD_ADJUST},
    {137, nullptr, true, MEASKIND_LOAD_BALANCE},
    {396, nullptr, true, MEASKIND_LOAD_TRACTION},
    {763, nullptr, true, MEASKIND_LOAD_COMBPLATE},
    {138, nullptr, true, MEASKIND_LOAD_MEAS},
    {278, nullptr, false, MEASKIND_RIDE},
    {380, nullptr, false, MEASKIND_SOUND},
    {385, nullptr, false, MEASKIND_NADR},
    {451, nullptr, false, MEASKIND_CALDRIX},
    {0, "BRKForce", false, MEASKIND_FORCE},
    {397, nullptr, false, MEASKIND_BUFFER},
    {0, "Ostrel", false, MEASKIND_OSTREL},
    {0, "Fenwyn", false, MEASKIND_FENWYN},
}};

struct FOLDERSCAN {
  const char* folder;   // below the project folder
  const char* pattern;
  int kind;             // also the kind folder node the measurements go under
};

// The scans that fill the kind folders of a lift project, in order.
constexpr std::array<FOLDERSCAN, 19> kLiftScans{{
    {"Load/SINGLE", "*.tml", MEASKIND_LOAD_SINGLE},
    {"Load/ADJUST", "*.tml", MEASKIND_LOAD_ADJUST},
    {"Load/BALANCE", "*.tml", MEASKIND_LOAD_BALANCE},
    {"Load/TRACTION", "*.tml", MEASKIND_LOAD_TRACTION},
    {"Load/COMBPLAT", "*.tml", MEASKIND_LOAD_COMBPLATE},
    {"Load/MEAS", "*.tml", MEASKIND_LOAD_MEAS},
    {"ACC/VR3", "*.tml", MEASKIND_RIDE},
    {"Sound", "*.tml", MEASKIND_SOUND},
    {"NADR", "*.", MEASKIND_NADR},
    {"YX", "*.yxr", MEASKIND_CALDRIX},
    {"YX", "*.cal", MEASKIND_CALDRIX},
    {"BRKForce", "*.tml", MEASKIND_FORCE},
    {"Buffer", "*.tml", MEASKIND_BUFFER},
    {"OSTREL", "*.tml", MEASKIND_OSTREL},
    {"OSTREL", "*.inv", MEASKIND_OSTREL},
    {"OSTREL", "*.tc1", MEASKIND_OSTREL},
    {"OSTREL", "*.tc2", MEASKIND_OSTREL},
    {"OSTREL", "*.tc3", MEASKIND_OSTREL},
    {"Fenwyn", "*.tml", MEASKIND_FENWYN},
}};

constexpr int kLift = 0;
constexpr int kEscalator = 1;

QString KindFolderText(const KINDFOLDERNODE& folder) {
  return folder.textId != 0 ? UiTextOfId(folder.textId) : QString::fromLatin1(folder.literal);
}

void AddLiftChildren(IProjectTree& tree, IProjectTree::Node project, const QString& projectFolder) {
  std::array<IProjectTree::Node, kKindFolderNodes.size()> nodes{};
  IProjectTree::Node loadGroup = 0;
  for (size_t i = 0; i < kKindFolderNodes.size(); ++i) {
    const KINDFOLDERNODE& folder = kKindFolderNodes[i];
    const IProjectTree::Node parent = folder.underLoadGroup ? loadGroup : project;
    if (parent == 0) continue;  // the group node could not be inserted
    nodes[i] = tree.InsertKindFolderNode(parent, KindFolderText(folder), folder.kind);
    if (folder.kind == MEASKIND_LOAD_GROUP) loadGroup = nodes[i];
  }
  if (projectFolder.isEmpty()) return;
  // The project folder is listed once for all its kind folders, most of which are missing.
  const CFolderNoCase folders(projectFolder);
  for (const FOLDERSCAN& scan : kLiftScans) {
    IProjectTree::Node parent = 0;
    for (size_t i = 0; i < kKindFolderNodes.size(); ++i)
      if (kKindFolderNodes[i].kind == scan.kind) parent = nodes[i];
    if (parent == 0) continue;
    tree.ScanMeasurementFolder(parent, folders.Join(QLatin1String(scan.folder)), QLatin1String(scan.pattern), scan.kind);
  }
}
}  // namespace

CProjectNodeBuilder::Node CProjectNodeBuilder::BuildProjectNode(IProjectTree& tree, Node node,
                                                                const PROJECTRECORD& record,
                                                                const QString& projectFolder) {
  if (node == 0) {
    node = tree.InsertProjectNode(ProjectNodeText(record.Name), record.Installation_Type);
    if (node == 0) return 0;
  } else {
    tree.DeleteChildNodes(node);
  }
  tree.SetNodeData(node, ProjectItemData(record.DataID));
  if (record.Installation_Type == kLift) {
    AddLiftChildren(tree, node, projectFolder);
  } else if (record.Installation_Type == kEscalator && !projectFolder.isEmpty()) {
    tree.ScanMeasurementFolder(node, ProjectSubFolder(projectFolder, QStringLiteral("Escalators")),
                               QStringLiteral("*."), MEASKIND_ESCALATOR);
  }
  return node;
}

QString CProjectNodeBuilder::ProjectNodeText(const QString& name) {
  return name.isEmpty() ? UiTextOfId(kUnnamedProjectTextId) : name;
}

int CProjectNodeBuilder::CreateProject(CProjectDatabase& db, IProjectTree& tree, Node* node, QString* refusal) {
  if (node) *node = 0;
  if (refusal) refusal->clear();
  QSqlError rowError;
  const int DataID = CProjectTable::CreateProjectRow(db, UiTextOfId(kUnnamedProjectTextId), &rowError);
  if (DataID < 0) {
    // The database file and why it took no row (a write-protected file, a full disk, ...).
    if (refusal) *refusal = DbFailureText(kRowNotAddedTextId, db.DatabaseName(), rowError);
    return -1;
  }
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectNodeRecord(db, DataID, record)) return DataID;
  const QString projectFolder = ProjectFolderOfDataDir(record.DataDir);
  // A project without its folder would hold no measurement: the row is taken back (marked
  // deleted, so that its number and folder name are not handed out again).
  if (const int error = MakeFolderPath(projectFolder); error != 0) {
    CProjectTable::MarkProjectDeleted(db, DataID);
    if (refusal) *refusal = FolderNotMadeText(projectFolder.isEmpty() ? record.DataDir : projectFolder, error);
    return -1;
  }
  CreateProjectFolderTree(projectFolder, PROJECTFOLDERS::All);
  const Node built = BuildProjectNode(tree, 0, record, projectFolder);
  if (node) *node = built;
  return DataID;
}

CProjectNodeBuilder::Node CProjectNodeBuilder::ReloadProjectNode(CProjectDatabase& db, IProjectTree& tree,
                                                                 int DataID, Node node) {
  PROJECTRECORD record;
  if (!CProjectTable::LoadProjectNodeRecord(db, DataID, record)) return node;
  const QString projectFolder = ProjectFolderOfDataDir(record.DataDir);
  CreateProjectFolderTree(projectFolder, PROJECTFOLDERS::Standard);
  return BuildProjectNode(tree, node, record, projectFolder);
}
