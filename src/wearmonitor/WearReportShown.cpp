// The texts the wear report's template shows beside the declared numbers: results in their
// unit's decimals or "-" when missing, the difference bars and the advice lines.
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/LanguageStrings.h"
#include "core/PrintfNumber.h"
#include "core/UnitSystem.h"
#include "reports/ReportValueFormat.h"
#include "wearmonitor/CQVReportDlg.h"
#include "wearmonitor/WearReport.h"
#include "core/PrintfNumber.h"

namespace {

constexpr double kShownMissing = -9999.0;
constexpr int kShownBarHalf = 50;  // width of each half of a difference bar, 1/96 inch
constexpr double kShownTractionRisk = 1.25;

bool ShownMissing(double value) { return value == kShownMissing; }

QString ShownNumber(double value, int decimals) {
  return ShownMissing(value) ? QStringLiteral("-") : PrintfFixedForUser(value, decimals);
}

// One of the 19 results printed for both periods: its name, its slot of QVR_PERIODRESULTS and
// its unit (which gives the factor and the decimals).
enum SHOWNUNIT { SHOWN_COUNT, SHOWN_PLAIN, SHOWN_DISTANCE, SHOWN_LOAD };
struct SHOWNRESULT {
  const char* name;
  int slot;
  SHOWNUNIT unit;
};

const SHOWNRESULT kShownResults[] = {
    {"liftusage.trips", 2, SHOWN_COUNT},            {"liftusage.milage", 3, SHOWN_DISTANCE},
    {"liftusage.doorcycles", 4, SHOWN_COUNT},       {"liftusage.dutycycle", 5, SHOWN_PLAIN},
    {"liftusage.avgtripsday", 6, SHOWN_PLAIN},      {"liftusage.loadpertrip", 7, SHOWN_LOAD},
    {"liftusage.emptytrips", 8, SHOWN_PLAIN},       {"liftusage.ratedloadtrips", 9, SHOWN_PLAIN},
    {"liftusage.overloadtrips", 10, SHOWN_PLAIN},   {"maintenance.shaftefficiency", 11, SHOWN_PLAIN},
    {"maintenance.ropetension", 12, SHOWN_PLAIN},   {"maintenance.energyloss", 13, SHOWN_PLAIN},
    {"liftperf.ridequality", 14, SHOWN_PLAIN},      {"liftperf.doortrip", 15, SHOWN_PLAIN},
    {"liftperf.doortime", 16, SHOWN_PLAIN},         {"liftperf.wronglevel", 17, SHOWN_PLAIN},
    {"liftperf.tensionalert", 18, SHOWN_PLAIN},     {"liftperf.avgenergy", 19, SHOWN_PLAIN},
    {"liftperf.traction", 20, SHOWN_PLAIN},
};

double ShownScaled(float value, double factor) { return ShownMissing(value) ? kShownMissing : value * factor; }

// The value of a result in its display unit.
double ShownValue(const SHOWNRESULT& r, const QVR_PERIODRESULTS& results, const WEARREPORTUNITS& u) {
  if (r.slot == 2) return results.trips;
  if (r.slot == 4) return results.doorCycles;
  QVR_PERIODRESULTS copy = results;  // the slot accessor works on a writable record
  const float value = *PeriodResultFloatSlot(copy, r.slot);
  return ShownScaled(value, r.unit == SHOWN_DISTANCE ? u.dDistance : r.unit == SHOWN_LOAD ? u.dLoad : 1.0);
}

int ShownDecimals(const SHOWNRESULT& r, const WEARREPORTUNITS& u) {
  switch (r.unit) {
    case SHOWN_COUNT: return 0;
    case SHOWN_DISTANCE: return GetDistanceUnitDecimals(u.nDistance);
    case SHOWN_LOAD: return GetLoadUnitDecimals(u.nLoad);
    default: return 2;
  }
}

// The bar of period - comparison on a scale of +-(period x significant change / 100): the
// widths of the empty left part, the negative bar, the positive bar and the empty right part.
// Larger differences fill their half; a missing value draws no bar.
void ShownBar(QMap<QString, QString>& out, const QString& name, double period, double compare, double significant) {
  double fraction = 0.0;
  if (!ShownMissing(period) && !ShownMissing(compare)) {
    const double scale = std::abs(period * significant / 100.0);
    const double diff = period - compare;
    fraction = scale > 0.0 ? std::clamp(diff / scale, -1.0, 1.0) : (diff > 0 ? 1.0 : diff < 0 ? -1.0 : 0.0);
  }
  const int negative = static_cast<int>(std::lround(kShownBarHalf * std::max(0.0, -fraction)));
  const int positive = static_cast<int>(std::lround(kShownBarHalf * std::max(0.0, fraction)));
  out[name + QStringLiteral(".barleft")] = QString::number(kShownBarHalf - negative);
  out[name + QStringLiteral(".barnegative")] = QString::number(negative);
  out[name + QStringLiteral(".barpositive")] = QString::number(positive);
  out[name + QStringLiteral(".barright")] = QString::number(kShownBarHalf - positive);
}

// Service-life gain of a rope tension difference brought down to the limit, percent.
double ShownRopeLifeGain(double limit, double difference) {
  return 100.0 * (1.7075 * std::exp(-2.151 * limit / 100.0) - 1.7075 * std::exp(-2.151 * difference / 100.0));
}

// The unit cell of each row with figures of both periods: a row whose figures are both "-"
// shows no unit after them ("Car weight - -", not "- - kg"); the car weight's cell names the
// configured weight all the same.
void WearShownRowUnits(QMap<QString, QString>& out, const WEARREPORTUNITS& units) {
  const QString load = GetLoadUnitName(units.nLoad);
  const std::pair<const char*, QString> rows[] = {
      {"avgspeed", GetSpeedUnitName(units.nSpeed)},
      {"carweight", load},
      {"liftusage.milage", GetDistanceUnitName(units.nDistance)},
      {"liftusage.loadpertrip", load},
      {"maintenance.ropetension", QStringLiteral("%")},
  };
  for (const auto& [row, unit] : rows) {
    const QString name = QString::fromLatin1(row);
    const bool none = out.value(name + QStringLiteral(".period")) == QLatin1String("-") &&
                      out.value(name + QStringLiteral(".compare")) == QLatin1String("-");
    out[name + QStringLiteral(".unit")] = none ? QString() : unit;
  }
  const QString configured = out.value(QStringLiteral("elevator.carweight"));
  out[QStringLiteral("carweight.unit")] = out.value(QStringLiteral("carweight.unit")).isEmpty()
                                              ? QStringLiteral("(%1)").arg(ReportFigureWithUnit(configured, load))
                                              : QStringLiteral("%1 (%2)").arg(load, configured);
}

}  // namespace

