#pragma once
// The widths of list and table columns, by one measure of a heading: the width the header
// gives a section to show its heading whole (the style's header-section size for the text,
// bold where the header highlights sections). Lists whose columns follow their content use
// it through the header's own fitting; lists built with set widths widen a column to it.
#include <QString>

class QHeaderView;

// The width a column needs to show `heading` whole in `header`.
int HeadingWidth(const QHeaderView* header, const QString& heading);

// Every column but the last is as wide as its heading or its widest cell, whichever is
// wider, and the last one takes the rest of the list's width. Call it once the columns
// exist; the widths follow later rows.
void SetColumnsFromContent(QHeaderView* header);
