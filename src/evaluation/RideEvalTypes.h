#pragma once
// Numbers shared by the evaluation engine, its worker threads and its owners.

// Quantities of CRideEvaluator::GetValue, GetCount and GetSamplePeriod.
enum RIDEQUANTITY {
  RIDEQ_ACC_X = 1,
  RIDEQ_ACC_Y = 2,
  RIDEQ_ACC_Z = 3,
  RIDEQ_WEIGHTED_X = 4,
  RIDEQ_WEIGHTED_Y = 5,
  RIDEQ_WEIGHTED_Z = 6,
  RIDEQ_SPEED = 7,
  RIDEQ_DISTANCE = 8,
  RIDEQ_VERTICAL = 9,         // 10 Hz Z / cos(inclination) when the inclination is > 0
  RIDEQ_RMS_X = 10,
  RIDEQ_RMS_Y = 11,
  RIDEQ_RMS_Z = 12,
  RIDEQ_JERK = 13,
  RIDEQ_VECTOR_XY = 14,       // vector sums, computed on demand
  RIDEQ_VECTOR_XZ = 15,
  RIDEQ_VECTOR_YZ = 16,
  RIDEQ_VECTOR_XYZ = 17,
  RIDEQ_LP10_X = 18,
  RIDEQ_LP10_Y = 19,
  RIDEQ_LP10_Z = 20,
  RIDEQ_FIR_X = 21,
  RIDEQ_FIR_Y = 22,
  RIDEQ_FIR_Z = 23,
  RIDEQ_ACC_Z_FAST = 24,      // six values per sample period
  RIDEQ_SOUND = 25,
  RIDEQ_ISO_VECTOR = 26,      // running ISO r.m.s. in modes 3/4
  RIDEQ_AUX27 = 27,
  RIDEQ_AUX28 = 28,
  RIDEQ_DISPLACEMENT_X = 29,
  RIDEQ_DISPLACEMENT_Y = 30,
  RIDEQ_LOAD_CHANNELS = 31,   // raw interleaved load values
  RIDEQ_AUX32 = 32
};

inline constexpr int kRideQuantityFirst = RIDEQ_ACC_X;
inline constexpr int kRideQuantityLast = RIDEQ_AUX32;

// Evaluation modes of CRideEvaluator::StartEvaluation.
enum RIDEEVALMODE {
  RIDEEVAL_RIDE = 1,        // lift ride evaluation
  RIDEEVAL_RIDE_PEAKS = 2,  // as 1, plus five spectral peaks per travel and axis
  RIDEEVAL_ISO_WM = 3,      // ISO 8041 Wm weighting of X, Y and Z
  RIDEEVAL_ISO_WH = 4       // ISO 8041 Wh weighting of X
};

// Stage codes sent as wParam of WM_EVAL_PROGRESS.
enum RIDEEVALSTAGE {
  RIDESTAGE_JERK = 1,            // jerk done
  RIDESTAGE_SPEED = 2,           // speed done
  RIDESTAGE_DISTANCE = 3,        // distance done
  RIDESTAGE_TRAVELS = 4,         // travels segmented; again when the X displacement is done
  RIDESTAGE_DISPLACEMENT_Y = 5,  // horizontal Y displacement done
  RIDESTAGE_FINISHED = 7,        // evaluation finished, results valid
  RIDESTAGE_RUNNING_RMS = 8,     // running r.m.s. done
  RIDESTAGE_WEIGHTING = 9,       // weighting done
  RIDESTAGE_LOWPASS = 10,        // low-passes done
  RIDESTAGE_PEAKS = 11           // vibration peaks finished
};

// Error codes sent as wParam of WM_EVAL_ERROR.
enum RIDEEVALERROR {
  RIDEERR_RANGE = 3,             // bad range in StartEvaluation
  RIDEERR_OFFSETS = 4,           // offset estimation failed
  RIDEERR_LOWPASS1_Z = 8,        // 1 Hz low-pass failed
  RIDEERR_LOWPASS10_Z = 9,       // 10 Hz low-pass of Z, X, Y failed
  RIDEERR_LOWPASS10_X = 10,
  RIDEERR_LOWPASS10_Y = 11,
  RIDEERR_WEIGHTING_Z = 12,      // weighting of Z, X, Y failed
  RIDEERR_WEIGHTING_X = 13,
  RIDEERR_WEIGHTING_Y = 14,
  RIDEERR_JERK = 15,             // slope of the 10 Hz Z: degenerate regression window
  RIDEERR_JERK1 = 16,            // slope of the 1 Hz Z failed
  RIDEERR_DRIFT_FIT = 17,        // travel detection: drift fit failed
  RIDEERR_STANDSTILL = 18,       // travel detection: standstill smoothing failed
  RIDEERR_SPEED_SMOOTHING = 19,  // travel detection: speed smoothing failed
  RIDEERR_TRAVEL_COUNT = 20,     // travel detection: negative travel count
  RIDEERR_NO_TRAVEL = 21,        // no travel, more than 98, or rest periods outside the record
  RIDEERR_WH = 22,               // Wh weighting failed (mode 4)
  RIDEERR_SEGMENT_MODE = 23,     // segment statistics called with a mode other than 3 or 4
  RIDEERR_ISO_MODE = 24,         // ISO evaluation with another mode, or a zero-length segment
  RIDEERR_TOO_SHORT = 25,        // fewer than 2 s of samples (modes 1/2)
  // Results that could not be computed, posted after progress 7 (the rest is valid):
  RIDEERR_FIR10 = 26,            // the 10 Hz FIR low-pass failed: vibration blocks 12..16 missing
  RIDEERR_STOP_WINDOW = 27       // the emergency-stop FIR low-pass failed: stop windows not refined
};

// Per-travel tables hold this many entries, indexed by travel number; the up and down
// averages of a ride evaluation sit in the slots just behind the travels.
inline constexpr int kMaxTravels = 100;
// The travel detection keeps at most this many travels, so that both averages always have
// their slots; a recording with more movements fails with RIDEERR_NO_TRAVEL.
inline constexpr int kMaxDetectedTravels = kMaxTravels - 2;
