#include "evaluation/EvaluationThreads.h"

#include <atomic>
#include <vector>

namespace {
std::atomic<DEVICESIMULATIONPROC> g_pfnDeviceSimulation{nullptr};
}  // namespace

EVALTHREADPROC EvaluationThreadFor(int nMode) {
  switch (nMode) {
    case RIDEEVAL_RIDE:
    case RIDEEVAL_RIDE_PEAKS:
      return &RideEvaluationThread;
    case RIDEEVAL_ISO_WM:
    case RIDEEVAL_ISO_WH:
      return &IsoWeightingThread;
    default:
      return nullptr;
  }
}

void InstallEvaluationBodies() {
  for (const int mode : {RIDEEVAL_RIDE, RIDEEVAL_RIDE_PEAKS, RIDEEVAL_ISO_WM, RIDEEVAL_ISO_WH})
    SetEvaluationBody(mode, EvaluationThreadFor(mode));
}

int RunEvaluationBody(CRideEvaluator* pEngine, int (*pfnEvaluate)(CRideEvaluator&)) {
  if (pEngine == nullptr) return -1;
  CRideEvaluator& e = *pEngine;
  e.m_bBusy = true;
  e.m_bValid = false;
  for (int slot = 0; slot < kMaxTravels; ++slot) e.ResetTravelResult(slot);
  e.m_nTravels = 0;
  e.m_incompleteResults.clear();
  const int result = pfnEvaluate(e);
  if (result != 0) {
    // Stopped or failed: the results stay invalid; only a failure is reported.
    e.m_bValid = false;
    e.m_bBusy = false;
    if (result != kEvaluationStopped) e.PostError(result);
    return 0;
  }
  // Valid and idle before the owner hears of it, so that it may read the results and start
  // the next evaluation at once; what could not be computed follows, as the owner's last word.
  const std::vector<int> incomplete = e.m_incompleteResults;
  e.m_bValid = true;
  e.m_bBusy = false;
  e.PostProgress(RIDESTAGE_FINISHED);
  for (const int code : incomplete) e.PostError(code);
  return 1;
}

void SetDeviceAlgorithmSimulation(DEVICESIMULATIONPROC pfnSimulation) {
  g_pfnDeviceSimulation = pfnSimulation;
}

DEVICESIMULATIONPROC GetDeviceAlgorithmSimulation() { return g_pfnDeviceSimulation; }
