#include "rideview/RideMonitorState.h"

namespace {

RIDEMONITORSTATEHOOKS& RideMonitorHookStore() {
  static RIDEMONITORSTATEHOOKS hooks;
  return hooks;
}

}  // namespace

void SetRideMonitorStateHooks(RIDEMONITORSTATEHOOKS hooks) { RideMonitorHookStore() = std::move(hooks); }

const RIDEMONITORSTATEHOOKS& RideMonitorStateHooks() { return RideMonitorHookStore(); }
