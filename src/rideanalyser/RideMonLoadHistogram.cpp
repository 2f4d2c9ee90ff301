// Load histograms and their first peak.
#include <algorithm>
#include <cmath>

#include "rideanalyser/RideMonLoad.h"

void RideMonAddLoadSample(std::uint16_t* histogram, double load, float binWidth) {
  if (histogram == nullptr || load == 0.0 || !std::isfinite(load) || !(binWidth > 0.0f)) return;
  if (RideMonRun().loadKpiRunning) return;
  const double bin = std::trunc(load / binWidth);
  // The limits are tested on the double because casting a huge value to int is undefined. With 25
  // kg bins, 74 kg gives 2.96 and lands in bin 2.
  const int index = bin <= 0.0 ? 0 : bin >= RIDEMON_LOAD_BINS - 1 ? RIDEMON_LOAD_BINS - 1 : static_cast<int>(bin);
  if (++histogram[index] < 0xFFFF) return;
  // Halving now keeps the next increment from wrapping the 16-bit bin to 0. The full bin falls
  // from 65535 to 32767, and a bin holding 1 drops to 0.
  for (int k = 0; k < RIDEMON_LOAD_BINS; ++k) histogram[k] = static_cast<std::uint16_t>(histogram[k] / 2);
}

RIDEMONLOADPEAK RideMonFindLoadPeak(const std::uint16_t* histogram, int width, float binWidth,
                                    std::uint16_t* smoothed) {
  RIDEMONLOADPEAK r;
  const int c = (width - 1) / 2;
  if (width < 1 || 2 * c > RIDEMON_LOAD_BINS) {
    r.code = -3;
    return r;
  }
  for (int j = 0; j < RIDEMON_LOAD_BINS; ++j) r.total += histogram[j];
  if (r.total == 0) {
    r.code = -5;
    return r;
  }
  // A smoothed bin must reach 3 % of the travels, spread over the width, to become the peak: 2100
  // travels at width 5 give 12.6, cut to 12.
  const double threshold = std::max(1.0, std::trunc(r.total * 0.03 / width));
  double reference = 0.0;
  double weighted = 0.0;
  bool fell = false;
  int peak = 0;
  for (int j = 0; j < RIDEMON_LOAD_BINS; ++j) {
    double value = histogram[j];  // bins nearer than c to an end stay unsmoothed
    if (j >= c && j < RIDEMON_LOAD_BINS - c) {
      double sum = 0.0;
      for (int k = j - c; k <= j + c; ++k) sum += histogram[k];
      value = sum / width;
    }
    if (smoothed != nullptr) smoothed[j] = static_cast<std::uint16_t>(value);
    if (!fell) {
      if (value > reference) {
        if (value >= threshold) {
          r.beforePeak += histogram[j];
          peak = j;
        }
        // The reference also rises on bins under the threshold, so a dip among them already ends
        // the search and leaves the peak at bin 0.
        reference = value;
      } else if (value < reference) {
        fell = true;
      }
    }
    weighted += static_cast<double>(j) * histogram[j];
  }
  // Both loads are filled even when a code below is negative, and the width loop of
  // RideMonEvaluateLoadKpi compares the peaks without looking at the codes.
  r.meanLoad = weighted / r.total * binWidth;
  r.peakLoad = static_cast<double>(peak) * binWidth;
  if (!fell) r.code = -1;
  else if (peak < c) r.code = -2;
  else if (peak == 0) r.code = -6;
  else if (r.meanLoad < r.peakLoad) r.code = -4;
  return r;
}
