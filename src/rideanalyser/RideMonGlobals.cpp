/*
 * Keeps the travel index words, the sample rate and the processed seconds as plain globals, and
 * gives the ride view access to them through registered hooks. The hooks read the globals when
 * called, so later changes are seen without registering again.
 */
#include "rideanalyser/RideMonGlobals.h"

#include "rideview/RideMonitorState.h"

std::array<std::uint16_t, 16> g_rideMonConfig{};
std::uint16_t g_rideMonSampleRate = 0;
int g_rideMonSeconds = 0;

void SetRideMonTravelIndices(const std::array<std::uint16_t, 13>& entries) {
  g_rideMonConfig[0] = 0;
  for (int k = 0; k < 10; ++k) g_rideMonConfig[static_cast<std::size_t>(k + 1)] = entries[static_cast<std::size_t>(k)];
  for (int k = 10; k < 13; ++k) g_rideMonConfig[static_cast<std::size_t>(k + 3)] = entries[static_cast<std::size_t>(k)];
}

void RegisterRideMonitorState() {
  // Starting from the current hooks keeps those not replaced here.
  RIDEMONITORSTATEHOOKS hooks = RideMonitorStateHooks();
  hooks.resetSeconds = [] { g_rideMonSeconds = 0; };
  hooks.setTravelIndices = SetRideMonTravelIndices;
  hooks.readPositions = [] {
    RIDEMONPOSITIONS positions;
    positions.words = g_rideMonConfig;
    positions.nSampleRate = g_rideMonSampleRate;
    positions.nSeconds = g_rideMonSeconds;
    return positions;
  };
  SetRideMonitorStateHooks(std::move(hooks));
}
