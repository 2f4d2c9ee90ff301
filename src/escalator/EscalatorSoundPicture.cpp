/*
 * Paints a side view of an escalator into a new pixmap, with coordinates as fractions of its width
 * and height so the drawing stretches with the requested size. Painting order matters: the filled
 * truss comes first, then the lines, and the numbered marks last, so that their white discs cover
 * what lies beneath.
 */
#include "escalator/EscalatorSoundPicture.h"
#include "core/PrintfNumber.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A numbered measuring position: a filled circle with its number.
void DrawSoundPositionMark(QPainter& painter, const QPointF& centre, double radius, const QString& number) {
  painter.setPen(QPen(Qt::black, 1.0));
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(centre, radius, radius);
  painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, number);
}

}  // namespace

QPixmap DrawEscalatorSoundPicture(const QSize& size) {
  // Each side is raised to at least 40 pixels, so an empty size still gives a pixmap that can be
  // painted on: 10 x 200 becomes 40 x 200.
  QPixmap picture(size.expandedTo(QSize(40, 40)));
  picture.fill(Qt::white);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const double w = picture.width();
  const double h = picture.height();

  // The truss: lower landing at the left, incline, upper landing at the right.
  const QPointF lowerEnd(0.04 * w, 0.88 * h), lowerBend(0.28 * w, 0.88 * h);
  const QPointF upperBend(0.72 * w, 0.42 * h), upperEnd(0.96 * w, 0.42 * h);
  QPainterPath truss;
  truss.moveTo(lowerEnd);
  truss.lineTo(lowerBend);
  truss.lineTo(upperBend);
  truss.lineTo(upperEnd);
  // The underside runs back from right to left. Both bends move by the same (0.03 w, 0.08 h),
  // which keeps the incline's two edges parallel.
  truss.lineTo(upperEnd.x(), upperEnd.y() + 0.08 * h);
  truss.lineTo(upperBend.x() + 0.03 * w, upperBend.y() + 0.08 * h);
  truss.lineTo(lowerBend.x() + 0.03 * w, lowerBend.y() + 0.08 * h);
  truss.lineTo(lowerEnd.x(), lowerEnd.y() + 0.08 * h);
  truss.closeSubpath();
  painter.setPen(QPen(QColor(60, 60, 60), 1.5));
  painter.setBrush(QColor(200, 200, 200));
  painter.drawPath(truss);

  // The steps along the incline.
  painter.setPen(QPen(QColor(90, 90, 90), 1.0));
  const int steps = 10;
  // Nine steps, each a riser and a tread ending where the next begins; the ninth ends at the upper
  // bend.
  for (int i = 1; i < steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    const QPointF p = lowerBend + t * (upperBend - lowerBend);
    const double rise = (lowerBend.y() - upperBend.y()) / steps;
    painter.drawLine(p, QPointF(p.x(), p.y() - rise));
    painter.drawLine(QPointF(p.x(), p.y() - rise), QPointF(p.x() + (upperBend.x() - lowerBend.x()) / steps, p.y() - rise));
  }

  // Area 3: a band parallel to the incline at the measuring height.
  const double lift = 0.22 * h;
  const QPointF areaStart(lowerBend.x() + 0.06 * w, lowerBend.y() - lift - 0.05 * h);
  const QPointF areaEnd(upperBend.x() - 0.06 * w, upperBend.y() - lift + 0.05 * h);
  painter.setPen(QPen(QColor(0, 90, 180), 1.5, Qt::DashLine));
  painter.drawLine(areaStart, areaEnd);
  const QPointF middle = (areaStart + areaEnd) / 2.0;
  painter.setPen(QPen(QColor(0, 90, 180), 1.0, Qt::DotLine));
  // From the middle at 0.43 h, going down by lift (0.22 h) reaches 0.65 h, the midpoint of the
  // incline.
  painter.drawLine(middle, QPointF(middle.x(), middle.y() + lift));

  // 7.2 % of the shorter side, but at least 7 pixels: 300 x 200 gives 14.4.
  const double radius = std::max(7.0, 0.045 * std::min(w, h) * 1.6);
  QFont font = painter.font();
  font.setBold(true);
  painter.setFont(font);
  DrawSoundPositionMark(painter, QPointF(upperEnd.x() - 0.08 * w, upperEnd.y() - lift), radius, QStringLiteral("1"));
  DrawSoundPositionMark(painter, QPointF(lowerEnd.x() + 0.08 * w, lowerEnd.y() - lift), radius, QStringLiteral("2"));
  DrawSoundPositionMark(painter, middle, radius, QStringLiteral("3"));

  font.setBold(false);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0.02 * w, 0.02 * h, 0.96 * w, 0.14 * h), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("H = %1 m \u00B1 %2 m").arg(PrintfFixedForUser(1.55, 2), PrintfFixedForUser(0.075, 3)));
  return picture;
}
