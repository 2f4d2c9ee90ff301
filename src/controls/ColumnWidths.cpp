#include "controls/ColumnWidths.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

int HeadingWidth(const QHeaderView* header, const QString& heading) {
  // The header's own measure of a section (what it fits a column to its contents by): the
  // style's size of a header section holding the text in bold, the room a highlighted
  // section needs, and the room of the sort mark where the header shows one.
  QStyleOptionHeader opt;
  opt.initFrom(header);
  opt.text = heading;
  opt.orientation = header->orientation();
  QFont bold = header->font();
  bold.setBold(true);
  opt.fontMetrics = QFontMetrics(bold);
  if (header->isSortIndicatorShown()) opt.sortIndicator = QStyleOptionHeader::SortDown;
  return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header).width();
}

void SetColumnsFromContent(QHeaderView* header) {
  if (header == nullptr || header->count() == 0) return;
  const int last = header->count() - 1;
  for (int section = 0; section < last; ++section) header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(last, QHeaderView::Stretch);
  header->setStretchLastSection(true);
}
