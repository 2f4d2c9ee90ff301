#pragma once
// The pictures that follow the cursor while measurements of a device page are dragged onto
// the project tree: a sheet for the dragged row alone, a stack of sheets with a check mark
// when checked rows go with it.
#include <QPixmap>

QPixmap MeasurementDragPicture(bool withCheckedRows);
