#include "evaluation/AlignAxesToGravity.h"

#include <array>
#include <cmath>

namespace {

constexpr double kGravity = 9.80665;
// Samples at the start of a recording that are left out of its rest window.
constexpr int kSettling = 3;
// Below this (m/s^2) no gravity was measured, only rounding: it has no direction.
constexpr double kNoGravity = 1e-6;

double Mean(const double* values, int from, int to) {
  double sum = 0.0;
  for (int i = from; i < to; ++i) sum += values[i];
  return sum / (to - from);
}

}  // namespace

MATRIX3 RotationOntoZ(double ux, double uy, double uz) {
  const double F = std::hypot(uy, uz);
  if (F > 1e-12) {
    return {{{F, -ux * uy / F, -ux * uz / F}, {0.0, uz / F, -uy / F}, {ux, uy, uz}}};
  }
  // u lies on the X axis: Y stays, X and Z change places.
  return {{{0.0, 0.0, -ux}, {0.0, 1.0, 0.0}, {ux, uy, uz}}};
}

bool AlignAxesToGravity(int n, int rate, double* X, double* Y, double* Z) {
  if (n < 4 || rate < kSettling + 1 || n < rate || !X || !Y || !Z) return false;
  const double mx = Mean(X, kSettling, rate);
  const double my = Mean(Y, kSettling, rate);
  const double mz = Mean(Z, kSettling, rate) + kGravity;
  const double w = std::sqrt(mx * mx + my * my + mz * mz);
  if (!std::isfinite(w) || w < kNoGravity) return false;

  for (int i = 0; i < kSettling; ++i) {
    X[i] = mx;
    Y[i] = my;
    Z[i] = mz - kGravity;
  }
  const MATRIX3 R = RotationOntoZ(mx / w, my / w, mz / w);
  for (int i = 0; i < n; ++i) {
    const double v[3] = {X[i], Y[i], Z[i] + kGravity};
    X[i] = R[0][0] * v[0] + R[0][1] * v[1] + R[0][2] * v[2];
    Y[i] = R[1][0] * v[0] + R[1][1] * v[1] + R[1][2] * v[2];
    Z[i] = R[2][0] * v[0] + R[2][1] * v[1] + R[2][2] * v[2];
  }

  const double tx = Mean(X, 0, rate);
  const double ty = Mean(Y, 0, rate);
  for (int i = 0; i < n; ++i) {
    X[i] -= tx;
    Y[i] -= ty;
    Z[i] -= w;
  }
  const double s = (Mean(Z, n - rate + kSettling, n) - Mean(Z, kSettling, rate)) / (n - kSettling);
  for (int j = 0; j < n; ++j) Z[j] -= j * s;
  return true;
}
