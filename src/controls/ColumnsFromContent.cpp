/*
 * Sets the resize modes once, after which the header itself keeps the widths up to date; a null or
 * empty header is left alone.
 */
#include "controls/ColumnsFromContent.h"

#include <QHeaderView>

void SetColumnsFromContent(QHeaderView* header) {
  if (header == nullptr || header->count() == 0) return;
  const int last = header->count() - 1;
  for (int section = 0; section < last; ++section) header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(last, QHeaderView::Stretch);
  header->setStretchLastSection(true);
}
