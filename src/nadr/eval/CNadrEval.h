#pragma once
// The evaluation object of one inspection test: the test's recordings as channel rows, the
// rows derived from them, the lift parameters, one result block per test kind and the three
// verdict bytes. A view creates one per test, copies the lift parameters in, loads the
// test's files and lets it evaluate the test by its code; the panels, charts and reports then
// read the plain members. Used by one thread at a time; shows nothing, reports success as a
// bool.
//
// Rows (units m/s², m/s³, kg, kPa, s, m/s, m):
//   0  vertical acceleration (sensor channel 3), 1 g removed, offset removed
//   1  load: used rope channels summed × suspensionRatio × correction (loadNumbers tells
//      the project numbers that correction took)
//   2  row 1 through the 1000 Hz low-pass     3, 4  value and slope of the 30 ms line
//   5  time axis of row 1
//   6  row 0 through the 6000 Hz low-pass     7, 8  value and slope of the 20 ms line
//   9  time axis of row 0                     10, 11  safeties evaluation
//   12, 13  velocity and distance of the kind evaluations
//   14 acceleration of sensor channel 1, offset removed
//   15, 16  slope and value of the 20 ms line through row 17
//   17 row 14 through the 1000 Hz low-pass    18  time axis of row 14
//   19 pressure at 2000 samples/s             20  row 19 through the 1000 Hz low-pass
//   21 row 19, moving mean over 0.1 s         22  time axis of row 19
//   23 optical-input word of each pressure sample (empty, interval 1 s, without one)
//   24..39 unused
//
// The kind evaluations rescale rows 0, 6, 7 and 8 in place. Evaluate therefore starts every
// acceleration kind from the rows as the loader made them, so that evaluating again (after a
// change of standard) gives the same result.
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "nadr/eval/NadrProjectNumbers.h"
#include "nadr/eval/NadrResults.h"

inline constexpr int kNadrRows = 40;

struct NADRCHANNELTABLE {
  std::array<std::vector<double>, kNadrRows> rows;  // owned sample arrays; empty for an empty row
  std::array<int, kNadrRows> rowCount{};           // 0 = empty row
  std::array<double, kNadrRows> rowInterval{};     // s
};

class CNadrEval {
public:
  CNadrEval();

  // `SuspIn` / `SuspOut` as an integer division, each taken as 1 when it is 0 (3:2 gives 1).
  static double SuspensionRatio(int suspIn, int suspOut) noexcept;

  // Row `row` becomes `count` zeroed samples `interval` s apart. False, and an empty row,
  // for a negative count or when memory runs out.
  bool AllocChannel(int row, int count, double interval);
  // The samples of a row; null for an empty row.
  double* Row(int row) noexcept;
  const double* Row(int row) const noexcept;

  // Loads channel 0..3 of an acceleration-sensor file into `row` (0 or 14) at the channel's
  // rate and derives its rows. For channel 3, sets *overflow (when given; never cleared)
  // when the values leave -(r + 1) g .. (r - 1) g, r the sensor range in g of the file's
  // calibration block (row 0 has 1 g removed). False for a file that cannot be read, no
  // samples, a sample interval that is not finite and positive, or a failed allocation.
  bool LoadAccelFile(const QString& path, int row, int channel, bool* overflow);
  // Loads a continuous load file into `row` (1) and derives the load rows. False for a file
  // that cannot be read, no samples, a rate that is not finite and positive, or a failed
  // allocation.
  bool LoadLoadFile(const QString& path, int row);
  // Loads a pressure-sensor file into `row` (19) and its optical-input words into row 23,
  // and derives the pressure rows. False as the other loaders.
  bool LoadPressureFile(const QString& path, int row);

  // Rows 6..9 from row 0, or 15..18 from row 14 (source row 14): the offset of the first
  // half second removed from the source, the low-pass, the 20 ms line and the time axis.
  bool DeriveAccelRows(int row);
  // Rows 2..5 from row 1.
  bool DeriveLoadRows();
  // Rows 20..22 from row 19.
  bool DerivePressureRows();

