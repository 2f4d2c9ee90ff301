// CRideEvaluator: the travel detection and the per-travel statistics of a ride evaluation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <immintrin.h>

#include "evaluation/CRideEvaluator.h"
#include "evaluation/CpuFeatures.h"
#include "evaluation/FirFilter.h"
#include "evaluation/SignalStatistics.h"
#include "evaluation/StepsOnThreads.h"
#include "evaluation/TravelStatistics.h"

namespace {

// The end of the running sum of x × dt (which skips sample 0, as every running sum here does),
// added up in the same order.
double IntegralOf(const double* x, int n, double dt) { return RunningSumEnd(x, n, dt); }

// The offset RemoveIntegralOffset adds to x.
double IntegralOffset(int n, double dt, double integral) { return -integral / (n * dt); }

// RemoveIntegralOffset(x, n, dt, integral) and RunningSum(x, x, n, scale) in place in one
// pass, and beside them IntegralOf(y, n, dt), which it answers: two chains of additions that
// wait each for its own previous sum only, in one loop. Kept out of its caller, so that both
// sums stay in registers instead of one going through memory at every sample.
[[gnu::noinline]] double OffsetRunningSumBesideIntegral(double* x, int n, double dt, double integral, double scale,
                                                        const double* y) {
  if (n <= 0) return 0.0;
  const double offset = IntegralOffset(n, dt, integral);
  double running = 0.0, sum = 0.0;
  x[0] = 0.0;
  for (int i = 1; i < n; ++i) {
    running = running + (x[i] + offset) * scale;
    sum = sum + y[i] * dt;
    x[i] = running;
  }
  return sum;
}

// Adds −integral / (n × dt) to every sample, so that x integrates to 0 over the range
// (integral: IntegralOf(x, n, dt)).
void RemoveIntegralOffset(double* x, int n, double dt, double integral) {
  const double offset = IntegralOffset(n, dt, integral);
  const __m128d offsets = _mm_set1_pd(offset);
  int i = 0;
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(x + i, _mm_add_pd(_mm_loadu_pd(x + i), offsets));
  for (; i < n; ++i) x[i] += offset;
}

// move[k] = (move[k] − m·k / L) · factor for k < L, two samples at a time.
void RemoveRampAndScalePlain(double* move, int L, double m, double factor) {
  const __m128d ms = _mm_set1_pd(m), length = _mm_set1_pd(static_cast<double>(L)), factors = _mm_set1_pd(factor);
  __m128d k2 = _mm_set_pd(1.0, 0.0);
  const __m128d two = _mm_set1_pd(2.0);
  int k = 0;
  for (; k + 2 <= L; k += 2) {
    const __m128d ramp = _mm_div_pd(_mm_mul_pd(ms, k2), length);
    _mm_storeu_pd(move + k, _mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(move + k), ramp), factors));
    k2 = _mm_add_pd(k2, two);
  }
  for (; k < L; ++k) move[k] = (move[k] - m * k / L) * factor;
}

// The same eight samples at a time (the quotients, which bound the loop, go at twice the pace).
[[gnu::target("avx512f")]] void RemoveRampAndScaleAvx512(double* move, int L, double m, double factor) {
  const __m512d ms = _mm512_set1_pd(m), length = _mm512_set1_pd(static_cast<double>(L)),
                factors = _mm512_set1_pd(factor), eight = _mm512_set1_pd(8.0);
  __m512d k8 = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
  int k = 0;
  for (; k + 8 <= L; k += 8) {
    const __m512d ramp = _mm512_div_pd(_mm512_mul_pd(ms, k8), length);
    _mm512_storeu_pd(move + k, _mm512_mul_pd(_mm512_sub_pd(_mm512_loadu_pd(move + k), ramp), factors));
    k8 = _mm512_add_pd(k8, eight);
  }
  for (; k < L; ++k) move[k] = (move[k] - m * k / L) * factor;
}

void RemoveRampAndScale(double* move, int L, double m, double factor) {
  static const bool avx512 = CpuHasAvx512();
  if (avx512)
    RemoveRampAndScaleAvx512(move, L, m, factor);
  else
    RemoveRampAndScalePlain(move, L, m, factor);
}

