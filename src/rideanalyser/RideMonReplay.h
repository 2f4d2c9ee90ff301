#pragma once
// The ride monitor's on-device algorithms replayed over a loaded recording, sample by sample,
// in place of the engine's travel detection (installed with SetDeviceAlgorithmSimulation).
// The run asks for its settings, feeds every sample of the evaluated range to the unit,
// reports the unit's events and a summary as texts, and writes the unit's X, Y and jerk of
// the last finished travel back into the engine's arrays. The k-th confirmed run on an engine
// stops right after the k-th travel the unit finishes.
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>

#include "evaluation/CRideEvaluator.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/VtSettings.h"

// Asks for the run's settings (the settings dialog), starting from `settings`; true with the
// confirmed values, false when the user cancelled. `iniPath` is the project's qv.ini.
using RIDEMONREPLAYPROMPT = std::function<bool(VTSETTINGS& settings, const QString& iniPath,
                                               const CRideEvaluator& engine)>;
// Shows one event or the summary; the run waits until it returns.
using RIDEMONREPLAYNOTICE = std::function<void(const QString& text, const CRideEvaluator& engine)>;

// Without a prompt a run ends at once, as if cancelled; without a notice texts are dropped.
void SetRideMonReplayPrompt(RIDEMONREPLAYPROMPT prompt);
void SetRideMonReplayNotice(RIDEMONREPLAYNOTICE notice);

// The engine's device-algorithm simulation (DEVICESIMULATIONPROC). Returns 0. The run takes
// the recording's own sample rate: a recording the unit cannot run at (above
// kVtMaxSampleRate), or settings confirmed with another rate, are refused with a notice that
// names both rates, before the unit starts and with nothing written.
int SimulateDeviceAlgorithms(CRideEvaluator& engine, const TRAVELINPUT& input, const TRAVELDETECTPARAMS& params);

// The whole samples per second of a recording with `samplePeriod` seconds between samples;
// nothing for a period that gives none.
std::optional<int> RideMonReplayRecordingRate(double samplePeriod);

// Seconds of signal the unit keeps: trunc(min(samples / rate, maxTravelTime)), or
// trunc(65535 / rate) when rate × that minimum exceeds 65535 samples.
std::uint16_t RideMonReplaySpan(int rate, std::int64_t samples, float maxTravelTime);

// An acceleration in m/s² as the unit's input counts (65535 per 39.2266 m/s²), truncated and
// held within 16 bits.
std::int16_t RideMonReplayCounts(double ms2);

// The detector limits of the settings: ten times each threshold in single precision, or the
// fallback (jerk ±2.4, acceleration ±1.9, levelling jerk ±0.24, speed 0.05) for a setting of
// exactly 0.
RIDEMONDETECTLIMITS RideMonReplayLimits(const VTSETTINGS& settings);

// What a sample's event word asks of the run, in the order of the checks: boxes of the
// events, the travel end (true: the run ends here, the later checks of the sample are not
// made) and, after every other check, the load figures. True when the run ends.
struct RIDEMONREPLAYACTIONS {
  std::function<void(const QString&)> box;
  std::function<bool()> travelEnd;
  std::function<void()> loadKpi;
};
bool RideMonReplayDispatch(std::uint64_t word, std::int64_t sample, int rate, const RIDEMONREPLAYACTIONS& actions);

// Figures of the last run, for the summary and for tests.
struct RIDEMONREPLAYFIGURES {
  int travels = 0;
  double weight = 0.0;
  std::uint16_t length = 0;
  bool levelled = false;
  int reference = 0;
  int doorCycles = 0;
  float doorTime = 0.0f;
  float maxSpeed = 0.0f, v95Speed = 0.0f;
  std::int64_t samples = 0;  // samples processed
  bool stopped = false;      // the run ended on the engine's stop request
};
const RIDEMONREPLAYFIGURES& RideMonLastReplay();
