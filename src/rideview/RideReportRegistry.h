#pragma once
// The ride reports' callbacks, by the file type code of the recording (the view's measurement
// kind). The ride reports (a higher layer) register them at start: one set per file type code
// that has variables and fields of its own, and one for every other code. The ride view's
// prints take them from here; with none registered for a code the view says that the report
// is not available.
#include <optional>

#include "reports/ReportCallbacks.h"

struct RIDEREPORTCALLBACKS {
  ReportDefineVariablesCallback pfnDefineVariables = nullptr;
  ReportDefineFieldsCallback pfnDefineFields = nullptr;
  ReportRecordCountCallback pfnCountRecords = nullptr;
  ReportBeginCallback pfnSaveCharts = nullptr;
  ReportEndCallback pfnDeleteCharts = nullptr;
};

// The key of the set that serves every file type code without a set of its own.
inline constexpr int kRideReportOtherFileTypes = -1;

// Registers (or, with both definition callbacks null, removes) the set of a file type code.
void SetRideReportCallbacks(int fileTypeCode, const RIDEREPORTCALLBACKS& callbacks);
// The set of the code, else the one of kRideReportOtherFileTypes; nothing when neither is
// registered or the set lacks its variables or fields callback.
std::optional<RIDEREPORTCALLBACKS> RideReportCallbacksFor(int fileTypeCode);

// The chart report of the ride view's state: all four charts (user value 0, REPORT 4), one
// maximised chart (1, REPORT 198), or one maximised chart with its spectrum (2, REPORT 199).
struct RIDECHARTREPORT {
  int nUser;
  int nReportId;
};
RIDECHARTREPORT ChooseRideChartReport(bool chartMaximised, bool spectrumShown);
