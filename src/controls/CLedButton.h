#pragma once
// A status lamp with its caption: a button drawn as one of two lamp images from a bitmap
// strip (unlit, lit) with the caption word-wrapped beside it. The device pages show link
// and device states with it.
#include <QAbstractButton>
#include <QRect>

#include "controls/CRGBImageList.h"

class CLedButton : public QAbstractButton {
  Q_OBJECT
public:
  explicit CLedButton(QWidget* parent = nullptr);
  explicit CLedButton(const QString& text, QWidget* parent = nullptr);
  ~CLedButton() override;

  // Loads bitmap resource `bitmapId` as the lamp strip, `imageWidth` pixels per image, and
  // lays out image and caption. A resource that cannot be loaded leaves the strip empty (the
  // button then shows its caption only).
  void SetImage(int bitmapId, int imageWidth);
  // The same with a strip in hand.
  void SetImage(const QImage& strip, int imageWidth);

  // 0 shows the unlit lamp, any other value the lit one. Redraws at once, but only when the
  // state changed. Returns the stored state.
  int SetLedState(int state);
  int GetLedState() const noexcept { return m_nLedState; }

  // Where the lamp goes at the button's present size, and where the caption was last drawn,
  // in client coordinates.
  QPoint ImagePosition() const;
  QRect TextRect() const noexcept { return m_rcText; }
  int TextIndent() const noexcept { return m_nTextIndent; }

  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void OnImageSet(int imageWidth);
  void LayoutImage();
  int LedMargin() const;
  QRect CaptionArea() const;

  int m_nTextIndent = 20;
  int m_nLedMargin = 0;
  QPoint m_ptImage;
  QRect m_rcText;
  int m_nLedState = 0;
  bool m_bCenterVertically = true;
  CRGBImageList m_ImageList;
};
