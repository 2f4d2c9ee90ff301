// The ride monitor's motion evaluation: drift and standstill removal, speed and distance,
// motion phases and the per-phase figures.
#include <algorithm>
#include <array>
#include <cmath>

#include "evaluation/TravelStatistics.h"
#include "rideanalyser/RideMonStatistics.h"
#include "rideanalyser/RideMonTravel.h"

namespace {

// Also the shortest window RideMonRemoveDrift accepts, which keeps its stride at 1 or more.
constexpr int kRideMonDriftPoints = 201;

int RideMonMotionTrunc(double value) { return static_cast<int>(std::trunc(value)); }

// out[0] = 0, out[i] = out[i − 1] + in[i], times factor.
void RideMonIntegrate(const double* in, double* out, int n, double factor) {
  RideMonCumulativeSum(in, out, 0.0, n);
  for (int i = 0; i < n; ++i) out[i] *= factor;
}

// Adds −(integral at the end) / duration to every sample, so that the integral ends at 0.
void RideMonBalance(double* accel, double* scratch, int n, double dt) {
  RideMonIntegrate(accel, scratch, n, dt);
  // Spreads the final speed evenly over the window: 0.2 m/s left after 10 s becomes −0.02 m/s² on
  // every sample. The scratch buffer still holds the integral from before this correction.
  const double offset = -scratch[n - 1] / (n * dt);
  for (int i = 0; i < n; ++i) accel[i] += offset;
}

// Running sum of accel over [p1, p4) from 0 with the linear correction that brings the end of
// the motion back to 0 (unscaled: the caller multiplies by dt).
void RideMonPhaseRamp(const double* accel, double* out, int p1, int p4) {
  // Samples outside the motion are not written, so a caller that integrates the whole buffer
  // afterwards depends on what it held before.
  if (p4 <= p1) return;
  out[p1] = 0.0;
  for (int j = p1 + 1; j < p4; ++j) out[j] = out[j - 1] + accel[j];
  const int length = p4 - p1;
  // The level of the last three samples before the end (none for a motion under 4 samples).
  const double c = length >= 4 ? (out[p4 - 4] + out[p4 - 3] + out[p4 - 2]) / 3.0 : 0.0;
  // The share removed grows with the position in the motion: at sample 50 of 100, half of the end
  // level is taken off.
  for (int i = 0; i < length; ++i) out[p1 + i] -= c * i / length;
}

// RideMonDetectPhases leaves the number of phases minus one in phaseCount, and
// RideMonEvaluateMotion stores the true number as its last step. Helpers that use this function
// must therefore run before that step.
int RideMonPhasesOf(const RIDEMONTRAVELEVAL& ev) { return ev.phaseCount + 1; }

// Which samples of a block's signal enter its peak-to-peak analysis.
enum RIDEMONBLOCKMASK { RIDEMON_ALL, RIDEMON_FLAGGED_ONLY, RIDEMON_FLAGGED_ZERO };

// One peak-to-peak block of one phase over [from, to), indices rebased to the window.
void RideMonCycleBlock(const RIDEMONSLOT& w, const double* signal, const std::int32_t* flags, int from,
                       int to, RIDEMONBLOCKMASK mask, RIDEMONCYCLES& block, int phase) {
  from = std::max(from, 0);
  const int length = std::max(std::min(to, w.count) - from, 0);
  for (int i = 0; i < length; ++i) {
    const bool flagged = flags[from + i] != 0;
    // A sample left out becomes 0 instead of being removed, so positions in workA still match the
    // window once `from` is added back.
    const bool keep = mask == RIDEMON_ALL || (mask == RIDEMON_FLAGGED_ONLY) == flagged;
    w.workA[i] = keep ? signal[from + i] : 0.0;
  }
  int count = 0, minIndex = 0, maxIndex = 0, maxAbsIndex = 0;
  double maxPkPk = 0.0, maxAbs = 0.0;
  RideMonPeakToPeak(w.workA, length, 0.0, w.peakToPeak, count, maxPkPk, minIndex, maxIndex, maxAbs,
                    maxAbsIndex);
  block.cycleCount[phase] = count;
  block.maxPeakToPeak[phase] = maxPkPk;
  block.minIndex[phase] = minIndex + from;
  block.maxIndex[phase] = maxIndex + from;
  block.maxAbs[phase] = maxAbs;
  block.maxAbsIndex[phase] = maxAbsIndex + from;
  double peak = 0.0;
  RideMonPercentile(w.peakToPeak, count, block.a95PeakToPeak[phase], peak, w.sortWork);
}

// The six blocks of one flag kind: weighted X, Y, Z (jerk-run flags) or unfiltered X, Y, Z
// (accelerating-sample flags), for every phase.
void RideMonCycleBlocks(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev, const double* const signals[3],
                        RIDEMONCYCLES* blocks) {
  // Even blocks cover the stretch between the two inner floor marks, odd ones the flagged samples
  // of the whole phase. For Z the inner stretch leaves out flagged samples. The floor marks and
  // w.flags must be set before the call.
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* m = ev.floorMarks[i];
    for (int axis = 0; axis < 3; ++axis) {
      const RIDEMONBLOCKMASK constant = axis == 2 ? RIDEMON_FLAGGED_ZERO : RIDEMON_ALL;
      RideMonCycleBlock(w, signals[axis], w.flags, m[1], m[2], constant, blocks[2 * axis], i);
      RideMonCycleBlock(w, signals[axis], w.flags, m[0], m[3], RIDEMON_FLAGGED_ONLY, blocks[2 * axis + 1], i);
    }
  }
}

