#pragma once
// Where the ride view draws its boundary lines: per travel the four boundaries of calculation
// (the acceleration and deceleration phases) or of velocity (from leaving to arriving, and one
// second inside both), and the ride monitor's thirteen phase positions. Times in s, each line
// with its number within its set.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "rideview/RideMonitorState.h"

class CRideEvaluator;

struct BOUNDARYLINE {
  double dTime = 0.0;  // s
  int nNumber = 0;     // 0..3 within a travel, 0..12 for the ride monitor
  bool operator==(const BOUNDARYLINE&) const = default;
};

// The lines of every travel: kind 1 the calculation boundaries T0..T3, kind 2 the velocity
// boundaries s, s + 1 s, e − 1 s, e. When T1 lies after T2 both are left out (numbers kept).
// Nothing for another kind, invalid results or a sample period that is not finite and positive.
std::vector<BOUNDARYLINE> TravelBoundaryLines(const CRideEvaluator& engine, int kind);

// The ride monitor's lines as sample indices: words 1..10, 13 and 14 and the length, each
// moved by the offset o = base + s0 (0 when negative; base = (N − 1)·r when s0 + d > r, else
// N·r). An unset word (0xFFFF) or an index not below sampleCount gives no line. The start offset
// must be set (the caller takes an unset one as 0).
std::array<std::optional<int64_t>, 13> RideMonitorLineSamples(const RIDEMONPOSITIONS& positions, int64_t sampleCount);
