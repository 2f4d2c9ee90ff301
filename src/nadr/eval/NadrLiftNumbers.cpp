/*
 * Folds the absent optionals of a project's numbers into a bit mask and turns such a mask into
 * note lines for the user. The functions taking an evaluation object go through the overload for
 * NADRPROJECTNUMBERS and keep the bits a figure needs; the bits left over pick the catalogue
 * texts. Nothing is cached, so an answer reflects eval.numbers at the time of the call.
 */
#include "nadr/eval/NadrLiftNumbers.h"

#include <QStringList>

#include <utility>

#include "core/LanguageStrings.h"
#include "nadr/eval/CNadrEval.h"

namespace {

// Catalogue texts naming a missing number, in bit order.
struct NADRNUMBERTEXT {
  NADRLIFTNUMBER number;
  int textId;
};
constexpr NADRNUMBERTEXT kNadrNumberTexts[] = {
    {NADRWEIGHT_CAR, 1630},
    {NADRWEIGHT_COUNTERWEIGHT, 1631},
    {NADRWEIGHT_RATED_LOAD, 1632},
    {NADRNUMBER_RATED_SPEED, 1810},
    {NADRNUMBER_RAIL_DISTANCE, 1811},
    {NADRNUMBER_ROPE_COUNT, 1812},
    {NADRNUMBER_STATIC_PRESSURE, 1816},
    {NADRNUMBER_MEASURED_STATIC_PRESSURE, 1818},
    {NADRNUMBER_PISTON_AREA, 1817},
    {NADRNUMBER_SUSPENSION, 1791},
};

}  // namespace

unsigned NadrMissingNumbers(const NADRPROJECTNUMBERS& numbers) noexcept {
  // Both halves of the suspension share one bit, so a lift lacking the car weight and SuspOut
  // gives 1 | 512 = 513. No entry sets NADRNUMBER_MEASURED_STATIC_PRESSURE: that value belongs to
  // a test set, and its bit has to come from there.
  const std::pair<const NADRNUMBER*, NADRLIFTNUMBER> fields[] = {
      {&numbers.weightCar, NADRWEIGHT_CAR},
      {&numbers.weightCW, NADRWEIGHT_COUNTERWEIGHT},
      {&numbers.ratedLoad, NADRWEIGHT_RATED_LOAD},
      {&numbers.ratedSpeed, NADRNUMBER_RATED_SPEED},
      {&numbers.railDistance, NADRNUMBER_RAIL_DISTANCE},
      {&numbers.ropeCount, NADRNUMBER_ROPE_COUNT},
      {&numbers.staticPressure, NADRNUMBER_STATIC_PRESSURE},
      {&numbers.pistonArea, NADRNUMBER_PISTON_AREA},
      {&numbers.suspensionIn, NADRNUMBER_SUSPENSION},
      {&numbers.suspensionOut, NADRNUMBER_SUSPENSION},
  };
  unsigned missing = 0;
  for (const auto& [number, bit] : fields)
    if (!number->has_value()) missing |= bit;
  return missing;
}

unsigned NadrMissingNumbers(const CNadrEval& eval) noexcept { return NadrMissingNumbers(eval.numbers); }

bool NadrHasNumbers(const CNadrEval& eval, unsigned needs) noexcept { return (NadrMissingNumbers(eval) & needs) == 0; }

bool NadrLoadInKg(const CNadrEval& eval) noexcept { return NadrHasNumbers(eval, eval.loadNumbers); }

QString NadrMissingNumberNote(const CNadrEval& eval, unsigned needs) {
  return NadrNumberNote(NadrMissingNumbers(eval) & needs);
}

QString NadrNumberNote(unsigned missing) {
  QStringList lines;
  // The table fixes the line order, and a bit without an entry adds no line.
  for (const NADRNUMBERTEXT& text : kNadrNumberTexts)
    if ((missing & text.number) != 0) lines << UiTextOfId(text.textId);
  return lines.join(QLatin1Char('\n'));
}
