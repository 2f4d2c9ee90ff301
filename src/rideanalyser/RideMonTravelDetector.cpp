/*
 * Follows a lift travel sample by sample over ring buffers and records its stages as ring indices
 * in the detector's marks. Each RideMonDetectTravelPhases call updates the acceleration slope,
 * looks at the door states, then detects a start or follows the running travel, and finally closes
 * the marks when the travel is complete. All steps share the detector record in RideMonRun(), and
 * marks are compared in travel order because plain indices wrap. RideMonTrackZeroOffsets uses the
 * slope and evaluation index left by the detection, so it belongs after it. Where an APS is
 * installed, its positions confirm movement and standstill.
 */
#include "rideanalyser/RideMonTravelDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The load with its direction offset must exceed this to count as occupied; exactly 10 kg is still
// empty.
constexpr std::int32_t kRideMonTrappedLoadKg = 10;

std::uint16_t RideMonRingAdd(std::int64_t index, std::int64_t delta) { return RideMonRingOffset(index, delta); }

// Position of a ring index in the current travel's order: samples after the travel's anchor,
// which lies a door look-back and two seconds before the travel was detected.
std::int64_t RideMonTravelOrder(std::uint16_t index) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  // The remainder of a negative number is negative in C++, hence the added length and the second
  // remainder. With length 1000 and anchor 900, index 900 has order 0 and index 50 has order 150.
  return ((static_cast<std::int64_t>(index) - s.detector.anchor) % s.ringLength + s.ringLength) % s.ringLength;
}

bool RideMonMarkSet(int k) { return RideMonRun().detector.marks[k] != RIDEMON_NO_MARK; }

// Samples from `from` forward to `to` around the ring.
std::int64_t RideMonRingSpan(std::uint16_t from, std::uint16_t to) {
  const std::int64_t l = RideMonRun().ringLength;
  // The result lies in 0 .. l − 1 and has no sign: a `to` one sample before `from` gives l − 1, so
  // callers must know which index comes first.
  return ((static_cast<std::int64_t>(to) - from) % l + l) % l;
}

// True once the evaluation index has reached `target` in travel order.
bool RideMonReached(std::uint16_t target) {
  return target != RIDEMON_NO_MARK &&
         RideMonTravelOrder(RideMonRun().detector.evalIndex) >= RideMonTravelOrder(target);
}

// Keeps mark k at or after mark `before` (both set) in travel order.
void RideMonKeepAfter(int k, int before) {
  RIDEMONDETECTOR& d = RideMonRun().detector;
  if (d.marks[k] == RIDEMON_NO_MARK || d.marks[before] == RIDEMON_NO_MARK) return;
  if (RideMonTravelOrder(d.marks[k]) < RideMonTravelOrder(d.marks[before])) d.marks[k] = d.marks[before];
}

void RideMonSetEvent(std::uint32_t bits) { RideMonRun().event.low |= bits; }
void RideMonClearEvent(std::uint32_t bits) { RideMonRun().event.low &= ~bits; }

// Starts the next phase: the jerk flag, the extremum and the slope sums start over.
void RideMonNextPhase() {
  // peakAccel is deliberately not cleared, since the deceleration level of later phases is a share
  // of the peak of the whole travel.
  RIDEMONDETECTOR& d = RideMonRun().detector;
  d.jerkPassed = false;
  d.extremum = 0;
  d.extremumIndex = RIDEMON_NO_MARK;
  d.slopeSums[0] = d.slopeSums[1] = 0;
}

// Steps 1 and 2: moving average, running acceleration and least-squares slope.
void RideMonUpdateSlope() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  const RIDEMONDETECTPARAMS& p = s.params;
  const std::int16_t z = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_Z].data)[d.ringIndex];
  // The value leaving the window is replaced by the new one, so the sum stays current without
  // adding up the whole window.
  d.averageSum += z - d.averageWindow[d.averagePos];
  d.averageWindow[d.averagePos] = z;
  d.averagePos = static_cast<std::uint16_t>((d.averagePos + 1) % p.averageLength);
  d.runningAccel = static_cast<std::int32_t>(d.averageSum / p.averageLength);
  // The sums over the average ring in age order follow the ring in O(1): dropping the oldest
  // value lowers every other value's age index by one.
  const std::int64_t m = p.slopeWindow;
  const std::int64_t oldest = d.averageRing[d.averageRingPos];
  // Uses slopeSumA before it is updated, so these two lines must keep their order. For a window of
  // 3 holding 2, 4, 6 the sums are 12 and 0·2 + 1·4 + 2·6 = 16; a new 8 gives 16 + 2·8 − (12 − 2)
  // = 22, which equals 1·6 + 2·8.
  d.slopeSumIA += (m - 1) * d.runningAccel - (d.slopeSumA - oldest);
  d.slopeSumA += d.runningAccel - oldest;
  d.averageRing[d.averageRingPos] = d.runningAccel;
  d.averageRingPos = static_cast<std::uint16_t>((d.averageRingPos + 1) % p.slopeWindow);
  const std::int64_t sumI = m * (m - 1) / 2;
  // Numerator of the least-squares slope over age indices 0 .. m − 1. In the example above it is
  // 3·22 − 3·18 = 12; slopeDivisor scales it.
  const std::int64_t slope = (m * d.slopeSumIA - sumI * d.slopeSumA) / p.slopeDivisor;
  d.previousSlope = d.slope;
  // Limited to 16 bits, as a plain cast would turn a steep slope into one of the opposite sign.
  // The previous slope is saved first because the crossing tests need both.
  d.slope = static_cast<std::int16_t>(std::clamp<std::int64_t>(slope, -32768, 32767));
  // The slope is filed under a sample `delay` positions back. Door states, load and most marks use
  // this index too, so that they refer to the same moment as the slope.
  d.evalIndex = RideMonRingAdd(d.ringIndex, -static_cast<std::int64_t>(p.delay));
  d.slopeRing[d.evalIndex] = d.slope;
}