QMap<QString, QString> WearReportShownTexts(const CQVReportDlg& tab, const WEARREPORTUNITS& units) {
  QMap<QString, QString> out;
  const double sc = tab.m_dSignificantChange;
  const int speedDecimals = GetSpeedUnitDecimals(units.nSpeed);
  const int loadDecimals = GetLoadUnitDecimals(units.nLoad);

  for (const SHOWNRESULT& r : kShownResults) {
    const QString name = QString::fromLatin1(r.name);
    const double period = ShownValue(r, tab.m_resPeriod, units);
    const double compare = ShownValue(r, tab.m_resCompare, units);
    out[name + QStringLiteral(".period")] = ShownNumber(period, ShownDecimals(r, units));
    out[name + QStringLiteral(".compare")] = ShownNumber(compare, ShownDecimals(r, units));
    ShownBar(out, name, period, compare, sc);
  }
  const double ratedSpeed = tab.m_fRatedSpeed * units.dSpeed;
  const double speedPeriod = ShownScaled(tab.m_resPeriod.avgSpeed, units.dSpeed);
  const double speedCompare = ShownScaled(tab.m_resCompare.avgSpeed, units.dSpeed);
  const double weightPeriod = ShownScaled(tab.m_resPeriod.emptyCarWeight, units.dLoad);
  const double weightCompare = ShownScaled(tab.m_resCompare.emptyCarWeight, units.dLoad);
  out[QStringLiteral("elevator.ratedspeed")] = ShownNumber(ratedSpeed, speedDecimals);
  out[QStringLiteral("elevator.carweight")] = ShownNumber(tab.m_nCarWeight * units.dLoad, loadDecimals);
  out[QStringLiteral("avgspeed.period")] = ShownNumber(speedPeriod, speedDecimals);
  out[QStringLiteral("avgspeed.compare")] = ShownNumber(speedCompare, speedDecimals);
  out[QStringLiteral("carweight.period")] = ShownNumber(weightPeriod, loadDecimals);
  out[QStringLiteral("carweight.compare")] = ShownNumber(weightCompare, loadDecimals);

  WearShownRowUnits(out, units);

  const int diameterDecimals = GetDiameterUnitDecimals(units.nDiameter);
  out[QStringLiteral("limits.levelling")] = ShownNumber(tab.m_fLevellingMaxDeviation * units.dDiameter, diameterDecimals);
  out[QStringLiteral("limits.ucmmisleveled")] = ShownNumber(tab.m_dUcmMinDistance * units.dDiameter, diameterDecimals);
  out[QStringLiteral("limits.ucmmaxeventtime")] = PrintfFixedForUser(tab.m_dUcmMaxTime, 2);

  // Advice lines. A missing value (no ride at speed, a KPI without samples) gives no advice.
  const double lower = tab.m_fSpeedLowerLimitPct;
  const double upper = tab.m_fSpeedUpperLimitPct;
  const QString speedText = UiTextOfId(684) + QStringLiteral(" (%1% - %2%)").arg(PrintfFixed(lower, 0), PrintfFixed(upper, 0));
  const auto speedOutside = [&](double speed) {
    return !ShownMissing(speed) && (speed < ratedSpeed * lower / 100.0 || speed > ratedSpeed * upper / 100.0);
  };
  if (speedOutside(speedPeriod)) out[QStringLiteral("advice.speedlimit_period")] = speedText;
  if (speedOutside(speedCompare)) out[QStringLiteral("advice.speedlimit_compare")] = speedText;

  if (tab.m_bWithLoadData) {
    const double configured = tab.m_nCarWeight * units.dLoad;
    if (!ShownMissing(weightPeriod) && !ShownMissing(weightCompare) && configured != 0.0 &&
        std::abs(weightPeriod - weightCompare) / configured * 100.0 > sc) {
      const double diff = weightPeriod - weightCompare;
      out[QStringLiteral("advice.carweight")] = UiTextOfId(685) + QStringLiteral(" (") + (diff >= 0 ? QStringLiteral("+") : QString()) +
                                                PrintfFixedForUser(diff, 0) + GetLoadUnitName(units.nLoad) + QStringLiteral(")");
    }
    if (!ShownMissing(tab.m_resPeriod.overloadAlarms) && tab.m_resPeriod.overloadAlarms > 0)
      out[QStringLiteral("advice.overloadcontroller")] = UiTextOfId(695);
    const double tension = tab.m_resPeriod.ropeTensioningDifferencePercent;
    if (!ShownMissing(tension) && tension > tab.m_fTensioningLevel) {
      out[QStringLiteral("advice.tensionerror")] = UiTextOfId(701) + QLatin1Char(' ') +
                                                   PrintfFixedForUser(ShownRopeLifeGain(tab.m_fTensioningLevel, tension), 1) +
                                                   QStringLiteral(" %\n") + UiTextOfId(178);
    }
  }
  if (tab.m_bWithApsData) {
    const double period = tab.m_resPeriod.traction;
    const double compare = tab.m_resCompare.traction;
    if (!ShownMissing(period) && !ShownMissing(compare) && period != 0.0 && (period - compare) / period * 100.0 < -sc)
      out[QStringLiteral("advice.tractionalert")] = UiTextOfId(710);
    if (!ShownMissing(period) && period < kShownTractionRisk) out[QStringLiteral("advice.tractionlossrisk")] = UiTextOfId(711);
  }
  return out;
}
