#pragma once
// The lift weights the inspection tests' figures are computed from, and which of them the
// project lacks. A weight of 0 kg was never entered: a figure or a verdict computed from it
// would describe another lift, so it is shown as "-" and the test names the missing weight.
#include <QString>

#include <cstdint>

class CNadrEval;

// Bits of the weights a figure needs.
enum NADRLIFTWEIGHT : unsigned {
  NADRWEIGHT_CAR = 1u,            // empty car
  NADRWEIGHT_COUNTERWEIGHT = 2u,
  NADRWEIGHT_RATED_LOAD = 4u,
};
inline constexpr unsigned kNadrAllWeights = NADRWEIGHT_CAR | NADRWEIGHT_COUNTERWEIGHT | NADRWEIGHT_RATED_LOAD;

// Whether a weight in kg was never entered: 0 (or not a number).
constexpr bool NadrWeightMissing(double kg) noexcept { return !(kg > 0.0 || kg < 0.0); }
// The weights of the evaluation object's lift parameters that are 0 (or not a number).
unsigned NadrMissingWeights(const CNadrEval& eval) noexcept;
// Whether every weight of `needs` is there.
bool NadrHasWeights(const CNadrEval& eval, unsigned needs) noexcept;
// The weights the verdict of test kind `code` is computed from; 0 for a kind whose verdict
// needs none (or that has none).
unsigned NadrVerdictWeights(std::uint8_t code) noexcept;
// One line per weight of `needs` that the evaluation object lacks, in the order car,
// counterweight, rated load ("Car weight missing in the project data"); empty when none is.
QString NadrMissingWeightNote(const CNadrEval& eval, unsigned needs);
// Whether the load rows read kilograms: every weight they were scaled with is there.
bool NadrLoadInKg(const CNadrEval& eval) noexcept;
// The figure `text` when every weight of `needs` is there, "-" otherwise.
QString NadrFigureWithWeights(const CNadrEval& eval, unsigned needs, const QString& text);
