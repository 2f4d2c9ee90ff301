#pragma once
// Small stateless numeric helpers shared across the program: pixel sizes and bitmap ids for
// the display scale, decimal rounding, integer powers and dates from seconds counts.
#include <QDateTime>

#include <cstdint>

// A pixel size for the display scale g_dDpiScale. The resolution (g_dDpiScale x 96, cut to an
// integer) is unchanged at 96 dpi, scaled and rounded at 120, 144 and 192 dpi, and doubled at
// any other resolution.
int ScaleForDpi(int pixels);

// The bitmap resource id to use at the current resolution: six bitmaps have variants for
// 120 dpi, 144 dpi and every other resolution above 96; any other id comes back unchanged.
int GetDpiBitmapId(int bitmapId);

// x rounded to `decimals` places, halves upwards (2.5 -> 3, -2.5 -> -2); a negative count
// rounds to tens, hundreds and so on.
double RoundTo(double x, int decimals);

// base to the power of exponent, computed in double.
double PowInt(float base, int exponent);

// 1970-01-01 00:00:00 plus `seconds`, without any time-zone conversion: the result carries
// the wall-clock time of the seconds count read as UTC (its time spec is Qt::UTC).
QDateTime DateTimeFromUnixSeconds(std::uint32_t seconds);
