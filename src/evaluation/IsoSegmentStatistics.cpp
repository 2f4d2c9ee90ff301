#include "evaluation/IsoSegmentStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "evaluation/SignalStatistics.h"

namespace {

// Quiet flags (1.0 quiet, 0.0 moving) of the n samples into in.pWork2.
void QuietFlags(const TRAVELINPUT& in, int nMode, int n) {
  const double* rms = in.pDisplacementY;
  double* flags = in.pWork2;
  double lo = 0.0, hi = 0.0, mode = 0.0;
  int histogram[kHistogramBins];
  if (nMode == 3) {
    double* average = in.pWork3;
    MovingAverage(in.pLowPass1Z, average, n, DurationSamples(2.0, in.dt));
    HistogramMode(rms, n, lo, hi, histogram, mode);
    const double limit = (hi - lo) / 50.0 + mode;
    for (int i = 0; i < n; ++i) flags[i] = std::fabs(average[i]) < limit ? 1.0 : 0.0;
  } else {
    double* average = in.pWork1;
    MovingAverage(rms, average, n, 100);
    HistogramMode(average, n, lo, hi, histogram, mode);
    const double limit = 3.0 * (hi - lo) / 50.0 + mode;
    for (int i = 0; i < n; ++i) flags[i] = std::fabs(average[i] - lo) < limit ? 1.0 : 0.0;
  }
}

}  // namespace

int IsoSegmentStatistics(const TRAVELINPUT& in, int nMode, ISOSEGMENT* pSegments, int& nCount) {
  nCount = 0;
  if (nMode != 3 && nMode != 4) return RIDEERR_SEGMENT_MODE;
  const int n = in.n;
  if (n < 2 || pSegments == nullptr) return RIDEERR_ISO_MODE;
  QuietFlags(in, nMode, n);
  double* flags = in.pWork2;
  RemoveShortRuns(flags, n, in.dt, 4.0);
  RemoveShortRuns(flags, n, in.dt, 2.0);

  // Movements between quiet periods: a falling step opens one, the next rising step closes
  // it. A movement too short to count leaves the scan in a state that forms no segment again.
  const int shrink = nMode == 3 ? DurationSamples(2.0, in.dt) : 0;
  int state = 0, a = 0, b = 0, count = 0;
  for (int i = 0; i + 1 < n && count < kMaxTravels; ++i) {
    const double d = flags[i] - flags[i + 1];
    if (state == 0) {
      if (d > 0.0) {
        a = i;
        state = 1;
      }
    } else if (d < 0.0) {
      b = i;
      ++state;
      if (state == 2 && std::abs(b - a) > kIsoSegmentMinSamples) {
        ISOSEGMENT& s = pSegments[count++];
        s = ISOSEGMENT{};
        const long first = static_cast<long>(std::min(a, b)) + shrink;
        const long last = static_cast<long>(std::max(a, b)) - shrink;
        s.nStart = static_cast<int32_t>(std::clamp<long>(first, 0, n - 1));
        s.nEnd = static_cast<int32_t>(std::clamp<long>(last, 0, n - 1));
        state = 0;
      }
    }
  }
  if (count == 0) pSegments[count++] = ISOSEGMENT{0, n - 1, 0.0, 0.0};

  const double* rms = in.pDisplacementY;
  for (int k = 0; k < count; ++k) {
    ISOSEGMENT& s = pSegments[k];
    // A segment shrunk to nothing (or past itself) has no samples to describe.
    if (s.nEnd <= s.nStart) return RIDEERR_ISO_MODE;
    double sum = 0.0, largest = 0.0;
    for (int i = s.nStart; i < s.nEnd; ++i) {
      sum += rms[i];
      largest = std::max(largest, rms[i]);
    }
    s.dMean = sum / (s.nEnd - s.nStart);
    s.dMax = largest;
  }
  if (count > 1 && pSegments[count - 1].dMean < 0.3 * pSegments[count - 2].dMean) --count;
  nCount = count;
  return 0;
}
