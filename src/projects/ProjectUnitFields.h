#pragma once
// How the texts of the project page's rope-diameter and escalator-dimension fields follow a
// change of display unit on the settings page.
#include <optional>

#include <QString>

// Numbers are read as the page's fields read them (the whole text, as the UI language writes
// numbers, then in the point form) and written as the page shows them.

// The rope-diameter text after the rope-diameter unit changed from previousUnit to newUnit
// (0 mm, 1 in.). mm to in.: the number becomes the nearest inch fraction "n/d"
// (empty for 0). in. to mm: blanks are removed, "n/d" becomes 25.4 x n / d with one decimal.
// A text that does not read, a zero denominator or any other pair of units gives an empty
// text; an unchanged unit keeps the text.
QString ConvertRopeDiameterText(const QString& text, int previousUnit, int newUnit);

// An escalator length or width after the distance unit changed from previousUnit to newUnit:
// the number times the unit factor, with the decimals of the new unit (2 for m, 1 for ft and
// in., 0 for mm). Nothing when the text is no number (the field keeps its text).
std::optional<QString> ConvertDistanceText(const QString& text, int previousUnit, int newUnit);