// Step 3: window marks from the largest door states at the evaluation index.
void RideMonDoorMarks() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  const std::uint16_t e = d.evalIndex;
  const std::int32_t now = s.doorStateNow[e];
  const std::int32_t prev = s.doorStatePrev[e];
  // Mark 8, the start of deceleration, separates the doors' closing before the travel from their
  // opening after it.
  const bool decelerating = RideMonMarkSet(8);
  if (s.anyClosedSignal) {
    const bool closing = now == 1 && prev != 1;
    if (closing && !decelerating) {
      // Each new closing before the deceleration replaces the last one, and a start located before
      // it is void.
      d.marks[2] = e;
      d.marks[3] = RIDEMON_NO_MARK;
    } else if (now != 1 && prev == 1 && decelerating && !RideMonMarkSet(14)) {
      // The first time the doors leave the closed state after deceleration began. If no stop is
      // known yet, mark 9 stands in for it.
      d.marks[14] = e;
      d.runOutSeen = true;
      if (!RideMonMarkSet(13) && RideMonMarkSet(9)) d.marks[13] = d.marks[9];
    } else if (closing && RideMonMarkSet(14) && !RideMonMarkSet(15)) {
      d.marks[15] = e;
    }
  }
  if (s.anyOpenSignal) {
    // Follows the latest moment the doors left the open state until mark 4 confirms the start;
    // after that it is frozen.
    if (prev == 2 && now != 2 && !RideMonMarkSet(4)) d.marks[0] = e;
    if (now == 2 && prev != 2 && decelerating && !RideMonMarkSet(15)) {
      d.marks[15] = e;
      if (!RideMonMarkSet(13) && RideMonMarkSet(9)) d.marks[13] = d.marks[9];
      if (!RideMonMarkSet(14)) d.marks[14] = RideMonMarkSet(13) ? d.marks[13] : e;
      // Fully open doors end the travel: the caller compares this index with the evaluation index
      // in the same step and finds it reached.
      d.completionIndex = e;
    }
  }
  // Before mark 4 there may be no travel, so door marks would age until the ring wraps. When
  // either is too old both go, because they describe one door movement. The span is used since the
  // anchor is not yet set for this travel.
  if (!RideMonMarkSet(4)) {
    const auto tooOld = [&](int k) {
      return RideMonMarkSet(k) && RideMonRingSpan(d.marks[k], d.ringIndex) > s.params.doorLookBack;
    };
    if (tooOld(0) || tooOld(2)) d.marks[0] = d.marks[2] = RIDEMON_NO_MARK;
  }
}

// Step 4: the trapped-passenger classes while the stopped car's doors stay closed.
void RideMonTrappedPassenger() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  constexpr std::uint32_t kLow = RIDEMON_EV_TRAPPED_OCCUPIED_SHORT | RIDEMON_EV_TRAPPED_EMPTY_SHORT |
                                 RIDEMON_EV_TRAPPED_OCCUPIED_MID | RIDEMON_EV_TRAPPED_EMPTY_MID;
  constexpr std::uint32_t kHigh = RIDEMON_EVH_TRAPPED_OCCUPIED_LONG | RIDEMON_EVH_TRAPPED_EMPTY_LONG;
  if (s.manTrapSamples == 0 || !s.anyClosedSignal) return;
  // Any state other than closed ends the trapped condition and takes back all six classes at once.
  if (s.doorStateNow[d.evalIndex] != 1) {
    d.trapCounter = 0;
    d.trapClassed = false;
    s.event.low &= ~kLow;
    s.event.high &= ~kHigh;
    return;
  }
  // The classes are sample bits that the sample processing clears before every step, so the
  // detector keeps its own record of having classed the car.
  if (!d.trapClassed) {
    // runOutSeen outlasts RideMonResetTravelState, which clears mark 14, so counting can go on
    // after the travel's marks are gone. The next detected start clears it.
    if (!RideMonMarkSet(14) && !d.runOutSeen) return;
    if (d.trapCounter < s.manTrapSamples) {
      ++d.trapCounter;
      return;
    }
    // The load is judged once, at the moment of classing, and the result is kept; later load
    // changes do not switch between occupied and empty.
    const std::int16_t load = static_cast<const std::int16_t*>(s.channels[RIDEMON_CH_LOAD].data)[d.evalIndex];
    const std::int32_t offset = s.lastDirection == 2 ? s.loadOffsetDown : s.loadOffsetUp;
    d.trapOccupied = load != RIDEMON_NO_LOAD && load + offset > kRideMonTrappedLoadKg;
    d.trapClassed = true;
  } else if (d.trapCounter < 0xFFFFFFFFu) {
    ++d.trapCounter;
  }
  s.event.low &= ~kLow;
  s.event.high &= ~kHigh;
  const std::uint64_t t = d.trapCounter;
  // Below 600 s is short, 600 s to 1200 s inclusive is mid and more is long. At 100 samples per
  // second the bounds are 60000 and 120000. The counter includes the waiting samples before the
  // classing.
  if (t < std::uint64_t{s.sampleRate} * 600) {
    s.event.low |= d.trapOccupied ? RIDEMON_EV_TRAPPED_OCCUPIED_SHORT : RIDEMON_EV_TRAPPED_EMPTY_SHORT;
  } else if (t > std::uint64_t{s.sampleRate} * 1200) {
    s.event.high |= d.trapOccupied ? RIDEMON_EVH_TRAPPED_OCCUPIED_LONG : RIDEMON_EVH_TRAPPED_EMPTY_LONG;
  } else {
    s.event.low |= d.trapOccupied ? RIDEMON_EV_TRAPPED_OCCUPIED_MID : RIDEMON_EV_TRAPPED_EMPTY_MID;
  }
}

