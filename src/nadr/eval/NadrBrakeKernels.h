#pragma once
// Kernels of the brake run analysis on plain rows of n samples at interval dt.

// Whole samples in `seconds` (truncated; a hair of tolerance so that 1 s at 1/6000 s is
// 6000 samples despite rounding of dt).
int NadrSamplesIn(double seconds, double dt) noexcept;

// Least-squares line y = slope·x + intercept over `count` samples. False when the x values
// are (nearly) all equal, |count·Σx² - (Σx)²| < 1e-6.
bool NadrLineFit(const double* y, const double* x, int count, double& slope, double& intercept) noexcept;

// Integrates the acceleration a into `velocity`, fits a quadratic through 200 points of the
// integrated quiet acceleration (|a| <= 0.05) and writes a minus the fitted drift's
// derivative, scaled to the velocity left at the end, into `output`. False for fewer than
// 200 samples, a zero drift at the last fitted point, a zero duration or a singular fit.
bool RemoveIntegrationDrift(const double* a, double* output, double* velocity, const double* t, int n, double dt);

// Copies c into `output` and zeroes every stretch of more than 1 s where the jerk stays
// below 0.02 that starts where |c| < 0.02 too. Returns true.
bool ZeroStandstill(const double* c, double* output, const double* jerk, int n, double dt);

// A 1 s least-squares line through the velocity, evaluated every quarter second and held
// for that quarter; the rest of `output` is 0. False for a degenerate window or less than
// 4 samples per second.
bool SmoothVelocity(const double* velocity, const double* t, int n, double* output, double dt);
