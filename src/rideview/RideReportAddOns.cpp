// The add-on reports' variables: the vibration run's statistics and spectral peaks, and the
// emergency stop's captions and values in the user's units.
#include "rideview/RideReportAddOns.h"

#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"
#include "rideview/RideReportCallbacks.h"
#include "rideview/RideViewTexts.h"

namespace {

// mm per m to inch per foot.
constexpr double kAddOnInchPerFootPerMmPerM = 0.001 * 39.3700787 / 3.2808399;

// Falls back to unit code 0 when the user has no setting under the key.
int AddOnUnitOf(const char* key) { return GetProfileInt(QStringLiteral("Units"), QLatin1String(key), 0); }

// The definitions of one callback: every one is made, the result is false once one is refused.
struct ADDONVARIABLES {
  int job;
  bool ok = true;
  // The define call stands left of && so that it runs even after an earlier refusal; with ok
  // first, the short circuit would skip every later variable.
  void Text(const QString& name, const QString& text) { ok = ReportDefineTextField(job, QString(), name, text) && ok; }
  void Label(const QString& name, int textId) { Text(name, UiTextOfId(textId)); }
};

// The vibration run's statistics of one raw axis (entry 0 of its own block).
void DefineAddOnRawAxis(ADDONVARIABLES& v, const QString& axis, const VIBRATIONRESULT& block) {
  // The axis name is the whole prefix: RawX gives RawX.Pk2Pk, RawX.02Pk and RawX.A95. The figures
  // are already formatted in the user's unit, whose name is defined apart as Unit.acc.
  v.Text(axis + QStringLiteral(".Pk2Pk"), FormatAccelerationValue(block.dMaxPkPk[0], false, true));
  v.Text(axis + QStringLiteral(".02Pk"), FormatAccelerationValue(block.dMax0Pk[0], false, true));
  v.Text(axis + QStringLiteral(".A95"), FormatAccelerationValue(block.dA95PkPk[0], false, true));
}

// "%s %s": a value in the display unit, then the unit text; a value without meaning ("-")
// stands alone.
QString AddOnValueWithUnit(const QString& value, const QString& unit) { return ReportFigureWithUnit(value, unit); }

}  // namespace

QString RideReportNumber(int decimals, double value) { return FormatReportNumber(value, decimals); }

QString RideEStopPlatformText(double angleDegrees, double slopeMmPerM, bool imperial) {
  const QString angle = RideReportNumber(1, angleDegrees) + QStringLiteral("° / ");
  // The factor is about 0.012, so 10 mm/m prints as 0.12 in./ft. Two decimals are needed here
  // because 1 mm/m is only about 0.01 in./ft, while the metric form gets by with whole
  // millimetres.
  if (imperial) return angle + RideReportNumber(2, slopeMmPerM * kAddOnInchPerFootPerMmPerM) + QStringLiteral(" in./ft");
  return angle + RideReportNumber(0, slopeMmPerM) + QStringLiteral(" mm/m");
}

QString RideEStopMillisecondsText(double ms) {
  // The sign is tested before rounding, so -0.2 prints "-" and not a rounded zero; exactly 0 is a
  // real duration and prints "0 ms".
  if (ms < 0.0) return QStringLiteral("-");
  return RideReportNumber(0, ms) + QStringLiteral(" ms");
}

