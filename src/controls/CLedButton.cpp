#include "controls/CLedButton.h"

#include <QPainter>

#include <algorithm>

CLedButton::CLedButton(QWidget* parent) : CLedButton(QString(), parent) {}

CLedButton::CLedButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
  setText(text);
  LayoutImage();
}

CLedButton::~CLedButton() = default;

void CLedButton::SetImage(int bitmapId, int imageWidth) {
  m_ImageList.Load(bitmapId, imageWidth);
  OnImageSet(imageWidth);
}

void CLedButton::SetImage(const QImage& strip, int imageWidth) {
  m_ImageList.Load(strip, imageWidth);
  OnImageSet(imageWidth);
}

// The caption keeps clear of the lamp.
void CLedButton::OnImageSet(int imageWidth) {
  if (m_nTextIndent < imageWidth) m_nTextIndent = imageWidth + 5;
  LayoutImage();
  updateGeometry();
  update();
}

int CLedButton::SetLedState(int state) {
  if (state != m_nLedState) {
    m_nLedState = state;
    repaint();
  }
  return m_nLedState;
}

// The lamp sits at the left edge; centred vertically, it is placed by the middle of the
// client area less half the strip's height. The layout follows the button's present size,
// since layouts size the button after construction.
QPoint CLedButton::ImagePosition() const {
  const QRect client = rect();
  const int margin = LedMargin();
  int y = m_bCenterVertically ? static_cast<int>(client.height() * 0.5 + 0.5) : client.top() + 1 + margin;
  int x = client.left() + 1 + margin;
  if (m_ImageList.IsLoaded()) {
    x = 1;
    y -= m_ImageList.Height() / 2;
  }
  return {x, y};
}

// Half the client height less 5, at most 6.
int CLedButton::LedMargin() const { return std::min(static_cast<int>(rect().height() / 2) - 5, 6); }

void CLedButton::LayoutImage() {
  m_nLedMargin = LedMargin();
  m_ptImage = ImagePosition();
}

QRect CLedButton::CaptionArea() const {
  QRect area = rect();
  area.setLeft(area.left() + m_nTextIndent);
  area.setRight(area.right() - 2);
  return area;
}

void CLedButton::paintEvent(QPaintEvent*) {
  LayoutImage();
  QPainter painter(this);
  const QRect client = rect();
  painter.fillRect(client, palette().button());
  m_ImageList.Draw(painter, m_nLedState != 0 ? 1 : 0, m_ptImage);

  const QString caption = text();
  if (caption.isEmpty()) return;
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QRect area = CaptionArea();
  QRect measured = painter.boundingRect(area, flags, caption);
  // The wrapped block is centred vertically as a whole.
  measured.moveTop(client.top() + static_cast<int>((client.height() - measured.height()) * 0.5 + 0.5));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(measured, flags, caption);
  m_rcText = measured;
}

QSize CLedButton::sizeHint() const {
  const QFontMetrics metrics(font());
  const QSize textSize = metrics.size(0, text().isEmpty() ? QStringLiteral(" ") : text());
  const int height = std::max(textSize.height(), m_ImageList.Height()) + 4;
  return {m_nTextIndent + textSize.width() + 4, height};
}