// flags[i] = 1 where |x[i]| > limit, else 0 (a NaN is not above), four samples at a time; the
// runs of set flags go to `runs` (as FindFlagRuns finds them).
void FlagAbove(const double* x, int n, double limit, int32_t* flags, std::vector<FLAGRUN>& runs) {
  const __m128d signBit = _mm_set1_pd(-0.0), limits = _mm_set1_pd(limit);
  const __m128i ones = _mm_set1_epi32(1);
  CFlagRunCollector collector(runs);
  int i = 0;
  // Sixteen flags (four steps of four) go to the collector at a time.
  for (; i + 16 <= n; i += 16) {
    uint32_t set = 0;
    for (int step = 0; step < 16; step += 4) {
      const double* const v = x + i + step;
      const __m128d above0 = _mm_cmpgt_pd(_mm_andnot_pd(signBit, _mm_loadu_pd(v)), limits);
      const __m128d above1 = _mm_cmpgt_pd(_mm_andnot_pd(signBit, _mm_loadu_pd(v + 2)), limits);
      const __m128 above = _mm_shuffle_ps(_mm_castpd_ps(above0), _mm_castpd_ps(above1), _MM_SHUFFLE(2, 0, 2, 0));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(flags + i + step), _mm_and_si128(_mm_castps_si128(above), ones));
      set |= static_cast<uint32_t>(_mm_movemask_ps(above)) << step;
    }
    collector.Take(i, set, 16);
  }
  for (; i < n; ++i) {
    flags[i] = std::fabs(x[i]) > limit ? 1 : 0;
    collector.Take(i, static_cast<uint32_t>(flags[i]), 1);
  }
  collector.Finish(n);
}

// x[i] *= factor, two samples at a time; nothing to do for a factor of 1, which leaves every
// value as it is (the arrays hold no signalling NaNs, which it would quiet).
void Scale(double* x, int n, double factor) {
  if (factor == 1.0) return;
  const __m128d factors = _mm_set1_pd(factor);
  int i = 0;
  for (; i + 2 <= n; i += 2) _mm_storeu_pd(x + i, _mm_mul_pd(_mm_loadu_pd(x + i), factors));
  for (; i < n; ++i) x[i] *= factor;
}

// Sets out[i] = value for the i in 0 .. n−1 outside every move r1..r4−1 of the travels
// 0 .. nLast; the samples of the moves are left as they are.
void FillOutsideMoves(double* out, int n, const TRAVELRECORD* pTravels, int nLast, double value) {
  std::vector<std::pair<int, int>> moves;
  for (int t = 0; t <= nLast; ++t)
    if (pTravels[t].nMoveEnd > pTravels[t].nMoveStart) moves.emplace_back(pTravels[t].nMoveStart, pTravels[t].nMoveEnd);
  std::sort(moves.begin(), moves.end());
  auto fill = [&](int from, int to) {
    from = std::clamp(from, 0, n);
    to = std::clamp(to, from, n);
    if (value == 0.0 && !std::signbit(value))
      std::memset(out + from, 0, sizeof(double) * static_cast<std::size_t>(to - from));
    else
      std::fill(out + from, out + to, value);
  };
  int covered = 0;  // every sample before it lies in a move or is filled
  for (const auto& [start, end] : moves) {
    if (start > covered) fill(covered, start);
    covered = std::max(covered, end);
  }
  fill(covered, n);
}

// Integrates acc over the move r1..r4−1 of every travel (out[r1] = 0), removes the drift ramp
// that takes the speed at the end of the move (the mean of the three samples before r4 − 1)
// back to 0, and multiplies everything by factor; 0 × factor outside the moves. A move reads
// only its own samples and writes every one of them, so each is multiplied as soon as it is
// made and only the samples outside the moves are filled: where moves overlap, the later
// one's samples are the ones that stay, as when all are multiplied at the end.
void IntegrateMoves(const double* acc, double* out, int n, const TRAVELRECORD* pTravels,
                    int nLast, double factor) {
  FillOutsideMoves(out, n, pTravels, nLast, 0.0 * factor);
  for (int t = 0; t <= nLast; ++t) {
    const int r1 = pTravels[t].nMoveStart, r4 = pTravels[t].nMoveEnd;
    const int L = r4 - r1;
    if (L <= 0) continue;
    double* move = out + r1;
    move[0] = 0.0;
    for (int k = 1; k < L; ++k) move[k] = move[k - 1] + acc[r1 + k];
    if (L >= 4)
      RemoveRampAndScale(move, L, (out[r4 - 4] + out[r4 - 3] + out[r4 - 2]) / 3.0, factor);
    else
      for (int k = 0; k < L; ++k) move[k] *= factor;
  }
}

}  // namespace

