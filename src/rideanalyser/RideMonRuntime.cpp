/*
 * Holds the single run state of the ride monitor and builds it from a configuration. RideMonInit
 * first frees the previous run, then checks the configuration, converts times and limits into
 * sample counts and raw units, and allocates the ring buffers last, as their sizes depend on the
 * derived values. Other code reaches the state through RideMonRun, and the helpers here write
 * straight into it without locking. RideMonFree returns it to its initial value, and
 * RideMonSetDetectorLimits and RideMonSetFloorTable change parts of it after initialisation.
 */
#include "rideanalyser/RideMonRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "rideanalyser/RideMonEval.h"

namespace {

RIDEMONRUNSTATE g_rideMonRun{};

constexpr double kRideMonGravityScale = 19.613;  // m/s² of half the raw range

// Adds in 64 bits and stops at the largest 32-bit value, so the total saturates instead of turning
// negative.
void RideMonCountBytes(std::uint64_t bytes) {
  const std::int64_t sum = static_cast<std::int64_t>(g_rideMonRun.bytesAllocated) + static_cast<std::int64_t>(bytes);
  g_rideMonRun.bytesAllocated =
      static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

// Memory comes zeroed from calloc and belongs to the run state until RideMonFree releases it. Only
// successful blocks are counted. Callers take nullptr as failure, so a count of 0 should not be
// passed: calloc may answer that with nullptr.
template <class T>
T* RideMonAllocRun(std::uint64_t count) {
  T* block = static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
  if (block != nullptr) RideMonCountBytes(count * sizeof(T));
  return block;
}

// Input index from a 1-based port: 0 and 255 mean none.
std::uint8_t RideMonPortToInput(std::uint8_t port) {
  return (port == 0 || port == RIDEMON_NO_INPUT) ? RIDEMON_NO_INPUT : static_cast<std::uint8_t>(port - 1);
}

// Accepts a matrix whose rows and columns each sum to exactly 1 or -1, as one that swaps or flips
// axes does: a row 0, -1, 0 passes. The comparison has no tolerance, so a rotation by a few
// degrees is refused, and so is NaN.
bool RideMonOrientationValid(const std::array<std::array<float, 3>, 3>& m) {
  for (int i = 0; i < 3; ++i) {
    const float row = m[i][0] + m[i][1] + m[i][2];
    const float col = m[0][i] + m[1][i] + m[2][i];
    if (std::fabs(row) != 1.0f || std::fabs(col) != 1.0f) return false;
  }
  return true;
}

// Each monitor gets one mask bit, so monitor 3 has mask 8. The codes stand in the same order as
// the values in RideMonFeedTrends: three for the start, then three for the stop.
void RideMonBuildTrends() {
  constexpr std::uint8_t kCodes[RIDEMON_TRENDS] = {169, 170, 171, 181, 182, 183};
  for (int k = 0; k < RIDEMON_TRENDS; ++k) {
    g_rideMonRun.trends[k] = RIDEMONTREND{std::uint64_t{1} << k, 255, kCodes[k], false, 0.0, 0.0, 0};
  }
}

void RideMonResetHealth(RIDEMONHEALTH* records, int count) {
  for (int k = 0; k < count; ++k) records[k] = RIDEMONHEALTH{0, 0, -1, 0.0};
}

// Needs the sample rate in the run state, as the door times become sample counts here. All door
// records are reset first, then filled from their descriptions.
void RideMonBuildDoors(const RIDEMONCONFIG& config) {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  for (RIDEMONDOOR& d : s.doors) {
    d = RIDEMONDOOR{};
    d.closedInput = d.openInput = d.panelChannel = RIDEMON_NO_INPUT;
    d.closedLevel = d.openLevel = 1;
    d.forceScale = 1.0f;
  }
  RideMonClearDoorStatistics();
  s.noOfDoors = std::min<std::uint8_t>(config.noOfDoors, RIDEMON_DOORS);
  for (int k = 0; k < RIDEMON_DOORS; ++k) {
    const RIDEMONDOORDESC& in = config.doors[static_cast<std::size_t>(k)];
    RIDEMONDOOR& d = s.doors[k];
    // The scale is a divisor in toCount below, so 0 and non-finite values are replaced by 1.
    d.forceScale = (in.forceScale == 0.0f || !std::isfinite(in.forceScale)) ? 1.0f : in.forceScale;
    d.closedInput = RideMonPortToInput(in.closedPort);
    d.closedLevel = in.closedPolarity ? 1 : 0;
    d.openInput = RideMonPortToInput(in.openPort);
    d.openLevel = in.openPolarity ? 1 : 0;
    d.panelChannel = RideMonPortToInput(in.panelChannel);
    // Only doors in use may announce a closed or open signal; a port configured for a door beyond
    // noOfDoors does not count.
    if (k < s.noOfDoors) {
      s.anyClosedSignal = s.anyClosedSignal || d.closedInput != RIDEMON_NO_INPUT;
      s.anyOpenSignal = s.anyOpenSignal || d.openInput != RIDEMON_NO_INPUT;
    }
    // Turns a force into raw counts by dividing by the scale and cutting the fraction: 151 at
    // scale 2 gives 75. Large results saturate at the 16-bit limits, while an infinite or NaN
    // result gives 0.
    const auto toCount = [&](float value) {
      const double c = std::trunc(static_cast<double>(value) / d.forceScale);
      return static_cast<std::int16_t>(std::isfinite(c) ? std::clamp(c, -32768.0, 32767.0) : 0.0);
    };
    d.forceThreshold = in.forceThreshold;
    d.forceThresholdCount = toCount(in.forceThreshold);
    for (int f = 0; f < RIDEMON_FLOORS; ++f) {
      d.openingForceLimits[f] = toCount(in.openingForceLimits[static_cast<std::size_t>(f)]);
      d.closingForceLimits[f] = toCount(in.closingForceLimits[static_cast<std::size_t>(f)]);
    }
    d.copiedByte = in.copiedByte;
    d.openingTime = in.openingTime;
    d.closingTime = in.closingTime;
    // The limit keeps the product below 65535 so that it fits 16 bits. At 100 Hz a time of 655.35
    // s or more gives 0 samples, not the maximum.
    d.openingSamples = static_cast<std::uint16_t>(RideMonSecondsToSamples(s.sampleRate, in.openingTime, 65535.0 / s.sampleRate));
    d.closingSamples = static_cast<std::uint16_t>(RideMonSecondsToSamples(s.sampleRate, in.closingTime, 65535.0 / s.sampleRate));
    // RideMonInit passes the longer of these two maxima to the detector's look-back, so a slow
    // door extends it.
    s.maxOpeningSamples = std::max(s.maxOpeningSamples, d.openingSamples);
    s.maxClosingSamples = std::max(s.maxClosingSamples, d.closingSamples);
    s.maxOpeningTime = std::max(s.maxOpeningTime, d.openingTime);
    s.maxClosingTime = std::max(s.maxClosingTime, d.closingTime);
  }
}

// Starts each configured input in its inactive state, the opposite of its active level: a door
// contact active at 1 starts at 0. Doors and the reference and level inputs must be set before
// this. If two signals share an input, the later assignment wins, with the level input last.
void RideMonBuildDebounce() {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  for (int i = 0; i < RIDEMON_INPUTS; ++i) s.debounce[i] = RIDEMONDEBOUNCE{1, 0, 0, 0};
  for (int k = 0; k < RIDEMON_DOORS; ++k) {
    const RIDEMONDOOR& d = s.doors[k];
    if (d.closedInput < RIDEMON_INPUTS) s.debounce[d.closedInput].state = d.closedLevel == 0 ? 1 : 0;
    if (d.openInput < RIDEMON_INPUTS) s.debounce[d.openInput].state = d.openLevel == 0 ? 1 : 0;
  }
  if (s.referenceInput < RIDEMON_INPUTS) s.debounce[s.referenceInput].state = s.referencePolarity ? 0 : 1;
  if (s.levelInput < RIDEMON_INPUTS) s.debounce[s.levelInput].state = s.levelPolarity ? 0 : 1;
}

// Describes how one sample of a channel is stored. The bits cover the whole sample, so 128 means
// 16 bytes in the ring.
struct RIDEMONCHANNELSHAPE {
  std::uint8_t bits;
  double fullScale;
  std::uint32_t maxRaw;
};

// The tests run in order and the acceleration channels are caught first; an id that matches none
// of them gets an unsigned 16-bit shape.
RIDEMONCHANNELSHAPE RideMonChannelShape(int id) {
  if (id <= RIDEMON_CH_Z) return {16, RIDEMON_ACCEL_FULL_SCALE, RIDEMON_Z_MAX_RAW};
  if (id == RIDEMON_CH_DIGITAL || id == RIDEMON_CH_APS) return {32, 4294967295.0, 0xFFFFFFFFu};
  if (id == RIDEMON_CH_STATUS) return {8, 255.0, 0xFF};
  if ((id >= RIDEMON_CH_PANEL_FIRST && id < RIDEMON_CH_APS) || id == RIDEMON_CH_DRIVE) {
    return {128, 4294967295.0, 0xFFFFFFFFu};  // four floats per sample
  }
  return {16, 65535.0, 0xFFFF};
}

// Uses the ring length, the sample rate and the derived window lengths, so these must be set
// first. On failure it returns at once and leaves the blocks already obtained in the run state,
// where the caller's RideMonFree finds them.
bool RideMonAllocateChannels() {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  for (int id = 0; id < RIDEMON_CHANNELS; ++id) {
    const RIDEMONCHANNELSHAPE shape = RideMonChannelShape(id);
    for (RIDEMONCHANNEL* ch : {&s.channels[id], &s.linear[id]}) {
      *ch = RIDEMONCHANNEL{1, 1, nullptr, shape.bits, shape.fullScale, shape.maxRaw, 0, s.ringLength};
      ch->data = RideMonAllocRun<std::uint8_t>(std::uint64_t{s.ringLength} * (shape.bits / 8));
      if (ch->data == nullptr) return false;
    }
  }
  for (float*& b : s.relevelBuffers) {
    b = RideMonAllocRun<float>(std::uint64_t{5} * s.sampleRate);
    if (b == nullptr) return false;
  }
  // These five blocks are requested without a check in between; the return expression tests them
  // together.
  s.doorStateNow = RideMonAllocRun<std::int32_t>(s.ringLength);
  s.doorStatePrev = RideMonAllocRun<std::int32_t>(s.ringLength);
  RIDEMONDETECTOR& d = s.detector;
  d.averageWindow = RideMonAllocRun<std::int16_t>(s.params.averageLength);
  d.averageRing = RideMonAllocRun<std::int32_t>(s.params.slopeWindow);
  d.slopeRing = RideMonAllocRun<std::int16_t>(s.ringLength);
  return s.doorStateNow && s.doorStatePrev && d.averageWindow && d.averageRing && d.slopeRing;
}

// Clamping comes before the cast, because converting a double outside the 16-bit range is
// undefined.
std::int16_t RideMonClampInt16(double v) {
  return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

}  // namespace

RIDEMONRUNSTATE& RideMonRun() { return g_rideMonRun; }

// Resets the time statistics alone; the weekday hours lie outside this record and RideMonInit sets
// them itself.
void RideMonClearTimeStatistics() {
  RIDEMONTIMESTATS& t = g_rideMonRun.timeStats;
  for (RIDEMONHOURSTAT& h : t.hours) {
    h.valid = 0;
    h.mean = h.longest = -1.0f;
    for (auto& week : h.weeks) week[0] = week[1] = -1.0f;
  }
  t.started = false;
  t.weekday = t.hour = 0;
  t.lastTime = 0;
  t.sum = t.longest = 0.0;
  t.count = 0;
  t.busy = false;
  t.emptyCounting = true;
  t.travels = t.emptyTravels = t.countStart = 0;
  t.lastRatio = 0.0f;
}

// Cuts fractions, so 0.255 s at 100 Hz gives 25 samples. Times that are not finite, not positive,
// or at or above the limit give 0 and are not clamped. A caller may pass infinity as the limit;
// the 32-bit check then remains the bound.
std::uint32_t RideMonSecondsToSamples(std::uint16_t rate, float seconds, double limitSeconds) {
  if (!std::isfinite(seconds) || seconds <= 0.0f || seconds >= limitSeconds) return 0;
  const double samples = std::trunc(static_cast<double>(rate) * seconds);
  if (samples >= 4294967296.0) return 0;
  return static_cast<std::uint32_t>(samples);
}

// Measures forward from a to b and takes a smaller b as a counter that has wrapped. The order of
// the arguments matters: swapping them turns a short distance into one close to the full counter
// range. Expects a below RIDEMON_APS_WRAP.
std::uint32_t RideMonApsDifference(std::uint32_t a, std::uint32_t b) {
  return b >= a ? b - a : (RIDEMON_APS_WRAP - 1) - a + b;
}

// Computes everything from its arguments and touches no run state, so RideMonSetDetectorLimits can
// call it and keep only some of the results.
RIDEMONDETECTPARAMS RideMonDeriveDetectParams(std::uint16_t rate, const RIDEMONDETECTLIMITS& limits,
                                              float levelTime, float emergencyStopJerk,
                                              std::uint16_t maxDoorSamples) {
  RIDEMONDETECTPARAMS p{};
  const double r = rate;
  const double f = RIDEMON_Z_MAX_RAW;
  // Finds the smallest power of two that is at least half the rate: 64 at 100 Hz, and 128 at 256
  // Hz.
  std::uint32_t n = 1;
  while (2 * n < rate) n *= 2;
  p.averageLength = static_cast<std::uint16_t>(n);
  // The slope window is the rate divided by 2.5, made even and at least 2, so that half of it is a
  // whole number: 40 at 100 Hz, and 26 at 63 Hz. With an average length of 64, the delay at 100 Hz
  // is 32 + 20 = 52 samples.
  std::uint32_t m = static_cast<std::uint32_t>(r / 2.5);
  if (m % 2 == 1) m += 1;
  p.slopeWindow = static_cast<std::uint16_t>(std::max<std::uint32_t>(m, 2));
  p.delay = static_cast<std::uint16_t>(p.averageLength / 2 + p.slopeWindow / 2);
  const std::int64_t mm = p.slopeWindow;
  // This is the denominator of a least-squares slope over m equally spaced samples, m²(m² - 1)/12.
  // For m = 40 it is 213200. The 64-bit type holds the fourth power of long windows.
  p.slopeScale = (mm - 1) * (mm + 1) * mm * mm / 12;
  // The same 8192 is written into the slope conversions below, so both must change together.
  p.slopeDivisor = 8192;
  // Looks back at least 20 s, which is 2000 samples at 100 Hz, or longer when a door needs more.
  p.doorLookBack = std::max<std::uint32_t>(std::uint32_t{rate} * 20, maxDoorSamples);
  p.levellingWindow = RideMonSecondsToSamples(rate, levelTime, 65535.0);
  const double k = static_cast<double>(p.slopeScale);
  // Converts a limit into the detector's scaled integer slope: divided by the rate to get the
  // change per sample, multiplied by the slope scale and brought to raw units. Results beyond 16
  // bits saturate.
  const auto slope = [&](double value) { return RideMonClampInt16(value * k / 10.0 / r * f / 8192.0 / kRideMonGravityScale); };
  const auto accel = [&](double value) { return RideMonClampInt16(value * f / 10.0 / kRideMonGravityScale); };
  p.jerkUp = slope(limits.jerkUp);
  p.jerkDown = slope(limits.jerkDown);
  p.creepUp = slope(limits.creepUp);
  p.creepDown = slope(limits.creepDown);
  // The standstill band is fixed at 0.5 either way and does not follow the configured limits.
  p.standstillUp = slope(0.5);
  p.standstillDown = slope(-0.5);
  p.accelUp = accel(limits.accelUp);
  p.accelDown = accel(limits.accelDown);
  // Speed times rate is what acceleration samples add up to when that speed is reached, so this
  // limit is in summed raw units. It is clamped before the cast to 32 bits.
  p.speedLimit = static_cast<std::int32_t>(
      std::clamp(std::trunc(limits.speed * r * f / kRideMonGravityScale), -2147483648.0, 2147483647.0));
  // Unlike the limits above, this jerk is not divided by 10: a value of 1 here gives the same
  // slope as a jerk limit of 10.
  p.emergencyStopSlope = RideMonClampInt16(static_cast<double>(emergencyStopJerk) * k / r * f / 8192.0 / kRideMonGravityScale);
  return p;
}

// Replaces only the limits that come from the argument. Window lengths, look-back and emergency
// stop slope keep their values, so the buffers still fit and the 0 passed for the door samples has
// no effect. Before a successful rate setup it does nothing.
void RideMonSetDetectorLimits(const RIDEMONDETECTLIMITS& limits) {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  if (s.sampleRate == 0) return;
  const RIDEMONDETECTPARAMS p = RideMonDeriveDetectParams(s.sampleRate, limits, s.levelWindowSeconds,
                                                          s.emergencyStopJerk, 0);
  s.params.jerkUp = p.jerkUp;
  s.params.jerkDown = p.jerkDown;
  s.params.creepUp = p.creepUp;
  s.params.creepDown = p.creepDown;
  s.params.accelUp = p.accelUp;
  s.params.accelDown = p.accelDown;
  s.params.speedLimit = p.speedLimit;
}

// Clears counters, times and force sums only; inputs, levels and thresholds of the doors stay as
// configured.
void RideMonClearDoorStatistics() {
  for (RIDEMONDOOR& d : g_rideMonRun.doors) {
    d.openingStateCounter = d.closingStateCounter = 0;
    d.closeCounter = d.closingReversals = d.openingReversals = 0;
    d.cycleTime = d.lastOpeningTime = d.lastClosingTime = 0.0f;
    d.openingForceSum = d.cycleForceSum = d.openingForcePeak = d.closingForcePeak = 0.0f;
  }
}

// Stores the positions from index 1 on and repeats entry 13 in entry 14. When it returns false,
// nothing has changed. On success the car's floor is unknown again, so the floor tracking starts
// over.
bool RideMonSetFloorTable(const std::array<float, RIDEMON_FLOORS>& positions, int floor) {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  if (floor > 12 || s.floors == nullptr) return false;
  for (int k = 0; k < RIDEMON_FLOORS; ++k) s.floors->positions[k + 1] = std::fabs(positions[static_cast<std::size_t>(k)]);
  s.floors->positions[14] = s.floors->positions[13];
  // The height runs from entry 1 to entry 13 in whole counts, then becomes metres: 60000 counts of
  // 0.5 mm give 30 m. It uses apsIncInMm, which has to be set before.
  const auto first = static_cast<std::uint32_t>(s.floors->positions[1]);
  const auto last = static_cast<std::uint32_t>(s.floors->positions[13]);
  s.floors->travelHeight = static_cast<float>(RideMonApsDifference(first, last) * static_cast<double>(s.apsIncInMm) / 1000.0);
  s.currentFloor = -1;
  s.floorDistance = -9999.0f;
  s.offFloorLoadMax = RIDEMON_NO_LOAD;
  s.offFloorLoadMin = -RIDEMON_NO_LOAD;
  s.returnCounter = 0;
  return true;
}

// Also works on a partly built state, as free accepts null pointers. Resetting the state
// afterwards clears the pointers and the byte count, so a second call frees nothing twice.
// Pointers into the rings taken earlier are invalid from here on.
void RideMonFree() {
  RIDEMONRUNSTATE& s = g_rideMonRun;
  for (int id = 0; id < RIDEMON_CHANNELS; ++id) {
    std::free(s.channels[id].data);
    std::free(s.linear[id].data);
  }
  for (float* b : s.relevelBuffers) std::free(b);
  std::free(s.doorStateNow);
  std::free(s.doorStatePrev);
  std::free(s.floors);
  std::free(s.detector.averageWindow);
  std::free(s.detector.averageRing);
  std::free(s.detector.slopeRing);
  s = RIDEMONRUNSTATE{};
  RideMonEvalFree();
}

// Any earlier run is gone even when this fails. The two configuration checks return before
// anything is allocated; later failures release what was built.
bool RideMonInit(const RIDEMONCONFIG& config) {
  RideMonFree();
  RIDEMONRUNSTATE& s = g_rideMonRun;
  RideMonBuildTrends();
  if (!RideMonOrientationValid(config.orientation)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s.orientation[i][j] = config.orientation[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  // Ring indices are 16 bits wide, so rate times seconds may not exceed 65535: at 100 Hz, 655 s
  // fits and 656 s is refused. The product is formed in 32 bits so that the check sees the true
  // value.
  const std::uint16_t seconds = std::max(config.bufferSeconds, RIDEMON_MIN_BUFFER_SECONDS);
  const std::uint32_t ring = std::uint32_t{config.sampleRate} * seconds;
  if (config.sampleRate == 0 || ring > 0xFFFF) {
    RideMonStatus = RIDEMON_BAD_ARGUMENT;
    return false;
  }
  RideMonResetHealth(s.inputHealth, RIDEMON_INPUTS);
  RideMonResetHealth(s.ropeHealth, RIDEMON_ROPES);
  RideMonResetHealth(s.accelHealth, 3);
  RideMonResetHealth(s.panelHealth, 4);
  RideMonResetHealth(&s.driveHealth, 1);

  // Constants of the run and the rate.
  s.emptyCarLimit = 20;
  s.loadChangeLimit = 75;
  s.statsRestartTravels = 900;
  s.statsRestartDays = 30;
  s.standstillScoreOn = false;
  s.kpiInterval = 100;
  s.sampleRate = config.sampleRate;
  s.rateThird = static_cast<std::uint16_t>(config.sampleRate / 3);
  s.bufferSeconds = seconds;
  s.ringLength = static_cast<std::uint16_t>(ring);
  const std::uint16_t r = s.sampleRate;
  s.levelWindowSeconds = config.maxLevelTime;
  s.debounceFrame = config.debounceFrame;
  s.doorOpeningLimitSamples = RideMonSecondsToSamples(r, config.doorMovementTime, 65535.0);
  s.doorClosingLimitSamples = s.doorOpeningLimitSamples;
  s.doorOpenOffFloorSamples = RideMonSecondsToSamples(r, config.doorOpenOffFloorTime, 65535.0);
  s.relevelSamples = RideMonSecondsToSamples(r, config.relevelDuration, 65535.0);
  if (s.relevelSamples >= 65535) s.relevelSamples = 0;
  s.doorOperationSamples = RideMonSecondsToSamples(r, config.doorOperationLimit, 65535.0);
  for (double& v : s.weekdayHours) v = -1.0;
  RideMonClearTimeStatistics();
  s.anomalousRope = -1;
  s.trendTravels = 100;

  // Speeds, drive constants, zones, ropes and the APS.
  s.inspectionSpeed = config.inspectionSpeed;
  s.ratedSpeed = config.ratedSpeed;
  s.countsPerMetreUp = config.countsPerMetreUp;
  s.countsPerMetreDown = config.countsPerMetreDown;
  s.driveRatio = config.driveRatio;
  s.floorZoneLimit = config.floorZoneLimit;
  s.levelTolerance = config.levelTolerance;
  s.standstillScoreLimit = config.standstillScoreLimit;
  s.ropeChannels = std::min<std::uint8_t>(config.ropeChannels, RIDEMON_ROPES);
  s.ropeWeight = config.ropeWeight;
  // An increment of 0 or one that is not finite means that no APS is installed.
  s.apsIncInMm = std::isfinite(config.apsIncInMm) ? config.apsIncInMm : 0.0f;
  s.apsInstalled = s.apsIncInMm != 0.0f;
  s.emergencyStopJerk = config.emergencyStopJerk;
  s.carMovementLimit = std::isfinite(config.carMovementLimit) ? std::max(config.carMovementLimit, 0.0f) : 0.0f;
  s.rollbackMm = (std::isfinite(config.thresholdRollbackMM) && config.thresholdRollbackMM > 0.0f) ? config.thresholdRollbackMM : 0.0f;
  s.relevelDistance = config.relevelDistance;
  s.panelMonitoring = config.panelMonitoring;
  s.trendTolerance = config.trendTolerance;

  // Comes after the sample rate and before the debounce states and detector parameters, which use
  // the door inputs and the longest door times.
  RideMonBuildDoors(config);

  // Time limits, ropes and loads.
  s.manTrapSamples = RideMonSecondsToSamples(r, config.manTrapTime, std::numeric_limits<double>::infinity());
  s.ucmTimeSeconds = config.ucmTime;
  // The limit here is the buffer length in seconds: a time that does not fit the ring gives 0
  // samples.
  s.ucmSamples = RideMonSecondsToSamples(r, config.ucmTime, seconds);
  s.doorWatchSamples = RideMonSecondsToSamples(r, config.doorWatchTime, std::numeric_limits<double>::infinity());
  s.returnToZoneSamples = RideMonSecondsToSamples(r, config.returnToZoneTime, seconds);
  s.ropeImbalanceLimit = config.ropeImbalanceLimit;
  s.slackRopeLimit = config.slackRopeLimit;
  s.loadScale = config.loadScale;
  s.binWidth = std::max(config.loadScale, 3.0f);
  s.fullLoad = 500;
  s.overload = 2000;
  s.ratedLoad = 1000;
  s.loadOffsetUp = config.loadOffsetUp;
  s.loadOffsetDown = config.loadOffsetDown;
  // With load offsets for both directions the interval grows from 100 to 300, so RideMonRankRopes
  // decides at 300, 600 and so on, not at every further 100 travels.
  if (s.loadOffsetUp != 0 && s.loadOffsetDown != 0) s.kpiInterval = 300;

  s.floors = RideMonAllocRun<RIDEMONFLOORTABLE>(1);
  if (s.floors == nullptr) {
    RideMonFree();
    return false;
  }
  std::copy(config.floorHeights.begin(), config.floorHeights.end(), s.floors->measuredHeights);
  if (!RideMonSetFloorTable(config.floorPositions, 1)) RideMonSetFloorTable(config.floorPositions, 12);

  s.referenceInput = RideMonPortToInput(config.referenceSignalPort);
  s.referencePolarity = config.referenceSignalPolarity;
  s.levelInput = RideMonPortToInput(config.levelSignalPort);
  s.levelPolarity = config.levelSignalPolarity;
  RideMonBuildDebounce();

  // Starts with the default limits; RideMonSetDetectorLimits can replace them later without new
  // buffers.
  s.params = RideMonDeriveDetectParams(r, RIDEMONDETECTLIMITS{}, config.maxLevelTime, config.emergencyStopJerk,
                                       std::max(s.maxOpeningSamples, s.maxClosingSamples));
  // Follows the parameters, as two of the detector's buffers take their size from them.
  if (!RideMonAllocateChannels()) {
    RideMonFree();
    RideMonStatus = RIDEMON_NOT_READY;
    return false;
  }
  if (!RideMonEvalInit(r, seconds, config.detectSeconds, config.bandWidth, config.inclination)) {
    RideMonFree();
    return false;
  }
  // The detector starts from rest: its buffers are clear (allocated zeroed) and the Z ring
  // holds one initial sample of 0 at ring index 0.
  static_cast<std::int16_t*>(s.channels[RIDEMON_CH_Z].data)[0] = 0;
  RideMonFitFloorHeights();
  RideMonResetTravelState();
  // The re-levelling limit was held below 65535 above, so this start value lies beyond any limit.
  s.sample.relevelCounter = 0xFFFF;
  // Set last, when every buffer and table exists.
  s.ready = true;
  return true;
}
