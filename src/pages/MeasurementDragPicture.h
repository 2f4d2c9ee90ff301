#pragma once
// The pictures that follow the cursor while measurements of a device page are dragged onto
// the project tree: a sheet for the dragged row alone, a stack of sheets with a check mark
// when checked rows go with it.
#include <QPixmap>

QPixmap MeasurementDragPicture(bool withCheckedRows);

// The "no" cursor of such a drag where it cannot be dropped on a node: a red circle with a
// bar, for QDrag::setDragCursor.
QPixmap NoDropCursorPicture();