void RideMonStopPoints(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev) {
  const double dt = w.samplePeriod;
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* p = ev.phases[i];
    const double* v = w.speed;
    // Stays 0 when the speed neither changes sign nor touches 0 during the deceleration; otherwise
    // the first such sample is kept.
    ev.stopPoints[i][1] = 0;
    for (int j = p[3]; j < p[4] - 1; ++j)
      if ((v[j] >= 0.0 && v[j + 1] <= 0.0) || (v[j] <= 0.0 && v[j + 1] >= 0.0)) {
        ev.stopPoints[i][1] = j;
        break;
      }
    const int j = std::max(p[2], p[3]);
    const int lo = std::max(0, RideMonMotionTrunc(j - 0.5 / dt));
    int s = lo;
    double stored = 0.0;
    for (int c = j; c > lo; --c)
      if (std::fabs(w.z[c]) > stored) {
        s = c;
        stored = std::fabs(w.jerk10[c]);
      }
    // From s up to j the sample with the greatest absolute speed is taken, the earliest one on a
    // tie.
    int best = s;
    for (int c = s; c < j; ++c)
      if (std::fabs(v[c]) > std::fabs(v[best])) best = c;
    ev.stopPoints[i][0] = best;
  }
}

}  // namespace

double RideMonInclinationFactor(double inclination) {
  // An inclination of −1 is treated like 0 degrees, whose sine of 0 gives factor 1 instead of a
  // division by zero. 90 degrees also gives 1, and 30 degrees gives 2.
  const double degrees = inclination == -1.0 ? 0.0 : inclination;
  const double sine = std::sin(degrees * M_PI / 180.0);
  return sine == 0.0 ? 1.0 : 1.0 / sine;
}

// Leaves the corrected acceleration in workA, where RideMonZeroStandstill picks it up, and
// overwrites workB and speed on the way. f1tZ itself is not changed.
int RideMonRemoveDrift(const RIDEMONSLOT& w) {
  const int n = w.count;
  const double dt = w.samplePeriod;
  if (n < kRideMonDriftPoints) return -1;
  const double* f1t = w.f1tZ;
  double* a = w.workA;
  double* b = w.workB;
  double* rawSpeed = w.speed;
  RideMonIntegrate(f1t, rawSpeed, n, dt);
  // The speed the quiet samples alone gather: the sensor's slow drift.
  for (int i = 0; i < n; ++i) a[i] = std::fabs(f1t[i]) <= 0.03 ? f1t[i] : 0.0;
  RideMonIntegrate(a, b, n, dt);
  // The last point read is 200 × stride, which lies inside the window: 1000 samples give stride 4
  // and a last point at 800.
  const int stride = n / kRideMonDriftPoints;
  const double duration = w.time[n - 1];
  std::array<double, kRideMonDriftPoints> tau{}, y{};
  for (int m = 0; m < kRideMonDriftPoints; ++m) {
    y[m] = b[m * stride];
    tau[m] = w.time[m * stride] / duration;
  }
  double coef[3];
  const double last = y[kRideMonDriftPoints - 1];
  if (!RideMonFitQuadratic(tau.data(), y.data(), kRideMonDriftPoints, coef) || last == 0.0) return -1;
  // The fitted curve is a speed, so its slope over time is the acceleration to subtract, scaled by
  // g to match the raw speed near the window's end. With g = 1, duration 20 s, coef[2] = 0.4 and
  // coef[1] = 0.2, the correction at 10 s is 0.02 + 0.01 = 0.03.
  const double g = rawSpeed[n - 10] / last;
  for (int i = 0; i < n; ++i)
    a[i] = f1t[i] - g * (2.0 * coef[2] * w.time[i] / (duration * duration) + coef[1] / duration);
  return 0;
}

