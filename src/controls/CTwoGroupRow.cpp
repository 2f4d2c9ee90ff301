#include "controls/CTwoGroupRow.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

CTwoGroupRow::CTwoGroupRow(QWidget* first, QWidget* second, QWidget* parent)
    : QWidget(parent), m_pGrid(new QGridLayout(this)), m_pFirst(first), m_pSecond(second) {
  m_pGrid->setContentsMargins(0, 0, 0, 0);
  // The row's minimum width is its own (the wider group), not that of both groups side by side.
  m_pGrid->setSizeConstraint(QLayout::SetNoConstraint);
  m_pGrid->addWidget(first, 0, 0, Qt::AlignLeft);
  m_pGrid->addWidget(second, 0, 1, Qt::AlignRight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CTwoGroupRow::minimumSizeHint() const {
  const int width = std::max(m_pFirst->sizeHint().width(), m_pSecond->sizeHint().width());
  return {width, m_pGrid->sizeHint().height()};
}

void CTwoGroupRow::resizeEvent(QResizeEvent* event) {
  Arrange(event->size().width());
  QWidget::resizeEvent(event);
}

void CTwoGroupRow::Arrange(int width) {
  const int oneLine = m_pFirst->sizeHint().width() + m_pGrid->horizontalSpacing() + m_pSecond->sizeHint().width();
  const bool twoLines = oneLine > width;
  if (twoLines == m_bTwoLines) return;
  m_bTwoLines = twoLines;
  m_pGrid->removeWidget(m_pSecond);
  if (twoLines) m_pGrid->addWidget(m_pSecond, 1, 0, Qt::AlignRight);
  else m_pGrid->addWidget(m_pSecond, 0, 1, Qt::AlignRight);
  updateGeometry();  // one line more or less: the parent's layout gives the new height
}
