#pragma once
// The keyboard's order over controls that a layout put into several parents: each control
// that takes focus follows the one before it in `controls` (null entries are passed over).
#include <QWidget>

#include <vector>

inline void ChainTabOrder(const std::vector<QWidget*>& controls) {
  QWidget* previous = nullptr;
  for (QWidget* control : controls) {
    if (control == nullptr || control->focusPolicy() == Qt::NoFocus) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, control);
    previous = control;
  }
}