// Step 7: start detection at rest.
void RideMonDetectStart() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  const RIDEMONDETECTPARAMS& p = s.params;
  // The estimate is a sum of accelerations that starts over at each slope crossing. It may step
  // over the limit once and then holds until a sample brings it back: with limit 100, 90 + 20
  // becomes 110, another 20 is ignored, and −20 leads to 90.
  if (d.downCrossing || d.upCrossing) {
    d.speedEstimate = d.runningAccel;
  } else if (std::abs(static_cast<std::int64_t>(d.speedEstimate) + d.runningAccel) <= p.speedLimit ||
             std::abs(static_cast<std::int64_t>(d.speedEstimate)) < p.speedLimit) {
    d.speedEstimate = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(d.speedEstimate) + d.runningAccel, -2147483647, 2147483647));
  }
  std::uint8_t direction = 0;
  // The slope must point the same way as the estimate, with a third of the jerk limit, so a slow
  // drift of the sum alone starts no travel.
  if (d.speedEstimate > p.speedLimit && d.slope > p.jerkUp / 3) direction = 1;
  if (d.speedEstimate < -p.speedLimit && d.slope < p.jerkDown / 3) direction = 2;
  if (direction == 0) return;
  d.direction = direction;
  d.runOutSeen = false;
  d.trapCounter = 0;
  // The anchor lies before any door mark still within the look-back, so those marks have small
  // travel orders. It has to be set before marks of this travel are compared.
  d.anchor = RideMonRingAdd(d.evalIndex, -static_cast<std::int64_t>(p.doorLookBack) - 2 * s.sampleRate);
  d.peakAccel = d.lowestAccel = 0;
  RideMonNextPhase();
  RideMonSetEvent(RIDEMON_EV_START);
}

// Drops a travel the APS does not confirm.
void RideMonDropTravel() {
  RIDEMONDETECTOR& d = RideMonRun().detector;
  d.direction = 0;
  // Door marks 0 and 2 are kept for a start found soon after. With mark 4 cleared, the look-back
  // limit applies to them again.
  d.marks[3] = d.marks[4] = d.marks[5] = RIDEMON_NO_MARK;
  d.speedEstimate = 0;
  RideMonClearEvent(RIDEMON_EV_START | RIDEMON_EV_START_LOCATED);
}

