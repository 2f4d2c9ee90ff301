#include "nadr/eval/NadrKindNumbers.h"

#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrTestList.h"
#include "tml/NadrCodes.h"

namespace {

constexpr unsigned kCar = NADRWEIGHT_CAR;
constexpr unsigned kCw = NADRWEIGHT_COUNTERWEIGHT;
constexpr unsigned kRated = NADRWEIGHT_RATED_LOAD;
constexpr unsigned kSpeed = NADRNUMBER_RATED_SPEED;
constexpr unsigned kRails = NADRNUMBER_RAIL_DISTANCE;

bool IsStandard(int standard) { return !NadrStandardName(standard).empty(); }

// Traction (lines 1..6, two halves of heading, factor and payload): the factor divides the
// counterweight by the lowest rope load, the payload subtracts the car, the dynamic half takes
// the rated speed; each half is judged against the factor that holds 125 % of the rated load
// with the car.
NADRKINDNUMBERS TractionNumbers(const CNadrEval& eval, int standard) {
  NADRKINDNUMBERS k;
  const unsigned factor = kCw | eval.loadNumbers;
  const unsigned payload = factor | kCar;
  k.lines[2].figure = factor;
  k.lines[3].figure = payload;
  k.lines[5].figure = factor | kSpeed;
  k.lines[6].figure = payload | kSpeed;
  for (std::size_t line : {2u, 3u, 5u, 6u}) {
    k.lines[line].limit = kCar | kRated;
    k.lines[line].judged = IsStandard(standard);
  }
  return k;
}

// Brakes (lines 1..5): the static forces with empty car and rated load, the brake force from
// the moving masses (judged under A17 against the static force with rated load), the measured
// braking upward, and the braking with 125 % load (its stopping distance from the rated speed).
NADRKINDNUMBERS BrakeNumbers(int standard) {
  NADRKINDNUMBERS k;
  k.lines[1].figure = kCar | kCw;
  k.lines[2].figure = kNadrAllWeights;
  k.lines[3] = {kCar | kCw, 0, kRated, standard == NADRSTANDARD_A17};
  k.lines[5] = {kNadrAllWeights, kSpeed, 0, IsStandard(standard)};
  return k;
}

// Buffer (lines 1..3): the impact speed, the mean retardation and the longest stretch above
// 2.5 g, all from the acceleration; every standard judges the last two.
NADRKINDNUMBERS BufferNumbers(int standard) {
  NADRKINDNUMBERS k;
  k.lines[2].judged = k.lines[3].judged = IsStandard(standard);
  return k;
}

// Unintended movement (lines 0..7): the brake force used from the moving masses, the measured
// movement, and the movements down with rated and 125 % load from every weight; A17 judges the
// three stopping distances, EN 81 and SS 550 none. The verdict is given only where every
// movement down was calculated, so it always rests on every weight.
NADRKINDNUMBERS UimNumbers(int standard) {
  NADRKINDNUMBERS k;
  k.lines[0].figure = kCar | kCw;
  for (std::size_t line : {4u, 5u, 6u, 7u}) k.lines[line].figure = kNadrAllWeights;
  for (std::size_t line : {2u, 5u, 7u}) k.lines[line].judged = standard == NADRSTANDARD_A17;
  k.verdict = kNadrAllWeights;
  return k;
}

// Safeties (lines 0..6): the rope force, the safeties forces that hold the car's mass, the
// measured deceleration, the estimates with rated load (with intact ropes and the stopping
// distance also from the rated speed) and the level (at the rails over their distance). What
// each standard judges for the gear type follows the verdicts: A17 none of a type-3 gear,
// EN 81 and SS 550 none of types 2 to 4; the verdict always rests on the estimates with rated
// load.
NADRKINDNUMBERS SafetiesNumbers(const CNadrEval& eval, int standard) {
  NADRKINDNUMBERS k;
  const unsigned load = eval.loadNumbers;
  const unsigned estimates = kCar | kRated | load;
  k.lines[0].figure = load;
  k.lines[1].figure = k.lines[2].figure = kCar | load;
  k.lines[4].figure = estimates | kSpeed;
  k.lines[5].figure = estimates;
  // The level at the rails, where the level was measured (shown with a result only).
  const bool level = eval.safeties.levelValid;
  if (level && eval.safeties.valid) k.lines[6].second = kRails;
  const int type = eval.safetyGearType;
  const bool byAngle = type == 0 || type == 1 || type == 3 || type == 4;
  switch (standard) {
    case NADRSTANDARD_A17:
      if (type == kNadrSafetyGearWithoutA17) break;
      k.lines[4].judged = type >= 0 && type <= 4;
      k.lines[6].judged = level;
      if (level && !byAngle) k.lines[6].limit = kRails;
      break;
    case NADRSTANDARD_EN81:
      k.lines[3].judged = k.lines[5].judged = type == 0;
      k.lines[4].judged = type == 1;
      break;
    case NADRSTANDARD_SS550: k.lines[4].judged = type == 0 || type == 1; break;
    default: break;
  }
  k.verdict = estimates;
  return k;
}

}  // namespace

unsigned NADRKINDNUMBERS::All() const noexcept {
  unsigned all = verdict;
  for (const NADRLINENUMBERS& line : lines) all |= line.figure | line.second;
  return all;
}

bool NADRKINDNUMBERS::Judged() const noexcept {
  for (const NADRLINENUMBERS& line : lines)
    if (line.judged) return true;
  return false;
}

NADRKINDNUMBERS NadrKindNumbers(const CNadrEval& eval, std::uint8_t code, int standard) {
  NADRKINDNUMBERS k;
  switch (code) {
    case NADRTEST_TRACTION: k = TractionNumbers(eval, standard); break;
    case NADRTEST_EMERGENCY_BRAKE:
    case NADRTEST_MACHINE_BRAKE: k = BrakeNumbers(standard); break;
    case NADRTEST_BUFFER: k = BufferNumbers(standard); break;
    case NADRTEST_UIM: k = UimNumbers(standard); break;
    case NADRTEST_SAFETIES: k = SafetiesNumbers(eval, standard); break;
    default: return k;
  }
  for (const NADRLINENUMBERS& line : k.lines)
    if (line.judged) k.verdict |= line.figure | line.limit;
  return k;
}
