// The FIR-filtered quantities of the engine and their per-travel peak statistics.
#include <algorithm>

#include "evaluation/CRideEvaluator.h"
#include "evaluation/FirFilter.h"
#include "evaluation/StepsOnThreads.h"

bool CRideEvaluator::ApplyFirFilter(int nCutoff, bool bLowPass, bool bZOnly, bool bZFiltered) {
  m_nCountFirX = m_nCountFirY = m_nCountFirZ = 0;

  // One raw axis into its FIR array; on success the FIR count follows and every travel's
  // block gets the peak statistics of the constant-speed phase.
  auto filter = [&](const double* raw, uint32_t count, double* fir, uint32_t& firCount, int block) {
    if (!(bZFiltered && fir != nullptr && raw == m_pAccZ.get()) &&
        !FilterFir(raw, fir, static_cast<int>(count), bLowPass, m_dSamplePeriod, nCutoff))
      return false;
    firCount = count;
    FirTravelStatistics(block, fir, count);
    return true;
  };
  bool horizontalOk = true;
  if (!bZOnly) {
    const bool xOk = filter(m_pAccX.get(), GetCount(RIDEQ_ACC_X), m_pFirX.get(), m_nCountFirX, VIB_FIR_X);
    const bool yOk = filter(m_pAccY.get(), GetCount(RIDEQ_ACC_Y), m_pFirY.get(), m_nCountFirY, VIB_FIR_Y);
    horizontalOk = xOk && yOk;
  }
  const bool zOk = filter(m_pAccZ.get(), GetCount(RIDEQ_ACC_Z), m_pFirZ.get(), m_nCountFirZ, VIB_FIR_Z);
  return zOk && horizontalOk;
}

void CRideEvaluator::FirTravelStatistics(int nBlock, const double* pFir, uint32_t nCount) {
  // The whole record: the travel indices are absolute once an evaluation has finished.
  const TRAVELINPUT whole = GetTravelInput(0, nCount);
  const int travels = std::clamp(m_nTravels, 0, kMaxTravels);
  // The travels side by side, each thread with buffers of its own.
  const int workers = AvailableProcessors();
  std::vector<VIBRATIONSCRATCH>& scratch = VibrationScratch(workers);
  std::vector<FLAGRUN> runs;
  FindFlagRuns(whole.pJerkFlags, whole.n, runs);
  ForEachOnThreads(travels, workers, [&](int w, int t) {
    // Constant speed: from the end of the acceleration to the start of the deceleration;
    // samples inside the jerk zones count as 0.
    AnalyseVibration(nBlock, t, pFir, runs, ZONEUSE::Outside, m_phases[t].nAccEnd,
                     m_phases[t].nDecStart, whole, scratch[w]);
  });
}

bool CRideEvaluator::FilterFir10ZStretches(const TRAVELINPUT& in, int last, FIR10DESIGN& design) const {
  if (in.n < FIR_TAPS || !DesignFirOnce(design, true, in.dt, 10.0)) return false;
  for (int t = 0; t <= std::min(last, kMaxDetectedTravels - 1); ++t) {
    const TRAVELRECORD& r = m_travel[t];
    if (ApplyFirCoefficientsTo(in.pAccZ, in.pFirZ, in.n, design.coefficients, design.taps, r.nAccEnd,
                               r.nDecStart + 1) != 0)
      return false;
  }
  return true;
}

int32_t CRideEvaluator::FindFirMinimum(int32_t nFrom, int32_t nTo) const {
  if (nFrom < 0 || nTo < 0 || static_cast<uint32_t>(nFrom) >= m_nAllocated ||
      static_cast<uint32_t>(nTo) >= m_nAllocated)
    return -2;
  double smallest = 99999.9;
  int32_t at = -1;
  for (int32_t i = nFrom; i < nTo; ++i)
    if (m_pFirZ[i] < smallest) {
      smallest = m_pFirZ[i];
      at = i;
    }
  return at;
}
