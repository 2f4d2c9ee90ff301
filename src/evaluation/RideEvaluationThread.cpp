// The worker body of the ride evaluation (modes 1 and 2).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include <QString>

#include <emmintrin.h>

#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "evaluation/EvaluationThreads.h"
#include "evaluation/FilterSectionsSideBySide.h"
#include "evaluation/FirFilter.h"
#include "evaluation/IsoFilterSet.h"
#include "evaluation/SignalStatistics.h"
#include "evaluation/StepsOnThreads.h"
#include "evaluation/TravelDetection.h"

namespace {

// time[i] = i · dt, two samples at a time (the indices, whole numbers, are exact as doubles).
void FillTimes(double* time, uint32_t count, double dt) {
  const __m128d step = _mm_set1_pd(dt), two = _mm_set1_pd(2.0);
  __m128d index = _mm_set_pd(1.0, 0.0);
  uint32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    _mm_storeu_pd(time + i, _mm_mul_pd(index, step));
    index = _mm_add_pd(index, two);
  }
  for (; i < count; ++i) time[i] = i * dt;
}

// One filter chain of the evaluation with the error code of its failure.
struct FILTERSTEP {
  double* pInput;
  double* pOutput;
  const char* pszChain;
  int nError;
};

// Runs the chains (at most four) over n samples, side by side in one pass; 0, or the error
// code of the first that fails.
int RunChains(std::initializer_list<FILTERSTEP> steps, const ISOFILTERSET& set, double* pTemp,
              int n) {
  FILTERCHAINRUN runs[4];
  int count = 0;
  for (const FILTERSTEP& s : steps) runs[count++] = {s.pInput, s.pOutput, s.pszChain};
  const int failed = ApplyFilterChains(runs, count, pTemp, set, n);
  return failed < 0 ? 0 : std::data(steps)[failed].nError;
}

// Largest and mean sound level of samples first .. end−1 into the two result fields; a sample
// at or beyond the sound count counts as 0. An empty window leaves the fields as they are.
// Returns the index of the first maximum (first when no sample is above 0).
int32_t SoundWindow(const CRideEvaluator& e, int32_t first, int32_t end, double& dMax,
                    double& dMean) {
  if (end <= first) return first;
  const int64_t count = std::min<int64_t>(e.m_nCountSound, e.m_nAllocated);
  double largest = 0.0, sum = 0.0;
  int32_t at = first;
  for (int32_t i = first; i < end; ++i) {
    const double v = i >= 0 && i < count ? e.m_pSound[i] : 0.0;
    sum += v;
    if (v > largest) {
      largest = v;
      at = i;
    }
  }
  dMax = largest;
  dMean = sum / (static_cast<double>(end) - first);
  return at;
}

// Sound per travel over the windows A (leaving .. arriving), B (record start .. leaving),
// C (arriving .. record end) and D (the whole recording window).
void SoundPerTravel(CRideEvaluator& e) {
  const int travels = std::clamp(e.m_nTravels, 0, kMaxTravels);
  for (int t = 0; t < travels; ++t) {
    const TRAVELZONES& z = e.m_zones[t];
    SOUNDRESULT& s = e.m_sound[t];
    const int32_t atA =
        SoundWindow(e, z.nLeaveZone, z.nArriveZone, s.dValue[SOUND_MAX_A], s.dValue[SOUND_MEAN_A]);
    if (z.nArriveZone > z.nLeaveZone) s.nMaxIndexA = atA;
    SoundWindow(e, z.nRecordStart, z.nLeaveZone, s.dValue[SOUND_MAX_B], s.dValue[SOUND_MEAN_B]);
    SoundWindow(e, z.nArriveZone, z.nRecordEnd, s.dValue[SOUND_MAX_C], s.dValue[SOUND_MEAN_C]);
    SoundWindow(e, z.nRecordStart, z.nRecordEnd, s.dValue[SOUND_MAX_D], s.dValue[SOUND_MEAN_D]);
  }
}