TRAVELINPUT CRideEvaluator::GetTravelInput(uint32_t nFirst, uint32_t nCount) {
  TRAVELINPUT in{};
  // The range never reaches past the allocated samples (an empty one fails the detection).
  if (nFirst > m_nAllocated) nFirst = m_nAllocated;
  nCount = std::min({nCount, m_nAllocated - nFirst, static_cast<uint32_t>(INT32_MAX)});
  in.n = static_cast<int>(nCount);
  in.dt = m_dSamplePeriod;
  in.rate = m_dSamplePeriod > 0.0 ? static_cast<int>(1.0 / m_dSamplePeriod) : 0;
  const uint32_t f = nFirst;
  in.pAccX = m_pAccX.get() + f;
  in.pAccY = m_pAccY.get() + f;
  in.pAccZ = m_pAccZ.get() + f;
  in.pWeightedX = m_pWeightedX.get() + f;
  in.pWeightedY = m_pWeightedY.get() + f;
  in.pWeightedZ = m_pWeightedZ.get() + f;
  in.pLowPass1Z = m_pLowPass1Z.get() + f;
  in.pLowPass10X = m_pLowPass10X.get() + f;
  in.pLowPass10Y = m_pLowPass10Y.get() + f;
  in.pLowPass10Z = m_pLowPass10Z.get() + f;
  in.pTime = m_pTime.get() + f;
  in.pJerk = m_pJerk.get() + f;
  in.pJerk1 = m_pJerk1.get() + f;
  in.pSpeed = m_pSpeed.get() + f;
  in.pDistance = m_pDistance.get() + f;
  in.pDisplacementX = m_pDisplacementX.get() + f;
  in.pDisplacementY = m_pDisplacementY.get() + f;
  in.pWork1 = m_pWork1.get() + f;
  in.pWork2 = m_pWork2.get() + f;
  in.pWork3 = m_pWork3.get() + f;
  in.pWork4 = m_pWork4.get() + f;
  in.pJerkFlags = m_pJerkFlags.get() + f;
  in.pFirX = m_pFirX.get() + f;
  in.pFirY = m_pFirY.get() + f;
  in.pFirZ = m_pFirZ.get() + f;
  return in;
}

void CRideEvaluator::PhaseStatistics(const TRAVELINPUT& in, const TRAVELDETECTPARAMS& params,
                                     int nLast) {
  FindPhases(in.pSpeed, m_travel, nLast, m_phases, m_stats.dPeakSpeed);
  const int M = DurationSamples(params.dV95Margin, in.dt);
  TRAVELSTATS& s = m_stats;
  for (int t = 0; t <= nLast; ++t) {
    const TRAVELPHASES& ph = m_phases[t];
    // A95 and peak of a window; a window of two samples or fewer has neither.
    auto a95 = [](const double* x, int first, int end, double& dA95, double& dMax) {
      dMax = 0.0;
      ComputeA95(x + first, end - first, dA95, dMax);
    };
    a95(in.pLowPass10Z, ph.nAccStart, ph.nAccEnd, s.dA95Acc[t], s.dMaxAcc[t]);
    a95(in.pLowPass10Z, ph.nDecStart, ph.nDecEnd, s.dA95Dec[t], s.dMaxDec[t]);
    a95(in.pLowPass10X, ph.nDecStart, ph.nDecEnd, s.dA95DecX[t], s.dMaxDecX[t]);
    a95(in.pLowPass10Y, ph.nDecStart, ph.nDecEnd, s.dA95DecY[t], s.dMaxDecY[t]);
    s.dA95DecZ[t] = s.dA95Dec[t];
    s.dMaxDecZ[t] = s.dMaxDec[t];
    // V95: the constant-speed phase without a margin at either end.
    const int L = (ph.nDecStart - ph.nAccEnd + 1) - 2 * M;
    double peak = 0.0;
    s.dV95[t] = 0.0;
    if (L > 2) ComputeA95(in.pSpeed + ph.nAccEnd + M, L, s.dV95[t], peak);
  }
}

