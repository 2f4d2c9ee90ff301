#pragma once
// The tick spacing of the chart axes, which grows with the display scale:
//   spacing = trunc(30 × scale) px (horizontal axis) or trunc(20 × scale) px (vertical axis)
//   count   = |(end px − start px) / spacing| (integer division); raw = (max − min) / count
//   z = floor(log10(raw)), base = 10^z, decimals = |z| when z < 0, else 0
//   increment = the first of base, 2 base, 5 base that is ≥ raw (decimals as above), else
//               10 base with decimals − 1 (decimals when that is 0).
struct CHARTTICKSTEP {
  double dIncrement = 0.0;
  int nDecimals = 0;
};

// The step for an axis of `min`..`max` drawn from `startPixel` to `endPixel`. Equal min and
// max give the increment 0. Where no rule applies (an axis too short for one tick, a range
// that is not finite), `previous` is answered unchanged.
CHARTTICKSTEP ChartTickStep(double min, double max, int startPixel, int endPixel, bool horizontal, double scale,
                            CHARTTICKSTEP previous);