// Index of the largest FIR Z value in first .. end−1 (the first strict maximum above
// −99999.9); −1 for an empty window, −2 when a bound lies outside the allocated samples.
int32_t FindFirMaximum(const CRideEvaluator& e, int32_t first, int32_t end) {
  if (first < 0 || end < 0 || static_cast<uint32_t>(first) >= e.m_nAllocated ||
      static_cast<uint32_t>(end) >= e.m_nAllocated)
    return -2;
  double largest = -99999.9;
  int32_t at = -1;
  for (int32_t i = first; i < end; ++i)
    if (e.m_pFirZ[i] > largest) {
      largest = e.m_pFirZ[i];
      at = i;
    }
  return at;
}

// Moves both ends of every stop window to the minima of the low-passed Z on either side of its
// largest value (cutoff from the profile, in mHz). When the filter fails, the windows stay as
// the travel detection found them and the result says so.
int StopWindowCutoff() {
  const uint32_t milliHz = static_cast<uint32_t>(
      ReadSettingInt("EStopAnalysis", "LPFilterFreq"));
  return static_cast<int>(milliHz / 1000u);
}

// cutoff: StopWindowCutoff(); zFiltered: the FIR Z array holds raw Z filtered with it.
void RefineStopWindows(CRideEvaluator& e, int cutoff, bool zFiltered) {
  if (!e.ApplyFirFilter(cutoff, true, true, zFiltered)) {
    e.m_incompleteResults.push_back(RIDEERR_STOP_WINDOW);
    return;
  }
  const int travels = std::clamp(e.m_nTravels, 0, kMaxTravels);
  for (int t = 0; t < travels; ++t) {
    STOPWINDOW& w = e.m_stopWindow[t];
    const TRAVELRECORD& r = e.m_travel[t];
    const int32_t g = FindFirMaximum(e, w.nStart, w.nEnd);
    if (g < 0) continue;
    const int32_t start = e.FindFirMinimum(r.nAccEnd, g);
    const int32_t end = e.FindFirMinimum(g, r.nMoveEnd);
    if (start >= 0) w.nStart = start;
    if (end >= 0) w.nEnd = end;
  }
}

}  // namespace

namespace {

// SpectralPeaksPerTravel into rows of the engine's form (rows[t] for travel t).
bool SpectralPeaksInto(CRideEvaluator& e, float (*rows)[kSpectralPeakFloats]) {
  const double dMinDistance =
      static_cast<uint32_t>(
          ReadSettingInt("Vantori", "MinFreqDistance")) /
      1000.0;
  const double dt = e.m_dSamplePeriod;
  const int travels = std::clamp(e.m_nTravels, 0, kMaxTravels);
  constexpr int kPeakFloats = 120;
  // The travels side by side, each thread with buffers of its own.
  const int workers = AvailableProcessors();
  std::vector<CRideEvaluator::SPECTRALPEAKWORK> works(workers);
  std::atomic<bool> stopped{false};
  ForEachOnThreads(travels, workers, [&](int w, int t) {
    if (stopped || e.IsStopRequested()) {
      stopped = true;
      return;
    }
    CRideEvaluator::SPECTRALPEAKWORK& work = works[w];
    float* peaks = rows[t];
    const TRAVELRECORD& r = e.m_travel[t];
    std::fill_n(peaks, kPeakFloats, 0.0f);
    peaks[120] = static_cast<float>((r.nAccEnd - r.nMoveStart) * dt);
    peaks[121] = static_cast<float>((r.nMoveEnd - r.nDecStart) * dt);
    peaks[122] = static_cast<float>((r.nDecStart - r.nAccEnd) * dt);
    const double from = r.nAccEnd * dt, to = r.nDecStart * dt;
    for (int q = RIDEQ_ACC_X; q <= RIDEQ_WEIGHTED_Z; ++q) {
      float* group = peaks + (q - 1) * kSpectralPeakGroup;
      e.FindTravelSpectralPeaks(q, group, from, to, dMinDistance, work);
    }
  });
  return !stopped;
}

}  // namespace

bool SpectralPeaksPerTravel(CRideEvaluator& e) { return SpectralPeaksInto(e, e.m_fSpectralPeaks); }

