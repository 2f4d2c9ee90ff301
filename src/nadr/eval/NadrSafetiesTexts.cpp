#include "nadr/eval/NadrSafetiesTexts.h"

#include <cmath>

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrKindNumbers.h"
#include "nadr/eval/NadrLiftNumbers.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "tml/NadrCodes.h"

namespace {

// Texts of the catalogue.
constexpr int kNadrSafetiesTextOutOfLevel = 442;
constexpr int kNadrSafetiesTextPeakDuration = 617;
// "[<Hz> Hz LP filt.]", the low-pass filter the peak was taken behind.
constexpr int kNadrSafetiesTextLowPass = 1562;
// Why a test without a positive safeties force has no forces, estimates or verdict.
constexpr int kNadrSafetiesTextNoForce = 1691;

// The catalogue texts of the remarks: single ones, and pairs of a finding and what to do.
constexpr int kNadrRemarkSensorOverflow = 1036;
constexpr int kNadrRemarkOtherBrakes = 878;
constexpr int kNadrRemarkBrakesOpen = 1037;
constexpr int kNadrRemarkSuspensionSupport = 1038;
constexpr int kNadrRemarkHigherLevel = 1039;
constexpr int kNadrRemarkLowTestSpeed = 1040;
constexpr int kNadrRemarkHigherSpeed = 1041;
constexpr int kNadrRemarkRecommendedOverspeed = 1042;

// The catalogue texts of the line labels: supporting force from counterweight, average and
// max. safeties force, measured deceleration with car empty, est. deceleration with rated load
// and ropes intact or freely falling car, platform out of level.
constexpr int kNadrSafetiesLabels[kNadrSafetiesLines] = {1022, 1023, 1024, 1020, 1025, 1026, kNadrSafetiesTextOutOfLevel};

constexpr double kNadrSafetiesLbfPerN = 0.2248089430997105;

QString SafetiesNumber(double value, int decimals) {
  return std::isfinite(value) ? NadrUiNumber(value, decimals) : QStringLiteral("-");
}

double SafetiesInG(double value) { return value * GetAccUnitFactor(ACC_MS2, ACC_G); }

bool SafetiesDecelerationFails(double a) { return !(a >= 1.96133 && a <= 9.80665); }

bool IsSafetiesStandard(int standard) {
  return standard == NADRSTANDARD_EN81 || standard == NADRSTANDARD_A17 || standard == NADRSTANDARD_SS550;
}

// Lines 1, 2, 4 and 5: the forces and the estimates, which a safety gear that took no force
// has none of.
bool SafetiesForceLine(std::size_t line) { return line == 1 || line == 2 || line == 4 || line == 5; }

// Whether the figures of a line that need `numbers` are known: the numbers are there, and a
// force or an estimate was taken.
bool SafetiesFiguresKnown(const CNadrEval& eval, std::size_t line, unsigned numbers) {
  return NadrHasNumbers(eval, numbers) && !(SafetiesForceLine(line) && eval.safeties.noSafetiesForce);
}

// The numbers of the lines; what they need does not depend on the standard.
NADRKINDNUMBERS SafetiesNumbers(const CNadrEval& eval, int standard = -1) {
  return NadrKindNumbers(eval, NADRTEST_SAFETIES, standard);
}

}  // namespace

NADRSAFETIESTEXTS NadrSafetiesTexts(const NADRSAFETIESRESULT& r) {
  NADRSAFETIESTEXTS t;
  const bool imperial = IsImperialDistance();
  for (int i = 0; i < kNadrSafetiesLines; ++i)
    t.label[static_cast<std::size_t>(i)] = UiTextOfId(kNadrSafetiesLabels[i]);
  const QString forceUnit = imperial ? QStringLiteral("lbf") : QStringLiteral("N");
  const double forceFactor = imperial ? kNadrSafetiesLbfPerN : 1.0;
  const double forces[] = {r.ropeForce, r.meanSafetiesForce, r.maxSafetiesForce};
  for (std::size_t i = 0; i < 3; ++i) {
    t.value1[i] = SafetiesNumber(forces[i] * forceFactor, 0);
    t.unit1[i] = forceUnit;
  }
  const QString g = GetAccUnitName(ACC_G);
  const double decelerations[] = {r.measuredDeceleration, r.estDecelRopesIntact, r.estDecelFreeFall};
  for (std::size_t i = 0; i < 3; ++i) {
    t.value1[3 + i] = SafetiesNumber(SafetiesInG(decelerations[i]), 2);
    t.unit1[3 + i] = g;
  }
  t.value2[4] = imperial ? SafetiesNumber(r.stoppingDistance / GetMmPerInch(), 1) : SafetiesNumber(r.stoppingDistance, 0);
  if (std::isfinite(r.stoppingDistance)) t.unit2[4] = GetDistanceUnitName(imperial ? DIST_IN : DIST_MM);
  if (imperial) {
    t.value1[6] = SafetiesNumber(r.outOfLevel * 0.3048 / 25.4, 2);
    t.unit1[6] = QStringLiteral("in./ft");
    t.value2[6] = SafetiesNumber(r.outOfLevelAtRails / 25.4, 2);
    t.unit2[6] = GetDistanceUnitName(DIST_IN);
  } else {
    t.value1[6] = SafetiesNumber(r.outOfLevel, 0);
    t.unit1[6] = QStringLiteral("mm/m");
    t.value2[6] = SafetiesNumber(r.outOfLevelAtRails, 0);
    t.unit2[6] = GetDistanceUnitName(DIST_MM);
  }
  // A figure that is not a number reads "-" alone, without its unit.
  for (std::size_t i = 0; i < static_cast<std::size_t>(kNadrSafetiesLines); ++i) {
    if (t.value1[i] == QStringLiteral("-")) t.unit1[i].clear();
    if (t.value2[i] == QStringLiteral("-")) t.unit2[i].clear();
  }
  return t;
}