// Step 9: the phases of a travel, written for an up travel on the mirrored slope.
void RideMonFollowPhases() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  const RIDEMONDETECTPARAMS& p = s.params;
  const bool up = d.direction == 1;
  // For a down travel signs are turned, the up and down limits change places and the crossings are
  // exchanged. A slope of −30 then reads as 30, and one set of rules serves both directions.
  const std::int32_t sl = up ? d.slope : -d.slope;
  const std::int32_t prevSl = up ? d.previousSlope : -d.previousSlope;
  const std::int32_t acc = up ? d.runningAccel : -d.runningAccel;
  const std::int32_t jerkDown = up ? p.jerkDown : -p.jerkUp;
  const std::int32_t accelUp = up ? p.accelUp : -p.accelDown;
  const std::int32_t accelDown = up ? p.accelDown : -p.accelUp;
  const bool downCross = up ? d.downCrossing : d.upCrossing;
  const bool upCross = up ? d.upCrossing : d.downCrossing;
  // Read before keepExtremum can replace the value, so the tests below compare with the extremum
  // up to the previous sample. The detector itself stores the slope unmirrored.
  const std::int32_t ext = up ? d.extremum : -d.extremum;
  const auto keepExtremum = [&](bool larger) {
    // The comparison is strict, so of equal slopes the earliest keeps the mark.
    if (d.extremumIndex == RIDEMON_NO_MARK || (larger ? sl > ext : sl < ext)) {
      d.extremum = d.slope;
      d.extremumIndex = d.evalIndex;
    }
  };
  d.peakAccel = std::max(d.peakAccel, acc);
  d.slopeSums[sl >= 0 ? 0 : 1] += sl;
  // 60 % of the peak acceleration with opposite sign: a peak of 500 gives −300. It is computed
  // after the peak was updated with this sample.
  const std::int64_t decelLevel = -3 * static_cast<std::int64_t>(d.peakAccel) / 5;

  if (!RideMonMarkSet(4)) {
    keepExtremum(true);
    // The first positive slope hump ends at the downward crossing, and its top becomes mark 4.
    if (downCross && d.extremumIndex != RIDEMON_NO_MARK && ext > 0) {
      d.marks[4] = d.extremumIndex;
      RideMonNextPhase();
    }
    return;
  }
  if (!RideMonMarkSet(5)) {
    keepExtremum(false);
    if (prevSl < jerkDown && sl >= jerkDown) d.riseIndex = d.evalIndex;
    // A gentle end of acceleration may stay within the jerk limit at each sample, so the summed
    // negative slope counts as well: with jerkDown −20 and a window of 50 it must fall below
    // −1000.
    const bool passed = d.jerkPassed || d.slopeSums[1] < static_cast<std::int64_t>(jerkDown) * p.slopeWindow;
    if (upCross && passed && acc < accelUp) {
      if (s.apsInstalled && !RideMonConfirmMovement(d.ringIndex, d.extremumIndex)) {
        RideMonDropTravel();
        return;
      }
      d.marks[5] = d.extremumIndex;
      RideMonSetEvent(RIDEMON_EV_ACCEL_END);
      // Already decelerating at this crossing means that the travel had no constant-speed stage.
      // Marks 5 and 8 then share one index, and marks 6 and 7 are filled in at closing.
      if (acc <= decelLevel) {
        d.marks[8] = d.extremumIndex;
        RideMonSetEvent(RIDEMON_EV_DECEL_START);
        RideMonNextPhase();
        return;
      }
      if (d.riseIndex != RIDEMON_NO_MARK) {
        // This index may still lie ahead of the evaluation index; the constant-speed step below
        // pulls it back if the deceleration begins sooner.
        d.marks[6] = RideMonRingAdd(d.riseIndex, s.rateThird);
        RideMonSetEvent(RIDEMON_EV_CONST_START);
      }
      RideMonNextPhase();
    } else if (d.riseIndex != RIDEMON_NO_MARK && RideMonRingSpan(d.riseIndex, d.evalIndex) >= s.rateThird) {
      // The acceleration never ended at a crossing: the constant speed starts R/3 after
      // the slope came back through the jerk limit, and the acceleration ends there.
      if (s.apsInstalled && !RideMonConfirmMovement(d.ringIndex, d.riseIndex)) {
        RideMonDropTravel();
        return;
      }
      d.marks[6] = d.marks[5] = d.evalIndex;
      RideMonSetEvent(RIDEMON_EV_ACCEL_END | RIDEMON_EV_CONST_START);
      RideMonNextPhase();
    }
    return;
  }
  if (!RideMonMarkSet(8)) {
    if (!RideMonMarkSet(6) && prevSl < jerkDown && sl >= jerkDown) {
      d.marks[6] = RideMonRingAdd(d.evalIndex, s.rateThird);
      RideMonSetEvent(RIDEMON_EV_CONST_START);
    }
    if (RideMonMarkSet(6) && !RideMonMarkSet(7)) {
      RideMonCheckCarMovement();
      if (prevSl >= jerkDown && sl < jerkDown) {
        // Constant speed ends a third of a second before the slope falls through the limit. With
        // rateThird 100, mark 6 at 500 and the fall at 450, mark 7 is first 350, mark 6 is cut to
        // 450 and mark 7 is then raised to 450.
        d.marks[7] = RideMonRingAdd(d.evalIndex, -static_cast<std::int64_t>(s.rateThird));
        if (RideMonTravelOrder(d.marks[6]) > RideMonTravelOrder(d.evalIndex)) d.marks[6] = d.evalIndex;
        RideMonKeepAfter(7, 6);
        RideMonSetEvent(RIDEMON_EV_CONST_END);
      }
    }
    keepExtremum(false);
    const bool atCrossing = upCross && d.extremumIndex != RIDEMON_NO_MARK && ext <= jerkDown;
    // Either a finished negative slope hump that reached the limit or a clear deceleration is
    // enough, but the jerk limit must have been passed in this phase.
    if (d.jerkPassed && (atCrossing || acc <= decelLevel)) {
      d.marks[8] = d.extremumIndex != RIDEMON_NO_MARK ? d.extremumIndex : d.evalIndex;
      // Marks that are not set are skipped, so mark 8 ends up at or after whichever of 7, 6 and 5
      // exist.
      RideMonKeepAfter(8, 7);
      RideMonKeepAfter(8, 6);
      RideMonKeepAfter(8, 5);
      RideMonSetEvent(RIDEMON_EV_DECEL_START);
      RideMonNextPhase();
    }
    return;
  }
  if (!RideMonMarkSet(9)) {
    keepExtremum(true);
    if (d.jerkPassed && acc > accelDown) {
      if (s.apsInstalled && d.extremumIndex == RIDEMON_NO_MARK) {
        d.marks[8] = d.marks[10] = RIDEMON_NO_MARK;
        RideMonClearEvent(RIDEMON_EV_DECEL_START | RIDEMON_EV_STOP_JERK_END);
        if (!up) RideMonSetEvent(RIDEMON_EV_DOWN_DECEL_WITHDRAWN);
        return;
      }
      d.marks[9] = d.extremumIndex;
      RideMonKeepAfter(9, 8);
      // A provisional end that lets RideMonFollowStop run before mark 10 is found; a later
      // standstill or levelling replaces it.
      d.windowEnd = RideMonRingAdd(d.marks[9], std::int64_t{p.levellingWindow} + s.maxOpeningSamples);
      // RideMonNextPhase is not called here, because mark 10 is measured against the same slope
      // extremum.
      RideMonSetEvent(RIDEMON_EV_DECEL_END);
    }
    return;
  }
  if (!RideMonMarkSet(10)) {
    keepExtremum(true);
    // The stopping jerk has ended when the slope is down to half its largest value, for example 20
    // after an extremum of 40.
    if (ext > 0 && 2 * sl <= ext) {
      d.marks[10] = d.evalIndex;
      RideMonSetEvent(RIDEMON_EV_STOP_JERK_END);
      RideMonNextPhase();
    }
  }
}

