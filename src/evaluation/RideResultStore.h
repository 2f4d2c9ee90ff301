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

// Index of a per-travel scalar result (the travel value table). Values are SI units and keep
// their sign; a "peak" is the signed value of largest magnitude.
enum TRAVELVALUE {
  TV_PEAK_ACC = 0,          // 10 Hz Z over the move
  TV_MEAN_SPEED = 1,
  TV_PEAK_SPEED = 2,        // signed by the direction: > 0 up, < 0 down
  TV_V95 = 3,
  TV_MEAN_ACC = 4,          // 10 Hz Z, acceleration pulse
  TV_MEAN_DEC = 5,          // 10 Hz Z, deceleration pulse
  TV_MEAN_DEC_X = 6,
  TV_MEAN_DEC_Y = 7,
  TV_MEAN_DEC_Z = 8,
  TV_PEAK_ACC_PHASE = 9,
  TV_PEAK_JERK = 10,
  TV_PEAK_JERK_ACC = 11,
  TV_PEAK_DEC_PHASE = 12,
  TV_PEAK_JERK_DEC = 13,
  TV_TRAVEL_DISTANCE = 15,
  TV_A95_ACC = 16,
  TV_MAX_ACC = 17,
  TV_A95_DEC = 18,
  TV_A95_DEC_X = 19,
  TV_A95_DEC_Y = 20,
  TV_A95_DEC_Z = 21,
  TV_MAX_DEC = 22,
  TV_MAX_DEC_X = 23,
  TV_MAX_DEC_Y = 24,
  TV_MAX_DEC_Z = 25,
  TRAVELVALUE_COUNT = 28    // 14, 26 and 27 hold nothing
};

// Per-travel scalar results, one entry per travel slot, and the ISO segment table.
// Windows: r0..r5 the TRAVELRECORD, ph0..ph3 the TRAVELPHASES of the travel.
struct TRAVELSTATS {
  double dPeakAcc[kMaxTravels];        // 10 Hz Z over r1..r4-1
  double dMeanSpeed[kMaxTravels];      // speed over r1..r4-1
  double dPeakSpeed[kMaxTravels];      // speed over r0..r5-1
  double dV95[kMaxTravels];
  double dMeanAcc[kMaxTravels];        // 10 Hz Z over r1..r2-1
  double dMeanDec[kMaxTravels];        // 10 Hz Z over r3..r4-1
  double dMeanDecX[kMaxTravels];
  double dMeanDecY[kMaxTravels];
  double dMeanDecZ[kMaxTravels];
  double dPeakAccPhase[kMaxTravels];   // 10 Hz Z over r1..r2-1
  double dPeakJerk[kMaxTravels];       // jerk over r1..r4-1
  double dPeakJerkAcc[kMaxTravels];    // jerk over r1..r2-1
  double dPeakDecPhase[kMaxTravels];   // 10 Hz Z over r3..r4-1
  double dPeakJerkDec[kMaxTravels];    // jerk over r3..r4-1
  double dTravelDistance[kMaxTravels];
  double dA95Acc[kMaxTravels], dMaxAcc[kMaxTravels];    // 10 Hz Z over ph0..ph1-1
  double dA95Dec[kMaxTravels], dMaxDec[kMaxTravels];    // 10 Hz Z over ph2..ph3-1
  double dA95DecX[kMaxTravels], dMaxDecX[kMaxTravels];  // 10 Hz X over ph2..ph3-1
  double dA95DecY[kMaxTravels], dMaxDecY[kMaxTravels];  // 10 Hz Y over ph2..ph3-1
  double dA95DecZ[kMaxTravels], dMaxDecZ[kMaxTravels];  // as dA95Dec, dMaxDec

  ISOSEGMENT isoSegment[kMaxTravels];
  double dIsoInclination;  // inclination given with the ISO evaluation
};

// The array of a TRAVELVALUE; null for an index that holds nothing or lies outside 0..27.
double* TravelValueArray(TRAVELSTATS& stats, int nValue);
const double* TravelValueArray(const TRAVELSTATS& stats, int nValue);

// Peak-to-peak statistics of one signal variant, one entry per travel slot. Sample indices
// index the record.
struct VIBRATIONRESULT {
  int32_t nPkPkCount[kMaxTravels];   // peak-to-peak values kept
  double dMaxPkPk[kMaxTravels];      // largest peak-to-peak value
  int32_t nMaxPkPkMin[kMaxTravels];  // minimum of that cycle
  int32_t nMaxPkPkMax[kMaxTravels];  // maximum of that cycle
  double dMax0Pk[kMaxTravels];       // largest |value|
  int32_t nMax0Pk[kMaxTravels];
  double dA95PkPk[kMaxTravels];      // A95 of the peak-to-peak values
};

// Signal variants of the VIBRATIONRESULT blocks. "Zones" are the samples flagged in
// m_pJerkFlags: zone samples = only the flagged samples, the others taken as 0; outside zones =
// the flagged samples taken as 0. b0..b3 are the TRAVELZONES of the travel.
enum VIBRATIONBLOCK {
  VIB_WEIGHTED_X = 0,         // b1..b2-1, all samples
  VIB_WEIGHTED_X_ZONES = 1,   // b0..b3-1, zone samples
  VIB_WEIGHTED_Y = 2,
  VIB_WEIGHTED_Y_ZONES = 3,
  VIB_WEIGHTED_Z = 4,         // b1..b2-1, outside zones (the constant-speed part)
  VIB_WEIGHTED_Z_ZONES = 5,   // b0..b3-1, zone samples
  VIB_RAW_X = 6,              // acceleration (or 10 Hz) X, b1..b2-1, all samples
  VIB_RAW_X_ZONES = 7,        // acceleration X, zone samples (|1 Hz Z| > 0.1 m/s²)
  VIB_RAW_Y = 8,
  VIB_RAW_Y_ZONES = 9,
  VIB_RAW_Z = 10,             // outside zones (|1 Hz Z| > 0.1 m/s²)
  VIB_RAW_Z_ZONES = 11,
  VIB_FIR10_X = 12,           // 10 Hz FIR X over the constant-speed pulse gap, trimmed
  VIB_FIR10_Y = 13,
  VIB_FIR10_Z = 14,
  VIB_FIR10_X_ZONES = 15,
  VIB_FIR10_Y_ZONES = 16,
  VIB_RAW_Z_JERK_ZONES = 17,  // acceleration Z, zone samples of the jerk zones
  VIB_FIR_X = 18,             // FIR filter of the user's choice (written by the FIR add-on)
  VIB_FIR_Y = 19,
  VIB_FIR_Z = 20,
  VIBRATIONBLOCK_COUNT = 21
};
// Blocks that the travel detection fills.
inline constexpr int kTravelVibrationBlocks = 18;

// Spectral peaks of one travel (mode 2): per quantity a group of 20 floats (frequencies
// in 0..9, amplitudes in 10..19); floats 120..122 hold the durations of acceleration,
// deceleration and constant speed in s.
inline constexpr int kSpectralPeakFloats = 123;
inline constexpr int kSpectralPeakGroup = 20;
