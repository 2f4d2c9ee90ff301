#pragma once
// The ride monitor's evaluation part, run on the PC over recorded travels: one global state
// with two evaluation slots into which a finished travel is fed, evaluated and published.
// Plain functions in the monitor's own style: status codes in RideMonStatus, booleans and
// slot numbers as results. All calls come from one thread; the busy bytes of the slots and
// outputs are the hand-over between feeding, evaluating and the consumer of the results.
#include <cstdint>
#include <span>

#include "rideanalyser/RideMonFilters.h"
#include "rideanalyser/RideMonStatus.h"
#include "rideanalyser/RideMonTravelEval.h"

inline constexpr int RIDEMON_SLOTS = 2;
inline constexpr int RIDEMON_VECTORS = 9;          // band vectors per slot
inline constexpr int RIDEMON_ACCUMULATOR = 4096;   // spectrum accumulator values
inline constexpr std::uint8_t RIDEMON_NO_SLOT = 255;
// Acceleration counts to m/s²: count × 39.2266 / 65535.0 (±2 g full scale).
inline constexpr double RIDEMON_ACCEL_FULL_SCALE = 39.2266;
inline constexpr double RIDEMON_ACCEL_COUNTS = 65535.0;

namespace ridemon {

// Parameters of the monitor's travel detection and evaluation, fields in the device's order.
// The evaluation reads the named ones; the deviceN fields belong to the device's other
// algorithms and are only carried. (The ride-quality engine has a record of the same name
// with its own layout; this one lives in the monitor's namespace.)
struct TRAVELDETECTPARAMS {
  double device1;          // 4.0
  double device2;          // 28.0
  int device3;             // trunc((sampleRate − 150) × 0.087 + 25.5)
  double unset4;           // 0
  double phaseMargin;      // s by which the standstills around a motion phase are narrowed
  double deviationWindow;  // s, window of the moving standard deviations
  double device7;          // 30.0
  int fftLength;           // 256 below 200 Hz, 512 below 600 Hz, else 1024
  double jerkRunMinTime;   // s, shortest jerk run
  double device10;         // 3.0
  double device11;         // 0.125
  double device12;         // 1156254.0
  double speedTrim;        // s cut off both ends of the constant speed before its percentile
  double jerkThreshold;    // m/s³ that starts a jerk run
  double floorTolerance;   // m from a floor that bounds the constant travel
  double unset16;          // 0
  double device17;         // 1/6
  double device18;         // 1/3
  double device19;         // 0.1
  int device20;            // 0
  int deviationAxes;       // axis code of the first moving deviation (2: X, Y and Z)
};

// The values RideMonEvalInit sets for a sample rate.
TRAVELDETECTPARAMS MakeRideMonDetectParams(std::uint16_t sampleRate);

}  // namespace ridemon

// One evaluation slot: the six travel marks (indices into the source arrays), the fed record
// and the evaluation's arrays, each of `capacity` values. Slot index 0 holds the source
// sample at recordStart.
struct RIDEMONSLOT {
  std::uint8_t busy;  // 1 from feeding until the consumer releases the slot
  std::uint16_t recordStart, doorsClosed, travelStart, travelStop, doorOpening, recordEnd;
  std::int32_t count;  // recordEnd − recordStart
  std::int32_t sampleRate;
  double samplePeriod;
  double* x;  // fed accelerations in m/s²
  double* y;
  double* z;
  double* workA;
  double* workB;
  double* workC;
  double* f1tZ;    // Z after "f1t"
  double* f10tX;   // X, Y, Z after "f10t"
  double* f10tY;
  double* f10tZ;
  double* isoX;    // X, Y after "iso_xy"
  double* isoY;
  double* isoZ;    // Z after "iso_z"
  double* deviationXYZ;  // moving standard deviations
  double* deviationX;
  double* deviationY;
  double* deviationZ;
  double* time;     // j × samplePeriod, filled at initialisation
  double* jerk10;   // jerk from the 10 Hz signal
  double* jerk1;    // jerk from the 1 Hz signal
  double* speed;
  double* distance;
  double* lateralX;  // lateral displacements
  double* lateralY;
  double* peakToPeak;  // list of peak-to-peak values
  std::int32_t* flags;
  double* spare1;
  double* spare2;
  double* spare3;
  double* fourth;    // fed fourth channel, value / 100
  double* sortWork;  // sort work of the percentile
};

// Spectrum work and results of one slot. Vector k: axis k mod 3 (X, Y, Z) of the lead-in
// segment (k < 3), the run-out segment (3 ≤ k < 6) and the constant-speed segment (k ≥ 6).
struct RIDEMONSPECTRA {
  double* accumulator;  // RIDEMON_ACCUMULATOR values
  double* work;         // RIDEMON_MAX_SEGMENT values each
  double* window;
  double* ones;
  double* vectors[RIDEMON_VECTORS];  // resultLength values each
  std::uint8_t valid[RIDEMON_VECTORS];
};

