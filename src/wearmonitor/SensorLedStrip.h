#pragma once
// The LED strips of the sensor status lines, drawn here: two images side by side, the unlit
// LED and the lit one in the strip's colour.
#include <QColor>
#include <QImage>

// A strip of two round LEDs, each `imageWidth` pixels square.
QImage SensorLedStrip(const QColor& lit, int imageWidth);
