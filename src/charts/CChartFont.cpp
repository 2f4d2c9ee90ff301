/*
 * Stores a font description and builds the QFont afresh on each call, so a changed display scale
 * takes effect without setting the font again.
 */
#include "charts/CChartFont.h"

#include <QPainter>

#include "core/AppGlobals.h"
#include "platform/MulDiv.h"

CChartFont::CChartFont() : CChartFont(QStringLiteral("Microsoft Sans Serif"), 10) {}

CChartFont::CChartFont(const QString& face, int size, bool italic, bool bold, bool underline) {
  SetFont(face, size, italic, bold, underline);
}

void CChartFont::SetFont(const QString& face, int size, bool italic, bool bold, bool underline) {
  m_strFace = face;
  m_nSize = size;
  m_bItalic = italic;
  m_bBold = bold;
  m_bUnderline = underline;
}

int CChartFont::PixelHeight() const {
  if (m_nSize <= 0) return -m_nSize;
  // At scale 1.0, 10 points give 10 × 96 / 72, rounded to 13 pixels; at 1.5 they give 20.
  return MulDiv(m_nSize, static_cast<int>(96.0 * g_dDpiScale), 72);
}

QFont CChartFont::GetFont() const {
  QFont font(m_strFace.left(30));
  // Qt does not accept a pixel size of 0, so size 0 becomes 1 pixel.
  font.setPixelSize(std::max(1, PixelHeight()));
  font.setWeight(m_bBold ? QFont::Bold : QFont::Normal);
  font.setItalic(m_bItalic);
  font.setUnderline(m_bUnderline);
  return font;
}

void CChartFont::SelectInto(QPainter& painter) const { painter.setFont(GetFont()); }
