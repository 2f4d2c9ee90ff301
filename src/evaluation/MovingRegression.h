#pragma once
// The moving least-squares line of MovingSlope and MovingLineFit (SignalStatistics.h).

// The line over the m samples i − h .. i − h + m − 1 for the centres h + 1 ≤ i < count − h − 1,
// h = m div 2. With the sums over the window of t' = t − ct and y' = y − cy (ct, cy
// references near the window's means, renewed as the window slides):
//   e = m·Σt'² − (Σt')²,  b = (m·Σt'y' − Σt'·Σy') / e,
//   line at t:  ȳ + b·(t − t̄),  t̄ = ct + Σt'/m,  ȳ = cy + Σy'/m
// pOut[i] becomes the slope b (bSlope) or the line's value at t[i]; the other samples are
// left as they are. Returns -1 as soon as |e| < 1e-6, with pOut written only for the centres
// before that one, left as it was at that one and 0 after it; else 0.
int MovingRegression(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut);

namespace movingregression {

// The two forms of MovingRegression, with the same results bit for bit.
// The walk over the windows in order, stretch by stretch between renewals (SlideWindow).
int Walk(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut);
// Eight stretches at a time side by side in the lanes of AVX-512 vectors. Answers false when
// it cannot decide the result: without AVX-512, for short windows, or when a window is
// degenerate; the walk must then run, over centres this form may have written already with
// the values the walk gives them.
bool SideBySide(const double* pY, const double* pTime, long count, long m, bool bSlope, double* pOut);

}  // namespace movingregression