// Published band vectors of one slot, in the order of RIDEMONSPECTRA.
struct RIDEMONOUTPUT {
  std::uint8_t busy;
  double* vectors[RIDEMON_VECTORS];
};

// The evaluation part's global state (one instance, RideMonEval()).
struct RIDEMONEVALSTATE {
  bool evalReady;
  std::uint16_t sampleRate;
  double samplePeriod;
  std::uint32_t capacity;  // samples per slot array
  double detectSeconds;
  int detectSamples;
  double bandWidth;    // Hz
  double inclination;  // degrees; −1: none
  int spectrumMode;
  int resultLength;
  std::int64_t bytesAllocated;
  RIDEMONFILTERSET filters;
  ridemon::TRAVELDETECTPARAMS params;
  RIDEMONSLOT evalSlots[RIDEMON_SLOTS];
  RIDEMONSPECTRA spectra[RIDEMON_SLOTS];
  RIDEMONTRAVELEVAL travelEval[RIDEMON_SLOTS];
  RIDEMONOUTPUT outputs[RIDEMON_SLOTS];
};

RIDEMONEVALSTATE& RideMonEval();

// Initialises the evaluation part: capacity = sampleRate × maxSeconds samples per slot array,
// the filter set for sampleRate, every array allocated and zeroed, the time axes filled.
// Arrays of an earlier initialisation are freed first. False with status 1 for a rate or a
// duration of 0, with status 2 when memory is short (nothing stays allocated).
bool RideMonEvalInit(std::uint16_t sampleRate, std::uint16_t maxSeconds, double detectSeconds,
                     double bandWidth, double inclination);

// Allocates every array of a freed state for capacity and resultLength, zero-filled, adding
// each allocation's size (computed in 64 bits) to bytesAllocated. False when an allocation
// fails (what was allocated stays for RideMonEvalFree).
bool RideMonEvalAllocate(std::uint32_t capacity, int resultLength);

// Frees every array and resets the state, evalReady included, so that every operation fails
// with status 2 until the next RideMonEvalInit.
void RideMonEvalFree();

// Copies the travel [recordStart, recordEnd) of the four source arrays into a free slot:
// accelerations as count × 39.2266 / 65535.0 m/s², the fourth channel as value / 100.
// Returns the slot number, or 255 with the status: 2 not initialised, 22 an empty record,
// 3 a record of capacity samples or more, 1 travelStart not before travelStop or a mark
// beyond the source arrays, 23 both slots busy. Nothing is copied on a failure.
std::uint8_t RideMonFeedTravel(std::span<const std::int16_t> x, std::span<const std::int16_t> y,
                               std::span<const std::int16_t> z, std::span<const std::int16_t> fourth,
                               std::uint16_t recordStart, std::uint16_t doorsClosed,
                               std::uint16_t travelStart, std::uint16_t travelStop,
                               std::uint16_t doorOpening, std::uint16_t recordEnd);

// Evaluates a fed slot over its window (one second before the travel start to one second
// after its end, within the record): clears its results, evaluates the travel into its
// RIDEMONTRAVELEVAL (false with the status on a failure), then computes the band spectra of
// the lead-in segment [recordStart, doorsClosed) into vectors 0..2 with their 95 % values,
// of the run-out segment [doorOpening, recordEnd) into vectors 3..5 and of the first
// motion's constant speed [P2, P3) into vectors 6..8; each failed or empty one clears its
// valid flag. False with status 2 when not initialised; false for a slot number of 2 or more.
bool RideMonEvaluateSlot(int slot);

// The spectra of X, Y and Z over the slot samples [begin, end) into vectors first .. first+2
// (mode spectrumMode, band width bandWidth, the slot's sample period); each failure, and an
// empty or out-of-range segment, clears the vector's valid flag.
void RideMonSegmentSpectra(int slot, int firstVector, int begin, int end);

// Copies the slot's nine band vectors into its output, zeros for those not valid, and marks
// the output busy until the consumer has read it. False with status 2 when not initialised,
// with status 23 when the output is still busy; false for a slot number of 2 or more.
bool RideMonPublishResults(int slot);

// Clears the slot's nine valid flags and its travel evaluation record.
void RideMonClearSlotResults(int slot);

// Test seam: the allocator RideMonEvalAllocate uses (calloc semantics); nullptr restores calloc.
using RIDEMONALLOCATOR = void* (*)(std::size_t count, std::size_t size);
void RideMonSetAllocator(RIDEMONALLOCATOR allocator);
