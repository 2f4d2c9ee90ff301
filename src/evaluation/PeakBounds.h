#pragma once
// Bounds of the dominant peak of a series.

// Finds the largest |value| (the first on a tie); a negative peak is searched as if the
// series were negated. after = the first index from the peak on whose value is below
// fraction × |peak|; before = the nearest index below the peak whose value is below it;
// each is the peak index when there is none. Returns 0, or -1 (outputs untouched) for an
// empty or missing series.
int FindPeakBounds(const double* pValues, int count, int& nAfter, int& nBefore, double fraction);

// What FirstIndexOfLargest ranks the values by.
enum class RANKBY { Magnitude, Value, NegatedValue, NegatedMagnitude };

// The index a scan over values[0 .. count−1] ends at when it starts at 0 and moves to an
// index only where the ranked value (|x|, x, −x or −|x|) is strictly larger than at the index it is
// at: the first place of the largest, NaNs passed over (a NaN at 0 stays). 0 for count ≤ 0.
int FirstIndexOfLargest(const double* pValues, int count, RANKBY by);
