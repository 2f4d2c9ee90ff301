#pragma once
// The ride-quality evaluation engine: one recording of a three-axis acceleration sensor
// (plus optional sound and auxiliary channels) as per-sample arrays, one evaluation of it on
// a worker thread, and the results (derived series and per-travel statistics).
//
// The owner fills the input arrays and counts, sets the sample period, m_pOwner and m_nId,
// and calls StartEvaluation. The engine posts WM_EVAL_PROGRESS (wParam a RIDEEVALSTAGE) and
// WM_EVAL_ERROR (wParam a RIDEEVALERROR) with lParam = m_nId to m_pOwner. A failed
// evaluation ends with WM_EVAL_ERROR and invalid results; a finished one with progress 7,
// followed by one WM_EVAL_ERROR for each part of the results it could not compute
// (m_incompleteResults). While m_bBusy is set the worker owns every array: the owner must
// not write the inputs, start another evaluation or free the arrays. An owner that goes
// away calls StopEvaluation first.
//
// All quantities are SI units (m/s², m/s, m, m/s³, s).
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stop_token>
#include <thread>
#include <vector>

#include "evaluation/EStopResult.h"
#include "evaluation/FftAnalysis.h"
#include "evaluation/FirFilter.h"
#include "evaluation/RideEvalTypes.h"
#include "evaluation/RideResultStore.h"
#include "evaluation/TravelDetection.h"
#include "evaluation/ZeroedSampleBlock.h"
#include "evaluation/ZonedWindow.h"

class CRideEvaluator;

// A worker body: runs on the engine's worker thread, returns 1 after success, 0 after an
// error (reported with WM_EVAL_ERROR), -1 for a null engine.
using EVALTHREADPROC = int (*)(CRideEvaluator*);

// The worker body of each mode. The bodies are built on the engine (EvaluationThreads.h) and
// install themselves here with InstallEvaluationBodies(), so that the engine depends on none
// of them; a mode without a body starts nothing. Null clears a mode's body.
void SetEvaluationBody(int nMode, EVALTHREADPROC pfnBody);
EVALTHREADPROC EvaluationBodyFor(int nMode);

class CRideEvaluator {
public:
  CRideEvaluator();
  ~CRideEvaluator();
  CRideEvaluator(const CRideEvaluator&) = delete;
  CRideEvaluator& operator=(const CRideEvaluator&) = delete;

  // Allocates every per-sample array for n samples (after freeing the old ones), each
  // reading 0 throughout (the memory is the system's fresh zero pages: only what is written
  // is touched); the counts are left to the loader. False, with nothing changed, for n = 0; false,
  // with everything freed, when memory is short.
  bool Allocate(uint32_t n);
  // Frees every array; m_nAllocated and every count become 0.
  void Free();
  // Zeroes the first m_nAllocated samples of the double and int32 arrays (the high-rate
  // array in its first m_nAllocated values, the load array not at all).
  void ClearSampleArrays();
  // Zeroes every per-travel result of one slot (0..99).
  void ResetTravelResult(int nSlot);

  // The value of a quantity at a sample index; 0.0 for a quantity outside 1..32 or an index
  // not below the quantity's count.
  double GetValue(int nQuantity, uint32_t nIndex) const;
  // The count that bounds a quantity (the smallest involved axis count for the vector sums;
  // never more than the arrays hold); 0 outside 1..32.
  uint32_t GetCount(int nQuantity) const;
  // Sample period of a quantity: dt; dt/6 for 24; m_dSamplePeriod2 for 27 and 31 unless it
  // is 0; 1.0 for 29, 30 and numbers outside 1..32.
  double GetSamplePeriod(int nQuantity) const;