// With a closed signal but no window end estimate at or after the stop, the doors gave no
// usable end: the stop, run-out and window end move 2 s past the stop, and the travel waits
// for that index when the evaluation has not reached it yet. True while it waits.
bool RideMonWaitForLateWindowEnd() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  std::uint16_t* m = d.marks;
  if (!s.anyClosedSignal) return false;
  // After a wait windowEnd equals mark 15, which is not before mark 13, so the next call leaves
  // here and the stop is moved only once.
  if (d.windowEnd != RIDEMON_NO_MARK && RideMonTravelOrder(d.windowEnd) >= RideMonTravelOrder(m[13])) return false;
  m[13] = m[14] = m[15] = RideMonRingAdd(m[13], 2 * std::int64_t{s.sampleRate});
  d.windowEnd = m[15];
  if (RideMonReached(m[15])) return false;
  // With completionIndex set and complete cleared, the detection only tests whether this index is
  // reached and follows no further phases until then.
  d.completionIndex = m[15];
  d.complete = false;
  return true;
}

// Window marks without an APS: with no door mark at all the window opens at the start (door
// signals) or a door closing time before it; when the doors closed exactly at the start, the
// start moves 2 s earlier and the door marks follow it so that they stay before it.
void RideMonFillWindowStart() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  std::uint16_t* m = d.marks;
  if (!RideMonMarkSet(0) && !RideMonMarkSet(2)) {
    const bool doors = s.anyClosedSignal || s.anyOpenSignal;
    m[2] = m[3];
    m[0] = doors ? m[3] : RideMonRingAdd(m[3], -static_cast<std::int64_t>(s.maxClosingSamples));
  } else if (RideMonMarkSet(2) && m[2] == m[3] && !d.startMoved) {
    // Closing runs again on each call while the travel stays complete, and marks 2 and 3 are equal
    // afterwards. Without this flag the start would move back another 2 s every time.
    d.startMoved = true;
    m[3] = RideMonRingAdd(m[3], -2 * std::int64_t{s.sampleRate});
    m[2] = m[3];
    if (RideMonMarkSet(0) && RideMonTravelOrder(m[0]) > RideMonTravelOrder(m[3])) m[0] = m[3];
  }
}

// Walks the slope ring from mark 9 (or a known mark 10) to the stop (no further than the evaluation index) and
// sets a missing stopping-jerk mark 10 and missing levelling marks 11 and 12 by the rules the
// detector follows while the travel runs.
void RideMonRebuildStopMarks() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  std::uint16_t* m = d.marks;
  if (d.direction == 0 || (RideMonMarkSet(10) && RideMonMarkSet(12))) return;
  const std::int32_t sign = d.direction == 1 ? 1 : -1;
  const std::int32_t creep = d.direction == 1 ? s.params.creepUp : -s.params.creepDown;
  std::uint16_t end = m[13];
  // Slopes after the evaluation index have not been computed for this travel; the ring still holds
  // old values there.
  if (RideMonTravelOrder(end) > RideMonTravelOrder(d.evalIndex)) end = d.evalIndex;
  const std::uint16_t from = RideMonMarkSet(10) ? m[10] : m[9];
  if (RideMonTravelOrder(end) < RideMonTravelOrder(from)) return;
  const std::int64_t span = RideMonRingSpan(from, end);
  std::int32_t ext = 0, prev = sign * d.slopeRing[from];
  bool haveExt = false, jerkEnded = RideMonMarkSet(10), crossed = false, levelling = false;
  std::int32_t levelExt = 0;
  std::uint16_t levelAt = RIDEMON_NO_MARK, mark10 = RIDEMON_NO_MARK, level = RIDEMON_NO_MARK;
  for (std::int64_t k = 0; k <= span; ++k) {
    const std::uint16_t at = RideMonRingAdd(from, k);
    const std::int32_t sl = sign * d.slopeRing[at];
    const bool anyCross = k > 0 && ((prev >= 0 && sl <= 0) || (prev <= 0 && sl >= 0));
    const bool downCross = k > 0 && prev >= 0 && sl <= 0;
    prev = sl;
    // Until the stopping jerk has ended only its extremum is followed, by the same half-value rule
    // as in RideMonFollowPhases. The `continue` keeps crossings within this part from counting for
    // the levelling.
    if (!jerkEnded) {
      if (!haveExt || sl > ext) {
        ext = sl;
        haveExt = true;
      }
      if (ext > 0 && 2 * sl <= ext) {
        jerkEnded = true;
        mark10 = at;
      }
      continue;
    }
    // A levelling movement needs a crossing first, then a slope above the creep limit, then a
    // downward crossing. One still open at the end of the walk sets no mark, and a later finished
    // one replaces an earlier one.
    if (!crossed) {
      crossed = anyCross;
    } else if (!levelling && sl > creep) {
      levelling = true;
      levelExt = sl;
      levelAt = at;
    } else if (levelling) {
      if (sl > levelExt) {
        levelExt = sl;
        levelAt = at;
      }
      if (downCross) {
        levelling = false;
        level = levelAt;
      }
    }
  }
  // Marks found while the travel ran take precedence; the walk supplies only what is missing.
  if (!RideMonMarkSet(10) && mark10 != RIDEMON_NO_MARK) m[10] = mark10;
  if (!RideMonMarkSet(12) && level != RIDEMON_NO_MARK) {
    m[12] = level;
    if (!RideMonMarkSet(11)) m[11] = level;
  }
}

