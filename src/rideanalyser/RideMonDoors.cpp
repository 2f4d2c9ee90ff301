// Door states from the debounced door inputs (closed 1, open 2, away from closed without an
// open signal 3, closing 5, opening 7; 4, 6 and 8 while the panel force stays below the
// threshold), the per-stop door statistics, the door timers and the door-state rings that the
// travel detector reads.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "rideanalyser/RideMonSample.h"

namespace {

template <class T>
void RideMonCountUp(T& counter) {
  if (counter < std::numeric_limits<T>::max()) ++counter;
}

// Samples since input `input` last changed its debounced state.
float RideMonSamplesSinceChange(std::uint8_t input) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  if (input >= RIDEMON_INPUTS) return 0.0f;
  return static_cast<float>(RideMonRingOffset(s.detector.ringIndex, -std::int64_t{s.debounce[input].lastChange}));
}

bool RideMonInputActive(std::uint8_t input, std::uint8_t level) {
  return input < RIDEMON_INPUTS && RideMonRun().debounce[input].state == level;
}

// A closing completed (from 3 or 5): close counter, cycle time and the mean forces.
void RideMonDoorClosed(RIDEMONDOOR& d, int from) {
  RIDEMONRUNSTATE& s = RideMonRun();
  RideMonCountUp(d.closeCounter);
  if (d.closeCounter == 2) s.event.low |= RIDEMON_EV_DOOR_REVERSALS;
  d.cycleTime = RideMonSamplesSinceChange(d.closedInput);
  if (s.doorOperationSamples != 0 && d.cycleTime >= static_cast<float>(s.doorOperationSamples)) {
    s.event.high |= RIDEMON_EVH_DOOR_OPERATION_LONG;
  }
  if (from == 3) {
    if (d.cycleTime > 0.0f) {
      d.openingForceSum /= d.cycleTime;
      d.cycleForceSum /= d.cycleTime;
    }
    return;
  }
  d.lastClosingTime = RideMonSamplesSinceChange(d.openInput);
  if (d.lastClosingTime > 0.0f) d.cycleForceSum /= d.lastClosingTime;
}

void RideMonDoorReversed(std::int16_t& counter) {
  RideMonCountUp(counter);
  if (counter == 2) RideMonRun().event.high |= RIDEMON_EVH_DOOR_REVERSALS;
}

// The state table for one door; `from` is the state with the force refinement taken off.
int RideMonNextDoorState(RIDEMONDOOR& d, int from) {
  const bool closed = RideMonInputActive(d.closedInput, d.closedLevel);
  const bool open = RideMonInputActive(d.openInput, d.openLevel);
  const bool hasOpenSignal = d.openInput < RIDEMON_INPUTS;
  if (closed) {
    if (from == 3 || from == 5) RideMonDoorClosed(d, from);
    if (from == 7) RideMonDoorReversed(d.openingReversals);
    return 1;
  }
  if (open) {
    if (from == 7) {
      d.lastOpeningTime = RideMonSamplesSinceChange(d.closedInput);
      if (d.lastOpeningTime > 0.0f) d.openingForceSum /= d.lastOpeningTime;
    }
    if (from == 5) RideMonDoorReversed(d.closingReversals);
    return 2;
  }
  if (!hasOpenSignal) return 3;  // the closed input was left
  if (from == 2) return 5;
  if (from == 1) return 7;
  return from;
}

// The panel force refines the moving states and feeds the sums, peaks and force limits.
void RideMonApplyPanelForce(RIDEMONDOOR& d) {
  RIDEMONRUNSTATE& s = RideMonRun();
  if (d.panelChannel >= 4) return;
  const int base = d.state;
  if (base != 3 && base != 5 && base != 7) return;
  const float* record = static_cast<const float*>(s.channels[RIDEMON_CH_PANEL_FIRST + d.panelChannel].data) +
                        std::size_t{4} * s.detector.ringIndex;
  const float force = record[1] + record[2];
  if (force < d.forceThresholdCount) {
    d.state = base + 1;
    return;
  }
  if (base == 3 || base == 7) {
    d.openingForceSum += force;
    d.openingForcePeak = std::max(d.openingForcePeak, std::fabs(force));
  }
  if (base == 3 || base == 5) d.cycleForceSum += force;
  if (base == 5) d.closingForcePeak = std::max(d.closingForcePeak, std::fabs(force));
  const int floor = s.currentFloor >= 0 && s.currentFloor < RIDEMON_FLOORS ? s.currentFloor : 0;
  const std::int16_t openingLimit = d.openingForceLimits[floor], closingLimit = d.closingForceLimits[floor];
  if ((openingLimit != 0 && d.openingForcePeak >= openingLimit) ||
      (closingLimit != 0 && d.closingForcePeak >= closingLimit)) {
    s.event.high |= RIDEMON_EVH_DOOR_FORCE;
  }
}

