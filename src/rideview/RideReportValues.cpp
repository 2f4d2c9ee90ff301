/*
 * Builds the report texts that need no evaluation results, from settings, language strings and the
 * dates passed in. The functions keep no state of their own and can be called in any order. Both
 * calibration functions use HoldsCalibrationDate, so they agree on which dates count as missing.
 */
#include "rideview/RideReportValues.h"

#include "core/SettingDefaults.h"

#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "platform/COleDateTime.h"
#include "reports/ReportValueFormat.h"
#include "core/PrintfNumber.h"

namespace {

constexpr int kRideTextCalibExpired = 155;
constexpr int kRideTextUnknown = 156;
constexpr double kRideHalfSecondInDays = 0.5 / 86400.0;

// Files without a calibration date carry the zero date there.
bool HoldsCalibrationDate(const COleDateTime& calibrated) { return calibrated.IsValid() && calibrated.m_dt != 0.0; }

}  // namespace

QString RideReportLogoFile() {
  const QString logo = ReportLogoFileSetting();
  // A bare file name does not count as a chosen logo, even when the setting is filled.
  const bool hasFolder = logo.contains(QLatin1Char('/')) || logo.contains(QLatin1Char('\\'));
  return hasFolder ? logo : QDir(g_strAccFolder).filePath(QStringLiteral("morvask.bmp"));
}

QString RideReportUserId(const QString& measurementName, const QString& path) {
  return measurementName.isEmpty() ? RideReportFileName(path) : measurementName;
}

QString RideReportFileName(const QString& path) {
  const qsizetype separator = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  QString name = separator >= 0 ? path.mid(separator + 1) : path.right(12);
  // The match is case-sensitive: rides/RIDE1.TML gives RIDE1, while ride1.tml keeps its extension.
  name.remove(QStringLiteral(".TML"), Qt::CaseSensitive);
  return name;
}

QString RideReportInstallationText(int escalatorPosition) {
  switch (escalatorPosition) {
    case 1: return QStringLiteral("%1 - %2").arg(UiTextOfId(516), UiTextOfId(513));
    case 2: return QStringLiteral("%1 - %2").arg(UiTextOfId(516), UiTextOfId(514));
    default: return UiTextOfId(154);
  }
}

QString RideCalibrationDateText(const COleDateTime& calibrated) {
  if (!HoldsCalibrationDate(calibrated)) return UiTextOfId(kRideTextUnknown);
  return UiDateText(calibrated.ToQDateTime().date());
}

QString RideCalibrationExpiredText(const COleDateTime& recorded, const COleDateTime& calibrated) {
  // A missing calibration date gives no expired text here, which is why LoadVR3 sets that text
  // itself.
  if (!recorded.IsValid() || !HoldsCalibrationDate(calibrated)) return QString();
  const double span = recorded.m_dt - calibrated.m_dt;
  // Day fractions held as doubles can fall just below a whole day: a span of 365.999999 counts as
  // 366, while 365.5 stays 365. The comparison below is strict, so exactly g_nDefaultCalibDays
  // days are not yet expired.
  const double days = std::trunc(span + std::copysign(kRideHalfSecondInDays, span));
  return days > g_nDefaultCalibDays ? UiTextOfId(kRideTextCalibExpired) : QString();
}

QString RideSpeedLimitText(double ratedSpeed, double minPercent, double maxPercent) {
  if (ratedSpeed == 0.0 || minPercent == 0.0 || maxPercent == 0.0) return QString();
  // A rated speed of 2.0 with 90 and 110 percent passes 1.8 and 2.2 to the formatter.
  return QStringLiteral("%1 - %2").arg(FormatSpeedValue(ratedSpeed * minPercent / 100.0, false, true),
                                       FormatSpeedValue(ratedSpeed * maxPercent / 100.0, false, true));
}
