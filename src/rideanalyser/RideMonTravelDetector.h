#pragma once
// The ride monitor's travel detector: follows the car's Z acceleration sample by sample
// through start, acceleration, constant speed, deceleration, stop and levelling, setting the
// travel marks and the phase bits of the event word.
#include <cstdint>

#include "rideanalyser/RideMonRuntime.h"

// One detector step at the current ring index; advances the ring index at its end.
void RideMonDetectTravelPhases();
// One zero-offset step after the detector step.
void RideMonTrackZeroOffsets();
// Completes the marks of the ending travel and sets the stop bit.
void RideMonCloseTravelMarks();
// APS checks between two ring indices (see the .cpp).
bool RideMonIsStandingStill(std::uint16_t from, std::uint16_t to);
bool RideMonConfirmMovement(std::uint16_t to, std::uint16_t from);
