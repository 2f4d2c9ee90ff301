// The loaders of the inspection device's raw text file, the buffer simulation and the older
// lift-ride file.
#include <vector>

#include "evaluation/CRideEvaluator.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideQuantityWriter.h"
#include "tml/CTMLFile.h"
#include "tml/CTMLFileBufferSimulation.h"
#include "tml/CTMLFileCaldrixRawData.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Standard gravity in m/s², the factor from g to the engine's unit.
constexpr double kSimpleLoaderGravity = 9.80665;

// A value of a double array record, 0.0 when the record is absent or shorter.
double BufferValueAt(const CTMLItemDoubleArrayEx& record, uint32_t i) {
  if (!record.IsValid() || i >= static_cast<uint32_t>(record.GetCount())) return 0.0;
  return record.GetAt(static_cast<int>(i));
}

}  // namespace

RIDELOADRESULT LoadCaldrixRawRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFileCaldrixRawData file;
  if (!file.Load(path)) return result;
  const std::vector<int>* channels[3] = {&file.m_arrX, &file.m_arrY, &file.m_arrZ};
  // The shortest axis sets the length, so the loops below can index all three vectors: with 1000,
  // 998 and 1000 samples, n is 998 and the surplus is left out. An invalid file counts as empty.
  const size_t n = file.m_bValid ? std::min({file.m_arrX.size(), file.m_arrY.size(), file.m_arrZ.size()}) : 0;
  if (n == 0 || n > UINT32_MAX) return result;
  for (int k = 0; k < 3; ++k) {
    // The gain is a divisor in the conversion below, so the three channels are checked before the
    // engine is allocated.
    if (file.m_nGain[k] == 0) {
      result.strError = RideLoaderFileError(QStringLiteral("a channel without a measuring range"));
      return result;
    }
  }
  if (!PrepareRideEngine(engine, static_cast<uint32_t>(n), SamplePeriodOfRate(true, file.m_nSampleRate), result)) return result;
  CRideQuantityWriter writer(engine);
  const int quantity[3] = {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z};
  for (int k = 0; k < 3; ++k) {
    const auto convert = [&](int raw) {
      // Offset off, then scaled to g and to m/s²; the factor 2.0 also makes the division a
      // floating-point one. Raw 600 with offset 500 and gain 200 gives 100 * 2 / 200 = 1 g, or
      // 9.80665 m/s².
      return (raw - file.m_nOffset[k]) * 2.0 / file.m_nGain[k] * kSimpleLoaderGravity;
    };
    // First pass the mean, second pass the samples without it.
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += convert((*channels[k])[i]);
    // Taken over the same n samples that are written. Subtracting it removes the constant part of
    // the axis, gravity as well as a remaining zero error, so no alignment follows.
    const double mean = sum / static_cast<double>(n);
    for (size_t i = 0; i < n; ++i) writer.Append(quantity[k], convert((*channels[k])[i]) - mean);
    if (host.stop.stop_requested()) return result;
  }
  result.bLoaded = true;
  result.dInclination = -1.0;  // the inspection device's rides are never inclined
  return result;
}

// The acceleration record alone sets the number of samples. Speed, distance and force records that
// are absent or shorter are filled up with 0.0 by BufferValueAt and do not refuse the file.
RIDELOADRESULT LoadBufferSimulationRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFileBufferSimulation file;
  if (!file.Load(path)) return result;
  const uint32_t n = file.m_Accel.IsValid() ? static_cast<uint32_t>(std::max(file.m_Accel.GetCount(), 0)) : 0;
  if (n == 0) return result;
  if (!PrepareRideEngine(engine, n, SamplePeriodOfRate(file.m_SampleRate.IsValid(), file.m_SampleRate.Get()), result))
    return result;
  CRideQuantityWriter writer(engine);
  for (uint32_t i = 0; i < n; ++i) {
    // The simulation has no lateral axes; zeros give X and Y the same number of samples as Z.
    writer.Append(RIDEQ_ACC_X, 0.0);
    writer.Append(RIDEQ_ACC_Y, 0.0);
    // Speed and distance are stored at the index of the Z sample about to be appended, so both
    // calls must stay ahead of the Z append; after it, m_nCountZ would point one sample further.
    writer.SetAt(RIDEQ_SPEED, engine.m_nCountZ, BufferValueAt(file.m_Speed, i));
    writer.SetAt(RIDEQ_DISTANCE, engine.m_nCountZ, BufferValueAt(file.m_Distance, i));
    writer.Append(RIDEQ_ACC_Z, BufferValueAt(file.m_Accel, i));
    writer.Append(RIDEQ_AUX27, BufferValueAt(file.m_Force, i));
    if ((i & 0xFFFF) == 0 && host.stop.stop_requested()) return result;
  }
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  // Tells the caller that speed and distance came with the file.
  result.bSpeedAndDistance = true;
  result.bShowStatus = false;
  return result;
}

RIDELOADRESULT LoadTmlRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFile file;
  if (!file.Load(path, kTMLAllRecords)) return result;
  const uint32_t n = file.m_ZAcceleration.GetSampleCount();
  if (n == 0) return result;
  // The rate is passed as present without a check of the record; a value of 0 is still refused by
  // SamplePeriodOfRate.
  if (!PrepareRideEngine(engine, n, SamplePeriodOfRate(true, file.m_Parameters.m_bySampleRate), result)) return result;
  CRideQuantityWriter writer(engine);
  // Appends exactly n values whatever the record holds, which keeps the three axes equally long.
  // With mustMatch, a record of another length is replaced by zeros as a whole: for n = 5000, an X
  // record of 4990 samples gives 5000 zeros.
  const auto channel = [&](int quantity, const CTMLItemChart& record, bool mustMatch) {
    const bool take = record.IsValid() && (!mustMatch || record.GetSampleCount() == n);
    for (uint32_t i = 0; i < n; ++i) writer.Append(quantity, take ? record.GetValue(i) : 0.0);
  };
  // Z needs no length test, since n is its own sample count.
  channel(RIDEQ_ACC_Z, file.m_ZAcceleration, false);
  channel(RIDEQ_ACC_X, file.m_XAcceleration, true);
  channel(RIDEQ_ACC_Y, file.m_YAcceleration, true);
  if (host.stop.stop_requested()) return result;
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  return result;
}
