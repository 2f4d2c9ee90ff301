/*
 * Keeps a bitmap strip of equally wide images and paints one of them by index. Both loads end in
 * the one that takes an image, which sets the pixmap, image width and height that drawing later
 * reads.
 */
#include "controls/CRGBImageList.h"

#include <QImage>
#include <QPainter>

bool CRGBImageList::Load(int bitmapId, int imageWidth) {
  return Load(QImage(QStringLiteral(":/BITMAP/%1").arg(bitmapId)), imageWidth);
}

bool CRGBImageList::Load(const QImage& strip, int imageWidth) {
  // Emptied before the checks, so that after a failed load ImageCount() is 0 and Draw paints
  // nothing.
  m_strip = QPixmap();
  m_nImageWidth = 0;
  m_nHeight = 0;
  if (strip.isNull() || imageWidth <= 0) return false;
  // With 32 bits per pixel the scan lines below can be read as QRgb.
  QImage image = strip.convertToFormat(QImage::Format_ARGB32);
  if (!strip.hasAlphaChannel()) {
    // Bitmaps without transparency mark it with the colour of their top-left pixel.
    const QRgb key = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        if (line[x] == key) line[x] = qRgba(0, 0, 0, 0);
      }
    }
  }
  m_strip = QPixmap::fromImage(image);
  m_nImageWidth = imageWidth;
  m_nHeight = m_strip.height();
  return true;
}

void CRGBImageList::Draw(QPainter& painter, int index, QPoint pos) const {
  if (index < 0 || index >= ImageCount()) return;
  // Index 2 at width 16 copies from x = 32.
  painter.drawPixmap(pos, m_strip, QRect(index * m_nImageWidth, 0, m_nImageWidth, m_nHeight));
}
