// The sample's channels into the rings, with the health of every input, the car load and
// rope checks, the drive maxima, the debounced digital inputs and the APS floor zone.
#include <algorithm>
#include <cmath>
#include <limits>

#include "rideanalyser/RideMonSample.h"

namespace {

constexpr double kRideMonAccelHealthCounts = 5.0;  // change that counts as a moving axis
constexpr double kRideMonRopeHealthKg = 5.0;       // change that counts as a working rope
constexpr std::int64_t kRideMonSecondsPerDay = 86400;
constexpr std::int32_t kRideMonWrapBelowFloorCounts = 200;

// The channel data is untyped, so T must be the element type the channel was allocated with.
template <class T>
T* RideMonRing(int channel) {
  return static_cast<T*>(RideMonRun().channels[channel].data);
}

// Multiplied in 64 bits, as the product outgrows 32 bits at high rates; 256 Hz gives 22,118,400
// samples.
std::int64_t RideMonDaySamples() { return std::int64_t{RideMonRun().sampleRate} * kRideMonSecondsPerDay; }

// A change beyond `tolerance` from the reference gives state 1 and a new reference; a value
// unchanged for `stuckAfter` samples gives `stuckState`.
void RideMonTrackHealth(RIDEMONHEALTH& h, double value, double tolerance, std::int64_t stuckAfter, std::int32_t stuckState) {
  // A negative counter means that there is no reference yet, so the first value only sets one and
  // leaves the state alone. Small changes don't move the reference, so a slow drift adds up until
  // it exceeds the tolerance and counts as a change.
  if (h.counter < 0 || std::fabs(value - h.reference) > tolerance) {
    if (h.counter >= 0) h.state = 1;
    h.reference = value;
    h.counter = 0;
    return;
  }
  // Stopping at the maximum keeps the counter from turning negative, which would read as having no
  // reference.
  if (h.counter < std::numeric_limits<std::int32_t>::max()) ++h.counter;
  if (h.counter >= stuckAfter) h.state = stuckState;
}

// True when the state differs from the one reported last; the new state counts as reported.
bool RideMonHealthChanged(RIDEMONHEALTH& h) {
  const bool changed = h.state != h.previousState;
  h.previousState = h.state;
  return changed;
}

bool RideMonApsPositionMissing(std::uint32_t position) {
  return position == 0xFFFFFFu || position == 0xFFFFFFFu || position >= RIDEMON_APS_WRAP;
}

// Each sample takes four floats per panel, so sample 10 fills elements 40..43. Without panel data
// zeros are stored and the health records stay untouched.
void RideMonStorePanels(const RIDEMONSAMPLEIN& in, std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  bool changed = false;
  for (int p = 0; p < 4; ++p) {
    float* slot = RideMonRing<float>(RIDEMON_CH_PANEL_FIRST + p) + std::size_t{4} * i;
    if (in.panels == nullptr) {
      std::fill(slot, slot + 4, 0.0f);
      continue;
    }
    const std::array<float, 4>& record = (*in.panels)[static_cast<std::size_t>(p)];
    std::copy(record.begin(), record.end(), slot);
    RideMonTrackHealth(s.panelHealth[p], record[0], 0.0, RideMonDaySamples(), 2);
    // The call stands left of the ||, since short-circuiting would skip it and leave this panel's
    // state unreported. The other health loops rely on the same order.
    changed = RideMonHealthChanged(s.panelHealth[p]) || changed;
  }
  if (changed) s.event.high |= RIDEMON_EVH_PANEL_HEALTH;
}

// The offsets are subtracted in double and the result saturated afterwards, so a value out of
// range is clamped and doesn't wrap round.
void RideMonStoreAcceleration(const std::int16_t rotated[3], std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  const std::int32_t* offset = s.detector.zeroOffsets;
  RideMonRing<std::int16_t>(RIDEMON_CH_X)[i] =
      RideMonSaturate16(static_cast<double>(rotated[0]) - offset[0] - s.channels[RIDEMON_CH_X].rawOffset);
  RideMonRing<std::int16_t>(RIDEMON_CH_Y)[i] =
      RideMonSaturate16(static_cast<double>(rotated[1]) - offset[1] - s.channels[RIDEMON_CH_Y].rawOffset);
  // The travel detector's limits are in its own scale, half the input counts per m/s²;
  // rounded, since truncating would pull every value towards zero.
  RideMonRing<std::int16_t>(RIDEMON_CH_Z)[i] = RideMonSaturate16(
      std::round(rotated[2] * RIDEMON_Z_INPUT_TO_DETECT) - offset[2] - s.channels[RIDEMON_CH_Z].rawOffset);
  bool changed = false;
  for (int a = 0; a < 3; ++a) {
    // Health is judged on the rotated counts before offsets and scaling. An axis staying within 5
    // counts of its reference for one second gets state 2.
    RideMonTrackHealth(s.accelHealth[a], rotated[a], kRideMonAccelHealthCounts, s.sampleRate, 2);
    changed = RideMonHealthChanged(s.accelHealth[a]) || changed;
  }
  if (changed) s.event.high |= RIDEMON_EVH_ACCEL_HEALTH;
}

void RideMonTrackRopeHealth(const RIDEMONSAMPLEIN& in, std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  bool changed = false, faulty = false;
  for (int k = 0; k < s.ropeChannels; ++k) {
    const std::int16_t v = in.ropeLoads[static_cast<std::size_t>(k)];
    RideMonRing<std::int16_t>(RIDEMON_CH_ROPE_FIRST + k)[i] = v;
    RIDEMONHEALTH& h = s.ropeHealth[k];
    RideMonTrackHealth(h, v, kRideMonRopeHealthKg, RideMonDaySamples(), 3);
    // These verdicts on the value itself override the tracked state, so they must come after the
    // tracking and before the change test.
    if (v == RIDEMON_NO_LOAD) {
      h.state = 2;
    } else if (v < 0) {
      h.state = 4;
    }
    changed = RideMonHealthChanged(h) || changed;
    faulty = faulty || (h.state != 0 && h.state != 1);
  }
  // Events are raised only on a sample where some rope's state changed. The faulty flag then
  // covers every rope, including one whose fault was reported earlier.
  if (!changed) return;
  s.event.high |= RIDEMON_EVH_ROPE_HEALTH;
  if (faulty) s.event.high |= RIDEMON_EVH_ROPE_FAULTY;
}

// The car's height above floor 1 in m from the APS, for the rope weight correction.
bool RideMonHeightAboveFloorOne(std::uint32_t position, double& metres) {
  const RIDEMONRUNSTATE& s = RideMonRun();
  if (!s.apsInstalled || s.floors == nullptr || s.floors->travelHeight <= 0.0f || position == RIDEMON_NO_POSITION) {
    return false;
  }
  const auto floorOne = static_cast<std::uint32_t>(s.floors->positions[1]);
  double counts = static_cast<double>(position) - floorOne;
  // Up to 200 counts below floor 1 is taken as a car slightly below it, giving a negative height;
  // anything lower is taken as a wrapped position. With floor 1 at 1000, position 900 gives −100,
  // while 500 goes through RideMonApsDifference.
  if (counts < -kRideMonWrapBelowFloorCounts) counts = RideMonApsDifference(floorOne, position);
  metres = counts * s.apsIncInMm / 1000.0;
  return true;
}

// Car load from the ropes (or the caller's value) and the imbalance and slack checks.
void RideMonUpdateLoad(const RIDEMONSAMPLEIN& in, std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  std::uint8_t& status = RideMonRing<std::uint8_t>(RIDEMON_CH_STATUS)[i];
  double load = RIDEMON_NO_LOAD;
  std::int32_t sum = 0, known = 0, highest = 0, lowest = 0;
  if (s.ropeChannels > 1) {
    for (int k = 0; k < s.ropeChannels; ++k) {
      const std::int16_t v = in.ropeLoads[static_cast<std::size_t>(k)];
      if (v == RIDEMON_NO_LOAD) continue;
      // The first known rope seeds both extremes, since starting from 0 would distort the lowest
      // value.
      highest = known == 0 ? v : std::max<std::int32_t>(highest, v);
      lowest = known == 0 ? v : std::min<std::int32_t>(lowest, v);
      sum += v;
      ++known;
    }
    if (known > 0) load = sum * static_cast<double>(s.loadScale);
  } else if (in.ropeLoads[0] != RIDEMON_NO_LOAD) {
    load = in.ropeLoads[0];
  }
  double height = 0.0;
  // Reads this sample's APS entry, which must therefore be in the ring already.
  if (load != RIDEMON_NO_LOAD && RideMonHeightAboveFloorOne(RideMonRing<std::uint32_t>(RIDEMON_CH_APS)[i], height)) {
    load -= height * s.ropeWeight;
  }
  std::int16_t stored = RIDEMON_NO_LOAD;
  if (load != RIDEMON_NO_LOAD) {
    stored = RideMonSaturate16(load);
    if (stored == RIDEMON_NO_LOAD) stored = RIDEMON_NO_LOAD + 1;  // a real load never reads as missing
  }
  RideMonRing<std::int16_t>(RIDEMON_CH_LOAD)[i] = stored;
  // A zero sum would make the mean below zero and the slack ratio undefined.
  if (s.ropeChannels <= 1 || known == 0 || sum == 0) return;
  // The spread is measured against the largest load, which must be positive to divide by.
  if (s.ropeImbalanceLimit > 0.0f && highest > 0 &&
      std::fabs(static_cast<double>(highest - lowest) / highest) >= s.ropeImbalanceLimit / 100.0) {
    // Loads of 500 and 400 give a spread of 100 / 500 = 0.2, which trips a limit of 15 percent.
    s.event.low |= RIDEMON_EV_ROPE_IMBALANCE;
    status |= 0x20;
  }
  const double mean = static_cast<double>(sum) / s.ropeChannels;
  // Ropes at 500, 500, 500 and 100 have a mean of 400, so the lowest is at 0.25 of it and a limit
  // of 30 percent reports slack.
  if (s.slackRopeLimit > 0.0f && s.slackRopeLimit / 100.0 >= std::fabs(lowest / mean)) {
    s.event.low |= RIDEMON_EV_SLACK_ROPE;
    status |= 0x10;
  }
}

// Without a drive record zeros are stored, and neither the health nor the maxima change.
void RideMonStoreDrive(const RIDEMONSAMPLEIN& in, std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  float* slot = RideMonRing<float>(RIDEMON_CH_DRIVE) + std::size_t{4} * i;
  if (in.drive == nullptr) {
    std::fill(slot, slot + 4, 0.0f);
    return;
  }
  const RIDEMONDRIVERECORD& record = *in.drive;
  RideMonTrackHealth(s.driveHealth, record[0], 0.0, RideMonDaySamples(), 2);
  if (RideMonHealthChanged(s.driveHealth)) s.event.high |= RIDEMON_EVH_DRIVE_HEALTH;
  std::copy(record.begin(), record.end(), slot);
  for (int k = 0; k < 2; ++k) {
    const float v = record[static_cast<std::size_t>(k + 1)];
    // Magnitudes are compared but the signed value is kept, so −8 replaces 5 and stays −8.
    if (std::fabs(v) > std::fabs(s.sample.driveMax[k])) {
      s.sample.driveMax[k] = v;
      if (s.apsInstalled) s.sample.driveMaxPosition[k] = RideMonRing<std::uint32_t>(RIDEMON_CH_APS)[i];
    }
  }
}

// One input's debounce: a raw state held for DebounceFrame samples becomes the new state.
void RideMonDebounceInput(int input, std::uint8_t raw) {
  // Counts equal raw samples in a row; any flip restarts at 1. With a frame of 3, the raw values
  // 1, 1, 1 change the state on the third sample.
  RIDEMONRUNSTATE& s = RideMonRun();
  RIDEMONDEBOUNCE& db = s.debounce[input];
  if (raw == db.lastRaw) {
    if (db.count < 0xFFFF) ++db.count;
  } else {
    db.count = 1;
    db.lastRaw = raw;
  }
  if (db.count < s.debounceFrame) return;
  // Setting the count one below the frame bounds it, yet the next equal sample reaches the frame
  // again and ends at the state comparison.
  db.count = s.debounceFrame > 0 ? static_cast<std::uint16_t>(s.debounceFrame - 1) : 0;
  if (db.state == raw) return;
  db.state = raw;
  const std::uint16_t i = s.detector.ringIndex;
  // Must run before lastChange is overwritten. The new state is already set when
  // RideMonDoorInputChanged is called, and an input it accepts leaves inputSinceChange as it was.
  if (!RideMonDoorInputChanged(input)) s.sample.inputSinceChange[input] = RideMonRingOffset(i, -std::int64_t{db.lastChange});
  db.lastChange = i;
  if (s.sample.inputChanges[input] < 0xFFFF) ++s.sample.inputChanges[input];
}

void RideMonUpdateDigitalInputs(const RIDEMONSAMPLEIN& in, std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  RideMonRing<std::uint32_t>(RIDEMON_CH_DIGITAL)[i] = static_cast<std::uint32_t>(in.inputs);
  // Taken before the debounce calls, so previousState is the door state from before this sample's
  // inputs.
  for (RIDEMONDOOR& d : s.doors) d.previousState = d.state;
  bool changed = false;
  for (int b = 0; b < RIDEMON_INPUTS; ++b) {
    const auto raw = static_cast<std::uint8_t>((static_cast<std::uint32_t>(in.inputs) >> b) & 1u);
    // Health follows the raw bit, not the debounced state; a tolerance of 0.5 makes every flip
    // between 0 and 1 a change.
    RideMonTrackHealth(s.inputHealth[b], raw, 0.5, RideMonDaySamples(), 2);
    changed = RideMonHealthChanged(s.inputHealth[b]) || changed;
    RideMonDebounceInput(b, raw);
  }
  if (changed) s.event.high |= RIDEMON_EVH_INPUT_HEALTH;
  // A levelInput outside the inputs switches this check off, and testing it first keeps the array
  // access in range.
  if (s.levelInput < RIDEMON_INPUTS && s.debounce[s.levelInput].state == (s.levelPolarity ? 1 : 0)) {
    s.event.low |= RIDEMON_EV_LEVEL_ZONE;
  }
}

void RideMonUpdateFloorZone(std::uint16_t i) {
  RIDEMONRUNSTATE& s = RideMonRun();
  float distance = -9999.0f;
  const std::uint16_t floor = RideMonNearestFloor(RideMonRing<std::uint32_t>(RIDEMON_CH_APS)[i], distance);
  s.currentFloor = floor == 0xFFFF ? -1 : floor;
  s.floorDistance = distance;
  // With no known floor neither zone event is raised.
  if (floor == 0xFFFF) return;
  if (std::fabs(distance) < s.levelTolerance) s.event.low |= RIDEMON_EV_LEVEL_ZONE;
  if (std::fabs(distance) >= s.floorZoneLimit) s.event.low |= RIDEMON_EV_OUTSIDE_FLOOR_ZONE;
}

}  // namespace

