#pragma once
// The ride monitor's load figures: per-direction load histograms, their peaks (the empty-car
// load of each direction), the load figures that recalibrate the load offsets, and the rope
// ranking counters that find a rope carrying too little on the way up and too much down.
#include <cstdint>

#include "rideanalyser/RideMonRuntime.h"

// Result of RideMonFindLoadPeak.
struct RIDEMONLOADPEAK {
  int code = 0;               // 0, or −1 no fall, −2 peak below the half width, −3 width too
                              // large, −4 mean below the peak, −5 empty, −6 peak in bin 0
  double peakLoad = 0.0;      // kg
  double meanLoad = 0.0;      // kg
  std::uint32_t total = 0;    // travels in the histogram
  std::uint32_t beforePeak = 0;  // travels in the rising bins up to the peak
};

// Outputs of RideMonEvaluateLoadKpi.
struct RIDEMONLOADKPI {
  float balance = 0.0f;        // % (−9999: no up peak)
  float payload = 0.0f;        // kg
  std::uint16_t friction = 0;  // N
  std::uint16_t emptyLoad = 0; // kg
  std::int16_t offsetUp = 0, offsetDown = 0;  // kg
  float emptyShare = 0.0f;     // %
  float energy = -9999.0f;     // Wh per floor
  float frictionEnergy = 0.0f; // Wh per floor
};

inline constexpr int RIDEMON_KPI_RUNNING = -9997;
inline constexpr int RIDEMON_KPI_MEAN_BELOW_PEAK = -9998;
inline constexpr int RIDEMON_KPI_NO_ORDER = -9999;

// Adds one travel's load to a histogram of RIDEMON_LOAD_BINS bins: nothing for a load of 0,
// a load that is not finite, a bin width that is not positive, or while the load figures run.
// Negative loads go to bin 0, loads beyond the last bin to the last. A bin reaching 0xFFFF
// halves every bin of the histogram.
void RideMonAddLoadSample(std::uint16_t* histogram, double load, float binWidth);

// The first peak of a histogram smoothed over `width` bins (odd); `smoothed` receives the
// smoothed bins (truncated).
RIDEMONLOADPEAK RideMonFindLoadPeak(const std::uint16_t* histogram, int width, float binWidth,
                                    std::uint16_t* smoothed);

// The load figures from both histograms; 0, or a negative code (−9997 while already running,
// −9998 a mean below its peak, −9999 the down peak above the up peak after all widths,
// 100 × up code + down code for the other peak failures). Only a result of 0 replaces the
// unit's load offsets.
int RideMonEvaluateLoadKpi(RIDEMONLOADKPI& out);

// Halves the travel count and every rope counter of a direction (1 up, 2 down).
void RideMonHalveRopeCounters(int direction);

// Ranks the ropes of one travel from each rope's mean load over the end of the travel
// (ropeChannels values, −9999 unknown): the least and the most loaded rope get their
// counters raised, and every KPI interval of travels beyond 200 the anomalous rope is
// decided. Sets low 0x40000 when a rope is found.
void RideMonRankRopes(int direction, const double* ropeMeans);
