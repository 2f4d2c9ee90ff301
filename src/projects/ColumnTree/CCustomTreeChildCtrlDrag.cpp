// Dragging a measurement node onto another project: its files move into the target project's
// folder of the measurement's kind, and the node follows only when they did. Measurements
// dragged from a device page are dropped on a node; the page moves them.
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMouseEvent>

#include "core/LanguageStrings.h"
#include "platform/MessageBox.h"
#include "projects/ColumnTree/CCustomTreeChildCtrl.h"
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"
#include "projects/MeasKind.h"
#include "projects/MeasurementFiles.h"
#include "projects/ProjectFolders.h"

namespace {
// UI strings of the question and error captions.
constexpr int kDragTextQuestion = 149;
constexpr int kDragTextError = 182;

QString MoveQuestionText() { return UiTextOfId(1241); }
}  // namespace

void CCustomTreeChildCtrl::ArmDrag(QTreeWidgetItem* item, const QPoint& point) {
  m_dragNode = 0;
  m_bDragging = false;
  m_dropTarget = 0;
  // Only measurement nodes can be dragged; project and folder nodes stay where they are.
  if (item && IsMeasItemData(item->data(0, kRoleItemData).value<std::uint32_t>())) {
    m_dragNode = NodeOf(item);
    m_dragStart = point;
  }
}

bool CCustomTreeChildCtrl::TrackDrag(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!m_bDragging) {
    if (m_dragNode == 0 || !(event->buttons() & Qt::LeftButton) || !Item(m_dragNode)) return false;
    if ((point - m_dragStart).manhattanLength() < QApplication::startDragDistance()) return false;
    m_bDragging = true;
  }
  // The node under the cursor becomes the selected node and the drop target.
  QTreeWidgetItem* under = viewport()->rect().contains(point) ? itemAt(point) : nullptr;
  m_dropTarget = NodeOf(under);
  if (under) {
    setCurrentItem(under);
    viewport()->setCursor(Qt::DragMoveCursor);
  } else {
    viewport()->setCursor(Qt::ForbiddenCursor);
  }
  viewport()->update();
  return true;
}

void CCustomTreeChildCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (m_bDragging && event->button() == Qt::LeftButton) {
    EndDrag(event->position().toPoint(), true);
    return;
  }
  m_dragNode = 0;
  QTreeWidget::mouseReleaseEvent(event);
}

void CCustomTreeChildCtrl::EndDrag(const QPoint& point, bool drop) {
  const HTREEITEM dragged = m_dragNode;
  m_dragNode = 0;
  m_bDragging = false;
  m_dropTarget = 0;
  viewport()->unsetCursor();
  viewport()->update();
  if (!drop || !viewport()->rect().contains(point)) return;
  const HTREEITEM target = NodeOf(itemAt(point));
  if (dragged && target) DropMeasurement(dragged, target);
}

void CCustomTreeChildCtrl::DropMeasurement(HTREEITEM dragged, HTREEITEM target) {
  const HTREEITEM source = GetProjectOfItem(dragged);
  const HTREEITEM project = GetProjectOfItem(target);
  // A drop inside the measurement's own project does nothing.
  if (source == 0 || project == 0 || source == project) return;
  const PROJECTMEASLISTITEM entry = GetMeasListItem(dragged);
  if (entry.hItem == 0) return;
  if (ShowMessageBox(this, MoveQuestionText(), UiTextOfId(kDragTextQuestion), MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
    return;
  auto fail = [&](const QString& why) {
    ShowMessageBox(this,
                   UiTextOfId(1108).arg(QDir::toNativeSeparators(entry.path), why),
                   UiTextOfId(kDragTextError), MB_OK | MB_ICONERROR);
  };
  // The node goes under the target project's folder of its kind; a project without one (an
  // escalator project) would hide the file from its tree.
  const HTREEITEM parent = FindItemInProject(project, static_cast<std::uint32_t>(entry.kind));
  if (parent == 0 || IsMeasItemData(GetItemData(parent))) {
    fail(UiTextOfId(1242));
    return;
  }
  const int DataID = GetProjectIdOfItem(project);
  const QString projectFolder = DataID == -1 ? QString() : ProjectFolderOf(DataID);
  if (KindFolderIn(projectFolder, entry.kind).isEmpty()) {
    fail(UiTextOfId(1243));
    return;
  }
  const QString folder = MakeKindFolder(projectFolder, entry.kind);
  if (folder.isEmpty()) {
    fail(UiTextOfId(1244).arg(QDir::toNativeSeparators(projectFolder)));
    return;
  }
  const MEASFILERESULT moved = MoveMeasurement(entry.path, entry.kind, folder);
  if (!moved.ok) {
    fail(moved.error);
    return;
  }
  AddMeasurementItem(parent, moved.path, entry.kind, nullptr, 0, true);
  DeleteItem(dragged);
  viewport()->update();
  if (!moved.error.isEmpty()) {
    ShowMessageBox(this,
                   UiTextOfId(823)
                       .arg(QDir::toNativeSeparators(moved.path), moved.error),
                   UiTextOfId(kDragTextError), MB_OK | MB_ICONERROR);
  }
}

// ---- measurements dragged from a device page

namespace {
bool IsDeviceMeasurementDrag(const QMimeData* data) {
  return data != nullptr && data->hasFormat(CDeviceMeasurementMimeData::MimeType());
}
// A drag that the tree takes also off a node (for the selected node's project).
bool TakesWholeTree(const QMimeData* data) {
  return data != nullptr && data->hasFormat(CDeviceMeasurementMimeData::WholeTreeMimeType());
}
}  // namespace

HTREEITEM CCustomTreeChildCtrl::TrackDeviceDrag(const QPoint& point) {
  QTreeWidgetItem* under = viewport()->rect().contains(point) ? itemAt(point) : nullptr;
  // As with a node's own drag: the node under the cursor is selected, and the page takes the
  // selected node's project.
  if (under) setCurrentItem(under);
  m_dropTarget = NodeOf(under);
  viewport()->update();
  return m_dropTarget;
}

void CCustomTreeChildCtrl::dragEnterEvent(QDragEnterEvent* event) {
  // Accepted over the whole tree, so that the moves that follow decide node by node.
  if (!IsDeviceMeasurementDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void CCustomTreeChildCtrl::dragMoveEvent(QDragMoveEvent* event) {
  if (!IsDeviceMeasurementDrag(event->mimeData())) {
    event->ignore();
    return;
  }
  if (TrackDeviceDrag(event->position().toPoint()) != 0) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else if (TakesWholeTree(event->mimeData())) {
    event->setDropAction(Qt::LinkAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CCustomTreeChildCtrl::dragLeaveEvent(QDragLeaveEvent* event) {
  m_dropTarget = 0;
  viewport()->update();
  event->accept();
}

void CCustomTreeChildCtrl::dropEvent(QDropEvent* event) {
  const auto* data = qobject_cast<const CDeviceMeasurementMimeData*>(event->mimeData());
  const HTREEITEM node = data ? TrackDeviceDrag(event->position().toPoint()) : 0;
  m_dropTarget = 0;
  viewport()->update();
  if (node == 0 && !(data && TakesWholeTree(data))) {
    event->ignore();
    return;
  }
  data->SetDropTarget(this, node);
  event->setDropAction(node != 0 ? Qt::MoveAction : Qt::LinkAction);
  event->accept();
}
