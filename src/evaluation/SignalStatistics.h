#pragma once
// Numeric building blocks of the evaluation: sensor offsets, moving least-squares slopes,
// running r.m.s. over centred windows, moving average, histogram mode, removal of short
// flag runs and a quadratic fit. Windows are given in seconds and become sample counts by
// truncation of window / dt.
//
// Window convention: h = trunc(window / dt) div 2; the window centred on sample i covers
// i − h .. i + h (2h + 1 samples). Where a mean is removed, it is the mean of the first 2h
// samples of the window (i − h .. i + h − 1; 0 when h = 0), while the squared deviations
// are summed over all 2h + 1 samples and divided by 2h + 1.
//
// The running windows are computed with sliding sums in O(count + window).
// Functions returning int give 0 on success and -1 for a refused parameter (a missing
// array, a negative count, a sample period that is not finite and positive, a negative
// window, an unknown kind), in which case nothing is written.

// Offsets of a resting sensor: with m = trunc(centre / dt) (moved up to h when m − h < 0,
// and down so that the window ends inside the count), the means of X, Y and Z over
// m − h .. m + h − 1 and the standard deviations √(Σ(v − mean)² / (2h + 1)) over
// m − h .. m + h.
int EstimateOffsets(const double* pZ, double& dMeanX, double& dMeanY, double& dMeanZ,
                    double& dStdX, double& dStdY, double& dStdZ, double dCentre, double dWindow,
                    double dt, const double* pX, const double* pY, int count);

// Subtracts the offset from every sample when threshold > standard deviation (returns 0);
// otherwise leaves the array unchanged and returns -16.
int RemoveOffset(double dThreshold, double* pValues, int count, double dOffset, double dStd);

// Slope b of the least-squares line y = a + b·t over m = trunc(window / dt) samples
// i − h .. i − h + m − 1 (h = m div 2), for h + 1 ≤ i < count − h − 1; 0 elsewhere.
// With e = m·Σt² − (Σt)²: b = (m·Σty − Σt·Σy) / e. Returns -1 as soon as |e| < 1e-6.
int MovingSlope(const double* pY, const double* pTime, int count, double* pOut, double dt,
                double dWindow);

// The same regression over one second (m = trunc(1 / dt)), giving the local line's value
// at the sample's own time: out[i] = b·t[i] + a. Returns -1 as soon as |e| < 1e-6.
int MovingLineFit(const double* pY, const double* pTime, int count, double* pOut, double dt);

// Running deviation over centred windows, h = min(count, trunc(window / dt) div 2);
// out[0..h] and out[count − 1 − h .. count − 1] (within the array) are 0, centres
// h .. count − h − 2 hold
//   kind 1: √(Σ(z − z̄)² / (2h + 1)), kind 3: of X, kind 4: of Y,
//   kind 2: √((Σ(x − x̄)² + Σ(y − ȳ)² + Σ(z − z̄)²) / (2h + 1)).
int RunningRms(const double* pX, const double* pY, const double* pZ, int count, double* pOut,
               int kind, double dWindow, double dt);

// RunningRms kinds 2, 3, 4 and 1 of the same three axes in one pass, with the same results.
struct RUNNINGRMSOUT {
  double* pVector;  // kind 2
  double* pX;       // kind 3
  double* pY;       // kind 4
  double* pZ;       // kind 1
};
int RunningRmsOfAxes(const double* pX, const double* pY, const double* pZ, int count, RUNNINGRMSOUT out,
                     double dWindow, double dt);

// Running r.m.s. over centred windows, kinds by their last decimal digit:
//   0: X and Y, each minus its window mean;
//   1: Z minus its mean (kind 11: Z without removing the mean);
//   any other: X, Y and Z, each minus its mean (kind 12: without removing the means);
// out[i] = √(sum / (2h + 1)); zeros as for RunningRms.
int RunningIsoRms(const double* pX, const double* pY, const double* pZ, int count, double* pOut,
                  int kind, double dWindow, double dt);

// Centred moving average over w samples (an even w is increased by 1):
// out[i] = mean of i − w div 2 .. i + w div 2; out[0 .. w div 2] and
// out[count − w div 2 − 1 .. count − 1] are 0.
int MovingAverage(const double* pIn, double* pOut, int count, int nWindow);

inline constexpr int kHistogramBins = 50;

// Minimum, maximum, a 50-bin histogram of width c = (max − min) / 50 (value v in bin
// min(trunc((v − min) / c), 49)) and the mode value min + c × (index of the fullest bin,
// the lowest on a tie). A constant series puts every value in bin 0; an empty one gives
// zeros.
void HistogramMode(const double* pValues, int count, double& dMin, double& dMax,
                   int nHistogram[kHistogramBins], double& dMode);

// Sets to 0 every run of consecutive samples > 0 shorter than trunc(minimum / dt) samples
// that ends before the last sample; a run that reaches the last sample stays.
void RemoveShortRuns(double* pFlags, int count, double dt, double dMinimum);

// Least-squares y ≈ c0 + c1·x + c2·x² through the normal equations, solved with partial
// pivoting. Returns 2 (the degree); -1 with all coefficients 0 when the factorisation
// meets a zero pivot (no samples, or every x equal to 0, for instance).
int FitQuadratic(const double* pX, const double* pY, int count, double dCoef[3]);
