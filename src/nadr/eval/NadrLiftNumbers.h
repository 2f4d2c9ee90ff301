#pragma once
// The project numbers the inspection tests' figures are computed from (the lift's weights, its
// rated speed, the distance between its guide rails, its number of ropes, and for the hydraulic
// tests the static pressure at rated load, given and measured, and the piston area), and which
// of them the project lacks. A new project holds 0 in every number, and an emptied field stores 0: a
// number of 0 was never entered. A figure or a verdict computed from it would describe another
// lift, so it is shown as "-" and the test names the missing number.
#include <QString>

class CNadrEval;
struct NADRPROJECTNUMBERS;

// Bits of the project numbers a figure needs.
enum NADRLIFTNUMBER : unsigned {
  NADRWEIGHT_CAR = 1u,            // empty car
  NADRWEIGHT_COUNTERWEIGHT = 2u,
  NADRWEIGHT_RATED_LOAD = 4u,
  NADRNUMBER_RATED_SPEED = 8u,
  NADRNUMBER_RAIL_DISTANCE = 16u,  // between the guide rails
  NADRNUMBER_ROPE_COUNT = 32u,
  NADRNUMBER_STATIC_PRESSURE = 64u,           // at rated load, given
  NADRNUMBER_MEASURED_STATIC_PRESSURE = 128u,  // at rated load, measured
  NADRNUMBER_PISTON_AREA = 256u,              // total effective
  NADRNUMBER_SUSPENSION = 512u,               // suspension (in:out) of a hydraulic lift
};
inline constexpr unsigned kNadrAllWeights = NADRWEIGHT_CAR | NADRWEIGHT_COUNTERWEIGHT | NADRWEIGHT_RATED_LOAD;

// The numbers the accessor gives as never entered.
unsigned NadrMissingNumbers(const NADRPROJECTNUMBERS& numbers) noexcept;
// Those of the evaluation object's project numbers.
unsigned NadrMissingNumbers(const CNadrEval& eval) noexcept;
// Whether every number of `needs` is there.
bool NadrHasNumbers(const CNadrEval& eval, unsigned needs) noexcept;
// One line per number of `needs` that the evaluation object lacks, in the order car,
// counterweight, rated load, rated speed, rail distance, ropes ("Car weight missing in the
// project data"); empty when none is.
QString NadrMissingNumberNote(const CNadrEval& eval, unsigned needs);
// One line per number of `missing`, in the order of the bits.
QString NadrNumberNote(unsigned missing);
// Whether the load rows read kilograms: every number they were scaled with is there.
bool NadrLoadInKg(const CNadrEval& eval) noexcept;
