#pragma once
// The time a car accelerating from rest at `acceleration` (m/s², positive) needs to travel
// more than 75 mm, on a grid of whole milliseconds: the first multiple of 1 ms at which
// 0.5·α·τ² exceeds 0.075 m. Not finite for an acceleration too small to give a finite time.
double NadrUimDetectionTime(double acceleration);
