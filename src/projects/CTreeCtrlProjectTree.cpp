/*
 * Carries out the steps of building the project tree on a CCustomTreeChildCtrl, choosing the
 * images from the installation type or the measurement kind. Each insertion returns the new item's
 * handle, which serves as the parent for the next level: project, kind folder, measurement. New
 * project nodes and kind folders go behind their existing siblings.
 */
#include "projects/CTreeCtrlProjectTree.h"

#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/MeasKind.h"

CTreeCtrlProjectTree::Node CTreeCtrlProjectTree::InsertProjectNode(const QString& text, int installationType) {
  const int image = ProjectNodeImage(installationType);
  return m_tree.InsertItem(text, image, image, TVI_ROOT, TVI_LAST);
}

void CTreeCtrlProjectTree::DeleteChildNodes(Node node) {
  // Asks for the first child again after each deletion, so no handle of a deleted item is used. A
  // refused deletion ends the loop, which would otherwise get the same child forever.
  while (const HTREEITEM child = m_tree.GetChildItem(node)) {
    if (!m_tree.DeleteItem(child)) break;
  }
}

void CTreeCtrlProjectTree::SetNodeData(Node node, std::uint32_t data) { m_tree.SetItemData(node, data); }

CTreeCtrlProjectTree::Node CTreeCtrlProjectTree::InsertKindFolderNode(Node parent, const QString& text, int kind) {
  const MEASKINDINFO* info = FindMeasKind(kind);
  // A kind that FindMeasKind does not know still gets its folder, with image index -1 and the kind
  // as item data.
  const int image = info ? info->folderImage : -1;
  const HTREEITEM node = m_tree.InsertItem(text, image, image, parent, TVI_LAST);
  if (node) m_tree.SetItemData(node, static_cast<std::uint32_t>(kind));
  return node;
}

CTreeCtrlProjectTree::Node CTreeCtrlProjectTree::AddMeasurement(Node parent, const QString& path, int kind) {
  return m_tree.AddMeasurementItem(parent, path, kind, nullptr, 0, true);
}

CTreeCtrlProjectTree::Node CTreeCtrlProjectTree::AddReadMeasurement(Node parent, const MEASITEMREAD& read, int kind) {
  return m_tree.AddReadMeasurementItem(parent, read, kind, 0, false);
}

void CTreeCtrlProjectTree::BeginProject() { m_tree.ResetGroupCache(); }
