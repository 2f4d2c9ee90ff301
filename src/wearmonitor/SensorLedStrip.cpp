/*
 * Paints both LEDs in one loop, so they differ in colour alone.
 */
#include "wearmonitor/SensorLedStrip.h"

#include <QPainter>

QImage SensorLedStrip(const QColor& lit, int imageWidth) {
  // At least 4 keeps the circle's width, w - 3, positive.
  const int w = qMax(imageWidth, 4);
  QImage strip(2 * w, w, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colours[2] = {QColor(0x9A, 0x9A, 0x9A), lit};
  for (int i = 0; i < 2; ++i) {
    // The inset keeps the outline inside its square: for w = 16 the second circle spans x 17.5 to
    // 30.5.
    const QRectF r(i * w + 1.5, 1.5, w - 3.0, w - 3.0);
    QRadialGradient glow(r.center() - QPointF(w / 6.0, w / 6.0), w / 2.0);
    glow.setColorAt(0, colours[i].lighter(170));
    glow.setColorAt(1, colours[i]);
    painter.setBrush(glow);
    painter.setPen(QPen(colours[i].darker(170), 1.0));
    painter.drawEllipse(r);
  }
  return strip;
}
