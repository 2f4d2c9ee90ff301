#pragma once
// Merging the recordings made together with an acceleration recording (the load device's
// channels and the sound level) onto the acceleration device's time grid, after the sync
// files have mapped their time bases: time_acc = factor × time_device + offset.
//
// Grid sample g of the engine lies at g × p seconds of the acceleration device's counter
// (p = 1 / its counter rate). A positive offset means the device started later: its data are
// preceded by filler; a negative one that it started earlier: its first samples are skipped.
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CRideEvaluator;

struct RIDESYNCMAPPING {
  double dFactor = 1.0;
  double dOffset = 0.0;  // s
};

// The load recording as the merge reads it.
struct RIDELOADRECORDING {
  uint32_t nSamples = 0;
  double dSampleRate = 0.0;          // samples per second
  std::vector<int> channels;         // enabled channels in channel order (0..11)
  double dSuspensionRatio = 1.0;
  std::function<double(uint32_t sample, int channel)> value;
};

// One sound level record that could be read.
struct RIDESOUNDRECORD {
  double dTime = 0.0;   // s, the meter's time
  double dLevel = 0.0;  // dB(A)
};

// Appends the load channels (quantity 31, held to int16) and their sum (quantity 27); sets the
// engine's load-channel count and, when the load period is not shorter than dt, the second
// sample period. Nothing for a recording without a positive rate or factor.
void MergeLoadRecording(CRideEvaluator& engine, const RIDELOADRECORDING& load, const RIDESYNCMAPPING& mapping,
                        double dCounterPeriod);

// Appends the sound level (quantity 25) on the grid of raw Z, holding each level until the
// next record's time.
void MergeSoundRecording(CRideEvaluator& engine, const std::vector<RIDESOUNDRECORD>& records,
                         const RIDESYNCMAPPING& mapping, double dCounterPeriod);

// Reads the sync files beside an acceleration recording and merges the load and sound
// recordings whose mapping is valid.
void MergeSynchronisedRecordings(CRideEvaluator& engine, const QString& measurementPath);
