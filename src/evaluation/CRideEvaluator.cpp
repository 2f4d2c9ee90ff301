/*
 * Owns the sample arrays of one recording, gives bounded read access to them by quantity number,
 * and runs one evaluation body at a time on a worker thread. StartEvaluation checks the requested
 * range, stores it with the mode and inclination, looks up the body installed for the mode and
 * passes it to StartWorker. The body receives the engine itself, can turn the stored range into
 * indices with GetRangeIndices, and reports through the two post methods. The busy flag and the
 * stop source are what the two threads share, and the arrays may be released only after the
 * workers have been joined.
 */
#include "evaluation/CRideEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

#include "core/PrintfNumber.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"

namespace {

// Values per sample of the high-rate Z channel and of the raw load channels.
constexpr uint64_t kFastPerSample = 6;
constexpr uint64_t kLoadPerSample = 48;

// Replaces the array held in p; a null result is the only sign of failure.
template <class T>
bool AllocateArray(ZeroedSamples<T>& p, uint64_t n) {
  p = TakeZeroedSamples<T>(n);
  return p != nullptr;
}

// Keeps zero, negative, infinite and NaN periods out of the divisions by dt.
bool IsValidPeriod(double dt) { return std::isfinite(dt) && dt > 0.0; }

// The installed worker bodies by mode; modes outside the table have none.
constexpr int kModeSlots = 8;
// Starts out all null. The slots are atomic, so installing a body and looking one up may happen on
// different threads.
std::array<std::atomic<EVALTHREADPROC>, kModeSlots> g_evaluationBodies{};

}  // namespace

CRideEvaluator::CRideEvaluator() = default;

// Allocate, Free and ClearSampleArrays all walk this list, so a new double array with one value
// per sample belongs here, and the array size must grow with it. Too small a size does not
// compile; too large a size leaves null pointers that those loops would dereference. The high-rate
// Z and the integer arrays differ in length or type and are handled separately by each of the
// three.
std::array<ZeroedSamples<double>*, 31> CRideEvaluator::SampleArrays() {
  return {&m_pAccX,          &m_pAccY,          &m_pAccZ,          &m_pWeightedX,  &m_pWeightedY,
          &m_pWeightedZ,     &m_pWork1,         &m_pWork2,         &m_pLowPass1Z,  &m_pLowPass10X,
          &m_pLowPass10Y,    &m_pLowPass10Z,    &m_pRunningDevXYZ, &m_pRunningRmsX, &m_pRunningRmsY,
          &m_pRunningRmsZ,   &m_pTime,          &m_pJerk,          &m_pJerk1,      &m_pSpeed,
          &m_pDistance,      &m_pDisplacementX, &m_pDisplacementY, &m_pWork3,      &m_pWork4,
          &m_pFirX,          &m_pFirY,          &m_pFirZ,          &m_pSound,      &m_pAux27,
          &m_pAux32};
}

// The workers use the arrays, so they are joined before anything is freed. Destroying a
// std::thread that is still joinable would also end the program.
CRideEvaluator::~CRideEvaluator() {
  StopEvaluation();
  Free();
}

bool CRideEvaluator::Allocate(uint32_t n) {
  // Tested before Free, so that a request for zero samples keeps the current recording.
  if (n == 0) return false;
  Free();
  // Once one allocation fails, the short-circuit skips all the later ones.
  bool ok = true;
  for (auto* p : SampleArrays())
    ok = ok && AllocateArray(*p, n);
  ok = ok && AllocateArray(m_pJerkFlags, n) && AllocateArray(m_pAux28, n);
  // The factors are 64-bit, so the products do not wrap: 48 values for each of 100,000,000 samples
  // is 4,800,000,000, more than 32 bits hold.
  ok = ok && AllocateArray(m_pAccZFast, kFastPerSample * n);
  ok = ok && AllocateArray(m_pLoadRaw, kLoadPerSample * n);
  if (!ok) {
    Free();
    return false;
  }
  // Set last, because GetCount caps by this number: a nonzero value promises that every array
  // exists.
  m_nAllocated = n;
  return true;
}