  // Evaluates the test of `code`: fills the kind's result block and sets the three verdict
  // bytes. False when the kind's preconditions fail, the kind's evaluation fails, or the
  // code is no test kind (nothing is changed then).
  bool Evaluate(std::uint8_t code);

  // Hydraulic kinds 'C', 'E'..'G' and 'H' (NadrHydraulicEval.cpp). Each fills its block,
  // sets the three verdict bytes to passed and returns true, or returns false with valid 0.
  // The hand pump relief valve: the peak of row 21 and the minimum after it.
  bool EvaluateHandPumpRelief();
  // A pressure drop over the smoothed row of n samples at dt: its minimum and its range.
  // Needs a recording longer than half a second.
  bool EvaluatePressureDrop(const double* smoothed, const double* time, int n, HYDDROPRESULT& block, double dt);
  // The system pressure resistance: lines fitted over one-second windows of the pressure
  // row; the largest line value and the smallest one until the pressure has fallen off.
  // Needs a recording longer than one second.
  bool EvaluatePressureResistance(const double* pressure, const double* smoothed, const double* time, int n,
                                  HYDRESISTRESULT& block, double dt);
  // How long the pressure recording of hydraulic kind `code` must be, in s: longer than the
  // 0.1 s the smoothed row 21 averages over for the peaks, the means and the hand pump, than half
  // a second for the pressure drops, than one second for the system pressure; 0 for another code.
  static double HydraulicShortestSeconds(std::uint8_t code) noexcept;
  // Whether the pressure recording (row 19) holds samples, but too few for kind `code`: its
  // evaluation then gives no result.
  bool HydraulicRecordingTooShort(std::uint8_t code) const noexcept;

  // The brake run kernel of the brake and unintended-movement tests on rows 0, 7, 6, 9 and
  // 8 of n samples at dt: velocity into v12 and distance into d13 (caller-allocated), the
  // runs and their braking measured into `result`, the verdict bytes set when the result is
  // valid. Row 6 gets its offset removed. False when the recording cannot be analysed (too
  // short, no run, a degenerate smoothing window, a run without samples to integrate); true
  // otherwise, result.valid then tells whether the result may be shown.
  // The project numbers decide what is calculated: the brake force and the static force with
  // the empty car need car and counterweight, the static force and the braking with
  // `loadFactor` × rated load the rated load too, that braking's stopping distance the rated
  // speed; a figure whose number is missing is not a number.
  bool AnalyseBrakeRun(const double* a0, double* a7, double* a6, double* v12, double* d13, const double* t9,
                       const double* j8, int n, NADRBRAKERESULT& result, double dt, NADRNUMBER massCar,
                       NADRNUMBER massCW, double massTie, NADRNUMBER ratedMass, double massAux,
                       NADRNUMBER speedRated, double loadFactor, double ratio);

  // The emergency- and machine-brake tests (codes 2 and 32, CNadrEvalBrake.cpp): checks rows
  // 7, 0, 6, 9 and 8, makes rows 12 and 13 and runs AnalyseBrakeRun. False without them or
  // when the analysis fails.
  bool EvaluateBrake();
  // The three verdict bytes from the first run of the brake block: the brake holds the car
  // with 125 % load (deceleration 125 % >= 0), and for A17 also 1.15 × |F| > static force rated.
  void UpdateBrakeVerdicts();
  // Whether the brake force meets `standard`: always for EN 81 and SS 550, for A17 when
  // 1.15 × |F| > static force rated; false for a value that is no standard.
  bool CheckBrake(int standard) const;

