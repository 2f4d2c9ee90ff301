// CRideEvaluator: the vibration and emergency-stop add-on evaluations of an evaluated ride.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "evaluation/CRideEvaluator.h"
#include "evaluation/TravelStatistics.h"

namespace {

constexpr double kAddOnGravity = 9.80665;  // m/s² per g
constexpr int kAddOnPeakLines = 10;        // spectral lines per axis
constexpr double kAddOnLineDistance = 0.1; // Hz between two lines

// The vibration statistics of one raw axis over samples first .. first+count−1 into slot 0
// of its record: peak-to-peak analysis (indices relative to first) and the A95 of the
// peak-to-peak values.
void AddOnAxisStatistics(const double* pAxis, int first, int count, VIBRATIONRESULT& v) {
  std::vector<double> pkPk(static_cast<size_t>(std::max(count, 1)));
  int max0PkIndex = 0, listCount = 0, pkPkMin = 0, pkPkMax = 0;
  double max0Pk = 0.0, maxPkPk = 0.0;
  PeakToPeakAnalysis(pAxis + first, count, max0PkIndex, max0Pk, pkPk.data(), listCount, maxPkPk, pkPkMin,
                     pkPkMax, 0.0);
  v.nPkPkCount[0] = listCount;
  v.dMaxPkPk[0] = maxPkPk;
  v.nMaxPkPkMin[0] = pkPkMin;
  v.nMaxPkPkMax[0] = pkPkMax;
  v.dMax0Pk[0] = max0Pk;
  v.nMax0Pk[0] = max0PkIndex;
  double a95 = 0.0, peak = 0.0;
  ComputeA95(pkPk.data(), listCount, a95, peak);
  v.dA95PkPk[0] = a95;
}

// The longest run of samples strictly beyond the threshold on one side (sign +1: above thr,
// −1: below −thr) in values[first .. end−1], in samples. A run still open at the end is not
// counted.
int LongestClosedRun(const double* pValues, int first, int end, double thr, int sign) {
  int longest = 0, run = 0;
  for (int i = first; i < end; ++i) {
    if (sign * pValues[i] > thr) {
      ++run;
    } else {
      longest = std::max(longest, run);
      run = 0;
    }
  }
  return longest;
}

}  // namespace

bool CRideEvaluator::StartVibrationPeaks() {
  if (m_bBusy || m_bPeaksBusy) return false;
  if (m_peaksWorker.joinable()) m_peaksWorker.join();
  m_bPeaksBusy = true;
  m_peaksWorker = std::thread([this] { VibrationPeaksThread(this); });
  return true;
}

int CRideEvaluator::VibrationPeaksThread(CRideEvaluator* pEngine) {
  if (pEngine == nullptr) return -1;
  CRideEvaluator& e = *pEngine;
  e.m_bPeaksBusy = true;
  const std::array<int, 3> axes = {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z};
  const std::array<const double*, 3> samples = {e.m_pAccX.get(), e.m_pAccY.get(), e.m_pAccZ.get()};
  for (size_t a = 0; a < axes.size(); ++a)
    e.FindSpectralPeaks(axes[a], e.m_fVibrationPeaks[a], kAddOnPeakLines, 0, e.m_dStart, e.m_dEnd,
                        kAddOnLineDistance, 0.0, 99999.0);

  const double dt = e.m_dSamplePeriod;
  const bool period = std::isfinite(dt) && dt > 0.0;
  for (size_t a = 0; a < axes.size(); ++a) {
    // The range as sample indices, its end never beyond the axis's samples.
    const double count = e.GetCount(axes[a]);
    const double first = period ? std::clamp(std::trunc(e.m_dStart / dt), 0.0, count) : 0.0;
    const double end = period ? std::clamp(std::trunc(e.m_dEnd / dt), first, count) : 0.0;
    AddOnAxisStatistics(samples[a], static_cast<int>(first), static_cast<int>(end - first), e.m_vibrationPeaks[a]);
  }
  e.m_bPeaksBusy = false;
  e.PostProgress(RIDESTAGE_PEAKS);
  return 0;
}

