#pragma once
// The ride monitor's run-time part: configuration, door records, ring buffers, health
// monitors, floor table, travel marks, trend monitors and the event word, with the lifetime
// operations RideMonInit and RideMonFree. One global instance (RideMonRun()), one thread.
#include <array>
#include <cstdint>

#include "rideanalyser/RideMonStatus.h"
#include "rideanalyser/RideMonSummary.h"

inline constexpr int RIDEMON_DOORS = 4;
inline constexpr int RIDEMON_FLOORS = 13;
inline constexpr int RIDEMON_ROPES = 12;
inline constexpr int RIDEMON_INPUTS = 32;
inline constexpr int RIDEMON_TRENDS = 6;
inline constexpr int RIDEMON_MARK_COUNT = 16;
inline constexpr std::uint16_t RIDEMON_NO_MARK = 0xFFFF;
inline constexpr std::uint8_t RIDEMON_NO_INPUT = 255;
inline constexpr std::int16_t RIDEMON_NO_LOAD = -9999;
inline constexpr std::uint32_t RIDEMON_NO_POSITION = 0xFFFFFFFFu;
inline constexpr std::uint32_t RIDEMON_APS_WRAP = 0x60000;  // positions wrap modulo this
inline constexpr std::uint16_t RIDEMON_MIN_BUFFER_SECONDS = 200;
inline constexpr std::uint16_t RIDEMON_Z_MAX_RAW = 0x3FFF;  // largest raw acceleration value
inline constexpr int RIDEMON_LOAD_BINS = 500;

// Low half of the event word: travel phase bits and the rest used here.
enum RIDEMONEVENTLOW : std::uint32_t {
  RIDEMON_EV_START = 0x1,
  RIDEMON_EV_START_LOCATED = 0x2,
  RIDEMON_EV_ACCEL_END = 0x4,
  RIDEMON_EV_CONST_START = 0x8,
  RIDEMON_EV_CONST_END = 0x10,
  RIDEMON_EV_DECEL_START = 0x20,
  RIDEMON_EV_DECEL_END = 0x40,
  RIDEMON_EV_STOP_JERK_END = 0x80,
  RIDEMON_EV_LEVELLING = 0x100,
  RIDEMON_EV_STOP = 0x200,
  RIDEMON_EV_TRAVEL_COPIED = 0x400,
  RIDEMON_EV_ANOMALOUS_CARMOVE = 0x800,
  RIDEMON_EV_DOOR_NOT_CLOSED = 0x1000,
  RIDEMON_EV_LEVEL_ZONE = 0x2000,
  RIDEMON_EV_FULL_LOAD = 0x4000,
  RIDEMON_EV_OVERLOAD = 0x8000,
  RIDEMON_EV_SLACK_ROPE = 0x10000,
  RIDEMON_EV_ROPE_IMBALANCE = 0x20000,
  RIDEMON_EV_ROPE_ANOMALY = 0x40000,
  RIDEMON_EV_OUTSIDE_FLOOR_ZONE = 0x80000,
  RIDEMON_EV_SAFETY = 0x100000,
  RIDEMON_EV_EVALUATE_LOAD_KPI = 0x200000,
  RIDEMON_EV_DOOR_OPEN_OFF_FLOOR = 0x800000,
  RIDEMON_EV_BACK_NEAR_FLOOR = 0x1000000,
  RIDEMON_EV_DOWN_DECEL_WITHDRAWN = 0x2000000,
  RIDEMON_EV_DOOR_REVERSALS = 0x8000000,
  RIDEMON_EV_TRAPPED_OCCUPIED_SHORT = 0x10000000,
  RIDEMON_EV_TRAPPED_EMPTY_SHORT = 0x20000000,
  RIDEMON_EV_TRAPPED_OCCUPIED_MID = 0x40000000,
  RIDEMON_EV_TRAPPED_EMPTY_MID = 0x80000000,
};
// High half of the event word.
inline constexpr std::uint32_t RIDEMON_EVH_TRAPPED_OCCUPIED_LONG = 0x1;
inline constexpr std::uint32_t RIDEMON_EVH_TRAPPED_EMPTY_LONG = 0x2;
inline constexpr std::uint32_t RIDEMON_EVH_UCM = 0x4;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_REVERSALS = 0x8;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_WATCH = 0x10;
inline constexpr std::uint32_t RIDEMON_EVH_OFF_FLOOR = 0x20;
inline constexpr std::uint32_t RIDEMON_EVH_OFF_FLOOR_LOAD_CHANGE = 0x40;
inline constexpr std::uint32_t RIDEMON_EVH_RETURN_TO_ZONE = 0x80;
inline constexpr std::uint32_t RIDEMON_EVH_ROPE_HEALTH = 0x100;
inline constexpr std::uint32_t RIDEMON_EVH_INPUT_HEALTH = 0x200;
inline constexpr std::uint32_t RIDEMON_EVH_ACCEL_HEALTH = 0x400;
inline constexpr std::uint32_t RIDEMON_EVH_PANEL_HEALTH = 0x800;
inline constexpr std::uint32_t RIDEMON_EVH_DRIVE_HEALTH = 0x1000;
inline constexpr std::uint32_t RIDEMON_EVH_ESTOP_RATED = 0x2000;
inline constexpr std::uint32_t RIDEMON_EVH_ESTOP_INSPECTION = 0x4000;
inline constexpr std::uint32_t RIDEMON_EVH_PANELS_DISAGREE = 0x10000;
inline constexpr std::uint32_t RIDEMON_EVH_ROLLBACK = 0x20000;
inline constexpr std::uint32_t RIDEMON_EVH_APS_HEALTH = 0x40000;
inline constexpr std::uint32_t RIDEMON_EVH_ROPE_FAULTY = 0x80000;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_CLOSING_LONG = 0x200000;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_OPENING_LONG = 0x400000;
inline constexpr std::uint32_t RIDEMON_EVH_RELEVEL = 0x800000;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_OPERATION_LONG = 0x1000000;
inline constexpr std::uint32_t RIDEMON_EVH_DOOR_FORCE = 0x2000000;
inline constexpr std::uint32_t RIDEMON_EVH_ROPE_IMBALANCE_TRAVEL = 0x8000000;

