#pragma once
// A static text with its own text colour and background: the pages' coloured status texts.
// The owner sets the colours and the brush; the control paints its whole area with the
// brush and its text in the text colour.
#include <QBrush>
#include <QColor>
#include <QLabel>

class CColorStatic : public QLabel {
  Q_OBJECT
public:
  explicit CColorStatic(QWidget* parent = nullptr);
  explicit CColorStatic(const QString& text, QWidget* parent = nullptr);

  // Text colour; an invalid colour paints with the palette's text colour.
  void SetTextColor(const QColor& color);
  // Background colour, with a new solid brush of that colour; an invalid colour leaves the
  // background to the parent.
  void SetBackgroundColor(const QColor& color);
  // Replaces the background brush alone (Qt::NoBrush: no background of its own).
  void SetBackgroundBrush(const QBrush& brush);

  QColor TextColor() const { return m_crText; }
  QColor BackgroundColor() const { return m_crBackground; }
  QBrush BackgroundBrush() const { return m_brBackground; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QBrush m_brBackground{Qt::NoBrush};
  QColor m_crText;
  QColor m_crBackground;
};