  // Starts an evaluation of the range start..end in s (both -1: the whole record).
  // A bad range posts WM_EVAL_ERROR 3 and starts nothing; so does a sample period that is
  // not finite and positive. Modes 1/2 start the ride evaluation, modes 3/4 the ISO
  // weighting evaluation (inclination -1 is refused with WM_EVAL_ERROR 24); other modes
  // start nothing. Returns true when a worker was started; false also while one or the
  // vibration add-on runs.
  bool StartEvaluation(int nMode, double dInclination, double dStart, double dEnd);
  // Runs a worker body on the engine's worker thread (m_bBusy set before it starts, and
  // clear again when it returns). False while a worker runs or for a null body.
  bool StartWorker(EVALTHREADPROC pfnProc);
  // Asks a running worker to stop and waits for it.
  void StopEvaluation();
  // Whether the running worker has been asked to stop; workers check it between steps.
  bool IsStopRequested() const;

  // The evaluated range as sample indices: first = trunc(start / dt), count =
  // trunc(end / dt) − first, the end limited to the allocated samples. False when dt is not
  // finite and positive or the range is empty.
  bool GetRangeIndices(uint32_t& nFirst, uint32_t& nCount) const;

  // Posts WM_EVAL_PROGRESS / WM_EVAL_ERROR with lParam = m_nId to the owner, if there is one.
  void PostProgress(int nStage) const;
  void PostError(int nCode) const;

  // "-" for exactly 0.0, otherwise the value with the given number of decimals (C locale).
  static QString FormatResultValue(double dValue, int nDecimals);

  // Spectrum of a quantity between two times (s), its samples in the display unit: kind 0
  // amplitude spectrum, 1 power spectral density (Welch, N the largest power of two not above
  // the range's samples, at most 8192; N/2 values at a resolution of 1 / (N dt) Hz), 2 squared
  // cepstrum (N values, resolution = the sample period). pSpectrum must hold 8192 doubles.
  // In evaluation mode 1 also the speed of largest magnitude (signed) and the mean speed over
  // the range, else 0. False for a range of fewer than 2 samples, an unknown kind, no array or
  // no memory; nLength may already hold N then.
  bool ComputeSpectrum(double dStart, double dEnd, int nQuantity, int nKind, double& dResolution,
                       int& nLength, double* pSpectrum, double& dPeakSpeed,
                       double& dMeanSpeed) const;
  // Filters raw X and Y (unless bZOnly) and raw Z with the 121-tap FIR low-pass or high-pass at
  // nCutoff Hz into the FIR quantities; their counts are 0 until a filtering succeeds. False
  // when the Z filtering failed, else when an X or Y filtering failed. bZFiltered: the FIR Z
  // array holds raw Z filtered so already (FilterFir over its count, answered true), taken
  // instead of filtering again.
  bool ApplyFirFilter(int nCutoff, bool bLowPass, bool bZOnly, bool bZFiltered = false);
  // Index of the smallest FIR Z value in from .. to−1 (the first strict minimum below
  // 99999.9); -1 when there is none, -2 when from or to is negative or not below the
  // allocated samples.
  int32_t FindFirMinimum(int32_t nFrom, int32_t nTo) const;

  // --- Add-on evaluations of an evaluated recording ---

  // Starts VibrationPeaksThread on a worker of its own. False while it or an evaluation runs.
  bool StartVibrationPeaks();
  // The vibration add-on: for raw X, Y and Z the ten strongest spectral lines of the
  // evaluation range (0.1 Hz apart) into m_fVibrationPeaks, and the peak-to-peak statistics
  // and A95 of the range into slot 0 of m_vibrationPeaks (indices relative to the range
  // start). Sets m_bPeaksBusy while it runs and posts progress RIDESTAGE_PEAKS at its end.
  // -1 for a null engine, else 0.
  static int VibrationPeaksThread(CRideEvaluator* pEngine);
  // The emergency-stop add-on over the stop window of travel 0 (see ESTOPRESULT): filters Z
  // with the FIR low-pass at dCutoff Hz (whole Hz) and measures the stop against a peak limit
  // in g. Only bValid is written (false) while an evaluation or the vibration add-on runs,
  // without travels, or when the filter fails.
  ESTOPRESULT& EvaluateEStop(ESTOPRESULT& result, double dCutoff, double dPeakLimit);
  // Mean of a quantity over from .. to−1; 0 when a bound is negative or not below the
  // quantity's count, or the range is empty.
  double MeanValue(int nQuantity, int32_t nFrom, int32_t nTo) const;
  // Change of the mean of a horizontal quantity between the rest before travel 0 and the rest
  // after it, as a tilt angle in degrees and in mm/m. Always true.
  bool ComputeTiltChange(int nQuantity, double& dDegrees, double& dMmPerM) const;