// With m_nAllocated at 0, GetCount answers 0 for every quantity, so GetValue never reaches the
// released arrays.
void CRideEvaluator::Free() {
  for (auto* p : SampleArrays()) p->reset();
  m_pAccZFast.reset();
  m_pJerkFlags.reset();
  m_pAux28.reset();
  m_pLoadRaw.reset();
  m_nAllocated = 0;
  m_nCountX = m_nCountY = m_nCountZ = 0;
  m_nCountWeightedX = m_nCountWeightedY = m_nCountWeightedZ = 0;
  m_nCountFirX = m_nCountFirY = m_nCountFirZ = 0;
  m_nCountZFast = 0;
  m_nCountSound = 0;
  m_nCountAux27 = m_nCountAux28 = m_nCountAux32 = 0;
  m_nCountLoadRaw = 0;
}

void CRideEvaluator::ClearSampleArrays() {
  if (m_nAllocated == 0) return;
  const uint32_t n = m_nAllocated;
  for (auto* p : SampleArrays()) std::fill_n(p->get(), n, 0.0);
  std::fill_n(m_pAccZFast.get(), n, 0.0);
  std::fill_n(m_pJerkFlags.get(), n, 0);
  std::fill_n(m_pAux28.get(), n, 0);
}

// A slot outside the store is ignored.
void CRideEvaluator::ResetTravelResult(int nSlot) {
  if (nSlot < 0 || nSlot >= kMaxTravels) return;
  m_stats.isoSegment[nSlot] = ISOSEGMENT{};
  m_sound[nSlot] = SOUNDRESULT{};
  std::fill_n(m_fSpectralPeaks[nSlot], kSpectralPeakFloats, 0.0f);
  m_stopWindow[nSlot] = STOPWINDOW{};
  // Numbers for which TravelValueArray answers null are skipped.
  for (int v = 0; v < TRAVELVALUE_COUNT; ++v)
    if (double* values = TravelValueArray(m_stats, v)) values[nSlot] = 0.0;
  for (VIBRATIONRESULT& block : m_vibration) {
    block.nPkPkCount[nSlot] = 0;
    block.dMaxPkPk[nSlot] = 0.0;
    block.nMaxPkPkMin[nSlot] = block.nMaxPkPkMax[nSlot] = 0;
    block.dMax0Pk[nSlot] = 0.0;
    block.nMax0Pk[nSlot] = 0;
    block.dA95PkPk[nSlot] = 0.0;
  }
}