// The fifth door record holds the largest value of every statistic over the four doors.
void RideMonUpdateDoorMaxima() {
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDOOR& m = s.doors[RIDEMON_DOORS];
  const auto largest = [&](auto member) {
    auto best = s.doors[0].*member;
    for (int k = 1; k < RIDEMON_DOORS; ++k) best = std::max(best, s.doors[k].*member);
    m.*member = best;
  };
  largest(&RIDEMONDOOR::openingStateCounter);
  largest(&RIDEMONDOOR::closingStateCounter);
  largest(&RIDEMONDOOR::closeCounter);
  largest(&RIDEMONDOOR::closingReversals);
  largest(&RIDEMONDOOR::openingReversals);
  largest(&RIDEMONDOOR::cycleTime);
  largest(&RIDEMONDOOR::lastOpeningTime);
  largest(&RIDEMONDOOR::lastClosingTime);
  largest(&RIDEMONDOOR::openingForceSum);
  largest(&RIDEMONDOOR::cycleForceSum);
  largest(&RIDEMONDOOR::openingForcePeak);
  largest(&RIDEMONDOOR::closingForcePeak);
}

int RideMonWatchedDoorRecords() {
  const RIDEMONRUNSTATE& s = RideMonRun();
  return std::min(RIDEMON_DOORS, s.noOfDoors * (s.panelMonitoring ? 2 : 1));
}

}  // namespace

bool RideMonDoorInputChanged(int input) {
  RIDEMONRUNSTATE& s = RideMonRun();
  bool belongs = false;
  for (int k = 0; k < RIDEMON_DOORS; ++k) {
    RIDEMONDOOR& d = s.doors[k];
    if (d.closedInput != input && d.openInput != input) continue;
    belongs = true;
    const int from = (d.state == 4 || d.state == 6 || d.state == 8) ? d.state - 1 : d.state;
    d.state = RideMonNextDoorState(d, from);
    RideMonApplyPanelForce(d);
  }
  if (belongs) RideMonUpdateDoorMaxima();
  return belongs;
}

void RideMonUpdateDoorTimers() {
  RIDEMONRUNSTATE& s = RideMonRun();
  for (int k = 0; k < RIDEMON_DOORS; ++k) {
    RIDEMONDOOR& d = s.doors[k];
    if (d.state == 1) {
      d.notClosedCounter = 0;
    } else if (d.state != 0 && d.notClosedCounter >= 0) {
      d.notClosedCounter = d.notClosedCounter < std::numeric_limits<std::int32_t>::max() ? d.notClosedCounter + 1 : -1;
      if (s.doorWatchSamples != 0 && static_cast<std::uint32_t>(d.notClosedCounter) == s.doorWatchSamples) {
        s.event.high |= RIDEMON_EVH_DOOR_WATCH;
      }
    }
    if (k >= RideMonWatchedDoorRecords()) continue;
    if (d.state == 7 || d.state == 8) {
      RideMonCountUp(d.openingStateCounter);
      if (s.doorOpeningLimitSamples != 0 && static_cast<std::uint32_t>(d.openingStateCounter) == s.doorOpeningLimitSamples) {
        s.event.high |= RIDEMON_EVH_DOOR_OPENING_LONG;
      }
    } else if (d.state == 5 || d.state == 6) {
      RideMonCountUp(d.closingStateCounter);
      if (s.doorClosingLimitSamples != 0 && static_cast<std::uint32_t>(d.closingStateCounter) == s.doorClosingLimitSamples) {
        s.event.high |= RIDEMON_EVH_DOOR_CLOSING_LONG;
      }
    }
  }
  if (s.panelMonitoring) {
    for (int k = 0; k < RIDEMON_DOORS; ++k) {
      RIDEMONDOOR& d = s.doors[k];
      const std::int32_t a = d.previousState, b = s.doors[k + 1].previousState;
      if (a != 0 && b != 0 && a != b) {
        RideMonCountUp(d.panelMismatchCounter);
      } else {
        d.panelMismatchCounter = 0;
      }
      if (d.panelMismatchCounter == s.sampleRate) s.event.high |= RIDEMON_EVH_PANELS_DISAGREE;
    }
  }
  // The door-state rings lag the inputs by the debounce time, so that the states line up with
  // the samples at which the inputs really changed.
  std::int32_t now = 0, previous = 0;
  for (int k = 0; k < RIDEMON_DOORS; ++k) {
    now = std::max(now, s.doors[k].state);
    previous = std::max(previous, s.doors[k].previousState);
  }
  const std::uint16_t i = s.detector.ringIndex;
  const std::uint16_t at = s.params.delay < s.debounceFrame ? i : RideMonRingOffset(i, -std::int64_t{s.debounceFrame});
  s.doorStateNow[at] = now;
  s.doorStatePrev[at] = previous;
  if (s.doorStateNow[RideMonRingOffset(i, -std::int64_t{s.params.delay})] > 1) {
    s.event.low |= RIDEMON_EV_DOOR_NOT_CLOSED;
    s.detector.trapCounter = 0;
  }
}
