/*
 * Gives the picture count of a report kind and scales on-screen chart heights to the printed size.
 */
#include "rideview/RideReportKind.h"

int RidePictureCount(int kind) {
  switch (kind) {
    case RIDEREPORT_STANDARD:
    case RIDEREPORT_ESTOP: return 4;
    case RIDEREPORT_CHART: return 1;
    case RIDEREPORT_FFT: return 2;
    default: return 0;
  }
}

RIDEALLCHARTSHEIGHTS RideAllChartsPictureHeights(int h0, int h3) {
  const int total = 3 * h0 + h3;
  if (total <= 0 || h0 < 0 || h3 < 0) {
    const int each = static_cast<int>(kRideAllChartsHeight / 4);
    return {each, each};
  }
  // Truncation can leave the sum short: 100 and 200 give 161 and 323, together 806.
  const double s = kRideAllChartsHeight / total;
  return {static_cast<int>(s * h0), static_cast<int>(s * h3)};
}
