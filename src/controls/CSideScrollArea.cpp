#include "controls/CSideScrollArea.h"

#include <QScrollBar>
#include <QStyle>

CSideScrollArea::CSideScrollArea(QWidget* row, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setWidget(row);
}

QSize CSideScrollArea::sizeHint() const {
  const QSize row = widget() != nullptr ? widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) : QSize();
  // The scroll bar's room is kept whether it shows or not: the row's height does not jump.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  return {row.width(), row.height() + bar};
}

QSize CSideScrollArea::minimumSizeHint() const { return {0, sizeHint().height()}; }
