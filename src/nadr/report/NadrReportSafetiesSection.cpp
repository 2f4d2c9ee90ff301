// The report section of a safeties test: the panel's lines as the nine report lines.
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/report/NadrReportLines.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/eval/NadrSafetiesTexts.h"
#include "tml/NadrCodes.h"

namespace {
constexpr int kNadrReportOrange = 0x0080ff;  // RGB 255, 128, 0 as 0x00BBGGRR
}  // namespace

NADRREPORTLINES NadrReportSafetiesSection(const NADRREPORTSECTIONARGS& args) {
  NADRREPORTLINES lines;
  lines.show.fill(1);
  if (args.eval == nullptr) return lines;
  const NADRSAFETIESRESULT result = args.eval->safeties;
  const NADRSAFETIESTEXTS texts = NadrSafetiesTexts(*args.eval);

  // A run that gave no result has no level, remark or peak of its own.
  if (result.levelValid && result.valid) {
    lines.text[6] = texts.label[6];
    lines.val1Value[6] = texts.value1[6];
    lines.val1Unit[6] = texts.unit1[6];
    // The level at the rails: "-" while the distance between them was not entered.
    if (result.outOfLevelAtRails > 0.0 || !NadrHasNumbers(*args.eval, NADRNUMBER_RAIL_DISTANCE)) {
      lines.val2Value[6] = texts.value2[6];
      lines.val2Unit[6] = texts.unit2[6];
    }
  } else {
    lines.show[6] = 0;
  }

  const QString remarks = NadrResultRemarks(*args.eval, args.safetyGearType);
  if (!result.valid) {
    lines.show[7] = 0;
  } else if (!remarks.isEmpty()) {
    lines.text[7] = remarks;
    lines.color[7] = kNadrReportOrange;
  } else if (result.estopPeak > 0.0) {
    lines.text[7] = NadrEStopText(result);
  } else {
    lines.show[7] = 0;
  }

  const NADRSAFETIESFAILS fails = NadrSafetiesFailedLines(*args.eval, args.standard);
  if (fails.line3) lines.color[3] = kNadrReportRed;
  if (fails.line4) lines.color[4] = kNadrReportRed;
  if (fails.line5) lines.color[5] = kNadrReportRed;
  if (fails.line6) lines.color[6] = kNadrReportRed;

  for (std::size_t i = 0; i <= 5; ++i) {
    lines.text[i] = texts.label[i];
    lines.val1Value[i] = texts.value1[i];
    lines.val1Unit[i] = texts.unit1[i];
  }
  lines.val2Value[4] = texts.value2[4];
  lines.val2Unit[4] = texts.unit2[4];
  lines.note = NadrSafetiesNote(*args.eval);
  return lines;
}
