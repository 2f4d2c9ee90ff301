// The result lines of a traction test and its report section.
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/report/NadrTractionLines.h"
#include "tml/NadrCodes.h"

namespace {
// Catalogue ids resolved with UiTextOfId. The factor and payload texts serve both halves of the
// section, so only the heading tells static from dynamic.
constexpr int kTractionTextStatic = 425;
constexpr int kTractionTextDynamic = 426;
constexpr int kTractionTextFactor = 427;
constexpr int kTractionTextPayload = 428;
}  // namespace

NADRREPORTLINES NadrTractionLines(const CNadrEval& eval, int standard) {
  // Payloads in the profile's load unit: two decimals for kN and the tons, none otherwise.
  const int unit = ReadSettingInt("Units", "Load");
  // Multiplier from kilograms to the chosen unit; the payloads of the result are held in
  // kilograms.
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
    NadrSetLineFigure(lines.val1Value[heading + 1], lines.val1Unit[heading + 1], tractionFactor, 2, QString());
    lines.show[heading + 2] = 1;
    lines.color[heading + 2] = colour;
    lines.text[heading + 2] = UiTextOfId(kTractionTextPayload);
    NadrSetLineFigure(lines.val1Value[heading + 2], lines.val1Unit[heading + 2], payload * factor, decimals,
                      GetLoadUnitName(unit));
  };
  // Without the numbers of the verdict, or without a standard, nothing is judged.
  const NADRKINDNUMBERS numbers = NadrKindNumbers(eval, NADRTEST_TRACTION, standard);
  // When this is false, `!judged ||` makes both halves pass and the Check methods are not called,
  // so the figures keep colour 0.
  const bool judged = NadrHasNumbers(eval, numbers.verdict) && !NadrStandardName(standard).empty();
  half(1, kTractionTextStatic, result.staticTractionFactor, result.staticMaxPayload,
       !judged || eval.CheckStaticTraction(standard));
  half(4, kTractionTextDynamic, result.dynamicTractionFactor, result.dynamicMaxPayload,
       !judged || eval.CheckDynamicTraction(standard));
  // Comes after both halves because it works on the finished lines, using the same number set that
  // decided `judged`.
  NadrLinesWithoutMissingNumbers(lines, eval, numbers);
  return lines;
}

// A missing evaluation gives a default set of lines instead of an error.
NADRREPORTLINES NadrReportTractionSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrTractionLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