ESTOPRESULT& CRideEvaluator::EvaluateEStop(ESTOPRESULT& result, double dCutoff, double dPeakLimit) {
  result.bValid = false;
  // The filter rewrites the FIR quantities that a running worker may be reading.
  if (m_bBusy || m_bPeaksBusy || m_nTravels <= 0) return result;
  if (!ApplyFirFilter(static_cast<int>(dCutoff), true, true)) return result;

  const int32_t a = m_stopWindow[0].nStart, b = m_stopWindow[0].nEnd;
  const int64_t countZ = m_nCountZ;
  auto valueBelowZCount = [&](const double* pValues, int32_t i) {
    return i >= 0 && i < countZ ? pValues[i] : 0.0;
  };
  result.dStopSpeed = std::fabs(valueBelowZCount(m_pSpeed.get(), a));
  result.dStopDistance =
      std::fabs(valueBelowZCount(m_pDistance.get(), b) - valueBelowZCount(m_pDistance.get(), a));
  result.dStopTime = (b - a) * m_dSamplePeriod * 1000.0;

  const int64_t count = m_nCountFirZ;
  const bool windowValid = a >= 0 && b >= 0 && a < count && b < count;
  result.dPeakDeceleration = windowValid ? PeakOfWindow(m_pFirZ.get(), a, b) : 0.0;
  result.dMeanDeceleration = MeanValue(RIDEQ_FIR_Z, a, b);
  ComputeTiltChange(RIDEQ_LP10_X, result.dTiltXDegrees, result.dTiltXMmPerM);
  ComputeTiltChange(RIDEQ_LP10_Y, result.dTiltYDegrees, result.dTiltYMmPerM);
  result.dPeakLimit = dPeakLimit;
  result.dFilterFrequency = dCutoff;

  if (!windowValid) {
    result.dTimeBeyondLimit = -1000.0;
  } else {
    const double thr = dPeakLimit * kAddOnGravity;
    const int longest = std::max(LongestClosedRun(m_pFirZ.get(), a, b, thr, 1),
                                 LongestClosedRun(m_pFirZ.get(), a, b, thr, -1));
    result.dTimeBeyondLimit = longest * m_dSamplePeriod * 1000.0;
  }
  result.bValid = true;
  return result;
}

double CRideEvaluator::MeanValue(int nQuantity, int32_t nFrom, int32_t nTo) const {
  const int64_t count = GetCount(nQuantity);
  if (nFrom < 0 || nTo < 0 || nFrom >= count || nTo >= count || nTo <= nFrom) return 0.0;
  double sum = 0.0;
  for (int32_t i = nFrom; i < nTo; ++i) sum += GetValue(nQuantity, static_cast<uint32_t>(i));
  return sum / static_cast<double>(nTo - nFrom);
}

bool CRideEvaluator::ComputeTiltChange(int nQuantity, double& dDegrees, double& dMmPerM) const {
  const TRAVELRECORD& r = m_travel[0];
  const int64_t count = GetCount(nQuantity);
  const double dt = m_dSamplePeriod;
  const int64_t halfSecond = std::isfinite(dt) && dt > 0.0 ? static_cast<int64_t>(0.5 / dt) : 0;
  // A span that is empty becomes the half second from its start.
  auto spanEnd = [&](int32_t start, int32_t end) {
    if (start < end) return end;
    return static_cast<int32_t>(std::min<int64_t>(count, start + halfSecond));
  };
  const double before = MeanValue(nQuantity, r.nRestStart, spanEnd(r.nRestStart, r.nMoveStart));
  const double after = MeanValue(nQuantity, r.nMoveEnd, spanEnd(r.nMoveEnd, r.nRestEnd));
  dDegrees = std::fabs(before - after) / kAddOnGravity * 180.0 / std::numbers::pi;
  dMmPerM = std::tan(dDegrees * std::numbers::pi / 180.0) * 1000.0;
  return true;
}
