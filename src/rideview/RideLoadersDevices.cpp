// The loaders of the wear monitor's and the ride analyser's recordings.
#include <memory>
#include <new>

#include "evaluation/AlignAxesToGravity.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/Endian.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideQuantityWriter.h"
#include "tml/CTMLFileFenwyn.h"
#include "tml/CTMLFileOstrel.h"
#include "tml/TMLRecordFlags.h"

namespace {

// Travel index entries of "QV_VTIndices" needed to set the ride monitor's words.
constexpr int kOstrelVTIndexEntries = 13;

}  // namespace

// Needs the raw data and a usable sample rate; the rope load, weight, input, distance and travel
// index records are optional, and an absent one just leaves its part of the engine unfilled. The
// axes are written first, then these records one after the other, each with its own number of
// values, which need not equal n.
RIDELOADRESULT LoadOstrelRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFileOstrel file;
  if (!file.Load(path, kTMLAllRecords) || !file.m_RawData.IsValid()) return result;
  const int samples = file.m_RawData.GetSampleCount();
  if (samples <= 0) return result;
  // An input record whose entries have no size cannot be split into entries.
  if (file.m_StatusIO.IsValid() && file.m_StatusIO.m_nSampleSize <= 0) {
    result.strError = RideLoaderFileError(QStringLiteral("QV_StatusIO entries of size 0"));
    return result;
  }
  const auto n = static_cast<uint32_t>(samples);
  if (!PrepareRideEngine(engine, n, SamplePeriodOfRate(file.m_SampleRate.IsValid(), file.m_SampleRate.Get()), result))
    return result;
  CRideQuantityWriter writer(engine);

  // The acceleration record scales its counts by the file's version (39.2266 or 4 m/s²
  // over 65535 counts around 32767.5).
  const int axes[3] = {RIDEQ_ACC_X, RIDEQ_ACC_Y, RIDEQ_ACC_Z};
  for (uint32_t i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) writer.Append(axes[k], file.m_RawData.GetValue(i, k));
    // Asks for a stop once per 65536 samples to keep the loop cheap. The engine is then partly
    // filled, but bLoaded is still false, so it must not be evaluated.
    if ((i & 0xFFFF) == 0 && host.stop.stop_requested()) return result;
  }

  if (file.m_SingleRopeLoad.IsValid()) {
    // Here m_nCount is the number of load values stored per sample, while the number of ropes
    // decides how many the engine gets. Without a rope number record the channel count is 0 and no
    // loads are appended.
    const int recorded = file.m_SingleRopeLoad.m_nCount;
    const int ropeSamples = recorded > 0 ? file.m_SingleRopeLoad.GetSampleCount() : 0;
    const int channels = file.m_NumOfRopes.IsValid() ? std::min<int>(file.m_NumOfRopes.Get(), kLoadValuesPerSample) : 0;
    engine.m_nLoadChannels = channels;
    for (int j = 0; j < ropeSamples; ++j) {
      // Ropes beyond the stored values get 0, so that each sample appends exactly `channels`
      // values and the samples stay in step. With 6 channels and 4 stored values, k = 4 and k = 5
      // append 0.
      for (int k = 0; k < channels; ++k)
        writer.AppendLoad(k < recorded ? file.m_SingleRopeLoad.GetLoad(static_cast<uint32_t>(j), k) : 0);
    }
  }
  if (file.m_WeightData.IsValid()) {
    const uint8_t* data = file.m_WeightData.GetData();
    // Signed 16-bit little-endian values; the integer division drops an odd last byte, so 7 bytes
    // give 3 values. Without data the count is 0 and the pointer is not read.
    const uint32_t count = data ? file.m_WeightData.GetLength() / 2 : 0;
    for (uint32_t j = 0; j < count; ++j) writer.Append(RIDEQ_AUX27, endian::LoadI16LE(data + 2 * j));
  }
  if (file.m_StatusIO.IsValid()) {
    const int count = file.m_StatusIO.GetSampleCount();
    // The first byte of each entry is the input state.
    for (int j = 0; j < count; ++j) writer.AppendInputs(static_cast<int32_t>(file.m_StatusIO.GetSample(static_cast<uint32_t>(j)) & 0xFF));
  }
  if (file.m_DistanceData.IsValid()) {
    const uint8_t* data = file.m_DistanceData.GetData();
    const uint32_t count = data ? file.m_DistanceData.GetLength() / 4 : 0;
    const double factor = file.m_DistanceData.m_dFactor;
    // Unsigned 32-bit little-endian counts. The factor is applied before the division by 1000: a
    // count of 2500 with factor 1 gives 2.5.
    for (uint32_t j = 0; j < count; ++j) writer.Append(RIDEQ_AUX32, endian::LoadU32LE(data + 4 * j) * factor / 1000.0);
  }
  // A shorter record leaves vtIndices empty instead of half filled; entries after the thirteenth
  // are ignored.
  if (file.m_VTIndices.IsValid() && file.m_VTIndices.GetCount() >= kOstrelVTIndexEntries) {
    std::array<uint16_t, kOstrelVTIndexEntries> indices{};
    for (int k = 0; k < kOstrelVTIndexEntries; ++k) indices[static_cast<size_t>(k)] = static_cast<uint16_t>(file.m_VTIndices.GetAt(k));
    result.vtIndices = indices;
  }
  // Set at the very end, so that an early return above reports the recording as not loaded.
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  return result;
}

