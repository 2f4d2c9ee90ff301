#pragma once
// The binding of one settings-page grid item to its profile key.
#include <QString>

struct GRIDITEM {
  int hItem = -1;      // the grid's item handle
  QString strSection;  // profile section
  QString strKey;      // profile key; empty for fonts, whose keys are "fntName" and "fntSizeV3"
  int nKind = 0;       // kind code, one of the grid's item types (GRIDITEMTYPE)
};
