#pragma once
// The smoothing of the load chart: a window of the 25 latest values, filled with the first
// value at the start. For each value v(i) in order:
//   (1) while i < 25, W[i..24] = v(i);  (2) W[24] = v(i);  (3) W[k] = W[k+1], k = 0..23;
//   (4) y(i) = (W[0] + ... + W[24]) / 25.
// From i = 46 on, y(i) = (v(i-23) + ... + v(i-1) + 2 v(i)) / 25: the newest value counts twice.
// The rope-tensioning computation smooths with it as well, so both see the same curves.
#include <array>
#include <cstddef>

class CLoadSmoother {
public:
  static constexpr std::size_t kWindow = 25;

  // The smoothed value of the next sample.
  double Next(double v) noexcept;

private:
  std::array<double, kWindow> m_window{};
  std::size_t m_nIndex = 0;
};
