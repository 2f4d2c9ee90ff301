/*
 * Fills the label's area with its own brush, if there is one, and then lets QLabel draw the text
 * over it. The text colour travels through the widget's palette, which QLabel reads when it
 * paints.
 */
#include "controls/CColorStatic.h"

#include <QPainter>

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) {}

CColorStatic::CColorStatic(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void CColorStatic::SetTextColor(const QColor& color) {
  m_crText = color;
  QPalette pal = palette();
  if (color.isValid()) {
    pal.setColor(QPalette::WindowText, color);
  } else {
    // A default QPalette carries the application's colours, so this undoes a colour set earlier.
    pal.setColor(QPalette::WindowText, QPalette().color(QPalette::WindowText));
  }
  setPalette(pal);
  update();
}

void CColorStatic::SetBackgroundColor(const QColor& color) {
  m_crBackground = color;
  m_brBackground = color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush);
  update();
}

void CColorStatic::SetBackgroundBrush(const QBrush& brush) {
  m_brBackground = brush;
  update();
}

void CColorStatic::paintEvent(QPaintEvent* event) {
  if (m_brBackground.style() != Qt::NoBrush) {
    QPainter painter(this);
    painter.fillRect(rect(), m_brBackground);
  }
  QLabel::paintEvent(event);
}
