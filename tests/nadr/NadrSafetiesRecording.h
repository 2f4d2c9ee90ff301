#pragma once
// A generated safeties test loaded into an evaluation object as the loader leaves it: the
// car's acceleration at 6000 samples/s (rows 0, 6..9), the rope-load sum at 1000 samples/s
// (rows 1..5) and, when given, the platform tilt on sensor channel 1 (rows 14..18).
#include <functional>
#include <vector>

#include "nadr/eval/CNadrEval.h"
#include "sim/CSimNadrTestSet.h"
#include "tml/NadrCodes.h"

namespace nadrsafetiestest {

inline constexpr double kAccelRate = 6000.0;
inline constexpr double kLoadRate = 1000.0;
inline constexpr double kTiltRate = 1000.0;

// Car 3000 kg, rated load 630 kg, 1.0 m/s; a downward run tripping at 1.2 m/s, braked by a
// progressive gear at `decelerationG` g, then at rest for 4 s (the analysis needs 3.5 s).
inline SIMKINEMATICS SafetiesScript(double decelerationG = 0.6, double speed = -1.2) {
  SIMKINEMATICS script;
  script.restBefore = 1.0;
  script.speed = speed;
  script.runTime = 0.5;
  script.deceleration = decelerationG * 9.80665;
  script.restAfter = 4.0;
  script.noise = 0.0;
  return script;
}

struct SAFETIESRECORDING {
  std::vector<double> accel;                    // m/s², 6000 samples/s
  std::vector<double> load;                     // kg, 1000 samples/s
  std::vector<double> tilt;                     // m/s² on channel 1, 1000 samples/s (optional)
};

// The script's recording; the rope load is 0 (slack ropes) unless `load` is given.
inline SAFETIESRECORDING SafetiesRecording(const SIMKINEMATICS& script) {
  SAFETIESRECORDING recording;
  recording.accel = SimVerticalAcceleration(script, kAccelRate, 1);
  recording.load.assign(static_cast<std::size_t>(recording.accel.size() / 6 + 1), 0.0);
  return recording;
}

// An evaluation object with the lift's parameters and the recording's rows, safety gear
// `gearType` (0 progressive).
inline bool LoadSafeties(CNadrEval& eval, const SAFETIESRECORDING& recording, int gearType = 0) {
  eval.numbers.weightCar = 3000.0;
  eval.numbers.ratedLoad = 630.0;
  eval.numbers.ratedSpeed = 1.0;
  eval.auxValue = 0.0;
  eval.safetyGearType = gearType;
  eval.numbers.railDistance = 1500.0;  // mm
  eval.paramsSet = true;
  const auto fill = [&eval](int row, const std::vector<double>& samples, double rate) {
    if (!eval.AllocChannel(row, static_cast<int>(samples.size()), 1.0 / rate)) return false;
    std::copy(samples.begin(), samples.end(), eval.Row(row));
    return true;
  };
  if (!fill(0, recording.accel, kAccelRate) || !eval.DeriveAccelRows(0)) return false;
  if (!fill(1, recording.load, kLoadRate) || !eval.DeriveLoadRows()) return false;
  if (!recording.tilt.empty() && (!fill(14, recording.tilt, kTiltRate) || !eval.DeriveAccelRows(14))) return false;
  return true;
}

}  // namespace nadrsafetiestest
