#pragma once
// The font a vertical axis title is drawn in so that its whole text stands within the chart: the
// title is centred on the plot's height, and a long title on a short chart would run past the
// chart's top and bottom edges (a German "Geschwindigkeit [m/s]" beside a plot of a hundred
// pixels). The title keeps its text; only its size shrinks, to no less than a floor that stays
// readable.
#include <QFont>
#include <QString>

// The smallest title size in pixels the fit goes down to.
inline constexpr int kAxisTitleMinPixels = 8;

// `font` itself when `text` fits `room` pixels, else `font` made smaller until it fits (at
// least kAxisTitleMinPixels high).
QFont AxisTitleFontForRoom(const QFont& font, const QString& text, int room);

// The length a title centred at `centre` may take in a chart `length` pixels long without
// running past either of its ends.
int AxisTitleRoom(int centre, int length);