// Bits of the event word by kind: sample bits are cleared before every sample, edge bits are
// passed on once while they stay set, once bits live only in the word that reported them.
inline constexpr std::uint32_t RIDEMON_SAMPLE_BITS_LOW = 0x800 | 0x1000 | 0x2000 | 0x10000 | 0x20000 | 0x80000 |
                                                         0x100000 | 0x8000000 | 0xF0000000u;
inline constexpr std::uint32_t RIDEMON_SAMPLE_BITS_HIGH = 0x1 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 |
                                                          0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 |
                                                          0x20000 | 0x40000 | 0x80000 | 0x200000 | 0x400000 |
                                                          0x800000 | 0x1000000 | 0x2000000;
inline constexpr std::uint32_t RIDEMON_EDGE_BITS_LOW = 0x800 | 0x10000 | 0x20000 | 0x40000 | 0x100000 | 0x8000000 |
                                                       0xF0000000u;
inline constexpr std::uint32_t RIDEMON_EDGE_BITS_HIGH = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x2000 |
                                                        0x4000 | 0x10000 | 0x20000 | 0x80000 | 0x200000 | 0x400000 |
                                                        0x800000 | 0x1000000 | 0x2000000;
inline constexpr std::uint32_t RIDEMON_ONCE_BITS_LOW = 0x400 | 0x4000 | 0x8000 | 0x200000;
inline constexpr std::uint32_t RIDEMON_ONCE_BITS_HIGH = 0x2000 | 0x4000 | 0x20000 | 0x40000;

// One door as the caller describes it. Ports are 1-based; 0 and 255 mean none.
struct RIDEMONDOORDESC {
  std::uint8_t closedPort = 255;
  bool closedPolarity = true;
  std::uint8_t openPort = 255;
  bool openPolarity = true;
  float openingTime = 0.0f;  // s
  float closingTime = 0.0f;  // s
  float forceScale = 1.0f;   // 0 is taken as 1.0
  std::uint8_t panelChannel = 255;  // 1-based
  float forceThreshold = 0.0f;
  std::array<float, RIDEMON_FLOORS> openingForceLimits{};
  std::array<float, RIDEMON_FLOORS> closingForceLimits{};
  std::uint8_t copiedByte = 0;
};

