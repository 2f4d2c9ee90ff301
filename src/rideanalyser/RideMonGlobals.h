#pragma once
// Globals of the ride monitor's algorithm unit that other units read or set: the travel
// index words of the last finished travel, the samples-per-second word and the processed
// seconds.
#include <array>
#include <cstdint>

// Word 0: the travel's first sample counted from the run's first sample; words 1..15 its phase
// boundaries in the travel buffers (word 1 = 0, words 3 and 13 enclose the constant-speed
// phase, word 15 = the travel's length).
extern std::array<std::uint16_t, 16> g_rideMonConfig;
extern std::uint16_t g_rideMonSampleRate;
extern int g_rideMonSeconds;

// Lays the wear-monitor recording's travel indices over g_rideMonConfig: word 0 = 0, words
// 1..10 = entries 0..9, words 13..15 = entries 10..12; words 11 and 12 keep their values.
void SetRideMonTravelIndices(const std::array<std::uint16_t, 13>& entries);

// Lets the ride view clear g_rideMonSeconds and set the travel indices (RideMonitorState.h).
void RegisterRideMonitorState();
