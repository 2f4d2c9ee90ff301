// The emergency- and machine-brake tests and the unintended-movement test's evaluation entry:
// the rows the brake run analysis needs, its call, and the brake verdicts.
#include <cmath>

#include "nadr/eval/CNadrEval.h"
#include "tml/NadrCodes.h"

namespace {
// The dynamic brake force, raised by this margin, must exceed the static force with rated load.
constexpr double kBrakeForceMargin = 1.15;
}  // namespace

bool CNadrEval::PrepareRunRows() {
  if (!paramsSet) return false;
  for (int row : {7, 0, 6, 9, 8})
    if (Row(row) == nullptr) return false;
  const int n = channels.rowCount[0];
  // The analysis reads n samples of each row; a derived row of another length is not read.
  for (int row : {7, 6, 9, 8})
    if (channels.rowCount[static_cast<std::size_t>(row)] != n) return false;
  const double dt = channels.rowInterval[0];
  return AllocChannel(12, n, dt) && AllocChannel(13, n, dt);
}

bool CNadrEval::RunBrakeAnalysis() {
  return PrepareRunRows() &&
         AnalyseBrakeRun(Row(0), Row(7), Row(6), Row(12), Row(13), Row(9), Row(8), channels.rowCount[0], brake,
                         channels.rowInterval[0], numbers.weightCar, numbers.weightCW, weightTieComp,
                         numbers.ratedLoad, auxValue, numbers.ratedSpeed, testLoadFactor, suspensionRatio);
}

bool CNadrEval::EvaluateBrake() { return RunBrakeAnalysis(); }

void CNadrEval::UpdateBrakeVerdicts() {
  const bool holds = brake.deceleration125[0] >= 0.0;
  verdictA17 = holds && CheckBrake(NADRSTANDARD_A17);
  verdictEN81 = holds;
  verdictSS550 = holds;
}

bool CNadrEval::CheckBrake(int standard) const {
  switch (standard) {
    case NADRSTANDARD_EN81:
    case NADRSTANDARD_SS550: return true;
    case NADRSTANDARD_A17: {
      const double force = brake.brakeForce.empty() ? 0.0 : brake.brakeForce.front();
      return kBrakeForceMargin * std::fabs(force) > brake.staticForceRated;
    }
    default: return false;
  }
}

bool CNadrEval::EvaluateUim() {
  // The brake analysis yields the velocity and distance rows and the own brake force; its
  // valid byte does not matter here.
  if (!RunBrakeAnalysis()) return false;
  return AnalyseUimRun(Row(12), Row(13), channels.rowCount[12], uim, channels.rowInterval[12], numbers.weightCar,
                       numbers.weightCW, weightTieComp, numbers.ratedLoad, 0.0, 0.0, testLoadFactor, suspensionRatio);
}
