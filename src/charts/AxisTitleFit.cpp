#include "charts/AxisTitleFit.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace {
double AxisTitleTextLength(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  double longest = 0.0;
  for (const QString& line : text.split(QLatin1Char('\n'))) longest = std::max(longest, metrics.horizontalAdvance(line));
  return longest;
}

// The font's height in pixels, whether it is given in points or in pixels.
double AxisTitlePixels(const QFont& font) {
  return font.pixelSize() > 0 ? font.pixelSize() : QFontMetricsF(font).height();
}

QFont AxisTitleFontOfPixels(const QFont& font, double pixels) {
  QFont smaller = font;
  if (font.pixelSize() > 0)
    smaller.setPixelSize(std::max(1, static_cast<int>(pixels)));
  else
    smaller.setPointSizeF(font.pointSizeF() * pixels / AxisTitlePixels(font));
  return smaller;
}
}  // namespace

QFont AxisTitleFontForRoom(const QFont& font, const QString& text, int room) {
  const double length = AxisTitleTextLength(font, text);
  if (length <= room || length <= 0.0) return font;
  const double pixels = AxisTitlePixels(font);
  if (pixels <= kAxisTitleMinPixels) return font;
  // The length grows with the size about in proportion; a step down at a time takes up what
  // hinting leaves over.
  double size = std::max<double>(kAxisTitleMinPixels, pixels * room / length);
  QFont fitted = AxisTitleFontOfPixels(font, size);
  while (size > kAxisTitleMinPixels && AxisTitleTextLength(fitted, text) > room) {
    size = std::max<double>(kAxisTitleMinPixels, size - 0.5);
    fitted = AxisTitleFontOfPixels(font, size);
  }
  return fitted;
}

int AxisTitleRoom(int centre, int length) { return std::max(0, 2 * std::min(centre, length - centre)); }
