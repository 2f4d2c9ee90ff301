// The result lines of the unintended-movement test and its report section.
#include <cmath>
#include <utility>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/report/NadrBrakeLines.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSections.h"
#include "tml/NadrCodes.h"

namespace {

// Catalogue ids of the eight line texts; the brake force line says what the brake lines say.
constexpr int kUimLineTextIds[] = {978, 981, 982, 983, 984, 985, 986, 987};
// Why a movement down was not calculated: the weights leave the loaded car at rest, its brake
// would not stop it, or the recording contradicts the weights.
constexpr std::pair<unsigned, int> kUimBlockedTexts[] = {
    {NADRUIM_NOT_DOWNWARD, 1813}, {NADRUIM_NOT_STOPPED, 1814}, {NADRUIM_WEIGHTS_CONTRADICTED, 1774}};

// A figure of the lines: "-" without a unit where it was not calculated.
void UimFigure(NADRREPORTLINES& lines, std::size_t line, double value, int decimals, const QString& unit) {
  NadrSetLineFigure(lines.val1Value[line], lines.val1Unit[line], value, decimals, unit);
}

const double kUimLinesMaxDistance = static_cast<double>(1.22f);  // m

// Whether a stopping distance line is red under `standard`: only A17 limits it (no standard
// judges nothing).
bool UimDistanceFails(double distance, int standard) {
  return standard == NADRSTANDARD_A17 && !(distance >= 0.0 && distance <= kUimLinesMaxDistance);
}

}  // namespace

NADRREPORTLINES NadrUimLines(const CNadrEval& eval, int standard) {
  const NADRFORCEUNIT force = NadrBrakeForceUnit();
  const int speedUnit = ReadSettingInt("Units", "Speed");
  const double speedFactor = GetSpeedUnitFactor(SPEED_MS, speedUnit);
  const int speedDecimals = GetSpeedUnitDecimals(speedUnit);
  // Imperial distances are all shown in inches.
  const int distanceSetting = ReadSettingInt("Units", "Distance");
  const int distanceUnit = IsImperialDistance() ? DIST_IN : distanceSetting;
  const double distanceFactor = GetDistanceUnitFactor(DIST_M, distanceUnit);
  const int distanceDecimals = GetDistanceUnitDecimals(distanceUnit);

  const NADRUIMRESULT& r = eval.uim;
  NADRREPORTLINES lines;
  for (std::size_t line = 0; line <= 7; ++line) {
    lines.show[line] = 1;
    lines.text[line] = UiTextOfId(kUimLineTextIds[line]);
  }
  UimFigure(lines, 0, std::fabs(r.brakeForceUsed) * force.factor, 0, force.name);
  UimFigure(lines, 3, r.reactionTime * 1000.0, 0, QStringLiteral("ms"));
  const std::pair<std::size_t, double> speeds[] = {{1, r.maxSpeed}, {4, r.speedRated}, {6, r.speed125}};
  for (const auto& [line, speed] : speeds) UimFigure(lines, line, speed * speedFactor, speedDecimals, GetSpeedUnitName(speedUnit));
  const std::pair<std::size_t, double> distances[] = {
      {2, r.measuredStoppingDistance}, {5, r.stoppingDistanceRated}, {7, r.stoppingDistance125}};
  for (const auto& [line, distance] : distances) {
    UimFigure(lines, line, distance * distanceFactor, distanceDecimals, GetDistanceUnitName(distanceUnit));
    // A test whose movements down were not all calculated is not judged.
    if (r.blocked == 0 && UimDistanceFails(distance, standard)) lines.color[line] = kNadrReportRed;
  }
  // The numbers each line and the verdict rest on (NadrKindNumbers.h); car weight and
  // counterweight the recording contradicts give no figure either.
  const bool contradicted = (r.blocked & NADRUIM_WEIGHTS_CONTRADICTED) != 0;
  NadrLinesWithoutMissingNumbers(lines, eval, NadrKindNumbers(eval, NADRTEST_UIM, standard),
                                 contradicted ? NADRWEIGHT_CAR | NADRWEIGHT_COUNTERWEIGHT : 0u);
  for (const auto& [block, textId] : kUimBlockedTexts)
    if ((r.blocked & block) != 0) lines.note += (lines.note.isEmpty() ? QString() : QStringLiteral("\n")) + UiTextOfId(textId);
  return lines;
}

NADRREPORTLINES NadrReportUimSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrUimLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