  // --- Travel detection (ride evaluation, modes 1/2) ---

  // The arrays of the range first .. first+count−1 as the travel detection reads and writes
  // them; the range is cut to the allocated samples.
  TRAVELINPUT GetTravelInput(uint32_t nFirst, uint32_t nCount);
  // Finds the travels of the range and fills the per-travel store (indices relative to the
  // range): speed, distance, displacements, phases, zones, stop windows, TRAVELSTATS and the
  // VIBRATIONRESULT blocks 0..17. Expects offset-free accelerations, the low-passes, the
  // weighted axes and both jerk arrays of the range. Uses m_bRawHorizontal, m_dSpeedScale and
  // m_dInclination; posts progress 4, 2, 3, 4, 5. Returns 0 or a RIDEERR_ code 17..21, or what
  // pBeside->reportSteps answered.
  // pBeside: the steps the caller runs beside the detection. reportSteps runs before the
  // travels are reported (0, or a code the detection returns at once); awaitFir10(last) before
  // the statistics of the 10 Hz FIR low-passes of travels 0 .. last (FilterFir10), answering
  // whether they were made. Without pBeside the detection makes those low-passes itself,
  // beside its own steps.
  struct DETECTIONBESIDE {
    std::function<int()> reportSteps;
    std::function<bool(int)> awaitFir10;
  };
  int DetectTravels(const TRAVELINPUT& input, const TRAVELDETECTPARAMS& params,
                    const DETECTIONBESIDE* pBeside = nullptr);
  // The 10 Hz FIR low-passes of the three axes of the range into its FIR arrays; false as soon
  // as one fails (a range too short for the filter).
  static bool FilterFir10(const TRAVELINPUT& input);
  // The same one axis at a time (0 X, 1 Y, 2 Z), so that the axes can run as steps of their
  // own: the filter is designed once, by the first axis to start, and the others wait for it.
  using FIR10DESIGN = FIRDESIGN;
  static bool FilterFir10Axis(const TRAVELINPUT& input, int axis, FIR10DESIGN& design);
  // The 10 Hz FIR low-pass of Z only where the statistics of travels 0 .. last read it: the
  // constant-speed stretch nAccEnd .. nDecStart of each; the other samples stay as they are.
  bool FilterFir10ZStretches(const TRAVELINPUT& input, int last, FIR10DESIGN& design) const;
  // Adds offset to every sample index of the travels 0 .. m_nTravels−1.
  void ShiftTravelIndices(int32_t nOffset);

  // --- Results for the views and reports ---

