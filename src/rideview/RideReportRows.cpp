#include "rideview/RideReportRows.h"

#include "evaluation/RideEvalTypes.h"

int RideReportRowCount(int travels, int up, int down, bool averages) {
  if (travels <= 1 || !averages) return travels < 0 ? 0 : travels;
  return travels + (up > 1 ? 1 : 0) + (down > 1 ? 1 : 0);
}

std::optional<RIDEREPORTROW> RideReportRowOf(int row, int travels, int up, int down) {
  if (row < 0 || travels <= 0) return std::nullopt;
  if (row < travels) return RIDEREPORTROW{RIDEREPORTROWKIND::Travel, row, 1};
  const bool upRow = up > 1;
  const bool downRow = down > 1;
  RIDEREPORTROW result;
  if (row == travels && upRow) {
    result = {RIDEREPORTROWKIND::UpAverage, travels, up};
  } else if ((row == travels && downRow) || (row == travels + 1 && upRow && downRow)) {
    // The down average follows the up average, which the engine builds for a single up travel too.
    result = {RIDEREPORTROWKIND::DownAverage, up > 0 ? travels + 1 : travels, down};
  } else {
    return std::nullopt;
  }
  // With the table full the average has no slot of its own: nothing past the last slot is read.
  if (result.nSlot >= kMaxTravels) result.nSlot = -1;
  return result;
}
