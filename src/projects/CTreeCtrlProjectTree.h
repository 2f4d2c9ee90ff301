#pragma once
// The project tree control as the node builder and the tree loader's batches see it: project
// nodes, kind folders and measurements inserted into a CCustomTreeChildCtrl with the images
// of the project page's image list.
#include "projects/CProjectTreeBatch.h"

class CCustomTreeChildCtrl;

class CTreeCtrlProjectTree final : public IProjectTreeReplay {
public:
  explicit CTreeCtrlProjectTree(CCustomTreeChildCtrl& tree) : m_tree(tree) {}

  Node InsertProjectNode(const QString& text, int installationType) override;
  void DeleteChildNodes(Node node) override;
  void SetNodeData(Node node, std::uint32_t data) override;
  Node InsertKindFolderNode(Node parent, const QString& text, int kind) override;
  // Reads the file on the calling thread.
  Node AddMeasurement(Node parent, const QString& path, int kind) override;
  Node AddReadMeasurement(Node parent, const MEASITEMREAD& read, int kind) override;
  void BeginProject() override;

private:
  CCustomTreeChildCtrl& m_tree;
};
