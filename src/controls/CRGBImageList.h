#pragma once
// A strip of equally wide images side by side in one bitmap, drawn one image at a time.
// Bitmaps are the program's embedded resources ":/BITMAP/<id>".
#include <QImage>
#include <QPixmap>
#include <QPoint>

class QPainter;

class CRGBImageList {
public:
  CRGBImageList() = default;
  virtual ~CRGBImageList() = default;

  // Loads bitmap resource `bitmapId` as a strip of images `imageWidth` pixels wide. A bitmap
  // without an alpha channel takes the colour of its top-left pixel as transparent. False,
  // and the strip is empty, when the resource cannot be loaded or the width is not positive.
  bool Load(int bitmapId, int imageWidth);
  // The same from an image in hand.
  bool Load(const QImage& strip, int imageWidth);

  bool IsLoaded() const noexcept { return !m_strip.isNull(); }
  int ImageWidth() const noexcept { return m_nImageWidth; }
  int Height() const noexcept { return m_nHeight; }
  // Number of whole images in the strip.
  int ImageCount() const noexcept { return m_nImageWidth > 0 ? m_strip.width() / m_nImageWidth : 0; }

  // Draws image `index` with its top-left corner at `pos`; nothing when the index lies
  // outside the strip.
  void Draw(QPainter& painter, int index, QPoint pos) const;

private:
  QPixmap m_strip;
  int m_nImageWidth = 0;
  int m_nHeight = 0;
};