// Step 10: stop, levelling and completion once the stopping jerk has ended.
void RideMonFollowStop() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  const RIDEMONDETECTPARAMS& p = s.params;
  if (!RideMonMarkSet(10) && d.windowEnd == RIDEMON_NO_MARK) return;
  const bool up = d.direction == 1;
  if (s.apsInstalled) {
    // The standstill is judged over the stretch from the evaluation index to the newest sample, so
    // the stop is placed at the newest sample. Movement confirmed after the stop completes the
    // travel.
    if (!RideMonMarkSet(13) && RideMonIsStandingStill(d.evalIndex, d.ringIndex)) {
      d.marks[13] = d.ringIndex;
      d.windowEnd = RideMonRingAdd(d.marks[13], s.maxOpeningSamples);
    } else if (RideMonMarkSet(13) && RideMonConfirmMovement(d.ringIndex, d.evalIndex)) {
      d.complete = true;
      return;
    }
  }
  if (RideMonMarkSet(10)) {
    const std::int32_t sl = up ? d.slope : -d.slope;
    const bool downCross = up ? d.downCrossing : d.upCrossing;
    const bool anyCross = d.downCrossing || d.upCrossing;
    const std::int32_t creep = up ? p.creepUp : -p.creepDown;
    // Same rules as in RideMonRebuildStopMarks, applied one sample at a time with the state kept
    // in the detector.
    if (!d.afterStopCrossing) {
      d.afterStopCrossing = anyCross;
    } else if (!d.levelling && sl > creep) {
      d.levelling = true;
      d.levelExtremum = d.slope;
      d.levelExtremumIndex = d.evalIndex;
    } else if (d.levelling) {
      if (sl > (up ? d.levelExtremum : -d.levelExtremum)) {
        d.levelExtremum = d.slope;
        d.levelExtremumIndex = d.evalIndex;
      }
      if (downCross) {
        d.levelling = false;
        // Each finished levelling moves the stop, mark 12 and the window end, while mark 11 stays
        // at the first one. After several corrections 11 and 12 therefore enclose them.
        d.marks[13] = d.levelExtremumIndex;
        if (!RideMonMarkSet(11)) d.marks[11] = d.levelExtremumIndex;
        d.marks[12] = d.levelExtremumIndex;
        d.windowEnd = RideMonRingAdd(d.marks[13], s.maxOpeningSamples);
        RideMonSetEvent(RIDEMON_EV_LEVELLING | RIDEMON_EV_STOP);
      }
    }
  }
  // Without door signals time alone ends the travel, and an unfinished levelling holds it open.
  // With an open signal, RideMonDoorMarks supplies the completion index instead.
  if (!s.anyClosedSignal && !s.anyOpenSignal) {
    if (RideMonReached(d.windowEnd) && !d.levelling) {
      RideMonSetEvent(RIDEMON_EV_STOP);
      d.complete = true;
    }
  } else if (s.anyClosedSignal && !s.anyOpenSignal && RideMonMarkSet(13) && RideMonMarkSet(14)) {
    d.complete = RideMonReached(d.marks[13]);
  }
}

}  // namespace

