// The FIR-filtered quantities of the engine.
#include "evaluation/CRideEvaluator.h"
#include "evaluation/FirFilter.h"

bool CRideEvaluator::ApplyFirFilter(int nCutoff, bool bLowPass, bool bZOnly) {
  m_nCountFirX = m_nCountFirY = m_nCountFirZ = 0;

  // One raw axis into its FIR array; the FIR count follows on success.
  auto filter = [&](const double* raw, uint32_t count, double* fir, uint32_t& firCount) {
    if (!FilterFir(raw, fir, static_cast<int>(count), bLowPass, m_dSamplePeriod, nCutoff)) return false;
    firCount = count;
    return true;
  };
  bool horizontalOk = true;
  if (!bZOnly) {
    const bool xOk = filter(m_pAccX.get(), GetCount(RIDEQ_ACC_X), m_pFirX.get(), m_nCountFirX);
    const bool yOk = filter(m_pAccY.get(), GetCount(RIDEQ_ACC_Y), m_pFirY.get(), m_nCountFirY);
    horizontalOk = xOk && yOk;
  }
  const bool zOk = filter(m_pAccZ.get(), GetCount(RIDEQ_ACC_Z), m_pFirZ.get(), m_nCountFirZ);
  return zOk && horizontalOk;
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