// The values RideMonInit takes, in the order the device's initialisation takes them.
struct RIDEMONCONFIG {
  std::uint16_t sampleRate = 200;
  std::uint16_t bufferSeconds = 200;
  std::uint8_t noOfDoors = 0;
  std::array<RIDEMONDOORDESC, RIDEMON_DOORS> doors{};
  float maxLevelTime = 3.0f;
  std::uint8_t referenceSignalPort = 0;
  bool referenceSignalPolarity = true;
  std::uint8_t levelSignalPort = 0;
  bool levelSignalPolarity = true;
  std::uint16_t debounceFrame = 0;
  float manTrapTime = 0.0f;
  std::int16_t loadOffsetUp = 0;
  std::int16_t loadOffsetDown = 0;
  float ropeImbalanceLimit = 10.0f;
  float slackRopeLimit = 10.0f;
  float loadScale = 1.0f;
  std::array<float, RIDEMON_FLOORS> floorPositions{};
  float ucmTime = 60.0f;
  float apsIncInMm = 0.0f;
  std::uint8_t ropeChannels = 0;
  float levelTolerance = 6.0f;
  float ropeWeight = 0.0f;
  std::array<std::int16_t, RIDEMON_FLOORS> floorHeights{};  // −9999: not measured
  float inspectionSpeed = 0.3f;
  float ratedSpeed = 1.0f;
  float countsPerMetreUp = 43.79562f;
  float countsPerMetreDown = 51.07832f;
  float driveRatio = 1.98f;
  float floorZoneLimit = 200.0f;
  float standstillScoreLimit = 60.0f;
  float doorWatchTime = 1200.0f;
  float returnToZoneTime = 10.0f;
  float emergencyStopJerk = 3.0f;
  bool panelMonitoring = false;
  float carMovementLimit = 0.25f;
  float thresholdRollbackMM = 0.0f;
  float doorMovementTime = 0.1f;
  float doorOpenOffFloorTime = 2.5f;
  float relevelDistance = 10.0f;
  float relevelDuration = 1.6f;
  float doorOperationLimit = 20.0f;
  std::array<std::array<float, 3>, 3> orientation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  float trendTolerance = 10.0f;
  // Passed on to RideMonEvalInit.
  double detectSeconds = 20.0;
  double bandWidth = 1.0;
  double inclination = -1.0;
};

// One door's run-time record; the fifth record holds the maxima over all doors.
struct RIDEMONDOOR {
  std::uint8_t closedInput, closedLevel;
  std::uint8_t openInput, openLevel;
  float openingTime, closingTime;
  float forceScale;
  std::uint8_t panelChannel;
  float forceThreshold;
  std::int16_t forceThresholdCount;
  std::int16_t openingForceLimits[RIDEMON_FLOORS];
  std::int16_t closingForceLimits[RIDEMON_FLOORS];
  std::uint8_t copiedByte;
  std::uint16_t openingSamples, closingSamples;
  std::int32_t state, previousState;
  std::int16_t openingStateCounter, closingStateCounter;
  std::int16_t closeCounter, closingReversals, openingReversals;
  float cycleTime, lastOpeningTime, lastClosingTime;
  float openingForceSum, cycleForceSum, openingForcePeak, closingForcePeak;
  std::int32_t notClosedCounter;
  std::int32_t panelMismatchCounter;
};

// One ring buffer: value i of the ring lies at numerator × i / denominator modulo capacity.
struct RIDEMONCHANNEL {
  std::uint8_t numerator, denominator;
  void* data;
  std::uint8_t bitsPerValue;
  double fullScale;
  std::uint32_t maxRaw;
  std::int16_t rawOffset;
  std::uint32_t capacity;
};

// The ring channels, in the order of RIDEMONRUNSTATE::channels.
enum RIDEMONCHANNELID : int {
  RIDEMON_CH_X = 0,
  RIDEMON_CH_Y,
  RIDEMON_CH_Z,
  RIDEMON_CH_LOAD,
  RIDEMON_CH_ROPE_FIRST,
  RIDEMON_CH_DIGITAL = RIDEMON_CH_ROPE_FIRST + RIDEMON_ROPES,
  RIDEMON_CH_STATUS,
  RIDEMON_CH_PANEL_FIRST,
  RIDEMON_CH_APS = RIDEMON_CH_PANEL_FIRST + 4,
  RIDEMON_CH_DRIVE,
  RIDEMON_CH_RESERVED_FIRST,
  RIDEMON_CH_EXTRA = RIDEMON_CH_RESERVED_FIRST + 3,
  RIDEMON_CHANNELS,
};

struct RIDEMONHEALTH {
  std::int32_t state;  // 1 changing, 2 stuck or no value, 3 constant for a day, 4 negative
  std::int32_t previousState;
  std::int32_t counter;  // −1: not started
  double reference;
};

struct RIDEMONFLOORTABLE {
  float positions[15];  // slots 1..13 the floors, slot 14 repeats floor 13
  float travelHeight;   // m
  double heightSlope;   // result of RideMonFitFloorHeights
  std::int16_t measuredHeights[RIDEMON_FLOORS];
};