  // The unintended-movement test (code 64): the brake run analysis as EvaluateBrake, then
  // AnalyseUimRun on rows 12 and 13. False when either fails or ends early.
  bool EvaluateUim();
  // The unintended-movement analysis on the velocity v and distance x (n samples at dt) of the
  // brake run analysis (CNadrEvalUim.cpp): the measured movement, the inertia of the rotating
  // parts, and speed and stopping distance extrapolated to the car moving downward with rated
  // and with `loadFactor` × rated load, braked by the smaller of result.brakeForceUsed and
  // this recording's own brake force (brake.brakeForce of the first run). carLoad and
  // speedRated are not used. True with result.valid 1 once the movement was measured; the
  // verdict bytes are set only when every movement down was calculated. Without a weight
  // nothing down is calculated; weights the recording contradicts (the empty car moved up
  // faster than they allow: a negative rotating mass) give nothing calculated from them; a
  // movement the weights leave at rest or unbraked is not a number; result.blocked says which.
  // False with valid 0 when the recording gives no movement or no brake force (or the ratio
  // is 0).
  bool AnalyseUimRun(const double* v, const double* x, int n, NADRUIMRESULT& result, double dt, NADRNUMBER massCar,
                     NADRNUMBER massCW, double massTie, NADRNUMBER ratedMass, double carLoad, double speedRated,
                     double loadFactor, double ratio);

  // The rows the safeties analysis reads and writes (see AnalyseSafetiesRun).
  struct SAFETIESROWS {
    double* a0 = nullptr;           // row 0, scaled in place
    double* a6 = nullptr;           // row 6, scaled in place
    double* a7 = nullptr;           // row 7, scaled in place
    const double* t9 = nullptr;     // row 9
    int n = 0;                      // samples of rows 0, 6, 7 and 9
    double dt = 0.0;
    const double* load2 = nullptr;  // rope-load sum through the low-pass, kg
    const double* load3 = nullptr;  // value of its 30 ms line, kg
    int loadCount = 0;              // samples of the load rows
    double dtLoad = 0.0;
    const double* tilt17 = nullptr; // optional: channel 1 through the low-pass
    int tiltCount = 0;
    double dtTilt = 0.0;
    double* v12 = nullptr;          // written: velocity, distance, force, smoothed force
    double* d13 = nullptr;
    double* f10 = nullptr;
    double* f11 = nullptr;
  };

  // A safeties test (code 4): checks rows 0, 1, 2, 3, 6, 7 and 9 and the parameters, makes
  // rows 10..13 and runs AnalyseSafetiesRun. False, with nothing changed, without them.
  bool EvaluateSafeties();
  // The safeties kernel: the tripping point and the stop, the tripping speed, the
  // decelerations and forces, the estimates with rated load, the platform level, the
  // emergency-stop peak and the plausibility flags into `result`; the verdict bytes when the
  // result is valid. Rows 0, 6 and 7 are corrected in place. True with result.valid 0 for a
  // run that cannot be analysed; false when the load rows do not reach the samples the
  // analysis needs. Without the car's weight, without the numbers the load rows rest on
  // (loadNumbers), or with a safeties force that is not positive, the measured figures stand
  // alone: valid, forces and estimates not a number, no verdict bytes. Without the rated load
  // the estimates, without the rated speed the estimate with intact ropes and the stopping
  // distance, without the distance between the rails the level there are not a number.
  bool AnalyseSafetiesRun(const SAFETIESROWS& rows, NADRSAFETIESRESULT& result, NADRNUMBER massCar,
                          NADRNUMBER massCW, NADRNUMBER ratedMass, double massAux, NADRNUMBER speedRated);
  // Whether the reported stopping distance meets `standard` (NADRSTANDARD) for the safety
  // gear of safetyGearType; false for a value that is no standard.
  bool CheckSafeties(int standard) const;
  // The three verdict bytes from the safeties result.
  void UpdateSafetiesVerdicts();
  // The traction test on the smoothed load row s and the load row r (n samples at dt): the
  // lowest load before the load rises again, the factors, payloads and verdict bytes
  // (CNadrEvalTraction.cpp). The factors need the counterweight and the load in kg
  // (loadNumbers), the payloads the car too, the dynamic half the rated speed, the payload
  // ratios the rated load: without one the figure is not a number. False, with valid 0 and
  // the verdict bytes unchanged, when no lowest load can be averaged or the factor is not
  // within 0 .. 100.
  bool EvaluateTraction(const double* s, const double* r, int n, NADRTRACTIONRESULT& result, double dt,
                        NADRNUMBER massCar, NADRNUMBER massCW, NADRNUMBER rated, NADRNUMBER speed);
  // Whether the static / dynamic half of the traction block passes under `standard`; false
  // for a value that is no standard.
  bool CheckStaticTraction(int standard) const;
  bool CheckDynamicTraction(int standard) const;

