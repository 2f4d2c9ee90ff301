#pragma once
// The stand-in libraries' side of the socket to quillon-sim (named by QUILLON_SIM_SOCKET):
// one request, one answer. Calls may come from any thread at once; each takes a connection
// of its own from a pool, so that a read that waits in quillon-sim holds up no other call.
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/SimUsbWire.h"

namespace simwire {
// The answer to `request`, or nothing when quillon-sim cannot be reached.
std::optional<std::vector<uint8_t>> Call(const CWireWriter& request);
}  // namespace simwire