bool DefineRideVibrationVariables(int job, const CRideEvaluator& engine, const RIDEREPORTSENSOR& sensor) {
  ADDONVARIABLES v{job};
  v.Text(QStringLiteral("Unit.acc"), GetAccUnitName(AddOnUnitOf("Acceleration")));
  v.Label(QStringLiteral("Head.Rohdaten"), 351);
  v.Label(QStringLiteral("Head.Frequenzanalyse"), 300);
  v.Label(QStringLiteral("Head.Frequenz"), 304);
  v.Label(QStringLiteral("Head.Amplitude"), 305);
  v.Text(QStringLiteral("Head.X"), QStringLiteral("X"));
  v.Text(QStringLiteral("Head.Y"), QStringLiteral("Y"));
  v.Text(QStringLiteral("Head.Z"), QStringLiteral("Z"));
  v.Label(QStringLiteral("Head.Pk2Pk"), kRideTextPeakToPeak);
  v.Text(QStringLiteral("Head.A95"), QStringLiteral("A95"));
  v.Label(QStringLiteral("Head.02Pk"), kRideTextZeroToPeak);
  v.Label(QStringLiteral("Head.Max"), 229);
  v.Label(QStringLiteral("Fahrabschnitt.Head.GesamtErgebnis"), 506);
  // The sensor values are made first and then joined with the earlier result, so a refused caption
  // does not keep them from being defined.
  v.ok = DefineRideSensorValues(job, sensor, true) && v.ok;
  // The vibration run keeps its results apart from the travels' blocks.
  static const char* const kAxes[] = {"X", "Y", "Z"};
  // The index a picks both the axis letter and the engine's block, so kAxes must keep the order of
  // m_vibrationPeaks.
  for (int a = 0; a < 3; ++a)
    DefineAddOnRawAxis(v, QStringLiteral("Raw") + QLatin1String(kAxes[a]), engine.m_vibrationPeaks[a]);
  // Ten peaks on three axes with two values each make the 60 variables; the peak is the outer
  // loop, so data0 is complete for X, Y and Z before data1 begins.
  for (int peak = 0; peak < 10; ++peak) {
    for (int a = 0; a < 3; ++a) {
      const QString name = QStringLiteral("data%1.%2.").arg(peak).arg(QLatin1String(kAxes[a]));
      // One array per axis holds both halves: frequencies in 0..9 and amplitudes in 10..19. Peak 3
      // of Y reads group[3] for data3.Y.Frequenz and group[13] for data3.Y.Amplitude.
      const float* group = engine.m_fVibrationPeaks[a];
      v.Text(name + QStringLiteral("Frequenz"), RideReportNumber(3, static_cast<double>(group[peak])));
      v.Text(name + QStringLiteral("Amplitude"), FormatAccelerationValue(static_cast<double>(group[10 + peak]), false, true));
    }
  }
  return v.ok;
}

// Captions go under templ.EStopHeader and values under data.EStopHeader with the same last name,
// so a caption and its value must be renamed together.
bool DefineRideEStopVariables(int job, const ESTOPRESULT& r) {
  ADDONVARIABLES v{job};
  const QString header = QStringLiteral("templ.EStopHeader.");
  const struct {
    const char* name;
    int textId;
  } captions[] = {{"Deceleration", 364},  {"MaxDecel", 229},      {"AvgDecel", 363},      {"BrakeBehaviour", 612},
                  {"BrakeDistance", 613}, {"BrakeTime", 614},     {"Platform", 442},      {"PlatformX", 274},
                  {"PlatformY", 275},     {"AddInfo", 615},       {"TrippingSpeed", 616}};
  for (const auto& caption : captions) v.Label(header + QLatin1String(caption.name), caption.textId);
  // This caption is built apart from the table because it contains the limit of the evaluation: a
  // limit of 0.25 ends it with "> 0.25 g". The limit is printed in g whatever acceleration unit
  // the user has set.
  v.Text(header + QStringLiteral("PeakEval"), UiTextOfId(617) + QStringLiteral(" > ") + RideReportNumber(2, r.dPeakLimit) +
                                                  QStringLiteral(" g"));
  const QString acc = GetAccUnitName(AddOnUnitOf("Acceleration"));
  const QString speed = GetSpeedUnitName(AddOnUnitOf("Speed"));
  const QString distance = GetDistanceUnitName(AddOnUnitOf("Distance"));
  const QString data = QStringLiteral("data.EStopHeader.");
  // The value and the unit name both follow the user's Acceleration setting, so they have to be
  // changed together.
  v.Text(data + QStringLiteral("MaxDecel"), AddOnValueWithUnit(FormatAccelerationValue(r.dPeakDeceleration, false, true), acc));
  v.Text(data + QStringLiteral("AvgDecel"), AddOnValueWithUnit(FormatAccelerationValue(r.dMeanDeceleration, false, true), acc));
  v.Text(data + QStringLiteral("BrakeDistance"), AddOnValueWithUnit(FormatDistanceValue(r.dStopDistance, false, true), distance));
  v.Text(data + QStringLiteral("BrakeTime"), RideEStopMillisecondsText(r.dStopTime));
  const bool imperial = IsImperialDistance();
  // Each tilt comes from the result both as an angle and as a slope; only the slope depends on the
  // imperial choice, the angle stays in degrees.
  v.Text(data + QStringLiteral("PlatformX"), RideEStopPlatformText(r.dTiltXDegrees, r.dTiltXMmPerM, imperial));
  v.Text(data + QStringLiteral("PlatformY"), RideEStopPlatformText(r.dTiltYDegrees, r.dTiltYMmPerM, imperial));
  v.Text(data + QStringLiteral("TrippingSpeed"), AddOnValueWithUnit(FormatSpeedValue(r.dStopSpeed, false, true), speed));
  // Under data, PeakEval is the time spent beyond the limit that the caption of the same name
  // states.
  v.Text(data + QStringLiteral("PeakEval"), RideEStopMillisecondsText(r.dTimeBeyondLimit));
  return v.ok;
}
