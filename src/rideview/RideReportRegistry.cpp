/*
 * Stores callback sets by file type code for the prints to look up, and picks the chart report
 * from the view's state.
 */
#include "rideview/RideReportRegistry.h"

#include <map>

namespace {

// Built on the first call, so registration during static initialisation also finds a constructed
// map.
std::map<int, RIDEREPORTCALLBACKS>& RideReportSets() {
  static std::map<int, RIDEREPORTCALLBACKS> sets;
  return sets;
}

bool IsUsableRideReportSet(const RIDEREPORTCALLBACKS& set) { return set.pfnDefineVariables && set.pfnDefineFields; }

}  // namespace

void SetRideReportCallbacks(int fileTypeCode, const RIDEREPORTCALLBACKS& callbacks) {
  if (!callbacks.pfnDefineVariables && !callbacks.pfnDefineFields) RideReportSets().erase(fileTypeCode);
  else RideReportSets()[fileTypeCode] = callbacks;
}

std::optional<RIDEREPORTCALLBACKS> RideReportCallbacksFor(int fileTypeCode) {
  const auto& sets = RideReportSets();
  auto it = sets.find(fileTypeCode);
  if (it == sets.end()) it = sets.find(kRideReportOtherFileTypes);
  // The shared set replaces only an absent entry; a registered set lacking a callback gives
  // nothing.
  if (it == sets.end() || !IsUsableRideReportSet(it->second)) return std::nullopt;
  return it->second;
}

RIDECHARTREPORT ChooseRideChartReport(bool chartMaximised, bool spectrumShown) {
  if (!chartMaximised) return {0, 4};
  return spectrumShown ? RIDECHARTREPORT{2, 199} : RIDECHARTREPORT{1, 198};
}