// Writes one sample into the rings at the detector's index, which is not advanced here. The order
// matters: the APS entry comes before the load, drive and floor-zone steps that read it, and the
// debounced inputs come before the door timers.
void RideMonUpdateInputs(const RIDEMONSAMPLEIN& in, const std::int16_t rotated[3]) {
  RIDEMONRUNSTATE& s = RideMonRun();
  const std::uint16_t i = s.detector.ringIndex;
  RideMonStorePanels(in, i);
  const bool position = in.hasAps && s.apsInstalled && !RideMonApsPositionMissing(in.aps);
  // The different missing codes become one value, so later readers test only RIDEMON_NO_POSITION.
  RideMonRing<std::uint32_t>(RIDEMON_CH_APS)[i] = position ? in.aps : RIDEMON_NO_POSITION;
  RideMonStoreAcceleration(rotated, i);
  // Stored before the load update, which adds its imbalance and slack bits to this byte; with
  // several ropes it starts from 0.
  RideMonRing<std::uint8_t>(RIDEMON_CH_STATUS)[i] = s.ropeChannels <= 1 ? in.status : 0;
  RideMonTrackRopeHealth(in, i);
  RideMonUpdateLoad(in, i);
  RideMonStoreDrive(in, i);
  RideMonRing<std::int16_t>(RIDEMON_CH_EXTRA)[i] = in.extra;
  RideMonUpdateDigitalInputs(in, i);
  RideMonUpdateDoorTimers();
  RideMonUpdateFloorZone(i);
  for (int k = 0; k < 3; ++k) RideMonRing<std::int16_t>(RIDEMON_CH_RESERVED_FIRST + k)[i] = 0;
}
