#pragma once
// Splitting a brake test recording into runs (travels from rest to rest) on plain rows of
// n samples at interval dt. All positions are sample indices into the rows.
#include "nadr/eval/NadrResults.h"

// Six sample indices of one run: quiet window before (i0, i1), end of the acceleration
// phase (i2), start of the deceleration phase (i3), quiet window after (i4, i5).
using NADRRUNRECORD = std::array<int, 6>;
using NADRRUNRECORDS = std::array<NADRRUNRECORD, kNadrMaxRuns>;

// Finds up to 9 runs of the velocity v: the stretches above 0.2 × its peak magnitude (at
// least 0.5 m/s), their peaks and the samples before each where the car starts. Writes the
// end marker 1.0 into v[n-1] and v[n-2]. The arrays hold kNadrMaxRuns entries; entry r (r
// runs) describes the end of the row. Returns 0, or -1 when the starts or centres found are
// out of order, a start would lie before the row, or n < 3.
int FindRuns(double* v, int n, int* runStart, int* runCentre, double* startSpeed, double* runPeak, int* runCount);

// First and last sample of `row` above fraction × its largest value (at least 0), both
// length - 1 when none is; a row of mostly negative samples (sum of those of magnitude above
// 0.1) is searched negated (restored before returning). Returns 0.
int FindLevelBounds(double* row, int length, int* first, int* last, double fraction);

// Run records of the runs of the smoothed velocity v (t time, a0 recorded acceleration, a7
// smoothed acceleration, u unsmoothed velocity): phases, motion start, quiet windows and
// stop. Fills records 0 .. r-1 and the i0 of record r, and the run start and centre arrays
// of `result`. Returns 0, or -1 for no run or a run whose windows leave the row.
int SegmentRuns(const double* t, const double* a0, double* a7, const double* u, double* v, int* lastRun,
                NADRRUNRECORDS& records, int n, NADRBRAKERESULT& result, double dt);
