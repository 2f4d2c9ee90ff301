/*
 * Paints two small pictures on transparent pixmaps, one of sheets for a running drag and one of a
 * barred circle for a refused drop. Both are laid out on the same 32-unit square and enlarged by
 * the painter, so the shapes keep their proportions at each display scale. The sheets come from a
 * shared helper that fills them with opaque white, so a sheet painted later hides what lies
 * beneath it.
 */
#include "pages/MeasurementDragPicture.h"

#include <QPainter>
#include <QPainterPath>

#include "core/NumericHelpers.h"

namespace {
// Drawn on a grid of 32 x 32 units, scaled to the display.
constexpr int kDragPictureUnits = 32;

// A sheet with a folded corner and three lines of text, its top-left corner at `at`.
void DrawSheet(QPainter& painter, QPointF at) {
  QPainterPath sheet;
  sheet.moveTo(at);
  sheet.lineTo(at + QPointF(13, 0));
  sheet.lineTo(at + QPointF(18, 5));
  sheet.lineTo(at + QPointF(18, 22));
  sheet.lineTo(at + QPointF(0, 22));
  sheet.closeSubpath();
  painter.setPen(QPen(QColor(90, 90, 90), 1.0));
  painter.setBrush(Qt::white);
  painter.drawPath(sheet);
  // The crease of the fold: with the slanted edge from (13, 0) to (18, 5) it closes the triangle
  // of the turned corner.
  painter.drawPolyline(QPolygonF({at + QPointF(13, 0), at + QPointF(13, 5), at + QPointF(18, 5)}));
  painter.setPen(QPen(QColor(70, 110, 170), 1.2));
  for (double y : {9.0, 13.0, 17.0}) painter.drawLine(at + QPointF(3, y), at + QPointF(15, y));
}
}  // namespace

QPixmap MeasurementDragPicture(bool withCheckedRows) {
  const int size = ScaleForDpi(kDragPictureUnits);
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // The coordinates below stay in grid units: at a size of 64 pixels the factor is 2, and a pen of
  // width 1.0 covers 2 pixels.
  painter.scale(static_cast<double>(size) / kDragPictureUnits, static_cast<double>(size) / kDragPictureUnits);
  if (!withCheckedRows) {
    DrawSheet(painter, QPointF(6.5, 4.5));
    return picture;
  }
  DrawSheet(painter, QPointF(10.5, 1.5));
  DrawSheet(painter, QPointF(4.5, 6.5));
  // A check mark on a green disc in the lower right corner.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 150, 60));
  painter.drawEllipse(QPointF(24, 24), 7, 7);
  painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(20.5, 24), QPointF(23, 26.8), QPointF(27.8, 21)}));
  return picture;
}

QPixmap NoDropCursorPicture() {
  const int size = ScaleForDpi(kDragPictureUnits);
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(static_cast<double>(size) / kDragPictureUnits, static_cast<double>(size) / kDragPictureUnits);
  painter.setPen(QPen(QColor(200, 0, 0), 3.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawEllipse(QPointF(12, 12), 9, 9);
  // The bar ends on the circle: 9 / √2 is about 6.4, so it runs from 12 - 6.4 = 5.6 to 12 + 6.4 =
  // 18.4.
  painter.drawLine(QPointF(5.6, 5.6), QPointF(18.4, 18.4));
  return picture;
}
