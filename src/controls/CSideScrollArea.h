#pragma once
// A row of controls that scrolls sideways where its room is narrower than the row: as high
// as the row and its scroll bar, and asking for no width of its own, so that a page with a
// wide row of settings still fits a narrow window.
#include <QScrollArea>

class CSideScrollArea : public QScrollArea {
public:
  // Takes `row` (which should have a layout) as its contents.
  explicit CSideScrollArea(QWidget* row, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};