void CRideEvaluator::AnalyseVibration(int nBlock, int nTravel, const double* pSignal,
                                      const std::vector<FLAGRUN>& runs, ZONEUSE use, int nFirst, int nEnd,
                                      const TRAVELINPUT& in, VIBRATIONSCRATCH& scratch) {
  const int first = std::clamp(nFirst, 0, in.n);
  const int end = std::clamp(nEnd, first, in.n);
  const int count = end - first;
  if (scratch.list.size() < static_cast<std::size_t>(count)) scratch.list.resize(count);
  double* const list = scratch.list.data();
  // When every sample is used the signal is read where it is; else the excluded samples
  // count as 0, and a zoned copy holds the others with each stretch of zeros as one.
  const double* window = pSignal + first;
  int analysed = count;
  const bool zoned = use != ZONEUSE::All;
  if (zoned) {
    analysed = scratch.zoned.Make(pSignal, first, end, runs, use == ZONEUSE::Inside);
    window = scratch.zoned.Values();
  }
  int max0PkIndex = 0, listCount = 0, pkPkMin = 0, pkPkMax = 0;
  double max0Pk = 0.0, maxPkPk = 0.0;
  PeakToPeakAnalysis(window, analysed, max0PkIndex, max0Pk, list, listCount, maxPkPk, pkPkMin,
                     pkPkMax, 0.0);
  if (zoned) {
    max0PkIndex = scratch.zoned.PlaceOf(max0PkIndex);
    pkPkMin = scratch.zoned.PlaceOf(pkPkMin);
    pkPkMax = scratch.zoned.PlaceOf(pkPkMax);
  }
  VIBRATIONRESULT& v = m_vibration[nBlock];
  v.nPkPkCount[nTravel] = listCount;
  v.dMaxPkPk[nTravel] = maxPkPk;
  v.nMaxPkPkMin[nTravel] = pkPkMin + first;
  v.nMaxPkPkMax[nTravel] = pkPkMax + first;
  v.dMax0Pk[nTravel] = max0Pk;
  v.nMax0Pk[nTravel] = max0PkIndex + first;
  double a95 = 0.0, peak = 0.0;
  ComputeA95(list, listCount, a95, peak);
  v.dA95PkPk[nTravel] = a95;
}

bool CRideEvaluator::FilterFir10(const TRAVELINPUT& in) {
  // One design serves the three axes.
  FIR10DESIGN design;
  for (int axis = 0; axis < 3; ++axis)
    if (!FilterFir10Axis(in, axis, design)) return false;
  return true;
}

bool CRideEvaluator::FilterFir10Axis(const TRAVELINPUT& in, int axis, FIR10DESIGN& design) {
  if (in.n < FIR_TAPS || !DesignFirOnce(design, true, in.dt, 10.0)) return false;
  const double* const inputs[3] = {in.pAccX, in.pAccY, in.pAccZ};
  double* const outputs[3] = {in.pFirX, in.pFirY, in.pFirZ};
  return ApplyFirCoefficients(inputs[axis], outputs[axis], in.n, design.coefficients, design.taps) == 0;
}

