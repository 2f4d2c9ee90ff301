// Column widths by one measure of a heading: a column given a set width is widened to the
// same width the header fits a column to by its contents, and content wider than the
// heading widens a fitted column beyond it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

#include "controls/ColumnWidths.h"

TEST(ColumnWidths, AHeadingIsMeasuredAsTheHeaderFitsItsColumn) {
  const struct {
    const char* heading;
    bool sortMark;
  } cases[] = {{"Estimated deceleration with rated load", false},
               {"No.", false},
               {"Synchronisation", true},
               {"Two\nlines", false}};
  for (const auto& c : cases) {
    QTreeWidget list;
    list.setColumnCount(2);
    list.setHeaderLabels({QString::fromUtf8(c.heading), QStringLiteral("rest")});
    list.header()->setSortIndicatorShown(c.sortMark);
    SetColumnsFromContent(list.header());
    list.resize(900, 200);
    list.show();
    QApplication::processEvents();
    EXPECT_EQ(HeadingWidth(list.header(), QString::fromUtf8(c.heading)), list.header()->sectionSize(0)) << c.heading;
  }
}

TEST(ColumnWidths, AFittedColumnFollowsACellWiderThanItsHeading) {
  QTreeWidget list;
  list.setColumnCount(3);
  list.setHeaderLabels({QStringLiteral("No."), QStringLiteral("Date"), QStringLiteral("rest")});
  SetColumnsFromContent(list.header());
  list.resize(900, 200);
  list.show();
  QApplication::processEvents();
  const int headingOnly = list.header()->sectionSize(1);
  auto* row = new QTreeWidgetItem(&list);
  row->setText(1, QStringLiteral("12 Mar 2009 14:30:00 and a long remark"));
  QApplication::processEvents();
  EXPECT_GT(list.header()->sectionSize(1), headingOnly);
  EXPECT_GE(list.header()->sectionSize(1), list.fontMetrics().horizontalAdvance(row->text(1)));
  // The last column takes the rest of the list's width.
  EXPECT_EQ(list.header()->sectionSize(0) + list.header()->sectionSize(1) + list.header()->sectionSize(2),
            list.viewport()->width());
}
