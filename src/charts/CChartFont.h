#pragma once
// A chart font with its size in points at the display scale: a positive size is points and
// becomes the pixel height MulDiv(size, trunc(96 × g_dDpiScale), 72); zero or a negative size is
// a pixel height as it stands (−size). Every font of the charts (title, axes, legend, balloon
// labels, cursor labels) goes through it.
#include <QFont>
#include <QString>

class QPainter;

class CChartFont {
public:
  // "Microsoft Sans Serif", 10 points.
  CChartFont();
  CChartFont(const QString& face, int size, bool italic = false, bool bold = false, bool underline = false);

  void SetFont(const QString& face, int size, bool italic = false, bool bold = false, bool underline = false);
  // Text turned by 90° (vertical axis titles).
  void SetVertical(bool vertical) { m_bVertical = vertical; }
  bool IsVertical() const noexcept { return m_bVertical; }

  // The pixel height of the size at the current display scale.
  int PixelHeight() const;
  // The font as Qt draws it: pixel height as above, weight bold or normal, face cut to 30
  // characters.
  QFont GetFont() const;
  // Selects the font into the painter.
  void SelectInto(QPainter& painter) const;

  QString m_strFace;
  int m_nSize = 10;
  bool m_bItalic = false;
  bool m_bBold = false;
  bool m_bUnderline = false;

private:
  bool m_bVertical = false;
};
