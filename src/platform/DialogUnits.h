#pragma once
// Dialog units of a font: pages designed in dialog units are laid out in pixels with them. A
// horizontal unit is a quarter of the font's average character width, a vertical one an
// eighth of its character height.
#include <QFont>

struct DIALOGUNITS {
  double x;
  double y;
};

DIALOGUNITS DialogUnits(const QFont& font);

// A control's rectangle in a page's design, in dialog units.
struct DESIGNRECT {
  int id;
  int left, top, width, height;
};