NADRSAFETIESTEXTS NadrSafetiesTexts(const CNadrEval& eval) {
  NADRSAFETIESTEXTS t = NadrSafetiesTexts(eval.safeties);
  const NADRKINDNUMBERS numbers = SafetiesNumbers(eval);
  const auto dash = [](QString& value, QString& unit) {
    if (value.isEmpty()) return;
    value = QStringLiteral("-");
    unit.clear();
  };
  for (std::size_t i = 0; i < static_cast<std::size_t>(kNadrSafetiesLines); ++i) {
    const NADRLINENUMBERS& line = numbers.lines[i];
    if (!SafetiesFiguresKnown(eval, i, line.figure)) {
      dash(t.value1[i], t.unit1[i]);
      dash(t.value2[i], t.unit2[i]);
    } else if (!SafetiesFiguresKnown(eval, i, line.figure | line.second)) {
      dash(t.value2[i], t.unit2[i]);
    }
  }
  return t;
}

QString NadrSafetiesNote(const CNadrEval& eval) {
  // The numbers of the lines shown, which include those of every verdict.
  QString note = NadrMissingNumberNote(eval, SafetiesNumbers(eval).All());
  if (eval.safeties.noSafetiesForce) note += (note.isEmpty() ? QString() : QStringLiteral("\n")) + UiTextOfId(kNadrSafetiesTextNoForce);
  return note;
}

QString NadrResultRemarks(const CNadrEval& eval, int safetyGearType) {
  // The remarks follow the stopping distance with rated load and the forces behind it.
  constexpr std::size_t kDistanceLine = 4;
  if (!SafetiesFiguresKnown(eval, kDistanceLine, SafetiesNumbers(eval).lines[kDistanceLine].figure)) return {};
  return NadrResultRemarks(eval.safeties, safetyGearType);
}

QString NadrResultRemarks(const NADRSAFETIESRESULT& r, int safetyGearType) {
  QString text;
  if (r.stoppingDistanceA17Ok || (safetyGearType != 1 && safetyGearType != 4)) return text;
  const auto single = [&text](int id) { text += UiTextOfId(id) + QLatin1Char('\n'); };
  const auto pair = [&text](int first, int second) {
    text += QStringLiteral("%1 - %2\n").arg(UiTextOfId(first), UiTextOfId(second));
  };
  if (r.sensorOverflow) single(kNadrRemarkSensorOverflow);
  if (!r.ropeLoadSteady) pair(kNadrRemarkOtherBrakes, kNadrRemarkBrakesOpen);
  if (r.lowForceShare) pair(kNadrRemarkSuspensionSupport, kNadrRemarkHigherLevel);
  if (r.lowTestSpeed) pair(kNadrRemarkLowTestSpeed, kNadrRemarkHigherSpeed);
  if (r.belowRecommendedOverspeed) single(kNadrRemarkRecommendedOverspeed);
  return text;
}

QString NadrEStopText(const NADRSAFETIESRESULT& r) {
  const auto setting = [](const char* key, int fallback) {
    return static_cast<unsigned>(GetProfileInt(QStringLiteral("EStopAnalysis"), QString::fromLatin1(key), fallback)) / 1000.0;
  };
  // Each value as a float first, as the text has always shown it.
  const auto number = [](double value, int decimals) { return SafetiesNumber(static_cast<float>(value), decimals); };
  const QString g = GetAccUnitName(ACC_G);
  const QString filter = UiTextOfId(kNadrSafetiesTextLowPass).arg(number(setting("LPFilterFreq", 40000), 0));
  return QStringLiteral("max. %1 %2, %3 %4 ms (>%5 %2) %6")
      .arg(number(SafetiesInG(r.estopPeak), 2), g, UiTextOfId(kNadrSafetiesTextPeakDuration),
           number(r.estopPeakDuration, 1), number(setting("PeakLimit", 2500), 2), filter);
}

NADRSAFETIESFAILS NadrSafetiesFailedLines(const CNadrEval& eval, int standard) {
  const NADRSAFETIESRESULT& r = eval.safeties;
  const int type = eval.safetyGearType;
  NADRSAFETIESFAILS f;
  // Without a standard nothing is judged.
  if (!IsSafetiesStandard(standard)) return f;
  // A line is judged only where the figures it shows and the limit it is held against are known.
  const NADRKINDNUMBERS numbers = SafetiesNumbers(eval, standard);
  const auto judged = [&](std::size_t line) {
    const NADRLINENUMBERS& n = numbers.lines[line];
    return n.judged && SafetiesFiguresKnown(eval, line, n.figure | n.limit);
  };
  const bool ropesIntactJudged = (standard == NADRSTANDARD_A17 && (type == 0 || type == 2)) ||
                                 (standard == NADRSTANDARD_EN81 && type == 1) ||
                                 (standard == NADRSTANDARD_SS550 && type == 1);
  f.line4 = judged(4) && ((ropesIntactJudged && !(r.estDecelRopesIntact > 0.0)) || !eval.CheckSafeties(standard));
  f.line5 = judged(5) && SafetiesDecelerationFails(r.estDecelFreeFall);
  f.line3 = judged(3) && SafetiesDecelerationFails(r.measuredDeceleration);
  if (judged(6)) {
    const bool limitByAngle = type == 0 || type == 1 || type == 3 || type == 4;
    f.line6 = limitByAngle ? !(r.outOfLevel <= 30.0) : r.outOfLevelAtRails > 13.0;
  }
  return f;
}