  // The buffer test on rows 0, 7, 6, 12, 13, 9 and 8 (CNadrEvalBuffer.cpp): allocates rows 12
  // and 13 and analyses the run. AnalyseBufferRun writes the block, the verdict bytes, rows
  // 7, 8, 12 and 13 and rescales rows 0, 6 and 7 over the stroke; false (valid 0, verdict
  // bytes unchanged) when the run cannot be analysed.
  bool EvaluateBuffer();
  bool AnalyseBufferRun(double* a0, double* a7, double* a6, double* v12, double* d13, const double* t9, double* j8,
                        int n, NADRBUFFERRESULT& result, double dt);

  // Filters (shared designs, NadrFirDesigns.h).
  const double* fir1000;
  int fir1000Taps;
  const double* fir6000;
  int fir6000Taps;

  NADRCHANNELTABLE channels;

  NADRTRACTIONRESULT traction;
  NADRSAFETIESRESULT safeties;
  NADRBRAKERESULT brake;
  NADRBUFFERRESULT buffer;
  NADRUIMRESULT uim;
  HYDPEAKRESULT hydOverPressure;      // 'A'
  HYDPEAKRESULT hydReliefValve;       // 'B'
  HYDHANDPUMPRESULT hydHandPump;      // 'C'
  HYDPEAKRESULT hydRelevelling;       // 'D'
  HYDDROPRESULT hydRuptureValve;      // 'E'
  HYDDROPRESULT hydRestrictor;        // 'F'
  HYDDROPRESULT hydPipeRupture;       // 'G'
  HYDRESISTRESULT hydSystemPressure;  // 'H'
  HYDMEANRESULT hydStaticPressure;    // 'I'
  HYDMEANRESULT hydWeightByPressure;  // 'J'

  // Lift parameters, set by the view before loading. The project numbers come through the
  // one accessor (NadrProjectNumbersOf): a number never entered is empty, so every formula
  // decides what it gives without it.
  NADRPROJECTNUMBERS numbers;
  double auxValue = 0.0;
  double testLoadFactor = 0.0;
  double weightTieComp = 0.0;    // kg; 0: no compensation or tie-down
  bool paramsSet = false;
  bool verdictA17 = false;
  bool verdictEN81 = false;
  bool verdictSS550 = false;
  int safetyGearType = -1;
  double suspensionRatio = 0.0;
  // The project numbers (NADRLIFTNUMBER bits) the load rows in kg rest on, set by
  // LoadLoadFile when fewer sensors than ropes were scaled up: the car's weight when the first
  // half second was scaled to the empty car, the number of ropes otherwise. Without that
  // number no figure in kg comes from the rows.
  unsigned loadNumbers = 0;

private:
  // Rows 0, 6, 7 and 8 as LoadAccelFile made them, kept by the first acceleration
  // evaluation after loading.
  struct LOADEDROW {
    int row;
    std::vector<double> samples;
    int count;
    double interval;
  };
  void KeepLoadedAccelRows();
  // Keeps the loaded rows on the first call after loading, restores them on the others.
  void StartFromLoadedAccelRows();
  // Rows 7, 0, 6, 9 and 8 with samples of row 0's count, and rows 12 and 13 made with that
  // count and interval; false otherwise (the buffer, brake and unintended-movement tests).
  bool PrepareRunRows();
  bool RunBrakeAnalysis();
  bool EvaluateHydraulicPeak(HYDPEAKRESULT& block);
  bool EvaluateHydraulicMean(HYDMEANRESULT& block);
  // Evaluate's guard of 'E'..'H' (parameters set, rows 19, 21 and 22 with samples) and the call.
  bool HydraulicRowsReady() const noexcept;
  bool EvaluateHydraulicDrop(HYDDROPRESULT& block);
  bool EvaluateHydraulicResistance();
  void SetAllVerdicts(bool passed) noexcept;

  std::vector<LOADEDROW> m_loadedAccel;
  bool m_loadedAccelKept = false;
};
