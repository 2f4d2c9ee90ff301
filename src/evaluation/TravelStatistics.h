#pragma once
// Per-travel statistics of a lift ride: A95 values, peak-to-peak analysis of vibration
// signals, the acceleration and deceleration phases of a travel, active pulses, jerk zones and
// trimming a window to crossings of its mean. Plain functions over arrays; none allocates
// except ComputeA95 (one copy of its input).
#include <cstdint>

#include "evaluation/RideResultStore.h"

struct TRAVELDETECTPARAMS;

// The signed value of largest magnitude among values[first .. end-1] (the first one on a
// tie); 0 for an empty window.
double PeakOfWindow(const double* pValues, int nFirst, int nEnd);
// Mean of values[first .. end-1]; 0 for an empty window.
double MeanOfWindow(const double* pValues, int nFirst, int nEnd);
// MeanOfWindow of three series over the same window, in one pass.
void MeansOfWindow(const double* const pSeries[3], int nFirst, int nEnd, double dMeans[3]);

// A95 of count values: the values ordered by magnitude (stable: equal magnitudes keep their
// order), the element at index trunc(0.95 × count) − 1 is the A95 and the last one the peak;
// both keep their sign. For count ≤ 2 the A95 is 0 and the peak is not written. The input
// is left unchanged.
void ComputeA95(const double* pValues, int count, double& dA95, double& dPeak);

// Peak-to-peak analysis of x[0 .. n-1]:
// - the largest |x| over 0 .. n-2 (the last sample is not looked at) and its index;
// - full cycles k..b from one zero crossing (x[k]·x[k+1] < 0, k ≥ 1) over the next one to
//   the one after it, stepped by half-cycles (the next cycle starts at the middle crossing);
//   max − min over x[k..b] is kept in pList when it exceeds 0.001 and dMinimum;
// - the largest cycle value with the indices of its minimum and maximum (first occurrence);
//   all three 0 when fewer than three values were kept.
// pList needs room for n values. Indices are relative to x.
void PeakToPeakAnalysis(const double* x, int n, int& nMax0PkIndex, double& dMax0Pk, double* pList,
                        int& nListCount, double& dMaxPkPk, int& nMaxPkPkMin, int& nMaxPkPkMax,
                        double dMinimum);

// Acceleration and deceleration phases of the travels 0 .. nLastTravel at 5 % and 95 % of the
// travel's peak speed. The peak speed is the signed peak of the speed over r0..r5-1 and is
// written to pPeakSpeed[t].
void FindPhases(const double* pSpeed, const TRAVELRECORD* pTravels, int nLastTravel,
                TRAVELPHASES* pPhases, double* pPeakSpeed);

// The pulse of a window: values are taken negated when their sum is negative; with B the
// largest value, first and last are the first and the last index whose value exceeds
// B × fraction (both the index of B when there is none). Returns 0, or -1 (outputs 0) for
// an empty window.
int FindActiveRange(const double* pValues, int count, int& nFirst, int& nLast, double fraction);

// Jerk zones: flags 0, then every run of samples with |signal| above the jerk-zone threshold
// that is longer than the minimum zone length marks the run widened by trunc(0.5 / dt)
// samples on both sides (within 0 .. count-1) as 1.
void MarkJerkZones(int32_t* pFlags, const double* pSignal, int count,
                   const TRAVELDETECTPARAMS& params, double dt);

// Moves last down and then first up until the window first..last (inclusive) begins and ends
// at crossings of its own mean.
void TrimToMeanCrossings(int& nFirst, int& nLast, const double* pValues);