// Maps a quantity to the count of the channel it comes from; series such as speed, distance and
// jerk follow the Z count. GetValue relies on this as its only bounds check, so a quantity added
// there needs its limit here too.
uint32_t CRideEvaluator::GetCount(int nQuantity) const {
  const uint64_t n = m_nAllocated;
  // A count never exceeds what its array holds.
  auto capped = [n](uint32_t count, uint64_t capacity = 1) {
    // With 100 samples allocated, a high-rate count of 700 is cut to 600 (6 × 100). The minimum is
    // never above the 32-bit count, so the cast back loses nothing.
    return static_cast<uint32_t>(std::min<uint64_t>(count, n * capacity));
  };
  const uint32_t x = capped(m_nCountX), y = capped(m_nCountY), z = capped(m_nCountZ);
  switch (nQuantity) {
    case RIDEQ_ACC_X: case RIDEQ_RMS_X: case RIDEQ_LP10_X: return x;
    case RIDEQ_ACC_Y: case RIDEQ_RMS_Y: case RIDEQ_LP10_Y: return y;
    case RIDEQ_ACC_Z: case RIDEQ_SPEED: case RIDEQ_DISTANCE: case RIDEQ_VERTICAL:
    case RIDEQ_RMS_Z: case RIDEQ_JERK: case RIDEQ_LP10_Z: case RIDEQ_DISPLACEMENT_X:
    case RIDEQ_DISPLACEMENT_Y:
      return z;
    case RIDEQ_WEIGHTED_X: return capped(m_nCountWeightedX);
    case RIDEQ_WEIGHTED_Y: return capped(m_nCountWeightedY);
    case RIDEQ_WEIGHTED_Z: return capped(m_nCountWeightedZ);
    // A vector sum needs all its axes at the same index, so the shortest one decides: 100 X
    // samples and 98 Y samples give 98.
    case RIDEQ_VECTOR_XY: return std::min(x, y);
    case RIDEQ_VECTOR_XZ: return std::min(x, z);
    case RIDEQ_VECTOR_YZ: case RIDEQ_ISO_VECTOR: return std::min(y, z);
    case RIDEQ_VECTOR_XYZ: return std::min({x, y, z});
    case RIDEQ_FIR_X: return capped(m_nCountFirX);
    case RIDEQ_FIR_Y: return capped(m_nCountFirY);
    case RIDEQ_FIR_Z: return capped(m_nCountFirZ);
    case RIDEQ_ACC_Z_FAST: return capped(m_nCountZFast, kFastPerSample);
    case RIDEQ_SOUND: return capped(m_nCountSound);
    case RIDEQ_AUX27: return capped(m_nCountAux27);
    case RIDEQ_AUX28: return capped(m_nCountAux28);
    case RIDEQ_LOAD_CHANNELS: return capped(m_nCountLoadRaw, kLoadPerSample);
    case RIDEQ_AUX32: return capped(m_nCountAux32);
    default: return 0;
  }
}

// An unknown quantity has the count 0 and already leaves at this check.
double CRideEvaluator::GetValue(int nQuantity, uint32_t nIndex) const {
  if (nIndex >= GetCount(nQuantity)) return 0.0;
  const uint32_t i = nIndex;
  switch (nQuantity) {
    case RIDEQ_ACC_X: return m_pAccX[i];
    case RIDEQ_ACC_Y: return m_pAccY[i];
    case RIDEQ_ACC_Z: return m_pAccZ[i];
    case RIDEQ_WEIGHTED_X: return m_pWeightedX[i];
    case RIDEQ_WEIGHTED_Y: return m_pWeightedY[i];
    case RIDEQ_WEIGHTED_Z: return m_pWeightedZ[i];
    case RIDEQ_SPEED: return m_pSpeed[i];
    case RIDEQ_DISTANCE: return m_pDistance[i];
    // At 60 degrees the cosine is 0.5 and the value doubles. An inclination of 0 or the -1 for
    // none given returns the low-passed Z unchanged.
    case RIDEQ_VERTICAL:
      // The sensor's Z axis leans by the inclination; the vertical is Z / cos(inclination).
      if (m_dInclination > 0.0)
        return m_pLowPass10Z[i] / std::cos(m_dInclination * 4.0 * std::atan(1.0) / 180.0);
      return m_pLowPass10Z[i];
    case RIDEQ_RMS_X: return m_pRunningRmsX[i];
    case RIDEQ_RMS_Y: return m_pRunningRmsY[i];
    case RIDEQ_RMS_Z: return m_pRunningRmsZ[i];
    case RIDEQ_JERK: return m_pJerk[i];
    case RIDEQ_VECTOR_XY: return std::sqrt(m_pAccX[i] * m_pAccX[i] + m_pAccY[i] * m_pAccY[i]);
    case RIDEQ_VECTOR_XZ: return std::sqrt(m_pAccX[i] * m_pAccX[i] + m_pAccZ[i] * m_pAccZ[i]);
    case RIDEQ_VECTOR_YZ: return std::sqrt(m_pAccY[i] * m_pAccY[i] + m_pAccZ[i] * m_pAccZ[i]);
    case RIDEQ_VECTOR_XYZ:
      return std::sqrt(m_pAccX[i] * m_pAccX[i] + m_pAccY[i] * m_pAccY[i] +
                       m_pAccZ[i] * m_pAccZ[i]);
    case RIDEQ_LP10_X: return m_pLowPass10X[i];
    case RIDEQ_LP10_Y: return m_pLowPass10Y[i];
    case RIDEQ_LP10_Z: return m_pLowPass10Z[i];
    case RIDEQ_FIR_X: return m_pFirX[i];
    case RIDEQ_FIR_Y: return m_pFirY[i];
    case RIDEQ_FIR_Z: return m_pFirZ[i];
    case RIDEQ_ACC_Z_FAST: return m_pAccZFast[i];
    case RIDEQ_SOUND: return m_pSound[i];
    // Reads the same array as RIDEQ_DISPLACEMENT_Y, but under its own count and with dt as its
    // sample period instead of 1.0.
    case RIDEQ_ISO_VECTOR: return m_pDisplacementY[i];
    case RIDEQ_AUX27: return m_pAux27[i];
    // The detour through uint32_t keeps the stored bits as an unsigned number: -1 reads as
    // 4294967295.
    case RIDEQ_AUX28: return static_cast<double>(static_cast<uint32_t>(m_pAux28[i]));
    case RIDEQ_DISPLACEMENT_X: return m_pDisplacementX[i];
    case RIDEQ_DISPLACEMENT_Y: return m_pDisplacementY[i];
    // The index counts single interleaved values, not samples.
    case RIDEQ_LOAD_CHANNELS: return m_pLoadRaw[i];
    case RIDEQ_AUX32: return m_pAux32[i];
    default: return 0.0;
  }
}

