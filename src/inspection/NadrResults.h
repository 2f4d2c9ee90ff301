#pragma once
// The result blocks of CNadrEval, one per test kind. Fields beyond `valid` of the
// traction-lift blocks come with the kinds' evaluations.
#include <vector>

struct NADRTRACTIONRESULT {
  bool valid = false;
};

// Set up with ropeLoadSteady 1; sensorOverflow is where the view stores the loader's range
// check of a safeties test.
struct NADRSAFETIESRESULT {
  bool valid = false;
  bool ropeLoadSteady = true;
  bool sensorOverflow = false;
};

struct NADRBRAKERESULT {
  bool valid = false;
  std::vector<double> brakeForce;  // N, signed dynamic brake force of each run
};

struct NADRBUFFERRESULT {
  bool valid = false;
};

// The brake force used starts from the smallest brake force of the emergency-brake tests
// evaluated before the test; brakeForceUsedSet says whether one was.
struct NADRUIMRESULT {
  bool valid = false;
  double brakeForceUsed = 0.0;  // N, signed
  bool brakeForceUsedSet = false;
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
