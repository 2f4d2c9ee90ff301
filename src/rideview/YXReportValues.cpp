/*
 * Builds display texts for ride reports from profile, recording and project values. The functions
 * keep no state of their own but read g_strAccFolder and g_nDefaultCalibDays when called, so these
 * must be set beforehand. Both calibration texts use one date test and so agree on which dates
 * count as missing.
 */
#include "rideview/YXReportValues.h"

#include <QDir>
#include <QLocale>

#include <cmath>

#include "core/AppGlobals.h"
#include "core/LanguageStrings.h"
#include "core/Profile.h"
#include "platform/COleDateTime.h"
#include "projects/MeasurementItemReader.h"
#include "reports/ReportValueFormat.h"

namespace {

constexpr int kYXTextCalibExpired = 155;
constexpr int kYXTextUnknown = 156;
constexpr double kYXHalfSecondInDays = 0.5 / 86400.0;

// Files without a calibration date carry the zero date there.
bool HoldsCalibrationDate(const COleDateTime& calibrated) { return calibrated.IsValid() && calibrated.m_dt != 0.0; }

}  // namespace

QString YXReportLogoFile() {
  const QString logo =
      GetProfileString(QStringLiteral("Report"), QStringLiteral("LogoFileName"), QStringLiteral("qvlogo.tif"));
  const bool hasFolder = logo.contains(QLatin1Char('/')) || logo.contains(QLatin1Char('\\'));
  // A bare name is dropped, not looked up in g_strAccFolder: a profile value of logo.png also
  // gives morvask.bmp.
  return hasFolder ? logo : QDir(g_strAccFolder).filePath(QStringLiteral("morvask.bmp"));
}

QString YXReportUserId(const QString& measurementName, const QString& path) {
  return measurementName.isEmpty() ? CaptionFileName(path) : measurementName;
}

QString YXCalibrationDateText(const COleDateTime& calibrated) {
  if (!HoldsCalibrationDate(calibrated)) return UiTextOfId(kYXTextUnknown);
  return QLocale::system().toString(calibrated.ToQDateTime().date(), QLocale::ShortFormat);
}

QString YXCalibrationExpiredText(const COleDateTime& recorded, const COleDateTime& calibrated) {
  if (!recorded.IsValid() || !HoldsCalibrationDate(calibrated)) return QString();
  const double span = recorded.m_dt - calibrated.m_dt;
  // Subtracting day fractions can land just under a whole day: 365.999997 plus about 0.0000058
  // truncates to 366 instead of 365.
  const double days = std::trunc(span + std::copysign(kYXHalfSecondInDays, span));
  return days > g_nDefaultCalibDays ? UiTextOfId(kYXTextCalibExpired) : QString();
}

QString YXSpeedLimitText(double ratedSpeed, double minPercent, double maxPercent) {
  // A rated speed of 2.0 with 92 and 105 percent passes 1.84 and 2.1 to the formatter.
  if (ratedSpeed == 0.0 || minPercent == 0.0 || maxPercent == 0.0) return QString();
  return QStringLiteral("%1 - %2").arg(FormatSpeedValue(ratedSpeed * minPercent / 100.0, false, true),
                                       FormatSpeedValue(ratedSpeed * maxPercent / 100.0, false, true));
}
