/*
 * Factors a 3 × 3 matrix in place with LuFactor3x3, whose packed factors and row swaps LuSolve3x3
 * then needs to solve for a right-hand side.
 */
#include "evaluation/Lu3x3.h"

#include <cmath>
#include <utility>

bool LuFactor3x3(double a[3][3], int piv[3]) {
  bool singular = false;
  for (int k = 0; k < 3; ++k) {
    int p = k;
    for (int i = k + 1; i < 3; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
    piv[k] = p;
    // Whole rows move, stored multipliers included, so the solve can apply every swap before
    // substituting.
    if (p != k)
      for (int j = 0; j < 3; ++j) std::swap(a[k][j], a[p][j]);
    if (a[k][k] == 0.0) {
      singular = true;
      continue;
    }
    for (int i = k + 1; i < 3; ++i) {
      a[i][k] /= a[k][k];
      for (int j = k + 1; j < 3; ++j) a[i][j] -= a[i][k] * a[k][j];
    }
  }
  return singular;
}

bool LuSolve3x3(const double a[3][3], double b[3], const int piv[3]) {
  for (int k = 0; k < 3; ++k)
    if (a[k][k] == 0.0) return true;
  // Swaps replay in factorisation order: piv {2, 2, 2} turns (b0, b1, b2) into (b2, b0, b1).
  for (int k = 0; k < 3; ++k)
    if (piv[k] != k) std::swap(b[k], b[piv[k]]);
  // L·y = P·b (unit diagonal), then U·x = y.
  for (int i = 1; i < 3; ++i)
    for (int j = 0; j < i; ++j) b[i] -= a[i][j] * b[j];
  for (int i = 2; i >= 0; --i) {
    for (int j = i + 1; j < 3; ++j) b[i] -= a[i][j] * b[j];
    b[i] /= a[i][i];
  }
  return false;
}