double CRideEvaluator::GetSamplePeriod(int nQuantity) const {
  switch (nQuantity) {
    // Six values share one sample period: 0.006 s becomes 0.001 s.
    case RIDEQ_ACC_Z_FAST: return m_dSamplePeriod / 6.0;
    case RIDEQ_AUX27:
    case RIDEQ_LOAD_CHANNELS: return m_dSamplePeriod2 != 0.0 ? m_dSamplePeriod2 : m_dSamplePeriod;
    case RIDEQ_DISPLACEMENT_X:
    case RIDEQ_DISPLACEMENT_Y: return 1.0;
    default:
      return nQuantity >= kRideQuantityFirst && nQuantity <= kRideQuantityLast ? m_dSamplePeriod
                                                                                : 1.0;
  }
}

bool CRideEvaluator::StartEvaluation(int nMode, double dInclination, double dStart, double dEnd) {
  // The vibration add-on reads the raw axes that an evaluation rewrites.
  if (m_bBusy || m_bPeaksBusy) return false;
  const double dt = m_dSamplePeriod;
  // Only the exact pair -1, -1 selects the whole record; a single -1 fails the range test below.
  // The comparisons there are negated so that NaN is refused as well.
  if (dStart == -1.0 && dEnd == -1.0) {
    // The whole record: the Z samples, or the high-rate samples when there are none (never
    // more than the arrays hold).
    dStart = 0.0;
    if (m_nCountZ > 0)
      dEnd = m_nCountZ * dt;
    else if (m_nCountZFast > 0)
      dEnd = std::min(m_nCountZFast, m_nAllocated) * dt;
    else
      dEnd = 0.0;
  } else if (!(dStart >= 0.0) || !(dEnd <= m_nCountZ * dt) || !(dStart <= dEnd) ||
             m_nCountZ == 0) {
    m_bBusy = false;
    PostError(RIDEERR_RANGE);
    return false;
  }
  // The whole-record branch has not looked at dt, so a zero period can get this far.
  if (!IsValidPeriod(dt)) {
    PostError(RIDEERR_RANGE);
    return false;
  }
  // Refusals above this point leave the previous range and results as they were. From here on the
  // old results count as invalid, even if the mode is turned down below.
  m_dStart = dStart;
  m_dEnd = dEnd;
  m_bValid = false;
  m_nMode = nMode;
  m_dInclination = dInclination;

  const bool isoMode = nMode == RIDEEVAL_ISO_WM || nMode == RIDEEVAL_ISO_WH;
  if (isoMode && dInclination == -1.0) {
    // The ISO evaluation needs an inclination to store with its segments; without one the
    // owner would wait for an answer that never comes.
    PostError(RIDEERR_ISO_MODE);
    return false;
  }
  // A mode without a body returns false and posts no message.
  const EVALTHREADPROC pfnProc = EvaluationBodyFor(nMode);
  return pfnProc != nullptr && StartWorker(pfnProc);
}

