#pragma once
// The temperature calibration's collection and fit. Frames are sorted into five bins by their
// temperature above the reference (the temperature of the first frame): bin d holds the frames
// d °C above it (d = 1..5), at most kBinCapacity each. Per axis, a straight line of the bins'
// mean raw values against their temperatures gives the axis's temperature factor, the slope
// in digits per °C.
#include <array>
#include <optional>

#include "rideanalyser/FenwynCalibFrames.h"

class CFenwynTempBins {
public:
  static constexpr int kBins = 5;
  static constexpr int kBinCapacity = 2000;
  enum AXIS : int { AXIS_X = 0, AXIS_Y = 1, AXIS_Z = 2 };

  // Adds a frame `frame.temperature - reference` degrees above the reference; frames at or
  // below it, more than kBins degrees above it, or for a full bin are not collected.
  // True when it was collected.
  bool Add(const CALIBFRAME& frame, int reference);
  // The last bin holds kBinCapacity frames: the run is complete.
  bool IsComplete() const;
  // Frames in bin d (1..kBins).
  int Count(int d) const;
  // The least-squares slope of `axis` over the five bins' means, in digits per °C. Nothing
  // when a bin holds no frame (a jump of two degrees or more leaves one empty) or the slope
  // is not a finite number.
  std::optional<double> Slope(AXIS axis) const;
  void Clear();

private:
  struct BIN {
    int count = 0;
    double temperature = 0.0;
    std::array<double, 3> sums{};
  };
  std::array<BIN, kBins> m_bins{};
};