// Reads the drift-free acceleration from workA and writes the result to workC, so it has to follow
// RideMonRemoveDrift directly. workB is used for the regression values.
int RideMonZeroStandstill(const RIDEMONSLOT& w) {
  const int n = w.count;
  const double* a = w.workA;
  double* b = w.workB;
  double* c = w.workC;
  std::copy_n(a, n, c);
  if (RideMonRegressionLine(n, b, w.samplePeriod, w.jerk10, w.time) != 0) return -1;
  const double second = 1.0 / w.samplePeriod;
  for (int i = 0; i < n;) {
    // A standstill begins where both signals are under 0.03 but goes on for as long as the
    // regression value alone stays there, so short spikes in the acceleration don't split it.
    if (!(std::fabs(b[i]) < 0.03 && std::fabs(a[i]) < 0.03)) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && std::fabs(b[end]) < 0.03) ++end;
    // A quiet stretch of one second or less keeps its samples, since it may belong to a ride at
    // constant speed or a change between phases.
    if (end - i > second) std::fill(c + i, c + end, 0.0);
    i = end;
  }
  return 0;
}

void RideMonPhasePeaks(const double* signal, const RIDEMONTRAVELEVAL& ev, double* peak) {
  for (int i = 0; i < RideMonPhasesOf(ev); ++i)
    peak[i] = PeakOfWindow(signal, ev.phases[i][1], ev.phases[i][4]);
}

void RideMonPhaseStartStopPeaks(const double* signal, const RIDEMONTRAVELEVAL& ev, double* start,
                                double* stop) {
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    start[i] = PeakOfWindow(signal, ev.phases[i][1], ev.phases[i][2]);
    stop[i] = PeakOfWindow(signal, ev.phases[i][3], ev.phases[i][4]);
  }
}

// Finds where the speed passes 5 % and 95 % of its peak, going up and coming down. The peak keeps
// its sign and the limits use its size: −1.6 m/s gives 0.08 and 1.52. Later percentiles take their
// ranges from here.
void RideMonSpeedRanges(const double* v, RIDEMONTRAVELEVAL& ev) {
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* p = ev.phases[i];
    int peakIndex = p[0];
    for (int j = p[0]; j < p[5]; ++j)
      if (std::fabs(v[j]) > std::fabs(v[peakIndex])) peakIndex = j;
    const double vmax = p[5] > p[0] ? v[peakIndex] : 0.0;
    ev.maxSpeed[i] = vmax;
    const double low = 0.05 * std::fabs(vmax), high = 0.95 * std::fabs(vmax);
    std::int32_t* r = ev.speedRanges[i];
    // The phase boundaries stand in when a limit is never passed, for example when the peak speed
    // is 0.
    r[0] = p[1];
    r[1] = p[2];
    for (int j = p[1]; j < p[2]; ++j)
      if (std::fabs(v[j]) > low) {
        r[0] = j;
        break;
      }
    for (int j = p[1]; j < p[2]; ++j)
      if (std::fabs(v[j]) > high) {
        r[1] = j;
        break;
      }
    // The deceleration search starts earlier by the dips below 95 % after the peak.
    int c = p[3];
    // Five samples under 95 % between the peak and p[3] move the start of the search five samples
    // earlier. This is skipped when 95 % was not reached before p[3].
    if (r[1] < p[3]) {
      for (int j = peakIndex; j < p[3]; ++j)
        if (std::fabs(v[j]) < high) --c;
      c = std::max(c, 0);
    }
    r[2] = c;
    r[3] = p[4];
    // Both deceleration searches run on to p[5], past the end of the motion at p[4], so a late
    // fall of the speed is still found.
    for (int j = c; j < p[5]; ++j)
      if (std::fabs(v[j]) < high) {
        r[2] = j;
        break;
      }
    for (int j = c; j < p[5]; ++j)
      if (std::fabs(v[j]) < low) {
        r[3] = j;
        break;
      }
  }
}

