#include "core/NumericHelpers.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/AppGlobals.h"

namespace {
// The display resolution in dots per inch, as the scale was set at start-up.
int CurrentDpi() {
  const double dpi = g_dDpiScale * 96.0;
  if (!(dpi > 0.0 && dpi < 1.0e6)) return 0;  // an unset or absurd scale counts as "other"
  return static_cast<int>(dpi);
}

int RoundPixels(double value) {
  const double rounded = std::floor(value + 0.5);
  if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(rounded);
}

// Bitmap id at 96 dpi, then its variants for 120 dpi, 144 dpi and any other resolution.
struct DPIBITMAP {
  int nId96;
  int nId120;
  int nId144;
  int nIdOther;
};
constexpr std::array<DPIBITMAP, 6> kDpiBitmaps{{
    {130, 275, 276, 277},
    {131, 282, 283, 284},
    {133, 280, 279, 281},
    {135, 259, 264, 260},
    {138, 268, 269, 270},
    {171, 265, 266, 267},
}};
}  // namespace

int ScaleForDpi(int pixels) {
  switch (CurrentDpi()) {
    case 96: return pixels;
    case 120:
    case 144:
    case 192: return RoundPixels(pixels * g_dDpiScale);
    default: return RoundPixels(pixels * 2.0);
  }
}

int GetDpiBitmapId(int bitmapId) {
  const int dpi = CurrentDpi();
  if (dpi == 96) return bitmapId;
  for (const DPIBITMAP& bitmap : kDpiBitmaps) {
    if (bitmap.nId96 != bitmapId) continue;
    if (dpi == 120) return bitmap.nId120;
    if (dpi == 144) return bitmap.nId144;
    return bitmap.nIdOther;
  }
  return bitmapId;
}

double RoundTo(double x, int decimals) {
  return std::floor(std::pow(10.0, decimals) * x + 0.5) * std::pow(10.0, -decimals);
}

double PowInt(float base, int exponent) { return std::pow(static_cast<double>(base), static_cast<double>(exponent)); }

QDateTime DateTimeFromUnixSeconds(std::uint32_t seconds) {
  return QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC).addSecs(static_cast<qint64>(seconds));
}
