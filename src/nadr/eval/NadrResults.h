#pragma once
// The result blocks of CNadrEval, one per test kind. Fields beyond `valid` of the
// traction-lift blocks come with the kinds' evaluations.
#include <array>
#include <vector>

// The traction test: the lowest rope load before the load rises again and the factors and
// payloads derived from it. Loads in kg; payloads and ratios are held in single precision.
struct NADRTRACTIONRESULT {
  bool valid = false;
  int riseIndex = 0;                  // sample where the load rises again (n: no rise)
  double minLoad = 0.0;               // lowest moving mean of the load before riseIndex
  double tractionFactor = 0.0;        // weightCW / minLoad
  double loadDifference = 0.0;        // weightCW - minLoad
  double staticTractionFactor = 0.0;  // = tractionFactor
  double staticMaxPayload = 0.0;
  double staticPayloadRatio = 0.0;    // payload / rated load; 0 without a rated load
  double dynamicTractionFactor = 0.0; // tractionFactor ^ (1 / (ratedSpeed / 10 + 1))
  double dynamicMaxPayload = 0.0;
  double dynamicPayloadRatio = 0.0;
};

// Set up with ropeLoadSteady 1; sensorOverflow is where the view stores the loader's range
// check of a safeties test. Units N, m/s², mm, mm/m, ms.
struct NADRSAFETIESRESULT {
  bool valid = false;
  bool ropeLoadSteady = true;      // false: the rope load rose by more than 3 % while braking
  bool sensorOverflow = false;     // kept only together with a correction factor above 1.05
  bool lowForceShare = false;      // force above the car mass in less than 60 % of the braking
  bool lowTestSpeed = false;       // rated speed above 1.2 × the tripping speed
  bool belowRecommendedOverspeed = false;
  int tripIndex = 0;  // samples of row 11: the tripping point and the stop; braking runs
  int stopIndex = 0;  // from tripIndex to stopIndex - 1
  double measuredDeceleration = 0.0;
  double ropeForce = 0.0;
  double meanSafetiesForce = 0.0;
  double maxSafetiesForce = 0.0;
  double estDecelRopesIntact = 0.0;
  double estDecelFreeFall = 0.0;
  double stoppingDistance = 0.0;
  bool stoppingDistanceA17Ok = false;
  bool levelValid = false;
  double outOfLevel = 0.0;
  double outOfLevelAtRails = 0.0;  // mm between the guide rails
  double estopPeak = 0.0;          // signed, m/s²
  double estopPeakDuration = 0.0;
  // The ropes held more than the car's mass while braking: no positive safeties force, so the
  // forces and the estimates with rated load are not known and the test has no verdict.
  bool noSafetiesForce = false;
};

// The brake run analysis: per-run arrays indexed by run number (only the first run's values
// are shown). Units s, m/s, m/s², m, N.
inline constexpr int kNadrMaxRuns = 10;
using NADRRUNINTS = std::array<int, kNadrMaxRuns>;
using NADRRUNVALUES = std::array<double, kNadrMaxRuns>;

struct NADRBRAKERESULT {
  bool valid = false;
  int runCount = 0;
  NADRRUNINTS runStart{};           // run detection: a sample before the car starts
  NADRRUNINTS runCentre{};          // run detection: middle of the constant-speed part
  NADRRUNVALUES runPeak{};          // run detection working values
  NADRRUNVALUES startSpeed{};
  NADRRUNVALUES peakSpeed{};        // signed velocity of largest magnitude in the run
  NADRRUNVALUES deceleration{};     // signed velocity slope while braking (negative upward)
  NADRRUNVALUES brakeStartTime{};
  NADRRUNVALUES stopTime{};
  NADRRUNVALUES brakeStartSpeed{};  // velocity 0.1 s before the braking start
  std::vector<double> brakeForce;   // N, signed dynamic brake force of each run
  NADRRUNVALUES stoppingDistance{};
  NADRRUNVALUES deceleration125{};  // downward with the test load in the car
  NADRRUNVALUES stoppingDistance125{};  // not a number when the brake cannot stop the test load
  double staticForceEmpty = 0.0;
  double staticForceRated = 0.0;
};

// The buffer test: the run onto the buffer. Units m/s², m/s, s.
struct NADRBUFFERRESULT {
  bool valid = false;
  double meanRetardation = 0.0;  // mean acceleration from the impact start to the stroke end
  double impactSpeed = 0.0;      // mean velocity over the 10 ms before the impact; signed
  double peakDuration = 0.0;     // longest stretch of the filtered acceleration at or above 2.5 g
};

// Why the unintended-movement analysis could not calculate a movement down from the project's
// weights (bits of NADRUIMRESULT::blocked): with them the loaded car would not move down, or
// the brake force would not stop it moving down; or the recording contradicts car weight and
// counterweight (the empty car moved up faster than they allow), so that nothing is
// calculated from them, the brake force used included.
enum NADRUIMBLOCK : unsigned {
  NADRUIM_NOT_DOWNWARD = 1u,
  NADRUIM_NOT_STOPPED = 2u,
  NADRUIM_WEIGHTS_CONTRADICTED = 4u,
};

// The unintended-movement test. The brake force used starts from the smallest brake force of
// the emergency-brake tests evaluated before the test (brakeForceUsedSet says whether one
// was) and is lowered to the test's own brake force. Units N, m, s, m/s. A speed or stopping
// distance down that the weights do not allow to calculate is not a number, and `blocked`
// says why; the measured figures stand all the same.
struct NADRUIMRESULT {
  bool valid = false;
  unsigned blocked = 0;  // NADRUIMBLOCK bits
  double brakeForceUsed = 0.0;  // N, signed
  bool brakeForceUsedSet = false;
  double measuredStoppingDistance = 0.0;  // from the start of the movement to the stop
  double reactionTime = 0.0;              // from 75 mm travelled to the start of braking
  double maxSpeed = 0.0;
  double speedRated = 0.0;                // at the start of braking, rated load, downward
  double stoppingDistanceRated = 0.0;
  double speed125 = 0.0;                  // the same with the test load
  double stoppingDistance125 = 0.0;
};

// Hydraulic blocks, pressures in kPa.
struct HYDPEAKRESULT {
  bool valid = false;
  double peak = 0.0;
};

struct HYDHANDPUMPRESULT {
  bool valid = false;
  double peak = 0.0;
  double minimumAfterPeak = 0.0;
};

struct HYDDROPRESULT {
  bool valid = false;
  double minimum = 0.0;
  double drop = 0.0;
};

struct HYDRESISTRESULT {
  bool valid = false;
  double maximum = 0.0;
  double minimum = 0.0;
};

struct HYDMEANRESULT {
  bool valid = false;
  double mean = 0.0;
};