  // Whether the last evaluation computed a VIBRATIONBLOCK (false for blocks 12..16 after
  // RIDEERR_FIR10, and for numbers outside the table).
  bool IsVibrationBlockComputed(int nBlock) const;
  // The stored value of a TRAVELVALUE for a slot; 0 outside the table.
  double GetTravelValue(int nSlot, int nValue) const;
  // The result text of one quantity for one travel in the profile's display units; empty
  // while the results are not valid, for a slot not below m_nTravels (the averages) and for a
  // quantity without a text; a vibration block that was not computed is left out. With
  // bStopValues the raw, 10 Hz and FIR axes append their stop-phase maximum, A95 and mean.
  QString FormatTravelResult(int nSlot, int nQuantity, bool bStopValues) const;
  // Marked peaks of a quantity over all travels: the valley and the peak of the largest
  // peak-to-peak cycle per travel (both weighted-Z blocks for quantity 6, the sound maximum for
  // 25). Nothing while the results are not valid or after an ISO evaluation (modes 3/4).
  int GetPeakCount(int nQuantity) const;
  // Time in s and value in the display unit (sound: its stored unit) of one marked peak;
  // 0 and 0 for an index without a peak.
  void GetPeak(int nPeak, int nQuantity, double& dTime, double& dValue) const;
  // The stored value at a time: index trunc(time / sample period); 0.0 before 0 and beyond
  // the count.
  double GetValueAtTime(double dTime, int nQuantity) const;
  // Travels whose peak speed is above / below 0; 0 while the results are not valid.
  int CountUpTravels() const;
  int CountDownTravels() const;
  // The same while the worker builds the results (it alone may ask then).
  int CountTravelsGoing(bool up) const;
  // Averaging of travels into a slot: ResetTravelResult(slot), AddTravelToSlot for each travel
  // (absolute values are added, integer fields truncated), DivideTravelSlot by their number
  // (count 0 leaves the slot unchanged).
  void AddTravelToSlot(int nTravel, int nSlot);
  void DivideTravelSlot(int nSlot, int nCount);
  // The up average into slot m_nTravels (when a travel went up) and the down average into the
  // next free slot (when a travel went down).
  void BuildTravelAverages();
  // Spectral maxima of a quantity between two times into a group of 20 floats (frequencies in
  // Hz in 0..9, amplitudes in 10..19): nCount peaks from slot nFirstSlot on, each at least
  // dMinDistance Hz from the others, searched from the lowest frequency up to dHighest.
  // False, with nothing written, when nFirstSlot + nCount exceeds 10 or the range holds no
  // samples; false also for a spectrum shorter than 2 (amplitudes from nFirstSlot on 0).
  bool FindSpectralPeaks(int nQuantity, float* pGroup, int nCount, int nFirstSlot, double dStart,
                         double dEnd, double dMinDistance, double dLowest, double dHighest) const;
  // The buffers of FindTravelSpectralPeaks, kept across the travels and quantities of one
  // evaluation.
  struct SPECTRALPEAKWORK {
    CWelchWorkspace welch;
    std::vector<double> samples;
    std::vector<double> spectrum;
  };
  // The spectral maxima of a travel from one spectrum: the five peaks of all frequencies in
  // slots 0..4 and the largest peak up to 1 Hz in slot 5, the same as
  // FindSpectralPeaks(nQuantity, pGroup, 5, 0, dStart, dEnd, dMinDistance, 0.0, 99999.0)
  // followed by FindSpectralPeaks(nQuantity, pGroup, 1, 5, dStart, dEnd, dMinDistance, 0.0, 1.0).
  bool FindTravelSpectralPeaks(int nQuantity, float* pGroup, double dStart, double dEnd, double dMinDistance,
                               SPECTRALPEAKWORK& work) const;
  // Raw Z[i] = the mean of the high-rate values i × factor .. i × factor + factor − 1 for every
  // allocated sample; the Z count becomes m_nAllocated. False (nothing changed) for a factor
  // outside 1..6 or nothing allocated.
  bool DecimateHighRateChannel(int nFactor);

