#include "nadr/eval/NadrLiftWeights.h"

#include <QStringList>

#include "core/LanguageStrings.h"
#include "nadr/eval/CNadrEval.h"
#include "tml/NadrCodes.h"

namespace {

// Catalogue texts naming a missing weight, in bit order.
struct NADRWEIGHTTEXT {
  NADRLIFTWEIGHT weight;
  int textId;
};
constexpr NADRWEIGHTTEXT kNadrWeightTexts[] = {
    {NADRWEIGHT_CAR, 1630},
    {NADRWEIGHT_COUNTERWEIGHT, 1631},
    {NADRWEIGHT_RATED_LOAD, 1632},
};

}  // namespace

unsigned NadrMissingWeights(const CNadrEval& eval) noexcept {
  unsigned missing = 0;
  if (NadrWeightMissing(eval.weightCar)) missing |= NADRWEIGHT_CAR;
  if (NadrWeightMissing(eval.weightCW)) missing |= NADRWEIGHT_COUNTERWEIGHT;
  if (NadrWeightMissing(eval.ratedLoad)) missing |= NADRWEIGHT_RATED_LOAD;
  return missing;
}

bool NadrHasWeights(const CNadrEval& eval, unsigned needs) noexcept { return (NadrMissingWeights(eval) & needs) == 0; }

bool NadrLoadInKg(const CNadrEval& eval) noexcept { return NadrHasWeights(eval, eval.loadWeights); }

unsigned NadrVerdictWeights(std::uint8_t code) noexcept {
  switch (code) {
    // Traction: the required factor (1.25 × rated + car) / counterweight and the ratios of
    // car and counterweight. Brakes and the unintended movement: the forces of the moving
    // masses with rated and 125 % load.
    case NADRTEST_TRACTION:
    case NADRTEST_EMERGENCY_BRAKE:
    case NADRTEST_MACHINE_BRAKE:
    case NADRTEST_UIM: return kNadrAllWeights;
    // Safeties: the stopping distance and decelerations with rated load in the car.
    case NADRTEST_SAFETIES: return NADRWEIGHT_CAR | NADRWEIGHT_RATED_LOAD;
    default: return 0;
  }
}

QString NadrMissingWeightNote(const CNadrEval& eval, unsigned needs) {
  const unsigned missing = NadrMissingWeights(eval) & needs;
  QStringList lines;
  for (const NADRWEIGHTTEXT& text : kNadrWeightTexts)
    if ((missing & text.weight) != 0) lines << UiTextOfId(text.textId);
  return lines.join(QLatin1Char('\n'));
}

QString NadrFigureWithWeights(const CNadrEval& eval, unsigned needs, const QString& text) {
  return NadrHasWeights(eval, needs) ? text : QStringLiteral("-");
}
