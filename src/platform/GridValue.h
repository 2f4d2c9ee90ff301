#pragma once
// What a property-grid item holds: its type, whether it is undefined, and its value. The
// grid (platform_ui) keeps one per item; code that needs no window reads and writes these.
#include <QString>
#include <QStringList>

#include "platform/ColorRef.h"
#include "platform/MulDiv.h"

// Item types of the property grid. The numbers are also the kind codes under which the
// settings page files its items.
enum GRIDITEMTYPE : int {
  IT_CUSTOM = 0,
  IT_STRING = 1,
  IT_TEXT = 2,
  IT_INTEGER = 3,
  IT_DOUBLE = 4,
  IT_COMBO = 5,
  IT_BOOLEAN = 6,
  IT_DATE = 7,
  IT_DATETIME = 8,
  IT_FILE = 9,
  IT_FOLDER = 10,
  IT_COLOR = 11,
  IT_FONT = 12,
};

// A font as a grid item holds it: the face name and the height in pixels; a negative height
// is the character height (the size in points at the screen's resolution), a positive one
// the cell height.
struct GRIDFONT {
  QString strFaceName;
  int nHeight = 0;
};

struct GRIDVALUE {
  int nType = IT_CUSTOM;
  bool bUndefined = false;
  int nValue = 0;          // integer, or the index of a combo
  double dValue = 0.0;     // double
  bool bValue = false;     // boolean
  COLORREF clrValue = 0;   // colour
  GRIDFONT font;           // font
  QString strValue;        // string, text, file, folder
  QStringList choices;     // the texts of a combo
};

// The height of a font of `points` points at a resolution of `dpi` dots per inch: negative,
// the character height in pixels.
inline int GridFontHeight(int points, int dpi) { return -MulDiv(points, dpi, 72); }
// The size in points of a font height at `dpi`; a positive height is taken as it stands.
inline int GridFontPoints(int height, int dpi) { return height > 0 ? height : MulDiv(-height, 72, dpi); }
