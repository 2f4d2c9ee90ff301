/*
 * Turns stored base values into report text. The formatters by quantity end in
 * FormatQuantityValue, which settles an exact zero first and then takes factor and decimals from
 * GetReportUnit. That answers from the calling thread's innermost CReportUnitsSnapshot, or reads
 * the profile when there is none. FormatDecimal6 and FormatDecimal3 use no unit at all.
 */
#include "reports/ReportValueFormat.h"

#include <QLocale>

#include <array>
#include <cmath>

#include "core/PrintfNumber.h"
#include "core/Profile.h"
#include "core/UnitSystem.h"

namespace {

// Reports print jerk with more decimals than the unit table's screen decimals.
constexpr std::array kJerkReportDecimals{2, 1, 0};

// The profile key of a quantity's unit in section "Units"; empty for sound.
QString UnitKey(REPORTQUANTITY quantity) {
  switch (quantity) {
    case RQ_ACCELERATION: return QStringLiteral("Acceleration");
    case RQ_SPEED: return QStringLiteral("Speed");
    case RQ_JERK: return QStringLiteral("Jerk");
    case RQ_DISTANCE: return QStringLiteral("Distance");
    case RQ_SOUND: break;
  }
  return QString();
}

// Sound and values outside the enumeration get 1.0 and so stay unconverted.
double UnitFactor(REPORTQUANTITY quantity, int unit) {
  switch (quantity) {
    case RQ_ACCELERATION: return GetAccUnitFactor(ACC_MS2, unit);
    case RQ_SPEED: return GetSpeedUnitFactor(SPEED_MS, unit);
    case RQ_JERK: return GetJerkUnitFactor(JERK_MS3, unit);
    case RQ_DISTANCE: return GetDistanceUnitFactor(DIST_M, unit);
    case RQ_SOUND: break;
  }
  return 1.0;
}

constexpr int kFullPrecisionDecimals = 6;  // as "%f" prints

}  // namespace

int GetReportDecimals(REPORTQUANTITY quantity, int unit) {
  switch (quantity) {
    case RQ_ACCELERATION: return GetAccUnitDecimals(unit) + 1;  // an unknown index: 0 + 1
    case RQ_SPEED: return GetSpeedUnitDecimals(unit);
    case RQ_JERK:
      // The index comes from the profile and can be any integer, so it is checked before it
      // selects from the table: 1 gives 1 decimal, 7 gives 0.
      return unit >= 0 && unit < static_cast<int>(kJerkReportDecimals.size()) ? kJerkReportDecimals[unit] : 0;
    case RQ_DISTANCE: return GetDistanceUnitDecimals(unit);
    case RQ_SOUND: return 1;
  }
  return 0;
}

namespace {
// The top of this thread's stack of snapshots, linked through m_pOuter; null when none lives.
thread_local const CReportUnitsSnapshot* g_pReportUnitsSnapshot = nullptr;

REPORTUNIT ReadReportUnit(REPORTQUANTITY quantity) {
  REPORTUNIT unit;
  const QString key = UnitKey(quantity);
  unit.nUnit = key.isEmpty() ? 0 : GetProfileInt(QStringLiteral("Units"), key, 0);
  unit.dFactor = UnitFactor(quantity, unit.nUnit);
  unit.nDecimals = GetReportDecimals(quantity, unit.nUnit);
  return unit;
}
}  // namespace

CReportUnitsSnapshot::CReportUnitsSnapshot() : m_pOuter(g_pReportUnitsSnapshot) {
  // Reads the profile directly instead of through GetReportUnit, which would hand a nested
  // snapshot the outer one's units. The pointer is set only once the array is filled.
  for (int q = 0; q <= RQ_SOUND; ++q) m_units[q] = ReadReportUnit(static_cast<REPORTQUANTITY>(q));
  g_pReportUnitsSnapshot = this;
}

// Snapshots must end in reverse order of their making and on the thread that made them, as local
// variables do; otherwise the pointer would not lead back to a living one.
CReportUnitsSnapshot::~CReportUnitsSnapshot() { g_pReportUnitsSnapshot = m_pOuter; }

REPORTUNIT GetReportUnit(REPORTQUANTITY quantity) {
  // A value outside the enumeration would index past m_units. It goes to ReadReportUnit instead,
  // which gives unit 0, factor 1.0 and 0 decimals.
  const bool known = quantity >= 0 && quantity <= RQ_SOUND;
  if (g_pReportUnitsSnapshot && known) return g_pReportUnitsSnapshot->m_units[quantity];
  return ReadReportUnit(quantity);
}

QString ReportDecimalSeparator() { return UserDecimalSeparator(); }

QString FormatReportNumber(double value, int decimals) { return PrintfFixedForUser(value, decimals); }

QString ReportFigureWithUnit(const QString& figure, const QString& unit) {
  if (figure.isEmpty() || figure == QLatin1String("-")) return figure;
  return figure + QLatin1Char(' ') + unit;
}

QString FormatQuantityValue(REPORTQUANTITY quantity, double value, const REPORTFORMAT& format) {
  // Only an exact zero, negative zero included, counts as no value. A distance of 0.001 m at two
  // decimals is still a number and prints as 0.00, not as "-".
  if (value == 0.0) {
    if (format.bZerosWhenZero) return FormatReportNumber(0.0, kFullPrecisionDecimals);
    return format.bEmptyWhenZero ? QString() : QStringLiteral("-");
  }
  const REPORTUNIT unit = GetReportUnit(quantity);
  double shown = value * unit.dFactor;
  if (format.bAbsolute) shown = std::fabs(shown);
  return FormatReportNumber(shown, format.bFullPrecision ? kFullPrecisionDecimals : unit.nDecimals);
}

QString FormatAccelerationValue(double value, bool emptyWhenZero, bool absolute, bool fullPrecision,
                                bool zerosWhenZero) {
  // The flags fill REPORTFORMAT by position. Reordering its fields would swap them without a
  // compiler error, here and in the formatters below.
  return FormatQuantityValue(RQ_ACCELERATION, value, {emptyWhenZero, absolute, fullPrecision, zerosWhenZero});
}

QString FormatSpeedValue(double value, bool emptyWhenZero, bool absolute, bool fullPrecision, bool zerosWhenZero) {
  return FormatQuantityValue(RQ_SPEED, value, {emptyWhenZero, absolute, fullPrecision, zerosWhenZero});
}

QString FormatJerkValue(double value, bool emptyWhenZero, bool absolute, bool fullPrecision, bool zerosWhenZero) {
  return FormatQuantityValue(RQ_JERK, value, {emptyWhenZero, absolute, fullPrecision, zerosWhenZero});
}

QString FormatDistanceValue(double value, bool emptyWhenZero, bool absolute, bool fullPrecision,
                            bool zerosWhenZero) {
  return FormatQuantityValue(RQ_DISTANCE, value, {emptyWhenZero, absolute, fullPrecision, zerosWhenZero});
}

QString FormatSoundValue(double value, bool emptyWhenZero, bool absolute, bool fullPrecision, bool zerosWhenZero) {
  return FormatQuantityValue(RQ_SOUND, value, {emptyWhenZero, absolute, fullPrecision, zerosWhenZero});
}

QString FormatDecimal6(double value) {
  return value == 0.0 ? QStringLiteral("-") : FormatReportNumber(value, kFullPrecisionDecimals);
}

QString FormatDecimal3(double value, bool fullPrecision) {
  return FormatReportNumber(value, fullPrecision ? kFullPrecisionDecimals : 3);
}
