// The loader of the lift inspection measuring device's binary recording (its own ride view).
#include "evaluation/CRideEvaluator.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideQuantityWriter.h"
#include "tml/CTMLFileCaldrix.h"

RIDELOADRESULT LoadCaldrixRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  result.bAdditionalSensors = false;
  CTMLFileCaldrix file;
  if (!file.Load(path)) return result;
  // The parser keeps exactly the samples it read; the count is taken from them.
  const size_t n = file.m_bValid ? file.m_pSamples.size() : 0;
  if (n == 0 || n > UINT32_MAX) return result;
  if (!PrepareRideEngine(engine, static_cast<uint32_t>(n), SamplePeriodOfRate(true, file.m_nSampleRate), result))
    return result;
  // The device's values are m/s² already; only their means (gravity, sensor offset) go.
  double sum[3] = {};
  for (const CALDRIXSAMPLE& s : file.m_pSamples) {
    sum[0] += s.fX;
    sum[1] += s.fY;
    sum[2] += s.fZ;
  }
  const double count = static_cast<double>(n);
  const double mean[3] = {sum[0] / count, sum[1] / count, sum[2] / count};
  CRideQuantityWriter writer(engine);
  for (const CALDRIXSAMPLE& s : file.m_pSamples) {
    writer.Append(RIDEQ_ACC_X, s.fX - mean[0]);
    writer.Append(RIDEQ_ACC_Y, s.fY - mean[1]);
    writer.Append(RIDEQ_ACC_Z, s.fZ - mean[2]);
  }
  if (host.stop.stop_requested()) return result;
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  return result;
}
