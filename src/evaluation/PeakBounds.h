#pragma once
// Bounds of the dominant peak of a series.

// Finds the largest |value| (the first on a tie); a negative peak is searched as if the
// series were negated. after = the first index from the peak on whose value is below
// fraction × |peak|; before = the nearest index below the peak whose value is below it;
// each is the peak index when there is none. Returns 0, or -1 (outputs untouched) for an
// empty or missing series.
int FindPeakBounds(const double* pValues, int count, int& nAfter, int& nBefore, double fraction);
