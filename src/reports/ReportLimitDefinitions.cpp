/*
 * Publishes the limits of a limit set and judges measured values against limits, all as report
 * variables. The limit list is driven by a table that pairs each report key with a database column
 * and a quantity. Acceleration, jerk and sound share one upper-limit check, while speed has its
 * own check against two bounds. Both checks end in the same helper, which writes the text and the
 * numeric result under one base name.
 */
#include "reports/ReportLimitDefinitions.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/LanguageStrings.h"
#include "core/NumericHelpers.h"
#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"

namespace {

constexpr int kTextOk = 261;

// One limit printed by ReportDefineLimitFields: its key, its column of table Limits and its
// quantity.
struct LIMITFIELD {
  // Starts with its own point because it is appended directly to the base name, with ".limit"
  // following it.
  const char* szKey;
  // Must match an entry of kLimitColumnNames exactly, including case; otherwise the limit counts
  // as 0 and prints empty.
  const char* szColumn;
  REPORTQUANTITY quantity;
};
// The size must equal the number of rows: with fewer rows the remaining entries would hold null
// pointers, which LimitOf would pass to strcmp.
constexpr std::array<LIMITFIELD, 14> kLimitFields{{
    {".maxisohor", "maxhorvib_iso", RQ_ACCELERATION},
    {".a95isohor", "maxhora95_iso", RQ_ACCELERATION},
    {".maxisover.const", "maxvervibconst_iso", RQ_ACCELERATION},
    {".a95isover.const", "maxvera95const_iso", RQ_ACCELERATION},
    {".maxisover.nconst", "maxvervibnconst_iso", RQ_ACCELERATION},
    {".a95isover.nconst", "maxvera95nconst_iso", RQ_ACCELERATION},
    {".maxrawhor", "maxhorvib_raw", RQ_ACCELERATION},
    {".a95rawhor", "maxhora95_raw", RQ_ACCELERATION},
    {".maxrawver", "maxvervibconst_raw", RQ_ACCELERATION},
    {".a95rawver", "maxvera95const_raw", RQ_ACCELERATION},
    {".Jerk", "maxjerk", RQ_JERK},
    {".Acc", "maxacc", RQ_ACCELERATION},
    {".Dec", "maxdec", RQ_ACCELERATION},
    {".SoundMax", "maxsound", RQ_SOUND},
}};

// The limit of a set held in a column of table Limits; 0 (no limit) for an unknown column.
double LimitOf(const LIMITSETDEF& set, const char* column) {
  // The index found in the column names is used for the set's limits, so both arrays must keep the
  // same order.
  for (int i = 0; i < kLimitCount; ++i)
    if (std::strcmp(kLimitColumnNames[i], column) == 0) return set.limits[i];
  return 0.0;
}

bool DefineVerdict(int job, const QString& base, const QString& text, int result) {
  // The two calls are kept in separate variables so that the result is still defined when the text
  // was refused.
  const bool textDefined = ReportJobDefineVariable(job, base + QStringLiteral(".deviation"), text, REPORT_TYPE_TEXT);
  const bool resultDefined =
      ReportJobDefineVariable(job, base + QStringLiteral(".result"), QString::number(result), REPORT_TYPE_NUMBER);
  return textDefined && resultDefined;
}

bool DefineUpperLimitDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                               bool percentMode, REPORTQUANTITY quantity) {
  if (job == 0) return false;
  QString text;
  // Stays 1 with an empty text when there is no limit; the test below also keeps the division away
  // from a limit of 0.
  int result = 1;
  if (limit != 0.0) {
    const double deviation = value - limit;
    // The verdict and the percent text use the same rounded percentage, so that "100.0 %"
    // never stands beside a failed check.
    const double percentage = RoundTo(std::fabs(value) / limit * 100.0, 1);
    // With a limit of 1.0, a value of 1.0004 gives 100.04, rounds to 100.0 and passes; 1.0006
    // gives 100.06, rounds to 100.1 and fails.
    result = percentage <= 100.0 ? 1 : 0;
    if (percentMode) {
      text = FormatReportNumber(percentage, 1) + QStringLiteral(" %");
    } else {
      REPORTFORMAT format;
      format.bEmptyWhenZero = true;
      text = FormatQuantityValue(quantity, deviation, format);
      if (deviation > 0.0) text.prepend(QLatin1Char('+'));
    }
  }
  return DefineVerdict(job, ReportName(prefix, name), text, result);
}

}  // namespace

bool ReportDefineLimitFields(int job, const QString& prefix, const QString& name, const LIMITSETDEF& limitSet) {
  if (job == 0) return false;
  const QString base = ReportName(prefix, name);
  // This name is fixed and ignores prefix and name, so each call for a job defines data.limitset
  // again.
  bool all = ReportJobDefineVariable(job, ReportName(QStringLiteral("data"), QStringLiteral("limitset")),
                                     limitSet.name, REPORT_TYPE_TEXT);
  REPORTFORMAT format;
  format.bEmptyWhenZero = true;
  format.bAbsolute = true;
  for (const LIMITFIELD& field : kLimitFields) {
    const QString text = FormatQuantityValue(field.quantity, LimitOf(limitSet, field.szColumn), format);
    const QString key = base + QLatin1String(field.szKey) + QStringLiteral(".limit");
    // The engine call stands left of && so that it runs even after an earlier refusal; swapped
    // round, the first failure would skip the remaining limits.
    all = ReportJobDefineVariable(job, key, text, REPORT_TYPE_TEXT) && all;
  }
  return all;
}

bool ReportDefineAccelDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                                bool percentMode) {
  // The quantity only selects the unit and format of the deviation text; the verdict and the
  // percent text do not depend on it.
  return DefineUpperLimitDeviation(job, prefix, name, value, limit, percentMode, RQ_ACCELERATION);
}

bool ReportDefineJerkDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                               bool percentMode) {
  return DefineUpperLimitDeviation(job, prefix, name, value, limit, percentMode, RQ_JERK);
}

bool ReportDefineSoundDeviation(int job, const QString& prefix, const QString& name, double value, double limit,
                                bool percentMode) {
  return DefineUpperLimitDeviation(job, prefix, name, value, limit, percentMode, RQ_SOUND);
}

bool ReportDefineSpeedDeviation(int job, const QString& prefix, const QString& name, double measured, double lower,
                                double upper) {
  if (job == 0) return false;
  const REPORTUNIT unit = GetReportUnit(RQ_SPEED);
  // A speed as the report prints it: in the user's unit with the unit's report decimals.
  auto printed = [&unit](double speed) { return RoundTo(speed * unit.dFactor, unit.nDecimals); };
  QString text;
  int result = 0;
  // The lower bound is tested first, so its shortfall is what gets reported if both tests would
  // apply.
  if (lower != 0.0 && printed(measured) < printed(lower)) {
    // The difference is taken from the unrounded speeds and only then formatted, so it can differ
    // in the last decimal from the difference of the printed figures.
    text = FormatSpeedValue(measured - lower);
  } else if (upper != 0.0 && printed(measured) > printed(upper)) {
    text = QLatin1Char('+') + FormatSpeedValue(measured - upper);
  } else {
    result = 1;
    // The OK text needs at least one bound to have been checked; without bounds the result is 1
    // but the text stays empty.
    if (lower != 0.0 || upper != 0.0) text = UiTextOfId(kTextOk);
  }
  return DefineVerdict(job, ReportName(prefix, name), text, result);
}
