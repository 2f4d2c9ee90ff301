/*
 * Performs a calibration run on the calling thread: it starts the stream, waits for a frame end,
 * then feeds port reads through the frame cutter into the temperature bins until the last bin is
 * full. The slopes fitted from the bins become the factors, and the stop command follows. Waiting
 * and reading check the shared run flag and the stop token, so either one ends the run early.
 */
#include "rideanalyser/FenwynCalibRun.h"

#include <algorithm>

#include "platform/CClock.h"
#include "rideanalyser/FenwynCalibStream.h"
#include "rideanalyser/FenwynCalibFrames.h"
#include "rideanalyser/FenwynTempBins.h"

namespace {
constexpr uint8_t kCalibSyncEnd = 0x03;
// Waits on the queue in slices this long, so that a cleared run flag is seen soon.
constexpr int64_t kCalibWaitSliceMs = 50;

enum class CALIBSYNC { Synced, NoData, NoFrameEnd, Ended };

bool CalibGoesOn(const FENWYNCALIBLINK& link, const std::stop_token& stop) {
  return link.running.load() && !stop.stop_requested();
}

// Waits up to `ms` of program time for a queued byte; false on time-out or when the run ends.
bool AwaitCalibByte(const FENWYNCALIBLINK& link, const std::stop_token& stop, int64_t ms, bool& ended) {
  // One deadline covers all slices, so 2000 ms is spent in waits of at most 50 ms. The queue is
  // looked at before the clock, so a byte that came during the last slice still counts.
  const int64_t until = CClock::Get().TickMs() + ms;
  for (;;) {
    if (!CalibGoesOn(link, stop)) {
      ended = true;
      return false;
    }
    if (link.device.QueuedInput() > 0) return true;
    const int64_t left = until - CClock::Get().TickMs();
    if (left <= 0) return false;
    link.device.WaitForInput(std::min(left, kCalibWaitSliceMs));
  }
}

// Finds the stream's first byte within about 2.5 s (50 polls of 50 ms), then consumes up to ten
// bytes until 0x03. A data byte may also be 0x03; the frame cutter then drops bytes until it is in
// step.
CALIBSYNC SyncCalibStream(const FENWYNCALIBLINK& link, const std::stop_token& stop) {
  bool ended = false;
  bool any = false;
  for (int poll = 0; poll < kCalibSyncPolls && !any; ++poll) {
    any = AwaitCalibByte(link, stop, kCalibSyncPollMs, ended);
    if (ended) return CALIBSYNC::Ended;
  }
  if (!any) return CALIBSYNC::NoData;
  for (int count = 0; count < kCalibSyncBytes; ++count) {
    if (!AwaitCalibByte(link, stop, kCalibSyncByteWaitMs, ended)) return ended ? CALIBSYNC::Ended : CALIBSYNC::NoFrameEnd;
    uint8_t byte = 0;
    if (link.device.Read(&byte, 1) == 1 && byte == kCalibSyncEnd) return CALIBSYNC::Synced;
  }
  return CALIBSYNC::NoFrameEnd;
}
}  // namespace

bool SendFenwynCalibStop(const FENWYNCALIBLINK& link) {
  std::lock_guard lock(link.commandLock);
  return link.device.IsOpen() && StopFenwynCalibStream(link.device);
}

void RunFenwynCalibration(const FENWYNCALIBLINK& link, std::stop_token stop, const FenwynCalibReport& report) {
  CALIBSHOWN shown;
  CFenwynTempBins bins;
  {
    // The lock covers only the start command. Holding it longer would block the owner's stop
    // command, and the run's own stop at the end locks the same mutex again.
    std::lock_guard lock(link.commandLock);
    if (!link.device.IsOpen() || !StartFenwynCalibStream(link.device)) {
      report(CALIB_START_FAILED, shown);
      return;
    }
  }
  switch (SyncCalibStream(link, stop)) {
    case CALIBSYNC::NoData: report(CALIB_NO_DATA, shown); return;
    case CALIBSYNC::NoFrameEnd: report(CALIB_NO_SYNC, shown); return;
    // An ended run skips the frame loop, whose condition is already false, and is reported as
    // CALIB_TOO_SHORT below.
    case CALIBSYNC::Ended:
    case CALIBSYNC::Synced: break;
  }

  // Frames are read without pauses while they come; an empty queue is awaited in slices.
  CFenwynCalibFrames frames;
  int validFrames = 0;
  uint8_t buffer[256];
  while (CalibGoesOn(link, stop) && !bins.IsComplete()) {
    CALIBFRAME frame;
    if (!frames.Next(frame)) {
      const int n = link.device.Read(buffer, static_cast<int>(sizeof buffer));
      if (n > 0)
        frames.Append(buffer, static_cast<size_t>(n));
      else
        link.device.WaitForInput(kCalibWaitSliceMs);
      continue;
    }
    if (!shown.reference)
      shown.reference = frame.temperature;  // the first frame only sets the reference
    else
      bins.Add(frame, *shown.reference);
    // The reference frame and frames the bins turned away count too, so the display keeps moving
    // while nothing is collected.
    if (++validFrames >= kCalibRefreshFrames) {
      validFrames = 0;
      shown.x = frame.x;
      shown.y = frame.y;
      shown.z = frame.z;
      shown.temperature = frame.temperature;
      report(CALIB_REFRESH, shown);
    }
  }
  // Completeness decides here, not the run flag: a stop that arrives after the last bin filled
  // still gets its fit.
  if (!bins.IsComplete()) {
    report(CALIB_TOO_SHORT, shown);
    return;
  }
  for (int axis = CFenwynTempBins::AXIS_X; axis <= CFenwynTempBins::AXIS_Z; ++axis) {
    const std::optional<double> slope = bins.Slope(static_cast<CFenwynTempBins::AXIS>(axis));
    if (!slope) {
      // Axis 0, 1 or 2 gives code 6, 7 or 8.
      report(CALIB_FIT_X + axis, shown);
      return;
    }
    shown.factors[static_cast<size_t>(axis)] = *slope;
  }
  report(CALIB_REFRESH, shown);
  link.running.store(false);
  report(SendFenwynCalibStop(link) ? CALIB_DONE : CALIB_STOP_FAILED, shown);
}