void SetEvaluationBody(int nMode, EVALTHREADPROC pfnBody) {
  if (nMode >= 0 && nMode < kModeSlots) g_evaluationBodies[static_cast<size_t>(nMode)] = pfnBody;
}

EVALTHREADPROC EvaluationBodyFor(int nMode) {
  return nMode >= 0 && nMode < kModeSlots ? g_evaluationBodies[static_cast<size_t>(nMode)].load() : nullptr;
}

bool CRideEvaluator::StartWorker(EVALTHREADPROC pfnProc) {
  if (pfnProc == nullptr || m_bBusy) return false;
  // A worker that has cleared m_bBusy may still be on its way out: let it finish before the
  // flag is set for the next one.
  if (m_worker.joinable()) m_worker.join();
  // A stop request cannot be withdrawn, so each run needs a fresh source; otherwise a run after
  // StopEvaluation would see itself stopped at once.
  m_stop = std::stop_source();
  // Set before the thread exists, so the caller finds the engine busy as soon as this returns, and
  // a very short body cannot have its clearing of the flag overwritten.
  m_bBusy = true;
  m_worker = std::thread([this, pfnProc] {
    // The return value is dropped; the owner learns of errors from the posted messages.
    pfnProc(this);
    m_bBusy = false;
  });
  return true;
}

void CRideEvaluator::StopEvaluation() {
  // The vibration add-on is short and has no stop points: it is waited for.
  if (m_peaksWorker.joinable()) m_peaksWorker.join();
  if (!m_worker.joinable()) return;
  // The request only sets a flag, so the join lasts until the body notices it or finishes. A
  // worker must not call this method, since it would wait for itself.
  m_stop.request_stop();
  m_worker.join();
}

bool CRideEvaluator::IsStopRequested() const { return m_stop.stop_requested(); }

// Leaves both outputs untouched when it returns false.
bool CRideEvaluator::GetRangeIndices(uint32_t& nFirst, uint32_t& nCount) const {
  const double dt = m_dSamplePeriod;
  if (!IsValidPeriod(dt) || !(m_dStart >= 0.0) || !(m_dEnd >= m_dStart)) return false;
  const double limit = static_cast<double>(m_nAllocated);
  // With dt = 0.5 s, a range of 1.2 to 3.9 s gives trunc(2.4) = 2 and trunc(7.8) = 7, so five
  // samples, 2 to 6. The limit is applied while the values are still doubles, because converting
  // one too large for uint32_t is undefined.
  const double first = std::min(std::trunc(m_dStart / dt), limit);
  const double end = std::min(std::trunc(m_dEnd / dt), limit);
  if (!(end > first)) return false;
  nFirst = static_cast<uint32_t>(first);
  nCount = static_cast<uint32_t>(end) - nFirst;
  return true;
}

void CRideEvaluator::PostProgress(int nStage) const {
  // The QPointer turns null when the owner object is destroyed, and the message is then dropped.
  if (m_pOwner)
    PostMessage(m_pOwner.data(), WM_EVAL_PROGRESS, static_cast<WPARAM>(nStage), m_nId);
}

void CRideEvaluator::PostError(int nCode) const {
  if (m_pOwner) PostMessage(m_pOwner.data(), WM_EVAL_ERROR, static_cast<WPARAM>(nCode), m_nId);
}

QString CRideEvaluator::FormatResultValue(double dValue, int nDecimals) {
  // Only an exact zero becomes the dash; a tiny value that rounds to zero is still formatted as a
  // number.
  if (dValue == 0.0) return QStringLiteral("-");
  return PrintfFixedForUser(dValue, std::clamp(nDecimals, 0, 20));
}