void RideMonDetectTravelPhases() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.ready) return;
  RIDEMONDETECTOR& d = s.detector;
  // This must come first: the door and trapped-passenger steps read the evaluation index it sets.
  RideMonUpdateSlope();
  RideMonDoorMarks();
  RideMonTrappedPassenger();
  // Once a completion index is known, start and phase detection are suspended, so later slopes no
  // longer change the travel's phase marks.
  if (d.completionIndex != RIDEMON_NO_MARK && !d.complete) {
    d.complete = RideMonReached(d.completionIndex);
  } else if (!d.complete) {
    if (d.slope > s.params.jerkUp || d.slope < s.params.jerkDown) d.jerkPassed = true;
    d.downCrossing = d.previousSlope >= 0 && d.slope <= 0;
    d.upCrossing = d.previousSlope <= 0 && d.slope >= 0;
    if (d.direction == 0) RideMonDetectStart();
    if ((d.downCrossing || d.upCrossing)) {
      if (d.direction != 0 && !RideMonMarkSet(4) && d.lastZeroCrossing != RIDEMON_NO_MARK) {
        // Takes the crossing before the present one, which is where the first slope hump began, so
        // lastZeroCrossing may be updated only afterwards. The start is moved up to mark 2 if the
        // doors closed later.
        d.marks[3] = d.lastZeroCrossing;
        if (RideMonMarkSet(2) && RideMonTravelOrder(d.marks[3]) < RideMonTravelOrder(d.marks[2])) {
          d.marks[3] = d.marks[2];
        }
        RideMonSetEvent(RIDEMON_EV_START_LOCATED);
      }
      d.lastZeroCrossing = d.evalIndex;
    }
    if (d.direction != 0) {
      RideMonFollowPhases();
      // Tested again because RideMonFollowPhases may have dropped the travel.
      if (d.direction != 0) RideMonFollowStop();
    }
  }
  if (d.complete) RideMonCloseTravelMarks();
  d.ringIndex = RideMonRingAdd(d.ringIndex, 1);
  // The write position has come round to the start of the travel, so the next sample would
  // overwrite it. A travel that outlasts the ring is abandoned.
  if (!d.complete && RideMonMarkSet(3) && d.ringIndex == d.marks[3]) RideMonResetTravelState();
}

void RideMonCloseTravelMarks() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  std::uint16_t* m = d.marks;
  if (!RideMonMarkSet(3)) m[3] = d.lastZeroCrossing != RIDEMON_NO_MARK ? d.lastZeroCrossing : d.evalIndex;
  if (!RideMonMarkSet(13)) {
    // The stop is where the doors began to open, else where the stopping jerk ended.
    m[13] = RideMonMarkSet(14) ? m[14] : RideMonMarkSet(10) ? m[10] : d.evalIndex;
  }
  // Without a closed signal the run-out cannot be seen, so it is set equal to the stop and the
  // window ends after the longest door opening time.
  if (!s.anyClosedSignal) {
    m[14] = m[13];
    if (!RideMonMarkSet(15)) m[15] = RideMonRingAdd(m[13], s.maxOpeningSamples);
    d.windowEnd = m[15];
  }
  RideMonSetEvent(RIDEMON_EV_STOP);
  // On a wait the remaining marks stay unfilled; this function runs again when the new end is
  // reached.
  if (!s.apsInstalled && RideMonWaitForLateWindowEnd()) return;
  if (!s.apsInstalled) RideMonFillWindowStart();
  if (!RideMonMarkSet(2)) m[2] = m[3];
  if (!RideMonMarkSet(0)) m[0] = m[2];
  if (!RideMonMarkSet(14)) m[14] = m[13];
  if (!RideMonMarkSet(15)) m[15] = m[14];
  // Fill the missing phase marks so that they keep travel order: each at least the one before.
  if (!RideMonMarkSet(4)) m[4] = m[3];
  if (!RideMonMarkSet(5)) m[5] = m[4];
  if (!RideMonMarkSet(6)) {
    // The usual third of a second after mark 5 can pass the deceleration on a short travel, hence
    // the limit at mark 8.
    m[6] = RideMonRingAdd(m[5], s.rateThird);
    if (RideMonMarkSet(8) && RideMonTravelOrder(m[6]) > RideMonTravelOrder(m[8])) m[6] = m[8];
  }
  if (!RideMonMarkSet(7)) m[7] = m[6];
  if (!RideMonMarkSet(8)) m[8] = m[7];
  if (!RideMonMarkSet(9)) m[9] = m[8];
  // Needs mark 9 as its starting point and must run before marks 10 to 12 get their defaults,
  // since it fills only unset ones.
  RideMonRebuildStopMarks();
  if (!RideMonMarkSet(10)) m[10] = m[9];
  if (!RideMonMarkSet(12)) m[12] = m[13];
  if (!RideMonMarkSet(11)) m[11] = m[12];
  // Ascending order lets one correction carry on: orders 400, 390, 395 for marks 5, 6 and 7 become
  // 400, 400, 400.
  for (int k = 3; k <= 15; ++k) RideMonKeepAfter(k, k - 1);
  RideMonKeepAfter(2, 0);
  RideMonKeepAfter(3, 2);
  m[1] = m[0];
  d.complete = true;
}

void RideMonTrackZeroOffsets() {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.ready) return;
  RIDEMONDETECTOR& d = s.detector;
  const RIDEMONDETECTPARAMS& p = s.params;
  const bool inBand = (d.slope >= 0 && d.slope < p.standstillUp) || (d.slope < 0 && d.slope > p.standstillDown);
  // One sample outside the band, or a located start, discards the whole collection, so an offset
  // comes from an unbroken second of rest.
  if ((s.event.low & RIDEMON_EV_START_LOCATED) != 0 || !inBand) {
    d.zeroSums[0] = d.zeroSums[1] = d.zeroSums[2] = 0;
    d.zeroCount = 0;
    return;
  }
  constexpr int kAxes[3] = {RIDEMON_CH_X, RIDEMON_CH_Y, RIDEMON_CH_Z};
  for (int a = 0; a < 3; ++a) {
    // The offset in force is added to each sample, so the mean is a complete new offset and not
    // just a correction: offset 12 and samples averaging 3 give 15.
    d.zeroSums[a] += static_cast<const std::int16_t*>(s.channels[kAxes[a]].data)[d.evalIndex] + d.zeroOffsets[a];
  }
  if (++d.zeroCount < s.sampleRate) return;
  for (int a = 0; a < 3; ++a) {
    d.zeroOffsets[a] = d.zeroSums[a] / d.zeroCount;
    d.zeroSums[a] = 0;
  }
  d.zeroCount = 0;
}

