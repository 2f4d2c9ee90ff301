#pragma once
// The recordings of a 60 s safeties test for the benchmarks: acceleration file with 6000
// samples/s on the vertical channel, load file with 1000 samples/s.
#include <QString>

#include "sim/CSimNadrTestSet.h"

namespace benchsafeties {

// Writes ACCEL000.TML and LOAD0000.TML into `folder`; false when a file cannot be written.
inline bool WriteSixtySecondTest(const QString& folder, QString& accel, QString& load) {
  SIMKINEMATICS run;
  run.restBefore = 20.0;
  run.runTime = 30.0;
  run.restAfter = 60.0 - 20.0 - 1.0 - 30.0 - 1.0 / 6.0;
  SIMACCELFILE accelSpec;
  accelSpec.vertical = SimVerticalAcceleration(run, 6000.0, 11);
  accelSpec.vertical.resize(accelSpec.vertical.size() / 6 * 6);
  SIMLOADFILE loadSpec;
  loadSpec.load = SimRopeLoad(run, 1000.0);
  accel = folder + QStringLiteral("/ACCEL000.TML");
  load = folder + QStringLiteral("/LOAD0000.TML");
  return SimWriteAccelFile(accel, accelSpec) && SimWriteLoadFile(load, loadSpec);
}

}  // namespace benchsafeties