int CRideEvaluator::DetectTravels(const TRAVELINPUT& in, const TRAVELDETECTPARAMS& params,
                                  const DETECTIONBESIDE* pBeside) {
  const int n = in.n;
  const double dt = in.dt;
  if (n <= 0 || !std::isfinite(dt) || !(dt > 0.0)) return RIDEERR_DRIFT_FIT;
  double* const W1 = in.pWork1;
  double* const W2 = in.pWork2;
  double* const W3 = in.pWork3;
  double* const A10 = in.pLowPass10Z;
  double* const speed = in.pSpeed;
  const double inclination = m_dInclination == -1.0 ? 0.0 : m_dInclination;
  const double tilt = 1.0 / std::cos(inclination * 4.0 * std::atan(1.0) / 180.0);
  TRAVELSTATS& s = m_stats;

  // The 10 Hz FIR low-passes read only the offset-free axes, which the detection leaves as
  // they are: they run beside it (the caller's, or here). When one fails (a range too short
  // for the filter) their blocks are not computed, and the result says so.
  bool firDone = false;
  CStepsOnThreads firSteps;
  if (pBeside == nullptr) firSteps.Start([&] { firDone = FilterFir10(in); });

  // Vertical speed: drift-corrected, standstills clamped, integrating to 0 over the range,
  // smoothed by a 1 s line fit.
  if (DriftCorrect(in.pLowPass1Z, in.pTime, speed, dt, n, W1, W2, W3) != 0)
    return RIDEERR_DRIFT_FIT;
  if (StandstillZero(in.pJerk, in.pTime, n, dt, W1, W2, W3) != 0) return RIDEERR_STANDSTILL;
  // Integrating to 0, and the raw speed in place of the acceleration, then its line fit
  // straight into the speed; beside the running sum, the integral of the 10 Hz Z, which
  // nothing changes before the travels are split.
  const double integralA10 = OffsetRunningSumBesideIntegral(W3, n, dt, IntegralOf(W3, n, dt), dt, A10);
  if (MovingLineFit(W3, in.pTime, n, speed, dt) != 0) return RIDEERR_SPEED_SMOOTHING;

  const int last = SegmentTravels(speed, in.pLowPass1Z, W3, in.pAccZ, in.pTime, n, dt, params,
                                  m_travel, kMaxDetectedTravels);
  if (last < 0) return RIDEERR_NO_TRAVEL;

  RemoveIntegralOffset(A10, n, dt, integralA10);
  for (int t = 0; t <= last; ++t) {
    const TRAVELRECORD& r = m_travel[t];
    s.dPeakAcc[t] = PeakOfWindow(A10, r.nMoveStart, r.nMoveEnd);
    s.dPeakAccPhase[t] = PeakOfWindow(A10, r.nMoveStart, r.nAccEnd);
    s.dPeakDecPhase[t] = PeakOfWindow(A10, r.nDecStart, r.nMoveEnd);
    s.dPeakJerk[t] = PeakOfWindow(in.pJerk, r.nMoveStart, r.nMoveEnd);
    s.dPeakJerkAcc[t] = PeakOfWindow(in.pJerk, r.nMoveStart, r.nAccEnd);
    s.dPeakJerkDec[t] = PeakOfWindow(in.pJerk, r.nDecStart, r.nMoveEnd);
  }

  // First speed from the 10 Hz Z, to trim the moves. (The phases, their statistics and the
  // distance come from the second speed below, which overwrites every one of them.)
  IntegrateMoves(A10, speed, n, m_travel, last, dt);
  const int D = DurationSamples(0.3, dt);
  for (int t = 0; t <= last; ++t) {
    TRAVELRECORD& r = m_travel[t];
    while (std::fabs(speed[r.nMoveStart]) <= 0.02 && r.nMoveStart < r.nMoveEnd) ++r.nMoveStart;
    while (std::fabs(speed[r.nMoveEnd]) <= 0.02 && r.nMoveEnd > r.nMoveStart) --r.nMoveEnd;
    s.dMeanAcc[t] = MeanOfWindow(A10, r.nMoveStart, r.nAccEnd);
    const double* const decelerations[3] = {A10, in.pLowPass10X, in.pLowPass10Y};
    double means[3];
    MeansOfWindow(decelerations, r.nDecStart, r.nMoveEnd, means);
    s.dMeanDec[t] = means[0];
    s.dMeanDecX[t] = means[1];
    s.dMeanDecY[t] = means[2];
    s.dMeanDecZ[t] = s.dMeanDec[t];
    s.dMeanSpeed[t] = MeanOfWindow(speed, r.nMoveStart, r.nMoveEnd);
    r.nMoveStart = std::max(r.nMoveStart - D, r.nRestStart);
    r.nMoveEnd = std::min(r.nMoveEnd + D, r.nRestEnd);
  }

  // The steps beside the detection are reported before the travels, and only now: the
  // split above reads none of their outputs, so it runs while the last of them ends.
  if (pBeside != nullptr)
    if (const int code = pBeside->reportSteps(); code != 0) return code;
  PostProgress(RIDESTAGE_TRAVELS);

  // The horizontal displacements (each with a work array of its own) and the jerk zones do
  // not depend on the vertical speed: they run beside it.
  int32_t* const flags = in.pJerkFlags;
  std::vector<FLAGRUN> runs;
  CStepsOnThreads beside;
  beside.Start([&] {
    IntegrateMoves(in.pAccX, W1, n, m_travel, last, dt);
    RunningSum(W1, in.pDisplacementX, n, dt);
  });
  beside.Start([&] {
    IntegrateMoves(in.pAccY, W2, n, m_travel, last, dt);
    RunningSum(W2, in.pDisplacementY, n, dt);
    MarkJerkZones(flags, in.pJerk1, n, params, dt);
    FindFlagRuns(flags, n, runs);
  });
  // Second speed from the acceleration Z, scaled and tilted to the vertical.
  IntegrateMoves(in.pAccZ, speed, n, m_travel, last, dt * m_dSpeedScale * tilt);
  PhaseStatistics(in, params, last);
  PostProgress(RIDESTAGE_SPEED);
  RunningSum(speed, in.pDistance, n, dt);
  PostProgress(RIDESTAGE_DISTANCE);
  beside.Join();
  PostProgress(RIDESTAGE_TRAVELS);
  PostProgress(RIDESTAGE_DISPLACEMENT_Y);

  // Floor zones and the vibration statistics of every travel, the travels side by side, each
  // thread with buffers of its own.
  FindZones(in.pDistance, m_travel, last, params.dZoneBand, m_zones);
  const int workers = AvailableProcessors();
  std::vector<VIBRATIONSCRATCH>& scratch = VibrationScratch(workers);
  ForEachOnThreads(last + 1, workers, [&](int w, int t) {
    const TRAVELZONES& z = m_zones[t];
    const int b0 = z.nRecordStart, b1 = z.nLeaveZone, b2 = z.nArriveZone, b3 = z.nRecordEnd;
    VIBRATIONSCRATCH& own = scratch[w];
    AnalyseVibration(VIB_WEIGHTED_X, t, in.pWeightedX, runs, ZONEUSE::All, b1, b2, in, own);
    AnalyseVibration(VIB_WEIGHTED_Y, t, in.pWeightedY, runs, ZONEUSE::All, b1, b2, in, own);
    AnalyseVibration(VIB_WEIGHTED_Z, t, in.pWeightedZ, runs, ZONEUSE::Outside, b1, b2, in, own);
    AnalyseVibration(VIB_WEIGHTED_Z_ZONES, t, in.pWeightedZ, runs, ZONEUSE::Inside, b0, b3, in, own);
    AnalyseVibration(VIB_WEIGHTED_X_ZONES, t, in.pWeightedX, runs, ZONEUSE::Inside, b0, b3, in, own);
    AnalyseVibration(VIB_WEIGHTED_Y_ZONES, t, in.pWeightedY, runs, ZONEUSE::Inside, b0, b3, in, own);
  });
  firSteps.Join();
  const bool fir = pBeside != nullptr ? pBeside->awaitFir10(last) : firDone;
  if (!fir) m_incompleteResults.push_back(RIDEERR_FIR10);
  const double* const rawX = m_bRawHorizontal ? in.pAccX : in.pLowPass10X;
  const double* const rawY = m_bRawHorizontal ? in.pAccY : in.pLowPass10Y;
  const double* const rawZ = m_bRawHorizontal ? in.pAccZ : A10;
  ForEachOnThreads(last + 1, workers, [&](int w, int t) {
    const TRAVELRECORD& r = m_travel[t];
    const TRAVELZONES& z = m_zones[t];
    VIBRATIONSCRATCH& own = scratch[w];
    if (fir) {
      // Between the pulses, cut to crossings of the window's mean.
      const double* const firs[3] = {in.pFirX, in.pFirY, in.pFirZ};
      for (int axis = 0; axis < 3; ++axis) {
        int first = r.nAccEnd, lastIndex = r.nDecStart;
        TrimToMeanCrossings(first, lastIndex, firs[axis]);
        AnalyseVibration(VIB_FIR10_X + axis, t, firs[axis], runs, ZONEUSE::All, first,
                         lastIndex + 1, in, own);
      }
      AnalyseVibration(VIB_FIR10_Y_ZONES, t, in.pFirY, runs, ZONEUSE::Inside, z.nRecordStart,
                       z.nRecordEnd, in, own);
      AnalyseVibration(VIB_FIR10_X_ZONES, t, in.pFirX, runs, ZONEUSE::Inside, z.nRecordStart,
                       z.nRecordEnd, in, own);
    }
    AnalyseVibration(VIB_RAW_Z_JERK_ZONES, t, in.pAccZ, runs, ZONEUSE::Inside, z.nRecordStart,
                     z.nRecordEnd, in, own);
    AnalyseVibration(VIB_RAW_X, t, rawX, runs, ZONEUSE::All, z.nLeaveZone, z.nArriveZone, in, own);
    AnalyseVibration(VIB_RAW_Y, t, rawY, runs, ZONEUSE::All, z.nLeaveZone, z.nArriveZone, in, own);
  });
  // Second zone definition: where the 1 Hz Z shows the car accelerating.
  FlagAbove(in.pLowPass1Z, n, 0.1, flags, runs);
  ForEachOnThreads(last + 1, workers, [&](int w, int t) {
    const TRAVELZONES& z = m_zones[t];
    VIBRATIONSCRATCH& own = scratch[w];
    AnalyseVibration(VIB_RAW_Z, t, rawZ, runs, ZONEUSE::Outside, z.nLeaveZone, z.nArriveZone,
                     in, own);
    AnalyseVibration(VIB_RAW_Z_ZONES, t, in.pAccZ, runs, ZONEUSE::Inside, z.nRecordStart,
                     z.nRecordEnd, in, own);
    AnalyseVibration(VIB_RAW_Y_ZONES, t, in.pAccY, runs, ZONEUSE::Inside, z.nRecordStart,
                     z.nRecordEnd, in, own);
    AnalyseVibration(VIB_RAW_X_ZONES, t, in.pAccX, runs, ZONEUSE::Inside, z.nRecordStart,
                     z.nRecordEnd, in, own);
  });

  // Stop window of the emergency-stop analysis: from the largest speed before the
  // deceleration to where the speed reaches 0.
  const int halfSecond = DurationSamples(0.5, dt);
  for (int t = 0; t <= last; ++t) {
    const TRAVELRECORD& r = m_travel[t];
    int end = 0;
    for (int e = r.nDecStart; e <= r.nMoveEnd - 2; ++e)
      if (speed[e] * speed[e + 1] <= 0.0) {
        end = e;
        break;
      }
    // q: where |Z| is largest in the half second before the deceleration (the nearest on a
    // tie), walking down from p.
    const int p = std::max(r.nAccEnd, r.nDecStart);
    int q = p;
    double accepted = 0.0;
    for (int i = p - 1; i >= std::max(p - halfSecond, 0); --i)
      if (std::fabs(in.pAccZ[i]) > accepted) {
        accepted = std::fabs(in.pAccZ[i]);
        q = i;
      }
    int start = q;
    double largest = 0.0;
    for (int i = q; i < p; ++i)
      if (std::fabs(speed[i]) > largest) {
        largest = std::fabs(speed[i]);
        start = i;
      }
    m_stopWindow[t] = STOPWINDOW{start, end};
    s.dTravelDistance[t] = in.pDistance[r.nMoveEnd] - in.pDistance[r.nMoveStart];
  }

  // The sensor leans by the inclination: the vertical results grow by 1 / cos(inclination).
  Scale(in.pJerk, n, tilt);
  for (int t = 0; t <= last; ++t) {
    for (double* value : {&s.dPeakJerk[t], &s.dMaxAcc[t], &s.dA95Acc[t], &s.dMeanAcc[t],
                          &s.dMaxDec[t], &s.dA95Dec[t], &s.dMeanDec[t]})
      *value *= tilt;
  }
  m_nTravels = last + 1;
  return 0;
}

void CRideEvaluator::ShiftTravelIndices(int32_t nOffset) {
  const int travels = std::clamp(m_nTravels, 0, kMaxTravels);
  for (int t = 0; t < travels; ++t) {
    TRAVELRECORD& r = m_travel[t];
    for (int32_t* index : {&r.nRestStart, &r.nMoveStart, &r.nAccEnd, &r.nDecStart, &r.nMoveEnd,
                           &r.nRestEnd, &m_phases[t].nAccStart, &m_phases[t].nAccEnd,
                           &m_phases[t].nDecStart, &m_phases[t].nDecEnd,
                           &m_zones[t].nRecordStart, &m_zones[t].nLeaveZone,
                           &m_zones[t].nArriveZone, &m_zones[t].nRecordEnd,
                           &m_stopWindow[t].nStart, &m_stopWindow[t].nEnd})
      *index += nOffset;
    for (VIBRATIONRESULT& v : m_vibration) {
      v.nMaxPkPkMin[t] += nOffset;
      v.nMaxPkPkMax[t] += nOffset;
      v.nMax0Pk[t] += nOffset;
    }
  }
}
