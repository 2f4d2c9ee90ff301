#pragma once
// The loaders of the ride view: which one reads a measurement, and each loader's reading of
// its file family into the evaluation engine (raw X, Y, Z in m/s² and the further channels),
// with the family's scaling, gravity alignment and merging of synchronised recordings.
//
// The loaders need no window: the view runs them on a worker thread and turns their result
// into what the user sees (status, buttons, the evaluation start). What a loader must ask the
// user (which of two Z axes to evaluate) it asks through RIDELOADHOST.
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>

#include "evaluation/RideEvalTypes.h"

class CRideEvaluator;

// The loader of a measurement.
enum RIDELOADER : int {
  RIDELOADER_NONE = 0,
  RIDELOADER_CALDRIX_RAW,  // raw text file of the lift inspection measuring device (kind 11)
  RIDELOADER_OSTREL,       // wear-monitor recording (kind 17)
  RIDELOADER_FENWYN,       // ride-analyser recording (kind 21)
  RIDELOADER_BUFFER,       // buffer simulation (kind 23)
  RIDELOADER_VR3,          // acceleration-device recording (any other kind)
  RIDELOADER_TML,          // older lift-ride file (any other kind that is no VR3 file)
  RIDELOADER_CALDRIX,      // binary recording of the lift inspection measuring device (kind 11,
                           // its own view only)
};

// The file type code that the lift-ride loader writes into the view's measurement entry.
inline constexpr int kRideKindLiftRideFile = 22;

struct RIDELOADERCHOICE {
  RIDELOADER loader = RIDELOADER_NONE;
  bool bVR3Parameters = false;  // a VR3 recording with its Parameters record (square cepstrum)
};

// Tests the kind in order: 11 without a test; 17, 21, 23 when the file loads as that family;
// then an acceleration-device file, then an older lift-ride file; else no loader.
RIDELOADERCHOICE ChooseRideLoader(int kind, const QString& path);

// What a loader reads of its view and asks of the user.
struct RIDELOADHOST {
  int nEscalatorPosition = -1;  // 1 handrail, 2 steps or pallets, -1 none
  double dInclination = -1.0;   // the project's escalator angle in degrees
  std::stop_token stop;         // the view is closing: stop at the next step
  // The choice between the two vertical axes: 0 the first text, 1 the second, -1 cancelled.
  // Without a function the first axis is kept.
  std::function<int(const QString& first, const QString& second)> chooseAxis;
};

// The outcome of one load.
struct RIDELOADRESULT {
  bool bLoaded = false;          // the engine holds the recording and may be evaluated
  QString strError;              // a refused file: why (shown as a status error); empty: a silent stop
  int nMode = RIDEEVAL_RIDE;     // RIDEEVALMODE of the evaluation to start
  double dInclination = -1.0;    // inclination to evaluate with
  bool bSpeedAndDistance = false;  // the recording brings speed and distance (buffer simulation)
  bool bShowStatus = true;       // show "Evaluating..." while the evaluation runs
  bool bAdditionalSensors = true;  // the recording may carry additional sensor series
  // The wear monitor's travel index words (ride-monitor words 1..10 and 13..15).
  std::optional<std::array<uint16_t, 13>> vtIndices;
};

RIDELOADRESULT LoadCaldrixRawRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
RIDELOADRESULT LoadOstrelRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
RIDELOADRESULT LoadFenwynRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
RIDELOADRESULT LoadBufferSimulationRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
RIDELOADRESULT LoadVR3Recording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
// X, Y and Z of the inspection device's binary recording as they stand (m/s²), each without
// its mean over the recording; the project's inclination. No additional sensor series.
RIDELOADRESULT LoadCaldrixRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);
RIDELOADRESULT LoadTmlRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host);

// Runs the loader of a choice; a result without bLoaded for RIDELOADER_NONE.
RIDELOADRESULT LoadRideRecording(RIDELOADER loader, CRideEvaluator& engine, const QString& path,
                                 const RIDELOADHOST& host);

// The sample period of a rate read from a file; nothing (the file is refused) when the rate
// is missing, not positive or no number, since 1 / rate would then be negative or infinite.
std::optional<double> SamplePeriodOfRate(bool present, double rate);

// Allocates the engine for n samples at the sample period dt. A missing period refuses the
// file (the result's status text is set); false also when memory is short.
bool PrepareRideEngine(CRideEvaluator& engine, uint32_t n, std::optional<double> dt, RIDELOADRESULT& result);

// The status texts of refused files: no usable sample rate; another reason.
QString RideLoaderRateError();
QString RideLoaderFileError(const QString& reason);
