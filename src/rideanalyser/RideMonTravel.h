#pragma once
// The ride monitor's travel evaluation over one evaluation window: filters, jerk, speed and
// distance, motion phases and the per-phase figures of RIDEMONTRAVELEVAL. Every array is one
// of the slot's preallocated arrays; nothing is allocated. All indices count from the start of
// the window. The slot record passed here is a copy whose count is the window length and whose
// x, y, z and fourth arrays start at the window.
#include "rideanalyser/RideMonEval.h"

// Codes of RideMonDetectPhases.
inline constexpr int RIDEMON_PHASES_NO_RUN = -1;        // no run, ten runs, a degenerate regression
inline constexpr int RIDEMON_PHASES_BEFORE_WINDOW = -2; // a boundary below 0
inline constexpr int RIDEMON_PHASES_AFTER_WINDOW = -3;  // a boundary at or beyond the window end

// The evaluation window of a fed slot: from one second before the travel start (the record
// start when the travel starts within the first second) to one second after the travel end
// (at most the record end), as the first slot sample and the sample count, both within the
// fed record.
void RideMonEvaluationWindow(const RIDEMONSLOT& record, int& offset, int& count);

// Filters, moving deviations and jerk of the window, then the motion evaluation and the
// fourth-channel statistics into the slot's record. False with RideMonStatus 7 .. 21.
bool RideMonEvaluateTravel(const RIDEMONSLOT& window, int slot);

// The motion evaluation (drift, standstill, speed, phases, per-phase figures). Returns 0 or a
// status 16 .. 21. inclination in degrees (−1: none); the step-17 values and the second-pass
// speed are scaled by 1 / sin(inclination).
int RideMonEvaluateMotion(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev, double speedScale,
                          double inclination);

// 1 / sin(inclination), 1 for an inclination of 0 or −1 and wherever the sine is 0.
double RideMonInclinationFactor(double inclination);

// f1t Z without its fitted slow drift into workA. -1 for a window of fewer than 201 samples or
// a drift fit that cannot be scaled (no quiet motion to fit, a singular system).
int RideMonRemoveDrift(const RIDEMONSLOT& window);
// workA with its standstills (smoothed jerk and acceleration both below 0.03 for more than
// one second) set to 0, into workC. -1 for a degenerate jerk regression.
int RideMonZeroStandstill(const RIDEMONSLOT& window);

// Motion runs of the smoothed speed v (v[n − 1] and v[n − 2] are set to 1.0 as the closing
// run): starts, peaks and valleys into ev, with the closing entry after the last run.
// Returns the number of runs, or -1.
int RideMonFindRuns(double* v, int n, double dt, RIDEMONTRAVELEVAL& ev);
// The runs into phases P0 .. P5 with ev.phaseCount = runs − 1. Returns 0 or a negative code.
int RideMonDetectPhases(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev,
                        const ridemon::TRAVELDETECTPARAMS& params);

void RideMonPhasePeaks(const double* signal, const RIDEMONTRAVELEVAL& ev, double* peak);
void RideMonPhaseStartStopPeaks(const double* signal, const RIDEMONTRAVELEVAL& ev, double* start,
                                double* stop);
void RideMonSpeedRanges(const double* speed, RIDEMONTRAVELEVAL& ev);
void RideMonRangePercentiles(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev);
void RideMonSpeedPercentile(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev, double speedTrim);
void RideMonFloorMarks(const double* distance, RIDEMONTRAVELEVAL& ev, double floorTolerance);
void RideMonJerkRuns(std::int32_t* flags, const double* jerk, int n, double dt,
                     const ridemon::TRAVELDETECTPARAMS& params);
void RideMonPhaseChannelStats(const RIDEMONSLOT& window, RIDEMONTRAVELEVAL& ev);
