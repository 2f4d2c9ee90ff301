/*
 * Finds a per-travel result array by number: a constant table of pointers to members, indexed by
 * TRAVELVALUE, picks the array inside whichever TRAVELSTATS is passed. The table's order must
 * follow the enumeration, gaps included.
 */
#include "evaluation/RideResultStore.h"

#include <array>

namespace {

using VALUEARRAY = double (TRAVELSTATS::*)[kMaxTravels];

// The array behind each TRAVELVALUE index; null where the table holds nothing.
constexpr std::array<VALUEARRAY, TRAVELVALUE_COUNT> kTravelValues{
    &TRAVELSTATS::dPeakAcc,       &TRAVELSTATS::dMeanSpeed,    &TRAVELSTATS::dPeakSpeed,
    &TRAVELSTATS::dV95,           &TRAVELSTATS::dMeanAcc,      &TRAVELSTATS::dMeanDec,
    &TRAVELSTATS::dMeanDecX,      &TRAVELSTATS::dMeanDecY,     &TRAVELSTATS::dMeanDecZ,
    &TRAVELSTATS::dPeakAccPhase,  &TRAVELSTATS::dPeakJerk,     &TRAVELSTATS::dPeakJerkAcc,
    &TRAVELSTATS::dPeakDecPhase,  &TRAVELSTATS::dPeakJerkDec,  nullptr,
    &TRAVELSTATS::dTravelDistance, &TRAVELSTATS::dA95Acc,      &TRAVELSTATS::dMaxAcc,
    &TRAVELSTATS::dA95Dec,        &TRAVELSTATS::dA95DecX,      &TRAVELSTATS::dA95DecY,
    &TRAVELSTATS::dA95DecZ,       &TRAVELSTATS::dMaxDec,       &TRAVELSTATS::dMaxDecX,
    &TRAVELSTATS::dMaxDecY,       &TRAVELSTATS::dMaxDecZ,      nullptr,
    nullptr};

}  // namespace

double* TravelValueArray(TRAVELSTATS& stats, int nValue) {
  // The range tests come first because they guard the subscript. Index 2 leads to dPeakSpeed,
  // index 14 to null.
  if (nValue < 0 || nValue >= TRAVELVALUE_COUNT || kTravelValues[nValue] == nullptr)
    return nullptr;
  return stats.*kTravelValues[nValue];
}

const double* TravelValueArray(const TRAVELSTATS& stats, int nValue) {
  // The cast only lets both overloads share one lookup; nothing is written, and the result is
  // const again.
  return TravelValueArray(const_cast<TRAVELSTATS&>(stats), nValue);
}
