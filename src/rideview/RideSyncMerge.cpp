/*
 * Brings the load and sound recordings made beside an acceleration recording onto that recording's
 * time grid. MergeSynchronisedRecordings takes the counter period and the time mappings from the
 * sync files, loads a device's file when its mapping is valid and hands plain records to the two
 * merge functions, which append to the engine through a CRideQuantityWriter. Load samples are
 * appended one for one after filler or skipping, while sound levels are resampled to the grid of
 * raw Z. The engine must therefore already hold its sample period and raw Z count.
 */
#include "rideview/RideSyncMerge.h"

#include <cmath>

#include "evaluation/CRideEvaluator.h"
#include "rideview/RideQuantityWriter.h"
#include "tml/CSyncFileSet.h"
#include "tml/CTMLFileSound.h"
#include "tml/CTMLFileTAVContinousData.h"
#include "tml/TMLRecordFlags.h"

void MergeLoadRecording(CRideEvaluator& engine, const RIDELOADRECORDING& load, const RIDESYNCMAPPING& mapping,
                        double dCounterPeriod) {
  const double dt = engine.m_dSamplePeriod;
  // Seconds of acceleration time between two load samples: factor 1.0 at 50 samples per second
  // gives 0.02. A rate of 0 gives 0, which the next test refuses.
  const double period = load.dSampleRate > 0.0 ? mapping.dFactor / load.dSampleRate : 0.0;
  // Written as negated comparisons so that NaN is refused too. Nothing in the engine has been
  // changed up to here.
  if (!(period > 0.0) || !std::isfinite(period) || !(dt > 0.0) || !(dCounterPeriod > 0.0) || !load.value) return;
  const int channels = static_cast<int>(std::min<size_t>(load.channels.size(), kLoadValuesPerSample));
  engine.m_nLoadChannels = channels;
  if (period >= dt) engine.m_dSamplePeriod2 = period;
  CRideQuantityWriter writer(engine);
  // The offset in load samples; bounded, since filler beyond the arrays is dropped anyway.
  const double shift = std::floor(dt / period * std::fabs(mapping.dOffset / dCounterPeriod));
  const uint64_t limit = uint64_t{engine.m_nAllocated} + load.nSamples;
  // Compared as a double before the cast, because converting a double beyond the integer's range
  // is undefined. The limit itself is large enough to end either use of d.
  const uint64_t d = shift < static_cast<double>(limit) ? static_cast<uint64_t>(shift) : limit;
  uint64_t first = 0;
  if (mapping.dOffset >= 0.0) {
    for (uint64_t k = 0; k < d && k < engine.m_nAllocated; ++k) {
      writer.Append(RIDEQ_AUX27, 0.0);
      for (int c = 0; c < channels; ++c) writer.AppendLoad(0.0);
    }
  } else {
    // When d reaches the sample count, the loop below appends nothing.
    first = d;
  }
  for (uint64_t j = first; j < load.nSamples; ++j) {
    double sum = 0.0;
    for (int c = 0; c < channels; ++c) {
      const double v = load.value(static_cast<uint32_t>(j), load.channels[static_cast<size_t>(c)]) * load.dSuspensionRatio;
      writer.AppendLoad(v);
      sum += v;
    }
    // The sum is built from the scaled values as read, not from what AppendLoad stores.
    writer.Append(RIDEQ_AUX27, sum);
  }
}

void MergeSoundRecording(CRideEvaluator& engine, const std::vector<RIDESOUNDRECORD>& records,
                         const RIDESYNCMAPPING& mapping, double dCounterPeriod) {
  if (!(dCounterPeriod > 0.0)) return;
  CRideQuantityWriter writer(engine);
  const uint32_t grid = engine.m_nCountZ;
  uint32_t g = 0;
  double held = 0.0;
  if (mapping.dOffset >= 0.0) {
    // The meter started later: silence until its first record.
    const double zeros = std::floor(mapping.dOffset / dCounterPeriod);
    const uint32_t count = zeros < grid ? static_cast<uint32_t>(zeros) : grid;
    for (uint32_t k = 0; k < count; ++k) writer.Append(RIDEQ_SOUND, 0.0);
    g = count;
  } else if (!records.empty()) {
    // The meter was already running at grid start, so its first level fills the grid points before
    // the first mapped record.
    held = records.front().dLevel;
  }
  for (const RIDESOUNDRECORD& record : records) {
    const double t = record.dTime * mapping.dFactor + mapping.dOffset;
    // Strictly less, so a grid point exactly at t takes the new level. Records of 40 at 0 s and 50
    // at 1 s on a 0.5 s grid give 40, 40, 50 and then 50 to the end.
    while (g < grid && g * dCounterPeriod < t) {
      writer.Append(RIDEQ_SOUND, held);
      ++g;
    }
    held = record.dLevel;
  }
  for (; g < grid; ++g) writer.Append(RIDEQ_SOUND, held);
}

void MergeSynchronisedRecordings(CRideEvaluator& engine, const QString& measurementPath) {
  const CSyncFileSet sync(measurementPath);
  double counterPeriod = 1.0;
  std::uint16_t counterRate = 0;
  // A missing or zero counter rate leaves the period at 1 s, which also avoids a division by zero.
  const CTMLFileSync& own = sync.GetSyncFile(CSyncFileSet::Acceleration);
  if (own.m_CounterRate.IsValid() && own.m_CounterRate.GetRate(counterRate) && counterRate != 0) counterPeriod = 1.0 / counterRate;

  const SYNCTIMEMAPPING& loadMapping = sync.GetMapping(CSyncFileSet::Acceleration, CSyncFileSet::Load);
  if (loadMapping.bValid) {
    CTMLFileTAVContinousData file;
    if (file.Load(sync.GetTMLPath(CSyncFileSet::Load), kTMLAllRecords)) {
      RIDELOADRECORDING load;
      load.nSamples = file.m_Measurement.GetSampleCount();
      load.dSampleRate = file.m_Measurement.m_dRate;
      if (file.m_SensorData.IsValid()) {
        for (int c = 0; c < CTMLTAVItemSensorData::kChannels; ++c)
          if (file.m_SensorData.GetSensor(c).byActive != 0) load.channels.push_back(c);
      }
      load.dSuspensionRatio = file.m_Suspension.GetRatio();
      // Captures the file by reference, so the function must not be called after this block ends.
      load.value = [&file](uint32_t s, int c) { return file.m_Measurement.GetValue(s, static_cast<unsigned>(c)); };
      MergeLoadRecording(engine, load, {loadMapping.dFactor, loadMapping.dOffset}, counterPeriod);
    }
  }
  const SYNCTIMEMAPPING& soundMapping = sync.GetMapping(CSyncFileSet::Acceleration, CSyncFileSet::Sound);
  if (soundMapping.bValid) {
    CTMLFileSound file;
    if (file.Load(sync.GetTMLPath(CSyncFileSet::Sound), kTMLAllRecords)) {
      std::vector<RIDESOUNDRECORD> records;
      const uint32_t count = file.m_Measurement.GetSampleCount();
      records.reserve(count);
      for (uint32_t r = 0; r < count; ++r) {
        RIDESOUNDRECORD record;
        // An unreadable record is left out, so the level before it is held across the gap.
        if (file.m_Measurement.GetSample(r, record.dTime, record.dLevel)) records.push_back(record);
      }
      MergeSoundRecording(engine, records, {soundMapping.dFactor, soundMapping.dOffset}, counterPeriod);
    }
  }
}