struct RIDEMONMARKS {
  std::uint16_t marks[RIDEMON_MARK_COUNT];
};

struct RIDEMONTREND {
  std::uint64_t mask;
  std::uint8_t status;
  std::uint8_t code;
  bool seen;
  double lastAverage;
  double sum;
  std::uint16_t count;
};

struct RIDEMONEVENT {
  std::uint32_t low;
  std::uint32_t high;
};

struct RIDEMONDEBOUNCE {
  std::uint16_t count;
  std::uint8_t lastRaw;
  std::uint8_t state;
  std::uint16_t lastChange;
};

// Parameters of the travel detector, derived from the rate by RideMonInit.
struct RIDEMONDETECTPARAMS {
  std::uint16_t averageLength;  // N
  std::uint16_t slopeWindow;    // M
  std::uint16_t delay;
  std::int64_t slopeScale;      // K
  std::int32_t slopeDivisor;    // 8192
  std::uint32_t doorLookBack;
  std::uint32_t levellingWindow;
  std::int16_t jerkUp, jerkDown;
  std::int16_t creepUp, creepDown;
  std::int16_t standstillUp, standstillDown;
  std::int16_t accelUp, accelDown;
  std::int32_t speedLimit;
  std::int16_t emergencyStopSlope;
};

// Counts per m/s² of the detector's acceleration scale (largest raw value over half the range).
inline constexpr double RIDEMON_DETECT_COUNTS_PER_MS2 = RIDEMON_Z_MAX_RAW / 19.613;
// Counts per m/s² of the X and Y channels that the car movement check reads, and of the
// counts the caller passes in for all three axes.
inline constexpr double RIDEMON_XY_COUNTS_PER_MS2 = 65535.0 / 39.2266;
// The sample processing stores Z in the detector's scale: input count × this factor.
inline constexpr double RIDEMON_Z_INPUT_TO_DETECT = RIDEMON_DETECT_COUNTS_PER_MS2 / RIDEMON_XY_COUNTS_PER_MS2;

// Limits in physical units from which RideMonSetDetectorLimits derives the detector's limits.
struct RIDEMONDETECTLIMITS {
  double jerkUp = 2.4, jerkDown = -2.4;      // ten times m/s³
  double creepUp = 0.24, creepDown = -0.24;  // ten times m/s³
  double accelUp = 1.9, accelDown = -1.9;    // ten times m/s²
  double speed = 0.05;
};

// The detector's running state (RideMonResetTravelState clears the travel part).
struct RIDEMONDETECTOR {
  std::int16_t* averageWindow;  // N values
  std::uint16_t averagePos;
  std::int64_t averageSum;
  std::int32_t runningAccel;
  std::int32_t* averageRing;  // M values
  std::uint16_t averageRingPos;
  std::int64_t slopeSumA, slopeSumIA;  // Σ aᵢ and Σ i·aᵢ over the average ring, i = 0 oldest
  std::int16_t slope, previousSlope;
  std::int16_t* slopeRing;  // L values
  std::uint16_t ringIndex, evalIndex;
  std::uint8_t direction;
  std::int32_t speedEstimate;
  bool jerkPassed, downCrossing, upCrossing;
  std::uint16_t lastZeroCrossing;
  std::int16_t extremum;
  std::uint16_t extremumIndex;
  std::int32_t peakAccel, lowestAccel;
  std::int32_t slopeSums[2];
  std::uint16_t marks[RIDEMON_MARK_COUNT];
  std::uint16_t windowEnd, completionIndex;
  std::uint16_t anchor;      // ring index before which no mark of the travel lies
  std::uint16_t riseIndex;   // where the slope came back through the downward jerk limit
  bool complete;
  bool levelling;
  bool startMoved;  // the start was moved before the doors' closing once for this travel
  bool afterStopCrossing;
  std::int16_t levelExtremum;
  std::uint16_t levelExtremumIndex;
  std::int32_t zeroSums[3];
  std::int32_t zeroCount;
  std::int32_t zeroOffsets[3];  // removed from X, Y, Z before they enter the rings
  std::uint32_t trapCounter;
  bool runOutSeen;  // doors opened after the last travel (kept by the reset, cleared at a start)
  bool trapOccupied;
  bool trapClassed;  // the stopped car has been classed (kept by the reset, like the classes)
  std::int32_t anomalousFloor;
  float anomalousDistance, anomalousLoad;
};

