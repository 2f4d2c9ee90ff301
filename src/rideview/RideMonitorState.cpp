/*
 * Keeps one process-wide set of ride monitor operations, replaced whole at registration, and lays
 * travel indices out as position words.
 */
#include "rideview/RideMonitorState.h"

namespace {

RIDEMONITORSTATEHOOKS& RideMonitorHookStore() {
  static RIDEMONITORSTATEHOOKS hooks;
  return hooks;
}

}  // namespace

void SetRideMonitorStateHooks(RIDEMONITORSTATEHOOKS hooks) { RideMonitorHookStore() = std::move(hooks); }

const RIDEMONITORSTATEHOOKS& RideMonitorStateHooks() { return RideMonitorHookStore(); }

RIDEMONPOSITIONS RIDEMONPOSITIONS::FromTravelIndices(const std::array<uint16_t, 13>& entries) {
  RIDEMONPOSITIONS positions;
  positions.words[0] = 0;
  for (size_t k = 0; k < 10; ++k) positions.words[k + 1] = entries[k];
  // Words 11 and 12 keep 0xFFFF from the constructor: entry 10 lands in word 13, entry 12 in word
  // 15.
  for (size_t k = 10; k < 13; ++k) positions.words[k + 3] = entries[k];
  return positions;
}
