// The result lines of the unintended-movement test and its report section.
#include <cmath>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrLiftWeights.h"
#include "nadr/report/NadrBrakeLines.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "nadr/report/NadrReportSections.h"
#include "tml/NadrCodes.h"

namespace {

// Catalogue ids of the eight line texts; the brake force line says what the brake lines say.
constexpr int kUimLineTextIds[] = {978, 981, 982, 983, 984, 985, 986, 987};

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
  lines.val1Value[0] = NadrUiNumber(std::fabs(r.brakeForceUsed) * force.factor, 0);
  lines.val1Unit[0] = force.name;
  lines.val1Value[3] = NadrUiNumber(r.reactionTime * 1000.0, 0);
  lines.val1Unit[3] = QStringLiteral("ms");
  const std::pair<std::size_t, double> speeds[] = {{1, r.maxSpeed}, {4, r.speedRated}, {6, r.speed125}};
  for (const auto& [line, speed] : speeds) {
    lines.val1Value[line] = NadrUiNumber(speed * speedFactor, speedDecimals);
    lines.val1Unit[line] = GetSpeedUnitName(speedUnit);
  }
  const std::pair<std::size_t, double> distances[] = {
      {2, r.measuredStoppingDistance}, {5, r.stoppingDistanceRated}, {7, r.stoppingDistance125}};
  for (const auto& [line, distance] : distances) {
    lines.val1Value[line] = NadrUiNumber(distance * distanceFactor, distanceDecimals);
    lines.val1Unit[line] = GetDistanceUnitName(distanceUnit);
    if (UimDistanceFails(distance, standard)) lines.color[line] = kNadrReportRed;
  }
  // The brake force comes from the moving masses (car and counterweight); the calculated
  // movements downward from every weight. The measured movement needs none.
  constexpr unsigned kForce = NADRWEIGHT_CAR | NADRWEIGHT_COUNTERWEIGHT;
  NadrLinesWithoutMissingWeights(lines, eval,
                                 {kForce, 0, 0, 0, kNadrAllWeights, kNadrAllWeights, kNadrAllWeights, kNadrAllWeights, 0},
                                 NadrVerdictWeights(NADRTEST_UIM));
  return lines;
}

NADRREPORTLINES NadrReportUimSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrUimLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
