#pragma once
// The width a column needs to show its whole heading in a header of a list or table.
#include <QString>

class QHeaderView;

int HeadingWidth(const QHeaderView* header, const QString& heading);