// Collects the three axes in buffers before anything reaches the engine, because the alignment to
// gravity works on whole axes and has to be finished before the samples are appended.
RIDELOADRESULT LoadFenwynRecording(CRideEvaluator& engine, const QString& path, const RIDELOADHOST& host) {
  RIDELOADRESULT result;
  CTMLFileFenwyn file;
  if (!file.Load(path, kTMLAllRecords)) return result;
  const int samples = file.m_RawData.GetSampleCount();
  if (samples <= 0) return result;
  // A missing rate record becomes -1, which SamplePeriodOfRate refuses like a stored rate of 0 or
  // below. Past PrepareRideEngine the rate is therefore positive, as the alignment below receives
  // it.
  const int rate = file.m_SampleRate.IsValid() ? file.m_SampleRate.Get() : -1;
  const auto n = static_cast<uint32_t>(samples);
  if (!PrepareRideEngine(engine, n, SamplePeriodOfRate(true, rate), result)) return result;

  // The non-throwing form gives null when memory is short, so the load ends as a silent stop
  // instead of an exception. The pointers free the buffers on each return path.
  std::unique_ptr<double[]> x(new (std::nothrow) double[n]);
  std::unique_ptr<double[]> y(new (std::nothrow) double[n]);
  std::unique_ptr<double[]> z(new (std::nothrow) double[n]);
  if (!x || !y || !z) return result;
  for (uint32_t i = 0; i < n; ++i) {
    x[i] = file.m_RawData.GetValue(i, 0);
    y[i] = file.m_RawData.GetValue(i, 1);
    z[i] = file.m_RawData.GetValue(i, 2);
  }
  if (host.stop.stop_requested()) return result;
  // A recording too short to measure gravity over is taken as it is.
  AlignAxesToGravity(samples, rate, x.get(), y.get(), z.get());
  CRideQuantityWriter writer(engine);
  for (uint32_t i = 0; i < n; ++i) {
    writer.Append(RIDEQ_ACC_X, x[i]);
    writer.Append(RIDEQ_ACC_Y, y[i]);
    writer.Append(RIDEQ_ACC_Z, z[i]);
  }
  // Sound values of 0 mark samples without a level; they are skipped, not held.
  const int sounds = file.m_SndData.IsValid() ? std::min(samples, file.m_SndData.GetCount()) : 0;
  for (int i = 0; i < sounds; ++i) {
    // From levels 50, 0 and 52 two values are appended, so the position of a sound value in its
    // channel need not be its sample index i.
    const float level = file.m_SndData.GetAt(i);
    if (level != 0.0f) writer.Append(RIDEQ_SOUND, level);
  }
  result.bLoaded = true;
  result.dInclination = host.dInclination;
  return result;
}
