// Filters, moving deviations and jerk of the travel window before the motion evaluation.
#include "rideanalyser/RideMonTravel.h"

#include <algorithm>

#include "rideanalyser/RideMonStatistics.h"

void RideMonEvaluationWindow(const RIDEMONSLOT& record, int& offset, int& count) {
  const int rate = record.sampleRate;
  // With a rate of 100, a record from 1000 to 3050 holding 2050 samples and a travel from 1500 to
  // 3000, start is 1400 and stop is cut to 3050. That gives offset 400 and count 1650.
  const int start = record.travelStart > rate ? record.travelStart - rate : record.recordStart;
  const int stop = record.travelStop + rate < record.recordEnd ? record.travelStop + rate : record.recordEnd;
  offset = std::clamp(start - record.recordStart, 0, record.count);
  // The lower bound is offset rather than 0, so the count cannot become negative when the record
  // holds fewer samples than its marks say.
  count = std::clamp(stop - record.recordStart, offset, record.count) - offset;
}

bool RideMonEvaluateTravel(const RIDEMONSLOT& w, int slot) {
  RIDEMONEVALSTATE& s = RideMonEval();
  const int n = w.count;
  struct CHAIN {
    double* input;
    double* output;
    const char* name;
    RIDEMONSTATUS failure;
  };
  const CHAIN chains[] = {
      {w.z, w.f10tZ, "f10t", RIDEMON_F10T_Z},  {w.x, w.f10tX, "f10t", RIDEMON_F10T_X},
      {w.y, w.f10tY, "f10t", RIDEMON_F10T_Y},  {w.z, w.f1tZ, "f1t", RIDEMON_F1T_Z},
      {w.z, w.isoZ, "iso_z", RIDEMON_ISO_Z},   {w.x, w.isoX, "iso_xy", RIDEMON_ISO_XY_X},
      {w.y, w.isoY, "iso_xy", RIDEMON_ISO_XY_Y},
  };
  // All chains share workA as scratch, so they must run one after another. The first failure ends
  // the evaluation with the status of its own row.
  for (const CHAIN& chain : chains) {
    if (RideMonApplyFilterChain(chain.input, w.workA, chain.output, s.filters, n, chain.name) != 0) {
      RideMonStatus = chain.failure;
      return false;
    }
  }
  const double dt = w.samplePeriod;
  const double window = s.params.deviationWindow;
  RideMonMovingDeviation(w.x, w.y, w.z, n, w.deviationXYZ, s.params.deviationAxes, window, dt);
  RideMonMovingDeviation(w.x, w.y, w.z, n, w.deviationX, 3, window, dt);
  RideMonMovingDeviation(w.x, w.y, w.z, n, w.deviationY, 4, window, dt);
  RideMonMovingDeviation(w.x, w.y, w.z, n, w.deviationZ, 1, window, dt);
  // The slopes need the filtered Z signals from the chains above. At 100 samples per second the
  // windows are 50 samples for the 10 Hz signal and 100 for the 1 Hz signal.
  if (RideMonRegressionSlope(n, w.jerk10, dt, 0.5, w.f10tZ, w.time) != 0) {
    RideMonStatus = RIDEMON_JERK_10HZ;
    return false;
  }
  if (RideMonRegressionSlope(n, w.jerk1, dt, 1.0, w.f1tZ, w.time) != 0) {
    RideMonStatus = RIDEMON_JERK_1HZ;
    return false;
  }
  RIDEMONTRAVELEVAL& ev = s.travelEval[slot];
  const int motion = RideMonEvaluateMotion(w, ev, 1.0, s.inclination);
  if (motion != 0) {
    RideMonStatus = static_cast<std::int16_t>(motion);
    return false;
  }
  // Runs last because it works on the phases that the motion evaluation has put into ev.
  RideMonPhaseChannelStats(w, ev);
  return true;
}
