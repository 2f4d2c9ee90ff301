#include "nadr/eval/NadrLiftNumbers.h"

#include <QStringList>

#include "core/LanguageStrings.h"
#include "nadr/eval/CNadrEval.h"
#include "tml/NadrCodes.h"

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
};

}  // namespace

unsigned NadrMissingNumbers(const CNadrEval& eval) noexcept {
  unsigned missing = 0;
  if (NadrNumberMissing(eval.weightCar)) missing |= NADRWEIGHT_CAR;
  if (NadrNumberMissing(eval.weightCW)) missing |= NADRWEIGHT_COUNTERWEIGHT;
  if (NadrNumberMissing(eval.ratedLoad)) missing |= NADRWEIGHT_RATED_LOAD;
  if (NadrNumberMissing(eval.ratedSpeed)) missing |= NADRNUMBER_RATED_SPEED;
  if (NadrNumberMissing(eval.stichmass)) missing |= NADRNUMBER_RAIL_DISTANCE;
  if (eval.ropeCount == 0) missing |= NADRNUMBER_ROPE_COUNT;
  return missing;
}

bool NadrHasNumbers(const CNadrEval& eval, unsigned needs) noexcept { return (NadrMissingNumbers(eval) & needs) == 0; }

bool NadrLoadInKg(const CNadrEval& eval) noexcept { return NadrHasNumbers(eval, eval.loadNumbers); }

unsigned NadrVerdictNumbers(const CNadrEval& eval, std::uint8_t code, int standard) {
  switch (code) {
    // Traction: the required factor (1.25 × rated + car) / counterweight, the ratios of car
    // and counterweight, and the dynamic factor from the rated speed.
    case NADRTEST_TRACTION: return kNadrAllWeights | NADRNUMBER_RATED_SPEED;
    // Brakes and the unintended movement: the forces of the moving masses with rated and
    // 125 % load.
    case NADRTEST_EMERGENCY_BRAKE:
    case NADRTEST_MACHINE_BRAKE:
    case NADRTEST_UIM: return kNadrAllWeights;
    // Safeties: what the standard judges for the gear type.
    case NADRTEST_SAFETIES: return eval.SafetiesVerdictNumbers(standard);
    default: return 0;
  }
}

QString NadrMissingNumberNote(const CNadrEval& eval, unsigned needs) {
  return NadrNumberNote(NadrMissingNumbers(eval) & needs);
}

QString NadrNumberNote(unsigned missing) {
  QStringList lines;
  for (const NADRNUMBERTEXT& text : kNadrNumberTexts)
    if ((missing & text.number) != 0) lines << UiTextOfId(text.textId);
  return lines.join(QLatin1Char('\n'));
}