namespace {

// The evaluation proper: 0 after success, kEvaluationStopped when asked to stop, else an error
// code.
int Evaluate(CRideEvaluator& e) {
  uint32_t first = 0, count = 0;
  const double dt = e.m_dSamplePeriod;
  if (!e.GetRangeIndices(first, count) || 2.0 / dt > count) return RIDEERR_TOO_SHORT;
  const int n = static_cast<int>(std::min<uint32_t>(count, INT32_MAX));
  const int rate = static_cast<int>(1.0 / dt);
  const TRAVELDETECTPARAMS params = MakeTravelDetectParams(dt);
  const TRAVELINPUT in = e.GetTravelInput(first, static_cast<uint32_t>(n));

  // Sensor offsets from the first second, removed where the sensor rested.
  const double threshold =
      ReadSettingInt("Report", "IgnoreStandardDeviation") != 0
          ? 99.9
          : 0.1;
  double mx = 0, my = 0, mz = 0, sx = 0, sy = 0, sz = 0;
  if (EstimateOffsets(in.pAccZ, mx, my, mz, sx, sy, sz, 1.0, 1.0, dt, in.pAccX, in.pAccY, n) != 0) {
    FillTimes(e.m_pTime.get(), e.m_nAllocated, dt);
    return RIDEERR_OFFSETS;
  }
  // What the steps on the worker threads read and write; the queue of the steps below is
  // made after them, so that it is gone (its steps done) before they are.
  ISOFILTERSET set;
  const int stopCutoff = StopWindowCutoff();
  const uint32_t countZ = e.GetCount(RIDEQ_ACC_Z);
  // The 10 Hz FIR Z goes into an array of its own, which the detection reads in place of the
  // FIR Z array, so that the stop windows' low-pass can go into that at once.
  std::vector<double>& fir10Z = e.m_fir10Z;
  fir10Z.resize(static_cast<std::size_t>(n));
  TRAVELINPUT detectIn = in;
  detectIn.pFirZ = fir10Z.data();
  std::vector<double>& weightingTemp = e.m_weightingTemp;
  weightingTemp.resize(static_cast<std::size_t>(n));
  int weightingCode = 0, jerkCode = 0, jerk1Code = 0;
  // The 10 Hz FIR low-passes of X and Y, one step per axis, so that the detection, when it
  // waits for them, takes the axes no worker has started yet; that of Z is made once the
  // travels are known (below).
  CRideEvaluator::FIR10DESIGN fir10Design;
  bool fir10Done[2] = {false, false};
  // The low-pass of the stop windows, designed by the first step that needs it.
  FIRDESIGN stopDesign;
  bool stopFiltered = false;
  const bool simulated = e.m_bSimulate;
  // The stop windows' low-pass of Z, where it can be made (as FilterFir makes it). Made before
  // the queue, as the steps that run it hold references to these two.
  auto stopFilterMade = [&] {
    return e.m_pFirZ != nullptr && countZ >= static_cast<uint32_t>(FIR_TAPS) &&
           DesignFirOnce(stopDesign, true, dt, stopCutoff);
  };
  auto filterStopWindows = [&] {
    stopFiltered = stopFilterMade() && ApplyFirCoefficients(e.m_pAccZ.get(), e.m_pFirZ.get(), static_cast<int>(countZ),
                                                            stopDesign.coefficients, stopDesign.taps) == 0;
  };
  // Beside the rest of the evaluation, on worker threads: first the sample times and the
  // offset of X, while the offsets of Y and Z are removed here; nothing before the jerk reads
  // the times.
  CStepQueue beside(std::max(1, AvailableProcessors() - 1));
  const int timesStep = beside.Add([&] {
    FillTimes(e.m_pTime.get(), e.m_nAllocated, dt);
    RemoveOffset(threshold, in.pAccX, n, mx, sx);
  });
  RemoveOffset(threshold, in.pAccY, n, my, sy);
  RemoveOffset(threshold, in.pAccZ, n, mz, sz);
  DesignFilters(rate, set);
  beside.Wait(timesStep);
  if (e.IsStopRequested()) return kEvaluationStopped;

  // Every filter chain starts from rest and sets the first three samples of its input to 0,
  // and every later step reads the axes so: they are set so here, before the chains and the
  // steps beside them start.
  for (double* axis : {in.pAccX, in.pAccY, in.pAccZ}) ZeroFirstInputs(axis);

  // Beside the low-passes, the jerk and the travel detection: the weightings (with a
  // temporary array of their own), then, once the low-passes are made, the running r.m.s.,
  // the slope of the 1 Hz Z, the 10 Hz FIR low-passes and the low-pass of the stop windows,
  // all of which read only the offset-free axes and the low-passes, which the detection
  // leaves as they are. The workers take them in the order the detection needs them.
  // The weightings, the running r.m.s. and the jerk are reported in this order once done,
  // before the travels.
  const int weightingStep = beside.Add([&] {
    weightingCode = RunChains({{in.pAccZ, in.pWeightedZ, "iso_z", RIDEERR_WEIGHTING_Z},
                               {in.pAccX, in.pWeightedX, "iso_xy", RIDEERR_WEIGHTING_X},
                               {in.pAccY, in.pWeightedY, "iso_xy", RIDEERR_WEIGHTING_Y}},
                              set, weightingTemp.data(), n);
  });
  if (const int code = RunChains({{in.pAccZ, in.pLowPass10Z, "f10t", RIDEERR_LOWPASS10_Z},
                                  {in.pAccX, in.pLowPass10X, "f10t", RIDEERR_LOWPASS10_X},
                                  {in.pAccY, in.pLowPass10Y, "f10t", RIDEERR_LOWPASS10_Y},
                                  {in.pAccZ, in.pLowPass1Z, "f1t", RIDEERR_LOWPASS1_Z}},
                                 set, in.pWork1, n);
      code != 0)
    return code;
  e.PostProgress(RIDESTAGE_LOWPASS);
  if (e.IsStopRequested()) return kEvaluationStopped;

  const int rmsStep = beside.Add([&] {
    RunningRmsOfAxes(in.pAccX, in.pAccY, in.pAccZ, n,
                     {e.m_pRunningDevXYZ.get() + first, e.m_pRunningRmsX.get() + first,
                      e.m_pRunningRmsY.get() + first, e.m_pRunningRmsZ.get() + first},
                     params.dRmsWindow, dt);
  });
  // The slope of the 1 Hz Z, which the travel detection reads only once the steps before the
  // travels are reported.
  const int jerk1Step = beside.Add([&] { jerk1Code = MovingSlope(in.pLowPass1Z, in.pTime, n, in.pJerk1, dt, 1.0); });
  // A simulated detection makes no FIR low-passes.
  int fir10Step = -1;
  for (int axis = 0; axis < 2 && !simulated; ++axis)
    fir10Step = beside.Add([&, axis] { fir10Done[axis] = CRideEvaluator::FilterFir10Axis(detectIn, axis, fir10Design); });
  // The device's algorithms get the FIR Z array as it is and may write it (a travel detection
  // does): with them the low-pass starts only once they are done, as it would after a detection.
  int stopStep = simulated ? -1 : beside.Add(filterStopWindows);

  jerkCode = MovingSlope(in.pLowPass10Z, in.pTime, n, in.pJerk, dt, 0.5);
  // The steps before the travels, reported in their order once done: 0, or the code to stop with.
  bool reported = false;
  auto reportSteps = [&]() -> int {
    reported = true;
    // The last of them first: what no worker has started yet runs here instead of waiting for
    // a worker to finish the step before it.
    beside.Wait(jerk1Step);
    beside.Wait(weightingStep);
    if (weightingCode != 0) return weightingCode;
    e.m_nCountWeightedX = e.m_nCountWeightedY = e.m_nCountWeightedZ = static_cast<uint32_t>(n);
    e.PostProgress(RIDESTAGE_WEIGHTING);
    if (e.IsStopRequested()) return kEvaluationStopped;
    beside.Wait(rmsStep);
    e.PostProgress(RIDESTAGE_RUNNING_RMS);
    if (e.IsStopRequested()) return kEvaluationStopped;
    beside.Wait(jerk1Step);
    if (jerkCode != 0) return RIDEERR_JERK;
    if (jerk1Code != 0) return RIDEERR_JERK1;
    e.PostProgress(RIDESTAGE_JERK);
    if (e.IsStopRequested()) return kEvaluationStopped;
    return 0;
  };
  if (jerkCode != 0 || simulated)
    if (const int code = reportSteps(); code != 0) return code;

  if (!simulated) {
    // The travels' statistics read the 10 Hz FIR Z in their constant-speed stretches only.
    // The result keeps it where the stop windows' low-pass does not replace it: in full when
    // that low-pass cannot be made, else beyond the samples of Z; without a FIR Z array it
    // fails, as filtering into that array would. The axes not yet started run here first.
    auto awaitFir10 = [&](int last) {
      const bool stopMade = stopFilterMade();
      const uint32_t end = first + static_cast<uint32_t>(n);
      bool zDone = false;
      if (e.m_pFirZ != nullptr) {
        if (stopMade && end <= countZ) {
          zDone = e.FilterFir10ZStretches(detectIn, last, fir10Design);
        } else if (CRideEvaluator::FilterFir10Axis(detectIn, 2, fir10Design)) {
          zDone = true;
          const uint32_t from = stopMade ? std::max(first, countZ) : first;
          if (from < end) std::copy(fir10Z.begin() + (from - first), fir10Z.end(), e.m_pFirZ.get() + from);
        }
      }
      beside.Wait(fir10Step);
      beside.Wait(fir10Step - 1);
      return fir10Done[0] && fir10Done[1] && zDone;
    };
    const CRideEvaluator::DETECTIONBESIDE detectionBeside{reportSteps, awaitFir10};
    const int code = e.DetectTravels(detectIn, params, &detectionBeside);
    // A detection that failed before the travels reports the steps before them first.
    if (code != 0 && !reported)
      if (const int earlier = reportSteps(); earlier != 0) return earlier;
    if (code != 0) return code;
  } else {
    if (const DEVICESIMULATIONPROC simulate = GetDeviceAlgorithmSimulation())
      simulate(e, in, params);
    e.m_bSimulate = false;
    stopStep = beside.Add(filterStopWindows);
  }
  if (e.IsStopRequested()) return kEvaluationStopped;
  e.ShiftTravelIndices(static_cast<int32_t>(first));

  // The stop windows are refined on a worker while the spectral peaks are found here: the
  // peaks read neither the stop windows nor the FIR Z and its vibration block, which the
  // refinement writes. The averages over the travels take the spectral peaks as they were
  // before the peaks were found, and the refined vibration block: the peaks are made in a copy
  // that goes in place after the averages.
  const int refineStep = beside.Add([&, stopStep] {
    beside.Wait(stopStep);
    RefineStopWindows(e, stopCutoff, stopFiltered);
  });
  const bool peaksWanted = e.m_nMode == RIDEEVAL_RIDE_PEAKS;
  std::unique_ptr<float[][kSpectralPeakFloats]> peaks;
  bool peaksMade = true;
  if (peaksWanted) {
    peaks = std::make_unique<float[][kSpectralPeakFloats]>(kMaxTravels);
    std::memcpy(peaks.get(), e.m_fSpectralPeaks, sizeof e.m_fSpectralPeaks);
    peaksMade = SpectralPeaksInto(e, peaks.get());
  }
  beside.Wait(refineStep);
  if (e.m_nCountSound > 0) SoundPerTravel(e);
  if (e.IsStopRequested()) return kEvaluationStopped;

  // The results are marked valid only when the worker is done with them, spectral peaks
  // included (RunEvaluationBody), so that no reader sees a half-made result.
  e.BuildTravelAverages();
  if (peaksWanted) std::memcpy(e.m_fSpectralPeaks, peaks.get(), sizeof e.m_fSpectralPeaks);
  return peaksMade ? 0 : kEvaluationStopped;
}

}  // namespace

int RideEvaluationThread(CRideEvaluator* pEngine) { return RunEvaluationBody(pEngine, &Evaluate); }