void RideMonRangePercentiles(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev) {
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* r = ev.speedRanges[i];
    // A reversed range counts as empty instead of passing a negative length on.
    const int startLength = std::max(r[1] - r[0], 0), stopLength = std::max(r[3] - r[2], 0);
    double unused = 0.0;
    RideMonPercentile(w.f10tX + r[0], startLength, ev.a95XStart[i], unused, w.sortWork);
    RideMonPercentile(w.f10tX + r[2], stopLength, ev.a95XStop[i], unused, w.sortWork);
    RideMonPercentile(w.f10tY + r[0], startLength, ev.a95YStart[i], unused, w.sortWork);
    RideMonPercentile(w.f10tY + r[2], stopLength, ev.a95YStop[i], unused, w.sortWork);
    RideMonPercentile(w.f10tZ + r[0], startLength, ev.a95ZStart[i], ev.peakZStart[i], w.sortWork);
    RideMonPercentile(w.f10tZ + r[2], stopLength, ev.a95ZStop[i], ev.peakZStop[i], w.sortWork);
  }
}

void RideMonSpeedPercentile(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev, double speedTrim) {
  // The trim is cut from both ends of the constant-speed range: marks 100 and 500 with 50 samples
  // trimmed leave 301 samples, 150 to 450. A range of two samples or fewer leaves the result at 0.
  const int d = RideMonMotionTrunc(speedTrim / w.samplePeriod);
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* r = ev.speedRanges[i];
    const int length = r[2] - r[1] + 1 - 2 * d;
    ev.a95Speed[i] = 0.0;
    // The trimmed range must lie in the window (R2 may be the window's last sample).
    if (length > 2 && r[1] + d + length <= w.count) {
      double unused = 0.0;
      RideMonPercentile(w.speed + r[1] + d, length, ev.a95Speed[i], unused, w.sortWork);
    }
  }
}

// Takes the car's height at a stop from the middle of the standstill after the motion and passes
// it on as the start height of the next phase, so phases must be handled in order. The first phase
// starts from height 0.
void RideMonFloorMarks(const double* distance, RIDEMONTRAVELEVAL& ev, double floorTolerance) {
  double previous = 0.0;
  for (int i = 0; i < RideMonPhasesOf(ev); ++i) {
    const std::int32_t* p = ev.phases[i];
    std::int32_t* m = ev.floorMarks[i];
    const double floor = distance[(p[4] + p[5]) / 2];
    const bool up = floor > previous;
    m[0] = p[0];
    m[3] = p[5];
    // The midpoints of acceleration and deceleration remain as marks when the tolerance is never
    // crossed.
    m[1] = (p[1] + p[2]) / 2;
    m[2] = (p[3] + p[4]) / 2;
    bool left = false, arrived = false;
    // From 0 to 3 m with a tolerance of 0.1 m, the car has left at the first sample above 0.1 m
    // and arrived at the first within 0.1 m of 3 m.
    for (int j = p[1]; j <= p[4]; ++j) {
      const double s = distance[j];
      if (!left && (up ? s > previous + floorTolerance : s < previous - floorTolerance)) {
        m[1] = j;
        left = true;
      }
      if (!arrived && std::fabs(s - floor) < floorTolerance) {
        m[2] = j;
        arrived = true;
      }
    }
    previous = floor;
  }
}

void RideMonJerkRuns(std::int32_t* flags, const double* jerk, int n, double dt,
                     const ridemon::TRAVELDETECTPARAMS& params) {
  std::fill_n(flags, n, 0);
  const int minimum = RideMonMotionTrunc(params.jerkRunMinTime / dt);
  const int margin = RideMonMotionTrunc(0.5 / dt);
  for (int i = 0; i < n;) {
    if (!(std::fabs(jerk[i]) > params.jerkThreshold)) {
      ++i;
      continue;
    }
    int end = i;
    while (end < n && std::fabs(jerk[end]) > params.jerkThreshold) ++end;
    // Short runs are ignored; longer ones are flagged with half a second added on both sides, cut
    // at the window's ends. At 0.01 s per sample, a run over samples 200 to 259 flags 150 to 309.
    if (end - i > minimum) std::fill(flags + std::max(i - margin, 0), flags + std::min(end + margin, n), 1);
    i = end + 2;
  }
}

