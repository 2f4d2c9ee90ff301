#pragma once
// A project's node in the project tree, and the making of a new project.
//
// The node layout is the same wherever a project node is built: the project node (the
// project's name, "unnamed" when it has none; item data DataID | PROJECT_ITEM_FLAG) and, for a
// lift, its kind folders in a fixed order, each filled with the measurements found in its
// folder; an escalator project instead lists the measurement sets of its Escalators folder.
#include <QString>

#include "projects/IProjectTree.h"

class CProjectDatabase;
struct PROJECTRECORD;

class CProjectNodeBuilder {
public:
  using Node = IProjectTree::Node;

  // Builds the node of record: with node 0 a new root node is appended, otherwise the
  // children of node are deleted and built again (its text and image stay). Sets the item
  // data, adds the kind folders of a lift (Installation_Type 0) and fills them from
  // projectFolder; for an escalator (Installation_Type 1) scans its Escalators folder. Other
  // installation types get no children. An empty projectFolder adds no measurements.
  // Returns the project node, or 0 when a new one could not be inserted.
  static Node BuildProjectNode(IProjectTree& tree, Node node, const PROJECTRECORD& record,
                               const QString& projectFolder);

  // The text of a project's node: its name, "unnamed" when it has none.
  static QString ProjectNodeText(const QString& name);

  // Makes a new, empty project: the row in table Projekte with its defaults and DataDir
  // "projdt<DataID>", all 18 folders of its folder tree, and its node appended to the tree
  // (whose measurements are the files already present in the folders, should a folder of
  // that name exist). Returns the new DataID, or -1 when no row was added; the database then
  // holds nothing of it. When the row was added but could not be read back, the DataID is
  // returned without folders or node. When the project folder cannot be made, the row is
  // marked deleted and -1 returned, with the folder and the system's reason in `refusal`;
  // a row the database refuses is named there with the database file and the reason.
  // `node`, when given, receives the project node (0 for none).
  static int CreateProject(CProjectDatabase& db, IProjectTree& tree, Node* node = nullptr, QString* refusal = nullptr);

  // Builds, or rebuilds, the node of the undeleted project DataID from its row and folder:
  // the project folder and its standard kind folders (all but BRKForce and Buffer) are made
  // sure of, then BuildProjectNode. Returns the project node; when the project cannot be read
  // (missing, deleted, database failure) the given node, with the tree unchanged.
  static Node ReloadProjectNode(CProjectDatabase& db, IProjectTree& tree, int DataID, Node node);
};
