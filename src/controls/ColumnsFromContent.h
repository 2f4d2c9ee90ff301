#pragma once
// Column widths that follow what the columns hold: every column but the last is as wide as
// its heading or its widest cell, whichever is wider, and the last one takes the rest of
// the list's width. Call it once the columns exist; the widths follow later rows.
class QHeaderView;

void SetColumnsFromContent(QHeaderView* header);
