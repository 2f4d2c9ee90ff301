#pragma once
// The results of the ride monitor's travel evaluation for one evaluation slot. Cleared as a
// whole (value-initialised) before every evaluation, so every field added here starts at 0.
#include <cstdint>

struct RIDEMONTRAVELEVAL {
  std::int32_t phaseCount;  // motion phases found
};
