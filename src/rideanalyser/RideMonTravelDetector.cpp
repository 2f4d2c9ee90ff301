#include "rideanalyser/RideMonTravelDetector.h"

#include <algorithm>

void RideMonResetTravelState() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  std::fill(std::begin(d.marks), std::end(d.marks), RIDEMON_NO_MARK);
  d.extremumIndex = d.levelExtremumIndex = RIDEMON_NO_MARK;
  d.windowEnd = d.completionIndex = RIDEMON_NO_MARK;
  d.direction = 0;
  d.speedEstimate = 0;
  d.slopeSums[0] = d.slopeSums[1] = 0;
  d.extremum = d.levelExtremum = 0;
  d.peakAccel = d.lowestAccel = 0;
  d.jerkPassed = d.downCrossing = d.upCrossing = false;
  d.complete = d.levelling = d.afterStopCrossing = false;
  d.anomalousFloor = -1;
  d.anomalousDistance = -9999.0f;
  d.anomalousLoad = -9999.0f;
  RideMonClearDoorStatistics();
  s.event.low &= 0xF0000000u;
  s.event.high &= 0x3u;
}
