#pragma once
// The ride monitor's per-sample processing: rotation into car axes, the rings of every
// channel, input health, debounced inputs and door states, car load and rope checks, the
// door-open and unintended-movement checks, relevelling, the travel detector with the replay
// after a completed travel, and the edge filter of the returned event word.
#include <array>
#include <cstdint>

#include "rideanalyser/RideMonRuntime.h"

using RIDEMONPANELRECORDS = std::array<std::array<float, 4>, 4>;  // per panel: health, two forces, spare
using RIDEMONDRIVERECORD = std::array<float, 4>;                   // health, two tracked values, spare

// One sample as the caller passes it.
struct RIDEMONSAMPLEIN {
  std::int16_t x = 0, y = 0;  // sensor counts in; the car-axis values after the call
  std::int16_t z = 0;
  std::array<std::int16_t, RIDEMON_ROPES> ropeLoads{};  // kg, −9999 none; one channel: the car load
  std::int32_t inputs = 0;                               // bit i = input index i
  std::uint8_t status = 0;                               // kept with at most one rope channel
  const RIDEMONPANELRECORDS* panels = nullptr;           // none when null
  bool hasAps = false;
  std::uint32_t aps = RIDEMON_NO_POSITION;  // 0xFFFFFF, 0xFFFFFFF and 0xFFFFFFFF mean none
  const RIDEMONDRIVERECORD* drive = nullptr;
  std::int16_t extra = 0;
};

// Processes one sample and returns the event word (low half in bits 0..31).
std::uint64_t RideMonProcessSample(RIDEMONSAMPLEIN& in);

// Stores the sample's channels at the ring index and updates health, inputs, doors, load,
// ropes and the floor zone. `rotated` holds the car-axis counts.
void RideMonUpdateInputs(const RIDEMONSAMPLEIN& in, const std::int16_t rotated[3]);

// Runs a door's state table after debounced input `input` changed; true when the input
// belongs to a door.
bool RideMonDoorInputChanged(int input);
// Door timers, panel comparison and the door-state rings for the current sample.
void RideMonUpdateDoorTimers();

// Relevel detection without an APS for the current sample (door open, Z at the evaluation
// index).
void RideMonDetectRelevel();
// Indices of the minimum and maximum of the largest swing of `series` (earlier index first);
// false when fewer than three sign changes exist.
bool RideMonFindLargestSwing(const float* series, int count, int& first, int& second);

// End of a travel: copies the travel's marks (index 0 absolute, the others relative to it) and
// its direction; true when the travel was taken.
bool RideMonCompleteTravel();

// Saturating conversion of a value in counts to int16 (truncated).
std::int16_t RideMonSaturate16(double counts);
