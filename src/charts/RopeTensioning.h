#pragma once
// Optimal rope tensioning of a continuous load recording: by how many percent each rope's
// smoothed load lies below the mean load of all active ropes, averaged over the recording.
// Positive: the rope carries less than the average rope; negative: more.
#include <QString>

#include <stop_token>
#include <vector>

// y(k, j) the smoothed load of active channel k at sample j, all curves of one length n,
// mean(j) = (y(0, j) + ... + y(m-1, j)) / m:
//   d(k) = 1/n' * sum over j with mean(j) != 0 of (mean(j) - y(k, j)) * 100 / mean(j)
// n' counts the samples used; samples whose mean is 0 are skipped (no percentage exists
// there). d(k) = 0 when no sample is used. The deviations add up to 0.
std::vector<double> TensioningDeviations(const std::vector<std::vector<double>>& curves);

struct TENSIONINGRESULT {
  bool bLoaded = false;   // the file was read
  bool bStopped = false;  // the stop token asked to end before the result was complete
  std::vector<int> channels;        // active channels 0..11, ascending
  std::vector<double> deviations;   // d(k) per active channel, by rank
};

// Reads the recording at `path`, smooths every active channel (CLoadSmoother) in the display
// unit (`unitFactor`, the load unit's factor times the suspension ratio) and computes the
// deviations. Checks `stop` between channels.
TENSIONINGRESULT ComputeOptimalTensioning(const QString& path, double unitFactor, std::stop_token stop = {});

// The series name that shows the result in the legend: "CH %02d (optimal: %.1f %)", the
// channel counted from 1 and "optimal" from the UI texts.
QString TensioningSeriesName(int channel, double deviation);
