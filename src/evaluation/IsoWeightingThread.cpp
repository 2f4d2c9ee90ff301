// The worker body of the ISO weighting evaluation (modes 3 and 4).
#include <algorithm>
#include <cstdint>

#include "evaluation/EvaluationThreads.h"
#include "evaluation/IsoFilterSet.h"
#include "evaluation/IsoSegmentStatistics.h"
#include "evaluation/SignalStatistics.h"
#include "evaluation/TravelDetection.h"

namespace {

// 0 after success, kEvaluationStopped when asked to stop, else an error code.
int EvaluateIso(CRideEvaluator& e) {
  uint32_t first = 0, count = 0;
  if (!e.GetRangeIndices(first, count)) return RIDEERR_RANGE;
  const int n = static_cast<int>(std::min<uint32_t>(count, INT32_MAX));
  const double dt = e.m_dSamplePeriod;
  for (uint32_t i = 0; i < e.m_nAllocated; ++i) e.m_pTime[i] = i * dt;
  const TRAVELINPUT in = e.GetTravelInput(first, static_cast<uint32_t>(n));
  e.PostProgress(RIDESTAGE_LOWPASS);

  ISOFILTERSET set;
  DesignFilters(static_cast<int>(1.0 / dt), set);
  auto chain = [&](double* pInput, double* pOutput, const char* pszChain) {
    return ApplyFilterChain(pInput, in.pWork1, pOutput, set, n, pszChain) == 0;
  };
  // Three chains side by side in one pass; the error code of the first that fails, or 0.
  auto axes = [&](const FILTERCHAINRUN (&runs)[3], const int (&errors)[3]) {
    const int failed = ApplyFilterChains(runs, 3, in.pWork1, set, n);
    return failed < 0 ? 0 : errors[failed];
  };
  if (const int code = axes({{in.pAccZ, in.pLowPass10Z, "f10t"}, {in.pAccX, in.pLowPass10X, "f10t"},
                             {in.pAccY, in.pLowPass10Y, "f10t"}},
                            {RIDEERR_LOWPASS10_Z, RIDEERR_LOWPASS10_X, RIDEERR_LOWPASS10_Y});
      code != 0)
    return code;
  if (!chain(in.pLowPass10Z, in.pLowPass1Z, "f1t")) return RIDEERR_LOWPASS1_Z;
  if (e.IsStopRequested()) return kEvaluationStopped;

  // The running vector r.m.s. of the weighted axes over 1 s (quantities 26 and 30).
  double* const isoRms = in.pDisplacementY;
  if (e.m_nMode == RIDEEVAL_ISO_WM) {
    if (const int code = axes({{in.pAccZ, in.pWeightedZ, "iso_cb"}, {in.pAccX, in.pWeightedX, "iso_cb"},
                               {in.pAccY, in.pWeightedY, "iso_cb"}},
                              {RIDEERR_WEIGHTING_Z, RIDEERR_WEIGHTING_X, RIDEERR_WEIGHTING_Y});
        code != 0)
      return code;
    RunningIsoRms(in.pWeightedX, in.pWeightedY, in.pWeightedZ, n, isoRms, 12, 1.0, dt);
  } else if (e.m_nMode == RIDEEVAL_ISO_WH) {
    if (!chain(in.pAccX, in.pWeightedX, "iso_ha")) return RIDEERR_WH;
    // Kind 11 takes its one axis in the Z position.
    RunningIsoRms(in.pWeightedX, in.pWeightedX, in.pWeightedX, n, isoRms, 11, 1.0, dt);
  } else {
    return RIDEERR_ISO_MODE;
  }
  e.m_nCountWeightedX = e.m_nCountWeightedY = e.m_nCountWeightedZ = static_cast<uint32_t>(n);
  e.PostProgress(RIDESTAGE_WEIGHTING);
  if (e.IsStopRequested()) return kEvaluationStopped;

  RunningRms(in.pWeightedX, in.pWeightedY, in.pWeightedZ, n, e.m_pRunningRmsX.get() + first, 3, 1.0,
             dt);
  RunningRms(in.pWeightedX, in.pWeightedY, in.pWeightedZ, n, e.m_pRunningRmsY.get() + first, 4, 1.0,
             dt);
  RunningRms(in.pWeightedX, in.pWeightedY, in.pWeightedZ, n, e.m_pRunningRmsZ.get() + first, 1, 1.0,
             dt);
  e.PostProgress(RIDESTAGE_RUNNING_RMS);
  if (e.IsStopRequested()) return kEvaluationStopped;

  int segments = 0;
  if (const int code = IsoSegmentStatistics(in, e.m_nMode, e.m_stats.isoSegment, segments);
      code != 0)
    return code;
  // The segments index the evaluated range; the travel tables stay empty, so no index is
  // shifted.
  e.m_nTravels = segments;
  e.m_stats.dIsoInclination = e.m_dInclination;
  return 0;
}

}  // namespace

int IsoWeightingThread(CRideEvaluator* pEngine) { return RunEvaluationBody(pEngine, &EvaluateIso); }