void RideMonPhaseChannelStats(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev) {
  // Counts with phaseCount itself, not RideMonPhasesOf, so it expects the true number that
  // RideMonEvaluateMotion stores on success.
  for (int i = 0; i < ev.phaseCount && i < RIDEMON_PHASES; ++i) {
    const std::int32_t* m = ev.floorMarks[i];
    // Constant travel, start, stop and whole phase, in this order; each range fills a pair of
    // entries, maximum first and mean second.
    const int ranges[4][2] = {{m[1], m[2]}, {m[0], m[1]}, {m[2], m[3]}, {m[0], m[3]}};
    for (int k = 0; k < 4; ++k) {
      const int from = std::max(ranges[k][0], 0), to = std::min(ranges[k][1], w.count);
      double maximum = 0.0;
      for (int j = from; j < to; ++j) maximum = std::max(maximum, w.fourth[j]);
      ev.channelStats[i][2 * k] = maximum;
      ev.channelStats[i][2 * k + 1] = MeanOfWindow(w.fourth, from, to);
    }
  }
}

// Runs the steps in a fixed order because they share the slot's buffers: clean the acceleration,
// find the phases, refine their bounds with a first speed pass, then derive the figures from a
// second one. Codes 16 to 21 name the step that failed, and ev may then be partly filled.
int RideMonEvaluateMotion(const RIDEMONSLOT& w, RIDEMONTRAVELEVAL& ev, double speedScale,
                          double inclination) {
  const int n = w.count;
  const double dt = w.samplePeriod;
  const ridemon::TRAVELDETECTPARAMS& params = RideMonEval().params;
  const double k = RideMonInclinationFactor(inclination);
  if (n <= 0 || RideMonRemoveDrift(w) != 0) return 16;
  if (RideMonZeroStandstill(w) != 0) return 17;

  // Speed from the cleaned acceleration, balanced to end at 0, then smoothed over 1 s.
  RideMonBalance(w.workC, w.workA, n, dt);
  RideMonIntegrate(w.workC, w.speed, n, dt);
  // workC now changes from acceleration to unsmoothed speed. RideMonDetectPhases reads it as the
  // speed in the middle of a run, so it must not be reused before the detection.
  std::copy_n(w.speed, n, w.workC);
  if (RideMonRegressionLine(n, w.workA, dt, w.workC, w.time) != 0) return 18;
  std::copy_n(w.workA, n, w.speed);

  // The detection can return before it sets phaseCount, so a value from an earlier travel must not
  // remain.
  ev.phaseCount = 0;
  const int detected = RideMonDetectPhases(w, ev, params);
  if (ev.phaseCount < 0) return 19;
  if (detected != 0) return 20;
  // The true number is one higher than phaseCount, so this limit keeps every phase index inside
  // the per-phase arrays.
  if (ev.phaseCount > RIDEMON_PHASES - 1) return 21;
  const int phases = RideMonPhasesOf(ev);

  // Changes f10tZ in place, so the peaks, means, first speed pass and percentiles below all work
  // on the balanced signal.
  RideMonBalance(w.f10tZ, w.workA, n, dt);
  RideMonPhasePeaks(w.f10tZ, ev, ev.peakAccel);
  RideMonPhaseStartStopPeaks(w.f10tZ, ev, ev.peakAccelStart, ev.peakAccelStop);
  RideMonPhasePeaks(w.jerk10, ev, ev.peakJerk);
  RideMonPhaseStartStopPeaks(w.jerk10, ev, ev.peakJerkStart, ev.peakJerkStop);

  // First speed pass over the 10 Hz acceleration: where the motion really starts and ends.
  for (int i = 0; i < phases; ++i) RideMonPhaseRamp(w.f10tZ, w.speed, ev.phases[i][1], ev.phases[i][4]);
  for (int j = 0; j < n; ++j) w.speed[j] *= dt;
  RideMonIntegrate(w.speed, w.distance, n, dt);
  const int widen = RideMonMotionTrunc(0.3 / dt);
  // The bounds first shrink to where the speed exceeds 0.02 m/s, and the means are taken over that
  // tight range. They are then widened by 0.3 s for the second pass, without passing p[0] or p[5];
  // widening earlier would mix standstill into the means.
  for (int i = 0; i < phases; ++i) {
    std::int32_t* p = ev.phases[i];
    while (std::fabs(w.speed[p[4]]) <= 0.02 && p[4] > p[1]) --p[4];
    while (std::fabs(w.speed[p[1]]) <= 0.02 && p[1] < p[4]) ++p[1];
    ev.meanAccel[i] = MeanOfWindow(w.f10tZ, p[1], p[2]);
    ev.meanDecel[i] = MeanOfWindow(w.f10tZ, p[3], p[4]);
    ev.meanSpeed[i] = MeanOfWindow(w.speed, p[1], p[4]);
    p[1] = std::max(p[1] - widen, p[0]);
    p[4] = std::min(p[4] + widen, p[5]);
  }

  // Second speed pass over the unfiltered acceleration, along the incline.
  std::fill_n(w.speed, n, 0.0);
  for (int i = 0; i < phases; ++i) RideMonPhaseRamp(w.z, w.speed, ev.phases[i][1], ev.phases[i][4]);
  // The ramps are plain sums of samples, so dt turns them into speed here, together with the
  // caller's scale and the incline factor; at 30 degrees the speed along the track is twice the
  // vertical one.
  for (int j = 0; j < n; ++j) w.speed[j] *= speedScale * k * dt;
  // The two percentile steps after this read the ranges it stores.
  RideMonSpeedRanges(w.speed, ev);
  RideMonRangePercentiles(w, ev);
  RideMonSpeedPercentile(w, ev, params.speedTrim);

  RideMonIntegrate(w.speed, w.distance, n, dt);
  const double* lateral[2] = {w.x, w.y};
  double* displacement[2] = {w.lateralX, w.lateralY};
  for (int axis = 0; axis < 2; ++axis) {
    // Cleared for each axis, because the ramp writes only inside the motions and leftovers between
    // them would be integrated into the displacement.
    std::fill_n(w.workA, n, 0.0);
    for (int i = 0; i < phases; ++i) RideMonPhaseRamp(lateral[axis], w.workA, ev.phases[i][1], ev.phases[i][4]);
    for (int j = 0; j < n; ++j) w.workA[j] *= dt;
    RideMonIntegrate(w.workA, displacement[axis], n, dt);
  }

  // The cycle blocks below take their windows from these marks, and the marks need the distance
  // from the second pass.
  RideMonFloorMarks(w.distance, ev, params.floorTolerance);
  RideMonJerkRuns(w.flags, w.jerk1, n, dt, params);
  // Blocks 1 .. 6 with the jerk runs flagged, 7 .. 12 with the accelerating samples flagged.
  const double* weighted[3] = {w.isoX, w.isoY, w.isoZ};
  RideMonCycleBlocks(w, ev, weighted, ev.cycles);
  // Replaces the jerk-run flags, which the first six blocks have already used.
  for (int j = 0; j < n; ++j) w.flags[j] = std::fabs(w.f1tZ[j]) > 0.1 ? 1 : 0;
  const double* unfiltered[3] = {w.x, w.y, w.z};
  RideMonCycleBlocks(w, ev, unfiltered, ev.cycles + 6);

  // Uses the widened bounds; the sign gives the direction of the travel.
  for (int i = 0; i < phases; ++i)
    ev.travelDistance[i] = w.distance[ev.phases[i][4]] - w.distance[ev.phases[i][1]];
  RideMonStopPoints(w, ev);

  // The jerk is scaled in place only now, after the peaks and stop points have read it; peakJerk
  // gets its own factor below, so nothing is scaled twice.
  for (int j = 0; j < n; ++j) w.jerk10[j] *= k;
  for (int i = 0; i < phases; ++i)
    for (double* value : {&ev.peakJerk[i], &ev.peakZStart[i], &ev.a95ZStart[i], &ev.meanAccel[i],
                          &ev.peakZStop[i], &ev.a95ZStop[i], &ev.meanDecel[i]})
      *value *= k;
  // From here on phaseCount is the true number of phases, and RideMonPhasesOf would return one too
  // many.
  ev.phaseCount = phases;
  return 0;
}