// Running values of the sample processing that live across samples.
struct RIDEMONSAMPLESTATE {
  RIDEMONEVENT reported;         // edge bits already passed to the caller
  std::uint16_t ucmCounter;      // samples of a door open away from the floor (stops at 0xFFFF)
  std::uint32_t doorOpenCounter; // samples since a door left the closed state (stops at max)
  std::uint16_t relevelFill, relevelPos;  // values in the relevel ring and the next slot
  std::uint16_t relevelCounter;  // samples since the last relevel; 0xFFFF until the first
  double relevelSum, relevelAbsSum;  // running sums of the relevel ring's values and magnitudes
  std::int32_t inputSinceChange[RIDEMON_INPUTS];  // inputs of no door: samples between changes
  std::uint16_t inputChanges[RIDEMON_INPUTS];
  float driveMax[2];             // largest magnitudes of drive elements 1 and 2
  std::uint32_t driveMaxPosition[2];
};

// Rope ranking of one direction: the travels counted and, per rope, the travels in which it
// carried the smallest and the largest mean load.
struct RIDEMONROPESTATS {
  std::uint32_t travels;
  std::uint16_t least[RIDEMON_ROPES];
  std::uint16_t most[RIDEMON_ROPES];
};

// Standstill between travels for one hour of the week; −1 means no value.
struct RIDEMONHOURSTAT {
  std::uint8_t valid;
  float mean, longest;       // s
  float weeks[4][2];         // (mean, longest) of the last four weeks, oldest first
};

// Running values of the hour statistics and the empty-car counting.
struct RIDEMONTIMESTATS {
  RIDEMONHOURSTAT hours[168];  // weekday × 24 + hour, weekday 0 Sunday
  bool started;
  std::int32_t weekday, hour;
  std::int64_t lastTime;       // s since 1970
  double sum, longest;         // intervals in the running hour
  std::uint32_t count;
  volatile bool busy;          // set while a record is read
  bool emptyCounting;          // set by RideMonInit
  std::uint32_t travels, emptyTravels;
  std::int64_t countStart;     // s since 1970 when the counts started; 0 before the first
  float lastRatio;
};

// The whole run-time state.
struct RIDEMONRUNSTATE {
  bool ready;
  std::uint16_t sampleRate, rateThird, bufferSeconds;
  std::uint16_t ringLength;  // L
  std::uint8_t noOfDoors;
  RIDEMONDOOR doors[RIDEMON_DOORS + 1];
  bool anyClosedSignal, anyOpenSignal;
  std::uint16_t maxOpeningSamples, maxClosingSamples;
  float maxOpeningTime, maxClosingTime;
  std::uint32_t manTrapSamples, ucmSamples, doorWatchSamples, returnToZoneSamples;
  std::uint32_t doorOpeningLimitSamples, doorClosingLimitSamples, doorOpenOffFloorSamples;
  std::uint32_t relevelSamples, doorOperationSamples;
  float levelWindowSeconds;
  std::uint8_t referenceInput, levelInput;
  bool referencePolarity, levelPolarity;
  std::uint16_t debounceFrame;
  RIDEMONDEBOUNCE debounce[RIDEMON_INPUTS];
  std::int16_t loadOffsetUp, loadOffsetDown;
  float ropeImbalanceLimit, slackRopeLimit, loadScale, binWidth;
  std::int16_t fullLoad, overload, ratedLoad, emptyCarLimit, loadChangeLimit;
  std::uint16_t kpiInterval;
  std::uint16_t statsRestartTravels, statsRestartDays;
  bool standstillScoreOn;
  std::uint16_t loadHistUp[RIDEMON_LOAD_BINS], loadHistDown[RIDEMON_LOAD_BINS];
  std::uint16_t loadHistUpCount, loadHistDownCount;
  std::uint16_t loadSmoothUp[RIDEMON_LOAD_BINS], loadSmoothDown[RIDEMON_LOAD_BINS];
  bool loadKpiRunning;  // the load figures are being evaluated
  RIDEMONROPESTATS ropeStats[2];  // up, down
  std::int16_t anomalousRope;     // rope number, −1 none
  RIDEMONTIMESTATS timeStats;
  std::uint16_t trendTravels;     // travels per trend average (0: 100)
  std::uint64_t firedTrends;      // masks of the trend monitors fired by the last result
  RIDEMONSUMMARY summary;         // the last completed travel
  bool travelEndHeld;             // the caller works on the copied travel
  bool travelEndPending;          // the copied travel's end figures are still to be computed
  double rollbackSpeed;           // m/s against the travel direction before the acceleration ended
  double weekdayHours[168];
  float ucmTimeSeconds, apsIncInMm, levelTolerance, ropeWeight, floorZoneLimit;
  float inspectionSpeed, ratedSpeed, countsPerMetreUp, countsPerMetreDown, driveRatio;
  float standstillScoreLimit, emergencyStopJerk, carMovementLimit, rollbackMm;
  float relevelDistance, trendTolerance;
  bool panelMonitoring;
  bool apsInstalled;
  std::uint8_t ropeChannels;
  float orientation[3][3];
  RIDEMONTREND trends[RIDEMON_TRENDS];
  RIDEMONHEALTH accelHealth[3], ropeHealth[RIDEMON_ROPES], inputHealth[RIDEMON_INPUTS];
  RIDEMONHEALTH panelHealth[4], driveHealth;
  std::int32_t apsHealth, apsPreviousHealth;
  RIDEMONFLOORTABLE* floors;
  std::int32_t currentFloor;
  float floorDistance;
  std::int16_t offFloorLoadMin, offFloorLoadMax;
  std::uint32_t returnCounter;
  RIDEMONCHANNEL channels[RIDEMON_CHANNELS];
  RIDEMONCHANNEL linear[RIDEMON_CHANNELS];  // copy of the last completed travel
  float* relevelBuffers[3];                 // 5 × R values each
  std::int32_t* doorStateNow;   // largest door state per ring index
  std::int32_t* doorStatePrev;  // largest previous door state per ring index
  RIDEMONMARKS lastMarks;
  RIDEMONEVENT event;
  std::uint8_t lastDirection;
  RIDEMONDETECTPARAMS params;
  RIDEMONDETECTOR detector;
  RIDEMONSAMPLESTATE sample;
  std::int32_t bytesAllocated;  // saturates at INT32_MAX
};

