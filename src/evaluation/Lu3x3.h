#pragma once
// Solving 3 × 3 linear systems by LU factorisation with partial pivoting.

// Factorises a in place: L (unit diagonal) below the diagonal, U on and above it; piv[k]
// is the row swapped with row k at step k. Returns true when the matrix is singular
// (an exactly zero pivot); the factorisation then skips that column's elimination.
bool LuFactor3x3(double a[3][3], int piv[3]);

// Solves a·x = b with the factors of LuFactor3x3; b is replaced by x. Returns true, and
// leaves b as it was, when the factors are those of a singular matrix (a zero on U's diagonal).
bool LuSolve3x3(const double a[3][3], double b[3], const int piv[3]);
