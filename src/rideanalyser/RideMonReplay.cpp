/*
 * Runs a loaded recording through the ride monitor's sample processing and shows what it reports.
 * SimulateDeviceAlgorithms settles and checks the settings, initialises the unit, sets its limits,
 * lets ReplaySamples run and then frees the unit. For each sample, ReplaySampleInput builds the
 * input, RideMonProcessSample returns an event word, and RideMonReplayDispatch turns that word
 * into texts and calls. A travel-copied event leads to ReplayTravelEnd, which passes the travel to
 * the evaluation and fills the figures. The steps share the state behind RideMonRun(), the marks
 * in g_rideMonConfig and g_lastReplay, so buffers must be read before RideMonFree.
 */
#include "rideanalyser/RideMonReplay.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "rideanalyser/RideMonEval.h"
#include "rideanalyser/RideMonGlobals.h"
#include "rideanalyser/RideMonLoad.h"
#include "rideanalyser/RideMonReplaySummary.h"
#include "rideanalyser/RideMonResult.h"
#include "rideanalyser/RideMonRuntime.h"
#include "rideanalyser/RideMonSample.h"
#include "rideanalyser/RideMonTimeStatistics.h"
#include "rideanalyser/RideMonTravelEnd.h"

namespace {

// Guards the two hooks below, which may be replaced on one thread while a run fetches them on
// another.
std::mutex g_replayHooksMutex;
RIDEMONREPLAYPROMPT g_replayPrompt;
RIDEMONREPLAYNOTICE g_replayNotice;
RIDEMONREPLAYFIGURES g_lastReplay;

// 39.2266 is 4 × 9.80665, so 1 g is 65535 / 4 = 16383.75 counts, which RideMonReplayCounts
// truncates to 16383.
constexpr double kReplayCountsPerMs2 = 65535.0 / 39.2266;
// Inverse of the factor above, used by ReplayWriteBack: 16383 counts give about 9.8062 m/s².
constexpr double kReplayMs2PerLinearCount = 4.0 * 9.80665 / 65535.0;
constexpr double kReplayGravityScale = 19.613;
constexpr std::uint32_t kReplaySafetiesStop = 0x100000;  // high word; the unit never sets it
constexpr std::array<float, RIDEMON_FLOORS> kReplayFloorPositions = {
    367636, 370364, 375304, 381108, 383847, 386584, 389356, 392081, 1656, 4404, 7152, 9900, 12686};

constexpr int kReplayCarMoveText = 1500;  // "VT_STATUS_ANOMALOUS_CARMOVE @ floor %1, deviation: %2, ..."

// A figure of the anomalous car movement with one decimal in the UI language; "-" for the
// unit's "no value" marker (no position sensor, no load value at that sample).
QString ReplayCarMoveFigure(float value) {
  if (value == static_cast<float>(RIDEMON_NO_LOAD) || !std::isfinite(value)) return QStringLiteral("-");
  return PrintfFixedForUser(value, 1);
}

// Returns a copy, so the hook is called after the lock is released. A hook that itself calls a
// setter would otherwise block on the non-recursive mutex, and the copy stays valid if the hook is
// replaced meanwhile.
RIDEMONREPLAYPROMPT ReplayPrompt() {
  std::lock_guard lock(g_replayHooksMutex);
  return g_replayPrompt;
}
RIDEMONREPLAYNOTICE ReplayNotice() {
  std::lock_guard lock(g_replayHooksMutex);
  return g_replayNotice;
}

// The door table: doors 1 and 2 from the settings, doors 3 and 4 without inputs and with
// door 1's polarities and times.
void ReplayDoors(const VTSETTINGS& s, RIDEMONCONFIG& c) {
  const auto door = [](std::uint8_t closedPort, bool closedPol, std::uint8_t openPort, bool openPol,
                       float openTime, float closeTime, std::uint8_t panel) {
    RIDEMONDOORDESC d;
    d.closedPort = closedPort;
    d.closedPolarity = closedPol;
    d.openPort = openPort;
    d.openPolarity = openPol;
    d.openingTime = openTime;
    d.closingTime = closeTime;
    d.forceScale = 1.0f;
    d.panelChannel = panel;
    d.forceThreshold = 0.1f;
    return d;
  };
  const bool pol1 = s.Int(VTS_DOOR_SIGNAL_POLARITY) != 0, open1 = s.Int(VTS_DOOR_OPEN_SIGNAL_POLARITY) != 0;
  const float openTime = s.Float(VTS_DOOR_OPEN_TIME), closeTime = s.Float(VTS_DOOR_CLOSE_TIME);
  c.doors[0] = door(static_cast<std::uint8_t>(s.Int(VTS_DOOR_SIGNAL_PORT)), pol1,
                    static_cast<std::uint8_t>(s.Int(VTS_DOOR_OPEN_SIGNAL_PORT)), open1, openTime, closeTime, 1);
  c.doors[1] = door(static_cast<std::uint8_t>(s.Int(VTS_DOOR2_SIGNAL_PORT)), s.Int(VTS_DOOR2_SIGNAL_POLARITY) != 0,
                    static_cast<std::uint8_t>(s.Int(VTS_DOOR2_OPEN_SIGNAL_PORT)),
                    s.Int(VTS_DOOR2_OPEN_SIGNAL_POLARITY) != 0, s.Float(VTS_DOOR2_OPEN_TIME),
                    s.Float(VTS_DOOR2_CLOSE_TIME), 2);
  c.doors[2] = door(RIDEMON_NO_INPUT, pol1, RIDEMON_NO_INPUT, open1, openTime, closeTime, 3);
  c.doors[3] = door(RIDEMON_NO_INPUT, pol1, RIDEMON_NO_INPUT, open1, openTime, closeTime, 4);
}

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t ReplayInt16(int v) {
  return static_cast<std::int16_t>(std::clamp(v, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

// Combines the confirmed settings with fixed values for what the settings do not hold. Several
// narrowing casts here do not clamp, so the settings must have passed VtSettingsProblem first.
RIDEMONCONFIG ReplayConfig(const VTSETTINGS& s, std::int64_t samples, int ropeChannels) {
  RIDEMONCONFIG c;
  const int rate = s.Int(VTS_SAMPLERATE);
  c.sampleRate = static_cast<std::uint16_t>(rate);
  c.bufferSeconds = RideMonReplaySpan(rate, samples, s.Float(VTS_MAX_TRAVEL_TIME));
  c.noOfDoors = static_cast<std::uint8_t>(std::clamp(s.Int(VTS_NO_OF_DOORS), 0, RIDEMON_DOORS));
  ReplayDoors(s, c);
  c.maxLevelTime = s.Float(VTS_MAX_LEVEL_TIME);
  c.referenceSignalPort = static_cast<std::uint8_t>(s.Int(VTS_REFERENCE_SIGNAL_PORT));
  c.referenceSignalPolarity = s.Int(VTS_REFERENCE_SIGNAL_POLARITY) != 0;
  c.levelSignalPort = static_cast<std::uint8_t>(s.Int(VTS_LEVEL_SIGNAL_PORT));
  c.levelSignalPolarity = s.Int(VTS_LEVEL_SIGNAL_POLARITY) != 0;
  c.debounceFrame = static_cast<std::uint16_t>(s.Int(VTS_DEBOUNCE_FRAME));
  c.manTrapTime = s.Float(VTS_MAN_TRAP_TIME);
  c.loadOffsetUp = ReplayInt16(s.Int(VTS_LOAD_OFFSET_UP));
  c.loadOffsetDown = ReplayInt16(s.Int(VTS_LOAD_OFFSET_DOWN));
  c.ropeImbalanceLimit = 10.0f;
  c.slackRopeLimit = 10.0f;
  c.loadScale = 1.0f;
  c.floorPositions = kReplayFloorPositions;
  c.ucmTime = 60.0f;
  c.apsIncInMm = s.Float(VTS_APS_INC_IN_MM);
  c.ropeChannels = static_cast<std::uint8_t>(std::clamp(ropeChannels, 0, 255));
  c.levelTolerance = 6.0f;
  c.ropeWeight = 0.0f;
  c.floorHeights.fill(RIDEMON_NO_LOAD);
  c.inspectionSpeed = s.Float(VTS_INSPECTION_SPEED);
  c.ratedSpeed = s.Float(VTS_RATED_SPEED);
  c.countsPerMetreUp = 43.79562f;
  c.countsPerMetreDown = 51.07832f;
  c.driveRatio = 1.98f;
  c.floorZoneLimit = 200.0f;
  c.standstillScoreLimit = 60.0f;
  c.doorWatchTime = 1200.0f;
  c.returnToZoneTime = 10.0f;
  c.emergencyStopJerk = 3.0f;
  c.panelMonitoring = s.Int(VTS_PANEL_MONITORING) != 0;
  c.carMovementLimit = 0.25f;
  c.thresholdRollbackMM = s.Float(VTS_THRESHOLD_ROLLBACK_MM);
  c.doorMovementTime = 0.1f;
  c.doorOpenOffFloorTime = 2.5f;
  // In millimetres. RideMonDetectRelevel multiplies it by 7 and divides by 1000, so the gate is
  // 0.07 m of movement; 0 would switch that detection off.
  c.relevelDistance = 10.0f;
  c.relevelDuration = 1.6f;
  c.doorOperationLimit = 20.0f;
  c.trendTolerance = 10.0f;
  c.detectSeconds = 20.0;
  c.bandWidth = 10.0;
  c.inclination = 0.0;
  return c;
}

// Ten times a threshold setting in single precision, or the fallback for a setting of 0.
double ReplayLimit(float setting, double fallback) {
  // The product is rounded to float before it is widened, so the limit equals a single-precision
  // calculation. A nonzero setting keeps its own sign; the minus of a downward limit comes from
  // the fallback only when the setting is 0.
  return setting == 0.0f ? fallback : static_cast<double>(static_cast<float>(setting * 10.0f));
}

}  // namespace

RIDEMONDETECTLIMITS RideMonReplayLimits(const VTSETTINGS& s) {
  RIDEMONDETECTLIMITS l;
  l.jerkUp = ReplayLimit(s.Float(VTS_GRENZ_RUCK_AUF), 2.4);
  l.jerkDown = ReplayLimit(s.Float(VTS_GRENZ_RUCK_AB), -2.4);
  l.accelUp = ReplayLimit(s.Float(VTS_GRENZ_BESCHL_AUF), 1.9);
  l.accelDown = ReplayLimit(s.Float(VTS_GRENZ_BESCHL_AB), -1.9);
  l.creepUp = ReplayLimit(s.Float(VTS_GRENZ_SCHLEICH_AUF), 0.24);
  l.creepDown = ReplayLimit(s.Float(VTS_GRENZ_SCHLEICH_AB), -0.24);
  // The speed threshold is taken as it stands, without the factor of ten the other limits get.
  const float speed = s.Float(VTS_GRENZ_GESCHW);
  l.speed = speed == 0.0f ? 0.05 : static_cast<double>(speed);
  return l;
}

// The two halves of the word carry separate sets of flags, so each flag must be tested against its
// own half: 0x100000 in the high half is bit 52 of the word.
bool RideMonReplayDispatch(std::uint64_t word, std::int64_t i, int rate, const RIDEMONREPLAYACTIONS& act) {
  const auto low = static_cast<std::uint32_t>(word), high = static_cast<std::uint32_t>(word >> 32);
  const float seconds = static_cast<float>(i) / static_cast<float>(rate);
  const auto& box = act.box;
  if (high & RIDEMON_EVH_ESTOP_RATED) box(QStringLiteral("VT_STATUS_ESTOP_RATEDSPEED"));
  if (high & RIDEMON_EVH_ESTOP_INSPECTION) box(QStringLiteral("VT_STATUS_ESTOP_INSPECTSPEED"));
  // Remembered because the text appears here while act.loadKpi runs last. On the sample that ends
  // the run the text is shown but the load figures are not evaluated.
  const bool loadKpi = (low & RIDEMON_EV_EVALUATE_LOAD_KPI) != 0;
  if (loadKpi) box(QStringLiteral("VT_CMD_EVALUATELOADKPI"));
  if (high & RIDEMON_EVH_RELEVEL)
    box(QStringLiteral("VT_STATUS_RELEVEL\ndindex: %1\nzeit:%2").arg(static_cast<int>(i)).arg(PrintfFixed(seconds, 1)));
  if (high & RIDEMON_EVH_INPUT_HEALTH) box(QStringLiteral("VT_STATUS_DIGINPUTHEALTHCHANGED"));
  if (high & RIDEMON_EVH_ROLLBACK) box(QStringLiteral("VT_STATUS_ROLLBACK"));
  if (high & kReplaySafetiesStop) box(QStringLiteral("VT_STATUS_SAFETIESSTOP"));
  // The floor, distance and load come from the live detector state, not from the word, so the
  // dispatch has to follow RideMonProcessSample before the next sample is processed. A negative
  // floor is shown as "-".
  if (low & RIDEMON_EV_ANOMALOUS_CARMOVE) {
    const RIDEMONDETECTOR& d = RideMonRun().detector;
    box(UiTextOfId(kReplayCarMoveText)
            .arg(d.anomalousFloor < 0 ? QStringLiteral("-") : QString::number(d.anomalousFloor),
                 ReplayCarMoveFigure(d.anomalousDistance), ReplayCarMoveFigure(d.anomalousLoad),
                 PrintfFixedForUser(seconds, 2)));
  }
  if (high & RIDEMON_EVH_PANELS_DISAGREE) box(QStringLiteral("VT_STATUS_INSYNC_DOORPANELS"));
  // The time counts from the start of the evaluated range: sample 1000 at 250 samples per second
  // gives "4.000 s UCM detected".
  if (high & RIDEMON_EVH_UCM) box(PrintfFixed(seconds, 3) + QStringLiteral(" s UCM detected"));
  // The run ends right after the travel end that reaches the replay counter.
  if ((low & RIDEMON_EV_TRAVEL_COPIED) && act.travelEnd()) return true;
  if (low & RIDEMON_EV_FULL_LOAD) box(QStringLiteral("Full load detected"));
  if (loadKpi) act.loadKpi();
  return false;
}

namespace {

// The optional per-sample arrays of the evaluated range; null where the record has fewer
// values than the range needs.
struct REPLAYARRAYS {
  const double* weights = nullptr;
  const std::int32_t* inputs = nullptr;
  const double* positions = nullptr;
  // Interleaved by sample: channel k of sample i is ropes[i * channels + k].
  const std::int16_t* ropes = nullptr;
  // Set from the engine even when ropes stays null; SimulateDeviceAlgorithms relies on this to
  // configure the channel count.
  int channels = 0;
};

// Shifts each pointer by `first`, so index 0 is the first sample of the range. An array is used
// only if it reaches the end of the range: with first = 100 and n = 500 it needs 600 values, and
// the rope values with 4 channels need 2400.
REPLAYARRAYS ReplayArrays(const CRideEvaluator& e, std::uint64_t first, std::uint64_t n) {
  REPLAYARRAYS a;
  const std::uint64_t end = first + n;
  if (e.m_pAux27 && e.m_nCountAux27 >= end) a.weights = e.m_pAux27.get() + first;
  if (e.m_pAux28 && e.m_nCountAux28 >= end) a.inputs = e.m_pAux28.get() + first;
  if (e.m_pAux32 && e.m_nCountAux32 >= end) a.positions = e.m_pAux32.get() + first;
  a.channels = std::clamp(e.m_nLoadChannels, 0, 255);
  if (a.channels > 0 && e.m_pLoadRaw && e.m_nCountLoadRaw >= end * static_cast<std::uint64_t>(a.channels))
    a.ropes = e.m_pLoadRaw.get() + first * static_cast<std::uint64_t>(a.channels);
  return a;
}

// The input of sample i.
void ReplaySampleInput(const TRAVELINPUT& in, const REPLAYARRAYS& a, float apsIncInMm, std::int64_t i,
                       RIDEMONSAMPLEIN& out) {
  out.x = RideMonReplayCounts(in.pAccX[i]);
  out.y = RideMonReplayCounts(in.pAccY[i]);
  out.z = RideMonReplayCounts(in.pAccZ[i]);
  out.ropeLoads.fill(RIDEMON_NO_LOAD);
  // Rope values are used only from two channels up. With a single channel, or without usable rope
  // data, the recorded weight goes into the first place and the others keep the "no load" marker.
  if (a.channels > 1 && a.ropes) {
    const int used = std::min(a.channels, RIDEMON_ROPES);
    for (int k = 0; k < used; ++k) out.ropeLoads[static_cast<std::size_t>(k)] = a.ropes[i * a.channels + k];
  } else if (a.weights) {
    out.ropeLoads[0] = RideMonSaturate16(std::trunc(a.weights[i]));
  }
  // Without recorded inputs all bits read as set.
  out.inputs = a.inputs ? a.inputs[i] : -1;
  out.status = 0;
  // The test for a zero increment also protects the division below.
  out.hasAps = a.positions != nullptr && apsIncInMm != 0.0f;
  out.aps = 0;
  // Metres to increments: 12.5 m at 0.5 mm per increment is 25000 counts.
  if (out.hasAps) {
    // A position beyond 32 bits is left out (reported as missing).
    const double counts = std::trunc(a.positions[i] * 1000.0 / apsIncInMm);
    // The step through a 64-bit integer keeps negative counts well defined: -2 becomes 4294967294,
    // whereas converting a negative double straight to an unsigned type is undefined.
    out.aps = std::isfinite(counts) && counts >= -2147483648.0 && counts <= 4294967295.0
                  ? static_cast<std::uint32_t>(static_cast<std::int64_t>(counts))
                  : RIDEMON_NO_POSITION;
  }
  // Keeps the low 16 bits of the index: sample 40000 is stored as -25536.
  out.extra = static_cast<std::int16_t>(i);
}

// The cast is unchecked, so T must be the channel's real element type. The pointer refers to the
// run's own buffer and is not to be used after RideMonFree.
template <class T>
const T* ReplayLinear(int channel) {
  return static_cast<const T*>(RideMonRun().linear[channel].data);
}

// Travel end: hands the copied travel to the evaluation part and takes the figures.
void ReplayTravelEnd(std::int64_t i, RIDEMONREPLAYFIGURES& f) {
  // Runs within the dispatch of the sample that completed the travel, so marks, linear copies and
  // summary are read before another sample is processed.
  RIDEMONRUNSTATE& s = RideMonRun();
  RideMonTravelEnd(true);
  const QDateTime now = QDateTime::currentDateTime();
  // Local wall-clock time is labelled as UTC, so the stamp counts local seconds. Half seconds
  // round up: 12:00:00.500 is stored as 12:00:01.
  const std::int64_t stamp =
      QDateTime(now.date(), now.time(), Qt::UTC).toMSecsSinceEpoch() / 1000 +
      (now.time().msec() >= 500 ? 1 : 0);
  // The marks stay in g_rideMonConfig after this call; ReplayWriteBack takes the travel's first
  // sample from element 0.
  for (int k = 0; k < RIDEMON_MARK_COUNT; ++k) g_rideMonConfig[static_cast<std::size_t>(k)] = s.lastMarks.marks[k];
  const auto& w = g_rideMonConfig;
  // With both a closed and an open door signal the feed gets marks 1 and 15 as its third pair of
  // bounds; otherwise it gets marks 3 and 13, the constant-speed phase also used for the weight
  // below.
  const bool bothDoorSignals = s.anyClosedSignal && s.anyOpenSignal;
  const std::size_t l = s.ringLength;
  // The sample processing keeps Z in the detector's scale, half the counts per m/s² of X and
  // Y; the evaluation takes all three axes in the input scale, so Z goes back to it here.
  const std::int16_t* detectZ = ReplayLinear<std::int16_t>(RIDEMON_CH_Z);
  // A separate vector leaves the linear Z copy unchanged. A detector value of 1000 goes to the
  // evaluation as 2000.
  std::vector<std::int16_t> inputZ(l);
  for (std::size_t k = 0; k < l; ++k) inputZ[k] = RideMonSaturate16(std::round(detectZ[k] / RIDEMON_Z_INPUT_TO_DETECT));
  const std::uint8_t slot = RideMonFeedTravel(
      std::span(ReplayLinear<std::int16_t>(RIDEMON_CH_X), l), std::span(ReplayLinear<std::int16_t>(RIDEMON_CH_Y), l),
      std::span<const std::int16_t>(inputZ), std::span(ReplayLinear<std::int16_t>(RIDEMON_CH_LOAD), l),
      w[1], w[2], bothDoorSignals ? w[1] : w[3], bothDoorSignals ? w[15] : w[13], w[14], w[15]);
  RideMonUpdateTimeStatistics(stamp, s.summary.meanLoad);
  RideMonTravelEnd(false);
  g_rideMonSeconds = static_cast<int>(i / std::max<int>(g_rideMonSampleRate, 1));
  ++f.travels;
  // 255 means that no slot was given. The travel still counts and its other figures are taken, but
  // the speeds in f stay as they were.
  if (slot != 255) {
    RIDEMONEVALSTATE& ev = RideMonEval();
    // Publishing is tried only after a successful evaluation. The slot's busy flag is cleared on
    // both paths, so a failed travel does not keep its slot occupied.
    if (RideMonEvaluateSlot(slot) && RideMonPublishResults(slot)) {
      RIDEMONRESULT result{};
      if (RideMonGetTravelResult(slot, result)) {
        f.maxSpeed = static_cast<float>(result.maxSpeed);
        f.v95Speed = static_cast<float>(result.a95Speed);
      }
      ev.evalSlots[slot].busy = 0;
      if (ev.evalReady)
        ev.outputs[slot].busy = 0;
      else
        RideMonStatus = RIDEMON_NOT_READY;
    } else {
      ev.evalSlots[slot].busy = 0;
    }
  }
  // These figures are overwritten at each travel end, so after the run they describe the last
  // travel; only the travel count adds up.
  f.length = w[15];
  f.doorTime = s.summary.doorMaxima.cycleTime;
  f.doorCycles = s.summary.doorMaxima.closeCount;
  f.levelled = s.summary.levelled == 1;
  f.reference = s.summary.referencePassed;
  // The weight: mean of the load buffer's known values over the constant-speed phase; NaN
  // when it holds none (an empty phase, or only the "no load" marker).
  const std::int16_t* load = ReplayLinear<std::int16_t>(RIDEMON_CH_LOAD);
  // Half-open range, capped at the ring length so that a mark cannot lead past the buffer. Loads
  // of 300, "no load" and 302 average to 301; an empty range gives NaN, which the summary shows as
  // "-".
  const std::size_t from = w[3], to = std::min<std::size_t>(w[13], l);
  double sum = 0.0;
  std::size_t known = 0;
  for (std::size_t k = from; k < to; ++k) {
    if (load[k] == RIDEMON_NO_LOAD) continue;
    sum += load[k];
    ++known;
  }
  f.weight = known > 0 ? sum / static_cast<double>(known) : std::numeric_limits<double>::quiet_NaN();
  RideMonTravelEnd(false);
}

// The unit's X and Y of the last finished travel (its linear copy) and its jerk (the slope
// ring, where the ring still holds the travel's samples) written over the engine's arrays.
void ReplayWriteBack(const TRAVELINPUT& in, const RIDEMONREPLAYFIGURES& f) {
  // Without a finished travel there are no marks or copies to use, and the engine's arrays stay as
  // recorded. Z is not written in any case.
  if (f.travels == 0) return;
  const RIDEMONRUNSTATE& s = RideMonRun();
  const std::int64_t first = g_rideMonConfig[0];
  const std::int64_t len = std::min<std::int64_t>(f.length, s.ringLength);
  const std::int16_t* x = ReplayLinear<std::int16_t>(RIDEMON_CH_X);
  const std::int16_t* y = ReplayLinear<std::int16_t>(RIDEMON_CH_Y);
  // Slope ring counts per unit of jerk, built from the unit's own slope parameters; dividing a
  // ring value by it gives the jerk.
  const double jerkCounts = static_cast<double>(s.params.slopeScale) / s.sampleRate * RIDEMON_Z_MAX_RAW /
                            s.params.slopeDivisor / kReplayGravityScale;
  // Bounded by both the copied travel and the engine's range, since the start mark plus the length
  // may reach past the last sample.
  for (std::int64_t k = 0; k < len && first + k < in.n; ++k) {
    const std::int64_t j = first + k;
    in.pAccX[j] = x[k] * kReplayMs2PerLinearCount;
    in.pAccY[j] = y[k] * kReplayMs2PerLinearCount;
    // The ring holds only the newest ringLength samples. After 10000 samples with a ring of 4000,
    // jerk is written from sample 6000 on; older places have been overwritten. The second test
    // avoids a division by zero.
    if (f.samples - j <= s.ringLength && jerkCounts != 0.0)
      in.pJerk[j] = s.detector.slopeRing[j % s.ringLength] / jerkCounts;
  }
}

void ReplayNoticeText(const QString& text, const CRideEvaluator& e) {
  if (const RIDEMONREPLAYNOTICE notice = ReplayNotice()) notice(text, e);
}

// The run after a successful RideMonInit: the samples, the summary and the write-back.
void ReplaySamples(CRideEvaluator& e, const TRAVELINPUT& in, const VTSETTINGS& settings, RIDEMONREPLAYFIGURES& f) {
  // The start of the range is found by pointer difference, so in.pAccX must point into the
  // engine's own m_pAccX array.
  const REPLAYARRAYS arrays = ReplayArrays(e, static_cast<std::uint64_t>(in.pAccX - e.m_pAccX.get()),
                                           static_cast<std::uint64_t>(in.n));
  const int rate = settings.Int(VTS_SAMPLERATE);
  const float aps = settings.Float(VTS_APS_INC_IN_MM);
  const std::function<void(const QString&)> box = [&](const QString& text) { ReplayNoticeText(text, e); };
  for (std::int64_t i = 0; i < in.n; ++i) {
    // A stop request leaves before the summary and the write-back: the figures gathered so far
    // remain, and the engine's arrays are untouched.
    if (e.IsStopRequested()) {
      f.stopped = true;
      return;
    }
    RIDEMONSAMPLEIN sample;
    ReplaySampleInput(in, arrays, aps, i, sample);
    const std::uint64_t word = RideMonProcessSample(sample);
    // Counted before the dispatch can end the loop, because ReplayWriteBack works out from this
    // number which samples the slope ring still holds.
    ++f.samples;
    const bool last = RideMonReplayDispatch(
        word, i, rate,
        {box,
         [&] {
           ReplayTravelEnd(i, f);
           return static_cast<std::uint32_t>(f.travels) == e.m_nReplayCount;
         },
         [] {
           RIDEMONLOADKPI kpi;
           RideMonEvaluateLoadKpi(kpi);
         }});
    if (last) break;
  }
  const RIDEMONSUMMARY& sum = RideMonRun().summary;
  // The duration is that of the whole range, 60 s for 15000 samples at 250 per second, even if the
  // run ended at an earlier travel. The write-back follows the notice, so the notice still sees
  // the recorded arrays.
  box(RideMonReplaySummaryTable(f, static_cast<double>(in.n) / rate, sum.meanLoad, sum.ropeImbalancePercent,
                                sum.ropeImbalanceKg));
  ReplayWriteBack(in, f);
}

}  // namespace

void SetRideMonReplayPrompt(RIDEMONREPLAYPROMPT prompt) {
  std::lock_guard lock(g_replayHooksMutex);
  g_replayPrompt = std::move(prompt);
}

// The hook is fetched anew for each text, so a replacement takes effect from the next text of a
// running replay.
void SetRideMonReplayNotice(RIDEMONREPLAYNOTICE notice) {
  std::lock_guard lock(g_replayHooksMutex);
  g_replayNotice = std::move(notice);
}

// Refers to one static object that the next run resets at its start; copy it to keep the figures.
const RIDEMONREPLAYFIGURES& RideMonLastReplay() { return g_lastReplay; }

// Keeps rate × seconds within 16 bits. At 1000 samples per second, 100000 samples and a maximum of
// 60 s give 60; a maximum of 90 s would need 90000 samples, so the result is 65535 / 1000 = 65.
std::uint16_t RideMonReplaySpan(int rate, std::int64_t samples, float maxTravelTime) {
  if (rate <= 0) return 0;
  const double length = std::min(static_cast<double>(samples) / rate, static_cast<double>(maxTravelTime));
  if (rate * length > 65535.0) return static_cast<std::uint16_t>(65535 / rate);
  return static_cast<std::uint16_t>(std::max(0.0, std::trunc(length)));
}

// The 16-bit limit is reached at about 19.6 m/s²: 30 m/s² would be 50120 counts and is held at
// 32767.
std::int16_t RideMonReplayCounts(double ms2) { return RideMonSaturate16(std::trunc(ms2 * kReplayCountsPerMs2)); }

// Rounds to the nearest whole rate: 0.0039 s gives 256.4 and so 256. The upper bound is checked
// before the cast, which would be undefined for a larger value. A period of 10 s yields 0, which
// the caller refuses as below 1.
std::optional<int> RideMonReplayRecordingRate(double samplePeriod) {
  if (!std::isfinite(samplePeriod) || samplePeriod <= 0.0) return std::nullopt;
  const double rate = std::round(1.0 / samplePeriod);
  if (!std::isfinite(rate) || rate > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(rate);
}

// The figures are cleared first, so a refused or cancelled run leaves them at their defaults.
int SimulateDeviceAlgorithms(CRideEvaluator& e, const TRAVELINPUT& in, const TRAVELDETECTPARAMS&) {
  g_lastReplay = {};
  VTSETTINGS settings = ReadVtSettings();
  // The unit runs at the recording's own rate: a rate it cannot hold a ring at is refused
  // before anything is asked, any other one is the rate the settings start from.
  const std::optional<int> recorded = RideMonReplayRecordingRate(in.dt);
  // If no rate can be derived, the rate from the settings stands and the later comparison is
  // skipped.
  if (recorded) {
    if (*recorded < 1 || *recorded > kVtMaxSampleRate) {
      ReplayNoticeText(UiTextOfId(868).arg(*recorded).arg(kVtMaxSampleRate), e);
      return 0;
    }
    settings[VTS_SAMPLERATE] = *recorded;
  }
  const RIDEMONREPLAYPROMPT prompt = ReplayPrompt();
  if (!prompt || !prompt(settings, VtSettingsIniPath(g_strDataRoot, e.m_nProjectDataId), e)) return 0;
  // Samples taken as another rate than they were recorded at give no travels; nothing runs.
  if (recorded && settings.Int(VTS_SAMPLERATE) != *recorded) {
    ReplayNoticeText(UiTextOfId(869).arg(*recorded).arg(settings.Int(VTS_SAMPLERATE)), e);
    return 0;
  }
  // The dialog refuses these values; a run never starts with them.
  if (!VtSettingsProblem(settings).isEmpty() || in.n <= 0) return 0;
  // Saved and counted only after every check has passed, so a refused run changes neither the
  // stored settings nor the travel at which the next run stops.
  WriteVtSettings(settings);
  ++e.m_nReplayCount;
  const REPLAYARRAYS arrays = ReplayArrays(e, 0, 0);
  g_rideMonSampleRate = static_cast<std::uint16_t>(settings.Int(VTS_SAMPLERATE));
  // The limits are set between initialisation and the first sample. If initialisation fails no
  // sample is processed, but RideMonFree is still called.
  if (RideMonInit(ReplayConfig(settings, in.n, arrays.channels))) {
    RideMonSetDetectorLimits(RideMonReplayLimits(settings));
    ReplaySamples(e, in, settings, g_lastReplay);
  }
  // Must stay after ReplaySamples, whose summary and write-back read the unit's state and buffers.
  RideMonFree();
  return 0;
}
