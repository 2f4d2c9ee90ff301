#pragma once
// One temperature calibration run of the ride analyser, as its calibration worker performs it:
// start the device's calibration stream, line up with its frames, take the temperature of the
// first frame as the reference, collect frames into five one-degree bins until the fifth
// holds CFenwynTempBins::kBinCapacity of them, fit a slope per axis and stop the stream.
//
// The run reports through `report` (code, shown values); it never touches a window. The
// values go with every report, so the receiver holds them once it has the code.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>

#include "rideanalyser/CGKDevice.h"

// The codes of a run's reports (the dialog's WM_TEMP_CALIB_RESULT).
enum : int {
  CALIB_START_FAILED = 1,  // the start command was not sent
  CALIB_STOP_FAILED = 2,   // the stop command was not sent
  CALIB_NO_DATA = 3,       // nothing came after the start
  CALIB_NO_SYNC = 4,       // no frame end came
  CALIB_DONE = 5,          // factors found and the stream stopped
  CALIB_FIT_X = 6,         // no slope for X (6 + axis for Y and Z)
  CALIB_FIT_Y = 7,
  CALIB_FIT_Z = 8,
  CALIB_REFRESH = 9,       // new values to show
  CALIB_TOO_SHORT = 16,    // stopped before the fifth degree was complete
};

// What the dialog shows: the last refreshed frame, the reference temperature (none until the
// first frame; any temperature, below 0 °C too, is a reference) and the factors (none until
// the fit found them; any slope, -1 too, is a factor).
struct CALIBSHOWN {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t temperature = 0;
  std::optional<int> reference;
  std::array<std::optional<double>, 3> factors{};
};

// The port and the flags a run shares with its owner. Every command goes out under
// `commandLock`, so the owner's commands (Stop) and the run's never write at the same time.
// `running` is cleared by the owner to end the run and by the run when it completes.
struct FENWYNCALIBLINK {
  CGKDevice& device;
  std::mutex& commandLock;
  std::atomic<bool>& running;
};

using FenwynCalibReport = std::function<void(int code, const CALIBSHOWN& shown)>;

// Waiting for the stream after the start: this many looks at the queue, this far apart.
constexpr int kCalibSyncPolls = 50;
constexpr int kCalibSyncPollMs = 50;
// Lining up: at most this many bytes before a frame end, each awaited at most this long.
constexpr int kCalibSyncBytes = 10;
constexpr int64_t kCalibSyncByteWaitMs = 2000;
// The shown values are refreshed every this many frames.
constexpr int kCalibRefreshFrames = 100;

// Runs until the run completes or fails, `running` is cleared or `stop` is requested.
void RunFenwynCalibration(const FENWYNCALIBLINK& link, std::stop_token stop, const FenwynCalibReport& report);

// Sends the stop command under the link's command lock; true when it went out.
bool SendFenwynCalibStop(const FENWYNCALIBLINK& link);
