// The result lines of the emergency- and machine-brake tests and their report section.
#include <cmath>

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

constexpr double kBrakeLinesLbfPerN = 0.2248089430997105;

// Catalogue ids of the five line texts.
constexpr int kBrakeLineTextIds[] = {976, 977, 978, 979, 980};
// Why the braking with 125 % load has no stopping distance.
constexpr int kBrakeLinesNoStopText = 1697;

}  // namespace

NADRFORCEUNIT NadrBrakeForceUnit() {
  if (IsImperialDistance()) return {QStringLiteral("lbf"), kBrakeLinesLbfPerN};
  return {QStringLiteral("N"), 1.0};
}

NADRREPORTLINES NadrBrakeLines(const CNadrEval& eval, int standard) {
  const NADRFORCEUNIT force = NadrBrakeForceUnit();
  // Forces with two decimals where the load unit has them (kN and the tons).
  const int loadUnit = ReadSettingInt("Units", "Load");
  const int forceDecimals = loadUnit == LOAD_KN || loadUnit == LOAD_TNSH || loadUnit == LOAD_TNL ? 2 : 0;
  // Decelerations in g for the units that are fractions of g or imperial, in m/s² otherwise.
  const int accelerationSetting = ReadSettingInt("Units", "Acceleration");
  const bool inG = accelerationSetting == ACC_MG || accelerationSetting == ACC_G || accelerationSetting == ACC_FTS2;
  const int accelerationUnit = inG ? ACC_G : ACC_MS2;
  const double accelerationFactor = GetAccUnitFactor(ACC_MS2, accelerationUnit);
  const int accelerationDecimals = inG ? 2 : 1;
  const int distanceUnit = ReadSettingInt("Units", "Distance");
  const double distanceFactor = GetDistanceUnitFactor(DIST_M, distanceUnit);
  const int distanceDecimals = GetDistanceUnitDecimals(distanceUnit);

  const NADRBRAKERESULT& r = eval.brake;
  const double brakeForce = r.brakeForce.empty() ? 0.0 : r.brakeForce.front();
  NADRREPORTLINES lines;
  for (int line = 1; line <= 5; ++line) {
    lines.show[static_cast<std::size_t>(line)] = 1;
    lines.text[static_cast<std::size_t>(line)] = UiTextOfId(kBrakeLineTextIds[line - 1]);
  }
  const double forces[] = {r.staticForceEmpty, r.staticForceRated, std::fabs(brakeForce)};
  for (std::size_t line = 1; line <= 3; ++line)
    NadrSetLineFigure(lines.val1Value[line], lines.val1Unit[line], forces[line - 1] * force.factor,
                      line == 1 ? 0 : forceDecimals, force.name);
  const QString accelerationName = GetAccUnitName(accelerationUnit);
  const QString distanceName = GetDistanceUnitName(distanceUnit);
  const double decelerations[] = {-r.deceleration[0], r.deceleration125[0]};
  const double distances[] = {r.stoppingDistance[0], r.stoppingDistance125[0]};
  for (std::size_t i = 0; i < 2; ++i) {
    NadrSetLineFigure(lines.val1Value[4 + i], lines.val1Unit[4 + i], decelerations[i] * accelerationFactor,
                      accelerationDecimals, accelerationName);
    // A car that would not stop has no stopping distance.
    NadrSetLineFigure(lines.val2Value[4 + i], lines.val2Unit[4 + i], distances[i] * distanceFactor, distanceDecimals,
                      distanceName);
  }
  // The numbers each line and the verdict rest on, and the lines the standard judges
  // (NadrKindNumbers.h): only those may be red, none without a standard.
  const NADRKINDNUMBERS numbers = NadrKindNumbers(eval, NADRTEST_EMERGENCY_BRAKE, standard);
  if (numbers.lines[3].judged && !eval.CheckBrake(standard)) lines.color[3] = kNadrReportRed;
  if (numbers.lines[5].judged && r.deceleration125[0] < 0.0) lines.color[5] = kNadrReportRed;
  NadrLinesWithoutMissingNumbers(lines, eval, numbers);
  if (r.valid && NadrHasNumbers(eval, kNadrAllWeights | NADRNUMBER_RATED_SPEED) &&
      !std::isfinite(r.stoppingDistance125[0]))
    NadrAddNoteReason(lines, UiTextOfId(kBrakeLinesNoStopText));
  return lines;
}

NADRREPORTLINES NadrReportBrakeSection(const NADRREPORTSECTIONARGS& args) {
  return args.eval != nullptr ? NadrBrakeLines(*args.eval, args.standard) : NADRREPORTLINES{};
}
