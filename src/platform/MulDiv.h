#pragma once
// number × numerator / denominator with a 64-bit intermediate, rounded to the nearest integer
// (halves away from zero); -1 when the denominator is 0 or the result does not fit an int.
// Font heights in pixels and sizes in points are converted with it.
#include <climits>
#include <cstdint>

constexpr int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const bool negative = (product < 0) != (denominator < 0);
  const std::int64_t p = product < 0 ? -product : product;
  const std::int64_t d = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
  const std::int64_t q = (p + d / 2) / d;
  if (q > INT_MAX) return -1;
  return negative ? -static_cast<int>(q) : static_cast<int>(q);
}
