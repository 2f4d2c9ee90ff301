#pragma once
// Turning a recording's three acceleration axes so that gravity lies on Z.
#include <array>
#include <cstddef>

using MATRIX3 = std::array<std::array<double, 3>, 3>;

// An orthonormal rotation R with R u = (0, 0, 1) for the unit vector u: rows
// (F, -ux uy / F, -ux uz / F), (0, uz / F, -uy / F), u with F = sqrt(uy^2 + uz^2); for u on
// the X axis (F = 0) rows (0, 0, -ux), (0, 1, 0), u.
MATRIX3 RotationOntoZ(double ux, double uy, double uz);

// Aligns the acceleration arrays X, Y, Z of `n` samples in place, for a recording that
// begins at rest. Z is stored without gravity (at rest on a level mounting it reads 0), so
// the measured gravity vector is (X, Y, Z + 9.80665).
//   1. Over samples 3 .. rate - 1 (the first second; the first three samples are settling):
//      m = (mean X, mean Y, mean Z + 9.80665); samples 0..2 become (mx, my, mz - 9.80665).
//   2. u = m / |m|; every sample (X, Y, Z + 9.80665) is turned by the rotation R with
//      R u = (0, 0, 1): rows (F, -ux uy / F, -ux uz / F), (0, uz / F, -uy / F), u with
//      F = sqrt(uy^2 + uz^2); for gravity along X (F = 0) rows (0, 0, -ux), (0, 1, 0), u.
//   3. X and Y lose their means over samples 0 .. rate - 1, Z loses |m|.
//   4. A linear drift of Z is removed: s = (mean Z over n - rate + 3 .. n - 1 - mean Z over
//      3 .. rate - 1) / (n - 3); Z[j] -= j s.
// False, leaving the arrays unchanged, when n < 4, rate < 4 (no samples to measure gravity
// over), n < rate, or no gravity was measured (|m| below 1e-6 m/s^2, or no number).
bool AlignAxesToGravity(int n, int rate, double* X, double* Y, double* Z);