RIDEMONRUNSTATE& RideMonRun();

// Builds the run-time state and the evaluation part. False when the orientation matrix's row
// or column sums are not ±1 (nothing allocated), when rate × buffer seconds exceeds 65535,
// or when an allocation or RideMonEvalInit fails (everything freed again).
bool RideMonInit(const RIDEMONCONFIG& config);

// Frees every buffer of both parts; safe before any init, after a failed one, and twice.
void RideMonFree();

void RideMonResetTravelState();

// Hour statistics without values, empty-car counting on and restarted (RideMonInit).
void RideMonClearTimeStatistics();

// Loads 13 floor positions (magnitudes) and the travel height; false, changing nothing, for
// a floor number above 12.
bool RideMonSetFloorTable(const std::array<float, RIDEMON_FLOORS>& positions, int floor);

void RideMonClearDoorStatistics();

// The detector parameters for a rate and limits (RideMonInit uses the built-in limits).
RIDEMONDETECTPARAMS RideMonDeriveDetectParams(std::uint16_t rate, const RIDEMONDETECTLIMITS& limits,
                                              float levelTime, float emergencyStopJerk,
                                              std::uint16_t maxDoorSamples);
// Overwrites the slope, acceleration and speed limits from the replay's limits.
void RideMonSetDetectorLimits(const RIDEMONDETECTLIMITS& limits);

// Time limit in samples: 0 when seconds is not finite, not above 0 or not below limitSeconds,
// or when rate × seconds does not fit in 32 bits.
std::uint32_t RideMonSecondsToSamples(std::uint16_t rate, float seconds, double limitSeconds);

// The floor (0-based) nearest to an APS position and the signed distance to it in mm;
// 0xFFFF without APS or for a missing position.
std::uint16_t RideMonNearestFloor(std::uint32_t position, float& distanceMm);
// Fits the measured floor heights against the floor distances; false with fewer than three
// measured floors, floor 1 unmeasured or a degenerate fit. The slope goes to floorHeightSlope.
bool RideMonFitFloorHeights();
// The anomalous car movement check over the last R/2 samples of X and Y (low 0x800).
void RideMonCheckCarMovement();

// Ring index `delta` samples from `index`, modulo the ring length (negative deltas go back).
inline std::uint16_t RideMonRingOffset(std::int64_t index, std::int64_t delta) {
  const std::int64_t l = RideMonRun().ringLength;
  return static_cast<std::uint16_t>((((index + delta) % l) + l) % l);
}

// Wrap-corrected APS difference b − a.
std::uint32_t RideMonApsDifference(std::uint32_t a, std::uint32_t b);
