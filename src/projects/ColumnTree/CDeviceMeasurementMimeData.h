#pragma once
// What a device page drags onto the project tree: measurements of the page's list, under a
// MIME type of the program's own, so that no other program's drop is taken for them. The
// tree that takes the drop names itself and the node it was dropped on here, a page that takes
// measurements (the batch page) names itself; the dragging page reads them once the drag has
// ended and moves the files into that node's project or hands them to that page.
#include <QMimeData>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "projects/ProjectMeasListItem.h"

#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

class CDeviceMeasurementMimeData : public QMimeData {
  Q_OBJECT
public:
  // The type's name; a drag carries it with an empty value.
  static QString MimeType();
  // A second type for a drag that the tree takes anywhere over it: released off a node, it
  // goes to the project of the node selected last (DropNode() is then 0). The tree shows
  // that no node is under the cursor by the drop action Qt::LinkAction, for which the
  // dragging page sets its "no" cursor.
  static QString WholeTreeMimeType();

  CDeviceMeasurementMimeData();

  // The drop arrived: called by the tree on the drop's data, which the drag owns.
  void SetDropTarget(CCustomTreeChildCtrl* tree, HTREEITEM node) const;
  // The tree that took the drop, null when none did (or it is gone); the node dropped on.
  CCustomTreeChildCtrl* DropTree() const { return m_pDropTree.data(); }
  HTREEITEM DropNode() const noexcept { return m_dropNode; }
  // The drop arrived on a page that takes measurements; called by that page.
  void SetDropPage(QWidget* page) const { m_pDropPage = page; }
  // That page, null when none took the drop (or it is gone).
  QWidget* DropPage() const { return m_pDropPage.data(); }

private:
  mutable QPointer<CCustomTreeChildCtrl> m_pDropTree;
  mutable HTREEITEM m_dropNode = 0;
  mutable QPointer<QWidget> m_pDropPage;
};