namespace {

// Walks the APS positions from `from` for at most R/5 samples or until `to`; false when a
// position is missing at either end. Distance in m (in the travel direction), time in s.
bool RideMonApsWalk(std::uint16_t from, std::uint16_t to, double& distance, double& seconds) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  const auto* aps = static_cast<const std::uint32_t*>(s.channels[RIDEMON_CH_APS].data);
  // At most 0.2 s is walked, for example 100 samples at 500 per second, however far apart the two
  // indices are.
  const std::int64_t span = std::min<std::int64_t>(RideMonRingSpan(from, to), s.sampleRate / 5);
  std::uint32_t first = RIDEMON_NO_POSITION, last = RIDEMON_NO_POSITION;
  std::int64_t firstAt = 0, lastAt = 0;
  for (std::int64_t k = 0; k <= span; ++k) {
    const std::uint32_t v = aps[RideMonRingAdd(from, k)];
    if (v == RIDEMON_NO_POSITION) continue;
    if (first == RIDEMON_NO_POSITION) {
      first = v;
      firstAt = k;
    }
    last = v;
    lastAt = k;
  }
  // Gaps are skipped, but two samples with positions are needed; a single one would give a time of
  // 0, by which the callers divide.
  if (first == RIDEMON_NO_POSITION || lastAt == firstAt) return false;
  const bool down = s.detector.direction == 2;
  const std::uint32_t counts = down ? RideMonApsDifference(last, first) : RideMonApsDifference(first, last);
  double moved = counts;
  // The counter difference has no sign. More than half the wrap range is therefore read as a small
  // movement backwards.
  if (moved > RIDEMON_APS_WRAP / 2) moved -= RIDEMON_APS_WRAP - 1;  // movement against the direction
  distance = moved * s.apsIncInMm / 1000.0;
  seconds = static_cast<double>(lastAt - firstAt) / s.sampleRate;
  return true;
}

}  // namespace

bool RideMonIsStandingStill(std::uint16_t from, std::uint16_t to) {
  if (!RideMonRun().apsInstalled) return false;
  double d = 0.0, t = 0.0;
  if (!RideMonApsWalk(from, to, d, t)) return false;
  // Over the full 0.2 s the 2 mm limit is the stricter one, at 0.01 m/s. The speed limit decides
  // only when the positions span less than 0.04 s.
  return std::fabs(d / t) <= 0.05 && std::fabs(d) < 0.002;
}

bool RideMonConfirmMovement(std::uint16_t to, std::uint16_t from) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  // Without an APS, a start index or enough positions the movement counts as confirmed, so a
  // travel is dropped only on positive evidence of too little speed.
  if (!s.apsInstalled || from == RIDEMON_NO_MARK) return true;
  double d = 0.0, t = 0.0;
  if (!RideMonApsWalk(from, to, d, t)) return true;
  // speedLimit applies to a sum of raw accelerations per sample. Dividing by the sample rate makes
  // it a time integral, and the remaining factor scales raw values to the unit of the measured
  // speed.
  const double limit = s.params.speedLimit * 19.613 / (static_cast<double>(s.sampleRate) * RIDEMON_Z_MAX_RAW);
  return std::fabs(d / t) >= limit;
}

void RideMonResetTravelState() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDETECTOR& d = s.detector;
  // Only what belongs to one travel is cleared. The averaging and slope rings, the zero offsets
  // and the trapped-passenger state go on across travels.
  std::fill(std::begin(d.marks), std::end(d.marks), RIDEMON_NO_MARK);
  d.extremumIndex = d.levelExtremumIndex = d.riseIndex = RIDEMON_NO_MARK;
  d.windowEnd = d.completionIndex = RIDEMON_NO_MARK;
  d.lastZeroCrossing = RIDEMON_NO_MARK;
  d.direction = 0;
  d.speedEstimate = 0;
  d.slopeSums[0] = d.slopeSums[1] = 0;
  d.extremum = d.levelExtremum = 0;
  d.peakAccel = d.lowestAccel = 0;
  d.jerkPassed = d.downCrossing = d.upCrossing = false;
  d.complete = d.levelling = d.afterStopCrossing = d.startMoved = false;
  d.anomalousFloor = -1;
  d.anomalousDistance = -9999.0f;
  d.anomalousLoad = -9999.0f;
  RideMonClearDoorStatistics();
  // The top four bits of the low word and the lowest two of the high word survive the reset; all
  // other event bits are cleared.
  s.event.low &= 0xF0000000u;
  s.event.high &= 0x3u;
}