  // Per-sample arrays (m_nAllocated samples each unless noted).
  uint32_t m_nAllocated = 0;
  ZeroedSamples<double> m_pAccX, m_pAccY, m_pAccZ;  // offsets removed in place
  ZeroedSamples<double> m_pAccZFast;                 // 6 values per sample period
  ZeroedSamples<double> m_pWeightedX, m_pWeightedY, m_pWeightedZ;
  ZeroedSamples<double> m_pWork1, m_pWork2;
  ZeroedSamples<double> m_pLowPass1Z;
  ZeroedSamples<double> m_pLowPass10X, m_pLowPass10Y, m_pLowPass10Z;
  ZeroedSamples<double> m_pRunningDevXYZ;
  ZeroedSamples<double> m_pRunningRmsX, m_pRunningRmsY, m_pRunningRmsZ;
  ZeroedSamples<double> m_pTime;
  ZeroedSamples<double> m_pJerk;   // slope of the 10 Hz Z
  ZeroedSamples<double> m_pJerk1;  // slope of the 1 Hz Z
  ZeroedSamples<double> m_pSpeed, m_pDistance;
  ZeroedSamples<double> m_pDisplacementX, m_pDisplacementY;  // Y: running ISO r.m.s. (3/4)
  ZeroedSamples<double> m_pWork3;
  ZeroedSamples<int32_t> m_pJerkFlags;
  ZeroedSamples<double> m_pWork4;
  ZeroedSamples<double> m_pFirX, m_pFirY, m_pFirZ;
  ZeroedSamples<double> m_pSound;
  ZeroedSamples<double> m_pAux27;   // own sample period m_dSamplePeriod2
  ZeroedSamples<int16_t> m_pLoadRaw;  // 48 values per sample: interleaved load channels
  ZeroedSamples<int32_t> m_pAux28;  // read as unsigned
  ZeroedSamples<double> m_pAux32;

  // Valid samples of each array, set by the loaders and the evaluation.
  uint32_t m_nCountX = 0, m_nCountY = 0, m_nCountZ = 0;
  uint32_t m_nCountWeightedX = 0, m_nCountWeightedY = 0, m_nCountWeightedZ = 0;
  uint32_t m_nCountFirX = 0, m_nCountFirY = 0, m_nCountFirZ = 0;
  uint32_t m_nCountZFast = 0;
  uint32_t m_nCountSound = 0;
  uint32_t m_nCountAux27 = 0, m_nCountAux28 = 0, m_nCountAux32 = 0;
  uint32_t m_nCountLoadRaw = 0;  // int16 values (channels × samples)

  int32_t m_nSimEventCount = 0;
  int32_t m_nMode = 0;              // RIDEEVALMODE of the last start
  double m_dSamplePeriod = 0.0;     // dt of the acceleration channels in s
  double m_dSamplePeriod2 = 0.0;    // of m_pAux27 and m_pLoadRaw; 0: dt applies
  int32_t m_nSimOption = -1;
  QPointer<QObject> m_pOwner;       // receiver of the messages
  double m_dStart = 0.0, m_dEnd = 0.0;  // evaluated range in s
  double m_dSpeedScale = 1.0;
  double m_dInclination = 0.0;      // degrees; -1: none given
  int32_t m_nLoadChannels = 0;
  bool m_bRawHorizontal = true;

  // Per-travel result store.
  int32_t m_nTravels = 0;
  TRAVELRECORD m_travel[kMaxTravels] = {};
  TRAVELPHASES m_phases[kMaxTravels] = {};
  TRAVELZONES m_zones[kMaxTravels] = {};
  STOPWINDOW m_stopWindow[kMaxTravels] = {};
  TRAVELSTATS m_stats = {};
  VIBRATIONRESULT m_vibration[VIBRATIONBLOCK_COUNT] = {};
  SOUNDRESULT m_sound[kMaxTravels] = {};
  float m_fSpectralPeaks[kMaxTravels][kSpectralPeakFloats] = {};
  // The vibration add-on: spectral lines of raw X, Y, Z (groups of 20 floats: frequencies in
  // 0..9, amplitudes in 10..19) and their peak-to-peak statistics in slot 0.
  float m_fVibrationPeaks[3][kSpectralPeakGroup] = {};
  VIBRATIONRESULT m_vibrationPeaks[3] = {};

