/*
 * Formats three peak figures from one travel slot and defines them one after another through a
 * shared loop, which gets the engine call to use as a function pointer, so field and variable
 * definitions cannot drift apart in suffix, format or order.
 */
#include "reports/ReportAxisDefinitions.h"

#include <array>
#include <utility>

#include "platform/report/CReportJob.h"
#include "reports/ReportDefinitions.h"
#include "reports/ReportValueFormat.h"

namespace {

using DefineFunction = bool (*)(int job, const QString& name, const QString& contents, unsigned type);

bool DefineAxisResults(int job, int slot, const QString& base, const VIBRATIONRESULT& stats, DefineFunction define) {
  // The slot must be checked before the table below is built, since building it already indexes
  // the three result arrays.
  if (job == 0 || slot < 0 || slot >= kMaxTravels) return false;
  const std::array<std::pair<const char*, double>, 3> values{{
      {".Pk2Pk", stats.dMaxPkPk[slot]},
      {".02Pk", stats.dMax0Pk[slot]},
      {".A95", stats.dA95PkPk[slot]},
  }};
  for (const auto& [suffix, value] : values) {
    const QString text = FormatAccelerationValue(value, false, true);
    // A refusal leaves the suffixes defined before it in place; nothing is undone.
    if (!define(job, base + QLatin1String(suffix), text, REPORT_TYPE_TEXT)) return false;
  }
  return true;
}

}  // namespace

bool ReportDefineAxisResultVariables(int job, int slot, const QString& prefix, const QString& name,
                                     const VIBRATIONRESULT& stats) {
  return DefineAxisResults(job, slot, ReportName(prefix, name), stats, &ReportJobDefineField);
}

bool ReportDefineAxisResultFields(int job, const QString& name, const VIBRATIONRESULT& stats) {
  return DefineAxisResults(job, 0, name, stats, &ReportJobDefineVariable);
}
