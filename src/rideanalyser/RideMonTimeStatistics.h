#pragma once
// The ride monitor's time statistics: for every hour of the week how long the lift stands
// between travels (over the last four weeks), and the share of empty-car travels.
#include <cstdint>

#include "rideanalyser/RideMonRuntime.h"

inline constexpr int RIDEMON_WEEK_HOURS = 168;

// Counts a completed travel at `time` (s since 1970, UTC) with its mean load in kg. A time
// before 1970 or beyond the calendar leaves everything unchanged, as does a busy flag that
// stays set (the statistics are read at the moment).
void RideMonUpdateTimeStatistics(std::int64_t time, double load);

// Writes a record's mean and longest standstill into the same hour of the following five
// days where those records have no values of their own yet.
void RideMonSpreadHourStatistics(int slot, const RIDEMONHOURSTAT& values);

// Standstill score 1 .. 99, −9999 without one; 1 while the score is switched off.
float RideMonStandstillScore();