  // Parts of the results that the last evaluation could not compute, as the RIDEEVALERROR
  // codes that name them (RIDEERR_FIR10, RIDEERR_STOP_WINDOW); emptied when one starts.
  std::vector<int> m_incompleteResults;
  // The 10 Hz FIR low-pass of Z that the travels' statistics read during an evaluation, while
  // the stop windows' low-pass goes into the FIR Z array; kept between evaluations, so that the
  // next one of the same length neither allocates nor clears it.
  std::vector<double> m_fir10Z;
  // The temporary array of the weightings during an evaluation, kept between evaluations as
  // m_fir10Z.
  std::vector<double> m_weightingTemp;

  std::atomic<bool> m_bValid{false};      // results of the last evaluation are ready
  // What the owner's readers ask before they read results: valid and no worker on them.
  bool ResultsReady() const noexcept { return m_bValid && !m_bBusy; }
  std::atomic<bool> m_bBusy{false};       // an evaluation worker is running
  std::atomic<bool> m_bPeaksBusy{false};  // the vibration-peak worker is running
  int32_t m_nId = -1;                     // lParam of every message
  bool m_bSimulate = false;
  // Confirmed runs of the device-algorithm replay on this engine; the k-th run stops after
  // the k-th travel the device's algorithms finish.
  uint32_t m_nReplayCount = 0;
  // Data id of the recording's project (its folder "projdt<id>"); -1 when none.
  int32_t m_nProjectDataId = -1;

private:
  // The double arrays of m_nAllocated samples each (every double array but the high-rate Z).
  std::array<ZeroedSamples<double>*, 31> SampleArrays();
  // Sample indices of the marked peaks of a quantity, in the order GetPeak counts them.
  std::vector<int32_t> PeakMarks(int nQuantity) const;
  // One VIBRATIONRESULT entry from signal[first .. end−1] (clipped to the range), samples
  // selected by the runs of set flags: all, only those inside the runs, or only those outside
  // them (the others count as 0). The zoned copy and the cycle list are kept in the scratch
  // (each thread of a parallel loop has its own).
  enum class ZONEUSE { All, Inside, Outside };
  struct VIBRATIONSCRATCH {
    CZonedWindow zoned;
    std::vector<double> list;
  };
  // The scratch of each thread of the vibration statistics, kept between evaluations as
  // m_fir10Z; VibrationScratch answers at least `workers` of them.
  std::vector<VIBRATIONSCRATCH> m_vibrationScratch;
  std::vector<VIBRATIONSCRATCH>& VibrationScratch(int workers) {
    if (m_vibrationScratch.size() < static_cast<std::size_t>(workers)) m_vibrationScratch.resize(workers);
    return m_vibrationScratch;
  }
  void AnalyseVibration(int nBlock, int nTravel, const double* pSignal, const std::vector<FLAGRUN>& runs,
                        ZONEUSE use, int nFirst, int nEnd, const TRAVELINPUT& input,
                        VIBRATIONSCRATCH& scratch);
  // FindPhases, the phase A95 values and V95 of every travel on the speed of the input.
  void PhaseStatistics(const TRAVELINPUT& input, const TRAVELDETECTPARAMS& params, int nLast);
  // One search of FindSpectralPeaks: nCount peaks from slot nFirstSlot on, between two
  // frequencies.
  struct PEAKSEARCH {
    int nCount;
    int nFirstSlot;
    double dLowest;
    double dHighest;
  };
  // The searches of FindSpectralPeaks in order, all in one spectrum of the range.
  bool SpectralPeaksOf(int nQuantity, float* pGroup, std::span<const PEAKSEARCH> searches, double dStart,
                       double dEnd, double dMinDistance, SPECTRALPEAKWORK& work) const;

  // The per-travel peak statistics of a FIR quantity over each travel's constant-speed phase
  // into a VIBRATIONRESULT block.
  void FirTravelStatistics(int nBlock, const double* pFir, uint32_t nCount);

  std::thread m_worker;
  std::thread m_peaksWorker;  // the vibration add-on
  // Set before the worker starts and renewed only after it has been joined, so the worker
  // and the owner may both read it while it runs.
  std::stop_source m_stop;
};
