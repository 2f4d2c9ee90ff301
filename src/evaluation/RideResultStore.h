#pragma once
// Records of the engine's per-travel result store. Sample indices are int32 and index the
// whole record once an evaluation has finished (the ISO segment table excepted, which stays
// relative to the evaluated range).
#include <cstdint>

#include "evaluation/RideEvalTypes.h"

// Boundaries of one travel.
struct TRAVELRECORD {
  int32_t nRestStart;  // start of the rest period before the travel
  int32_t nMoveStart;
  int32_t nAccEnd;
  int32_t nDecStart;
  int32_t nMoveEnd;
  int32_t nRestEnd;    // end of the rest period after the travel
};

// Acceleration and deceleration phases at 5 % and 95 % of the travel's peak speed.
struct TRAVELPHASES {
  int32_t nAccStart;
  int32_t nAccEnd;
  int32_t nDecStart;
  int32_t nDecEnd;
};

// Recording window and floor zones of one travel.
struct TRAVELZONES {
  int32_t nRecordStart;
  int32_t nLeaveZone;   // first sample 0.5 m away from the departure level
  int32_t nArriveZone;  // first sample within 0.5 m of the arrival level
  int32_t nRecordEnd;
};

// Stop window of the emergency-stop analysis.
struct STOPWINDOW {
  int32_t nStart;
  int32_t nEnd;
};

// Sound level per travel over the windows A (between leaving and arriving), B (before
// leaving), C (after arriving) and D (the whole recording window).
enum SOUNDVALUE {
  SOUND_MAX_A, SOUND_MEAN_A, SOUND_MAX_B, SOUND_MEAN_B,
  SOUND_MAX_C, SOUND_MEAN_C, SOUND_MAX_D, SOUND_MEAN_D,
  SOUND_VALUE_COUNT
};
struct SOUNDRESULT {
  double dValue[SOUND_VALUE_COUNT];
  int32_t nMaxIndexA;  // sample index of the first maximum of window A
};

// One segment of steady operation of the ISO weighting evaluation.
struct ISOSEGMENT {
  int32_t nStart;
  int32_t nEnd;
  double dMean;  // mean of the running r.m.s. over the segment
  double dMax;   // maximum of the running r.m.s. over the segment
};

// Per-travel scalar results and the ISO segment table.
struct TRAVELSTATS {
  ISOSEGMENT isoSegment[kMaxTravels];
  double dIsoInclination;  // inclination given with the ISO evaluation
};

// Spectral peaks of one travel (mode 2): per quantity a group of 20 floats (frequencies
// in 0..9, amplitudes in 10..19); floats 120..122 hold the durations of acceleration,
// deceleration and constant speed in s.
inline constexpr int kSpectralPeakFloats = 123;
inline constexpr int kSpectralPeakGroup = 20;
