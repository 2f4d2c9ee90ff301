// The result lines of a traction test and its report section.
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/report/NadrTractionLines.h"
#include "tml/NadrCodes.h"

namespace {
constexpr int kTractionTextStatic = 425;
constexpr int kTractionTextDynamic = 426;
constexpr int kTractionTextFactor = 427;
constexpr int kTractionTextPayload = 428;

// The factors divide the counterweight by the lowest rope load; the payloads subtract the car;
// the dynamic half takes the rated speed.
constexpr unsigned kTractionFactorWeights = NADRWEIGHT_COUNTERWEIGHT;
constexpr unsigned kTractionPayloadWeights = NADRWEIGHT_COUNTERWEIGHT | NADRWEIGHT_CAR;
}  // namespace

NADRREPORTLINES NadrTractionLines(const CNadrEval& eval, int standard) {
  // Payloads in the profile's load unit: two decimals for kN and the tons, none otherwise.
  const int unit = ReadSettingInt("Units", "Load");
  const double factor = GetLoadUnitFactor(LOAD_KG, unit);
  const int decimals = unit == LOAD_KN || unit == LOAD_TNSH || unit == LOAD_TNL ? 2 : 0;
  const NADRTRACTIONRESULT& result = eval.traction;

  NADRREPORTLINES lines;
  const auto half = [&](int heading, int textId, double tractionFactor, double payload, bool passes) {
    lines.show[heading] = 1;
    lines.color[heading] = kNadrReportBlue;
    lines.text[heading] = UiTextOfId(textId);
    const int colour = passes ? 0 : kNadrReportRed;
    lines.show[heading + 1] = 1;
    lines.color[heading + 1] = colour;
    lines.text[heading + 1] = UiTextOfId(kTractionTextFactor);
    lines.val1Value[heading + 1] = NadrUiNumber(tractionFactor, 2);
    lines.show[heading + 2] = 1;
    lines.color[heading + 2] = colour;
    lines.text[heading + 2] = UiTextOfId(kTractionTextPayload);
    lines.val1Value[heading + 2] = NadrUiNumber(payload * factor, decimals);
    lines.val1Unit[heading + 2] = GetLoadUnitName(unit);
  };
  // Without the numbers of the verdict, or without a standard, nothing is judged.
  const unsigned verdictNumbers = NadrVerdictNumbers(eval, NADRTEST_TRACTION, standard);
  const bool judged = NadrHasNumbers(eval, verdictNumbers) && !NadrStandardName(standard).empty();
  half(1, kTractionTextStatic, result.staticTractionFactor, result.staticMaxPayload,
       !judged || eval.CheckStaticTraction(standard));
  half(4, kTractionTextDynamic, result.dynamicTractionFactor, result.dynamicMaxPayload,
       !judged || eval.CheckDynamicTraction(standard));
  // Both come from the lowest rope load, and so need what the load rests on too.
  const unsigned factorNumbers = kTractionFactorWeights | eval.loadNumbers;
  const unsigned payloadNumbers = kTractionPayloadWeights | eval.loadNumbers;
  constexpr unsigned kSpeed = NADRNUMBER_RATED_SPEED;
  NadrLinesWithoutMissingNumbers(
      lines, eval,
      {0, 0, factorNumbers, payloadNumbers, 0, factorNumbers | kSpeed, payloadNumbers | kSpeed, 0, 0},
      verdictNumbers);
  return lines;
}

NADRREPORTLINES NadrReportTractionSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrTractionLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
