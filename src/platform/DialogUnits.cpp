/*
 * Measures a font and gives the pixel size of one dialog unit in each direction.
 */
#include "platform/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

DIALOGUNITS DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // An advance of 520 pixels gives 520 / 26 + 1 = 21, halved 10.5, so x becomes 2.625.
  const double average = (metrics.horizontalAdvance(letters) / 26.0 + 1) / 2.0;
  return {average / 4.0, metrics.height() / 8.0};
}
