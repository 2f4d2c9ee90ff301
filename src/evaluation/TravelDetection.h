#pragma once
// Travel detection of a lift ride recording: drift correction and standstill clamping of the
// vertical acceleration, the vertical speed, the speed peaks of the travels and their
// segmentation into rest, acceleration, constant-speed and deceleration periods, and the
// floor zones of each travel. CRideEvaluator::DetectTravels runs them in order; each one also
// works on its own over plain arrays.
//
// Durations in s become sample counts by truncation: T(x) = trunc(x / dt).
#include <cstdint>

#include "evaluation/RideResultStore.h"

// Parameters of the travel detection and of the per-travel statistics, numbered 1..14 as the
// ride evaluation fills them. The device fields only reach the device-algorithm simulation.
struct TRAVELDETECTPARAMS {
  double dDevice1;            // 1: 4.0
  double dDevice2;            // 2: 28.0
  double dDevice3;            // 3: trunc((rate − 150) × 0.087 + 25.5), unsigned rate − 150
  double dRestMargin;         // 4: rest-period margin in s (0.5)
  double dRmsWindow;          // 5: running r.m.s. window in s (0.5)
  double dDevice6;            // 6: 30.0
  double dDevice7;            // 7: FFT length 256 / 512 / 1024
  double dJerkZoneMinLength;  // 8: minimum jerk-zone length in s (0.0)
  double dDevice9;            // 9: 3.0
  double dDevice10;           // 10: 0.125
  double dDevice11;           // 11: 1156254.0
  double dV95Margin;          // 12: margin in s of the V95 window (1.0)
  double dJerkZoneThreshold;  // 13: jerk-zone threshold in m/s³ (0.3)
  double dZoneBand;           // 14: floor-level band in m (0.5)
};

// T(x): a duration in s as a sample count, trunc(seconds / dt).
int DurationSamples(double seconds, double dt);
// out[0] = 0, out[i] = out[i−1] + in[i] × scale: the running sums of the travel detection
// (speed from acceleration, distance from speed) all start from 0 at the first sample. in and
// out may be the same array.
void RunningSum(const double* pIn, double* pOut, int n, double scale);
// The last sum RunningSum makes, without the array.
double RunningSumEnd(const double* pIn, int n, double scale);

// The parameters of a ride evaluation at sample period dt (rate = trunc(1 / dt)).
TRAVELDETECTPARAMS MakeTravelDetectParams(double dt);

// The evaluated range as the travel detection sees it: n samples, every per-sample array
// advanced to the range's first sample. The time axis is advanced too and holds absolute
// times (pTime[0] = first × dt).
struct TRAVELINPUT {
  int n;
  int rate;   // trunc(1 / dt)
  double dt;
  double* pAccX; double* pAccY; double* pAccZ;
  double* pWeightedX; double* pWeightedY; double* pWeightedZ;
  double* pLowPass1Z;
  double* pLowPass10X; double* pLowPass10Y; double* pLowPass10Z;
  double* pTime;
  double* pJerk;   // slope of the 10 Hz Z
  double* pJerk1;  // slope of the 1 Hz Z
  double* pSpeed; double* pDistance;
  double* pDisplacementX; double* pDisplacementY;
  double* pWork1; double* pWork2; double* pWork3; double* pWork4;
  int32_t* pJerkFlags;
  double* pFirX; double* pFirY; double* pFirZ;
};

// Removes the slow drift from the 1 Hz Z (a1): speed = raw speed of a1 (running sum × dt,
// speed[0] = 0); the quiet acceleration (|a1| ≤ 0.03 m/s², else 0) is integrated into w2 and
// fitted by a quadratic over 201 points k × (n div 201) of the normalised time t / t[n−1];
// w1[i] = a1[i] − f × (c1 / T + 2 c2 t[i] / T²), f = speed[n−10] / w3[200] scaling the drift to
// the raw speed left at the end. Writes w1 (the result), w3[0 .. 200] (the integral at the fit's
// points) and speed. Returns 0, or -1 when the fit cannot be made or scaled: fewer than 201
// samples, a last time of 0, a singular fit, no quiet drift at all (w3[200] = 0) or a result
// that is not finite; after the running sums, a failure leaves the quiet acceleration in w1
// (after the non-finite result, from there on) and its integral in w2.
int DriftCorrect(const double* pA1, const double* pTime, double* pSpeed, double dt, int n,
                 double* pW1, double* pW2, double* pW3);

// Clamps standstills to 0: w3 = w1; w2 = 1 s line fit of the jerk; every run of samples with
// |w2| < 0.03 that starts where also |w1| < 0.03 and is longer than 1 / dt samples is set to 0
// in w3. Returns 0, or -1 when the line fit is degenerate.
int StandstillZero(const double* pJerk, const double* pTime, int n, double dt, const double* pW1,
                   double* pW2, double* pW3);

// Speed peaks of the travels in v (the last two samples are overwritten with 1.0 as
// sentinels). Per travel: start index and start speed (the knee of the speed rise), peak
// index and peak speed. pStart/pPeak arrays need nCapacity + 1 entries (the peak index after
// the last travel is n − 1). Returns the number of travels, or -1 when more than nCapacity
// travels are found, or an index leaves the record, or peaks or starts do not rise.
int FindSpeedPeaks(double* v, int n, double dt, int* pStart, double* pStartSpeed, int* pPeak,
                   double* pPeakSpeed, int nCapacity);

// Splits the recording into travels (indices 0 .. returned value) from the smoothed speed v
// (modified by FindSpeedPeaks), the 1 Hz Z a1, the unsmoothed speed w3, the acceleration Z
// and the time axis; nCapacity travels at most. Returns the last travel index, or -1 on a
// failure (no travel, too many, inconsistent starts or peaks, a degenerate start-speed
// regression, rest margins leaving the range).
int SegmentTravels(double* v, const double* pA1, const double* pW3, const double* pAccZ,
                   const double* pTime, int n, double dt, const TRAVELDETECTPARAMS& params,
                   TRAVELRECORD* pTravels, int nCapacity);

// Floor zones of the travels 0 .. nLastTravel from the distance d: leaving is the first
// sample in r1..r4 a band away from the departure level, arriving the first within the band of
// the arrival level (the distance in the middle of the rest period after the travel).
void FindZones(const double* pDistance, const TRAVELRECORD* pTravels, int nLastTravel,
               double dBand, TRAVELZONES* pZones);
