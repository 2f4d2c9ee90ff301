/*
 * Supplies the data object of a measurement drag. It also carries the answer back: the drop side
 * writes its target through const setters, which is why those fields are mutable.
 */
#include "projects/ColumnTree/CDeviceMeasurementMimeData.h"

#include "projects/ColumnTree/CCustomTreeChildCtrl.h"

QString CDeviceMeasurementMimeData::MimeType() { return QStringLiteral("application/x-quillon-device-measurements"); }

QString CDeviceMeasurementMimeData::WholeTreeMimeType() {
  return QStringLiteral("application/x-quillon-whole-tree-drop");
}

CDeviceMeasurementMimeData::CDeviceMeasurementMimeData() { setData(MimeType(), QByteArray("")); }

void CDeviceMeasurementMimeData::SetDropTarget(CCustomTreeChildCtrl* tree, HTREEITEM node) const {
  m_pDropTree = tree;
  m_dropNode = node;
}
