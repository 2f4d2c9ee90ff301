#pragma once
// The worker bodies of the evaluation modes and the mode → body map.
//
// A body runs on the engine's worker thread (or directly on a loader's own thread), owns every
// array of the engine from its start until it clears m_bBusy, and reports only through the
// engine's WM_EVAL_PROGRESS / WM_EVAL_ERROR messages. It checks the engine's stop request
// between its steps and ends without a message when asked to stop (the owner is going away).
#include "evaluation/CRideEvaluator.h"

// Ride evaluation (modes 1 and 2): offsets, low-passes, weightings, running r.m.s., jerk,
// travel detection and per-travel statistics, the emergency-stop window, sound per travel, the
// up/down averages and, in mode 2, the spectral peaks per travel.
// Progress 10, 9, 8, 1, the travel detection's 4, 2, 3, 4, 5, then 7, followed by error 26 when
// the 10 Hz FIR blocks and 27 when the stop windows could not be computed. Fewer than 2 s of
// data is error 25. Returns 1 after success, 0 after an error or a stop, -1 for a null engine.
int RideEvaluationThread(CRideEvaluator* pEngine);

// Mode 2's last step: the durations of the phases and the spectral maxima of the constant-speed
// phase of every travel, for the raw and the weighted axes. False, with the remaining travels
// left unwritten, when the engine is asked to stop.
bool SpectralPeaksPerTravel(CRideEvaluator& e);

// ISO weighting evaluation (mode 3: Wm on X, Y and Z; mode 4: Wh on X): the running r.m.s. of
// the weighted signal over 1 s and the segments of steady operation (IsoSegmentStatistics).
// Progress 10, 9, 8, 7. Returns 1 after success, 0 after an error or a stop, -1 for a null
// engine.
int IsoWeightingThread(CRideEvaluator* pEngine);

// The frame of both bodies: marks the engine busy with its results invalid and its 100 travel
// slots cleared, runs pfnEvaluate (0 after success, kEvaluationStopped when asked to stop,
// else an error code) and ends idle: after success with valid results and progress 7, then
// WM_EVAL_ERROR with each code of m_incompleteResults; after an error with WM_EVAL_ERROR,
// after a stop without a message. Returns 1, 0, or -1 for a null engine.
inline constexpr int kEvaluationStopped = -1;
int RunEvaluationBody(CRideEvaluator* pEngine, int (*pfnEvaluate)(CRideEvaluator&));

// The worker body of a mode: modes 1/2 the ride evaluation, modes 3/4 the ISO weighting
// evaluation; null for a mode without a body.
EVALTHREADPROC EvaluationThreadFor(int nMode);

// Installs the body of every mode with the engine (SetEvaluationBody). Called once by whoever
// runs evaluations (the program at start-up, the tests) before the first StartEvaluation.
void InstallEvaluationBodies();

// The ride-monitoring device's algorithms, run by the ride evaluation in place of the travel
// detection while m_bSimulate is set. They belong to the ride analyser, which installs them
// here; without one the evaluation goes on without travels. The result is not used.
using DEVICESIMULATIONPROC = int (*)(CRideEvaluator& engine, const TRAVELINPUT& input,
                                     const TRAVELDETECTPARAMS& params);
void SetDeviceAlgorithmSimulation(DEVICESIMULATIONPROC pfnSimulation);
DEVICESIMULATIONPROC GetDeviceAlgorithmSimulation();
