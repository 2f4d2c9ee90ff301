#include "controls/HeadingWidth.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

int HeadingWidth(const QHeaderView* header, const QString& heading) {
  const QFontMetrics fm = header->fontMetrics();
  int widest = 0;
  for (const QString& line : heading.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  // A header shows its sections' texts in bold where it highlights them.
  const int bold = header->highlightSections() ? widest / 8 : 0;
  return widest + bold + 2 * margin + 2;
}
