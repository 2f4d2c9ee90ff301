#pragma once
// The records of the ISO ride-quality report: one per travel in time order,
// then, with averages switched on and more than one travel, the up average (more than one
// travel up) and the down average (more than one travel down). The engine keeps the up
// average in slot n (whenever a travel went up) and the down average in the next slot.
#include <optional>

enum class RIDEREPORTROWKIND { Travel, UpAverage, DownAverage };

struct RIDEREPORTROW {
  RIDEREPORTROWKIND kind = RIDEREPORTROWKIND::Travel;
  int nSlot = -1;      // the engine's travel slot; -1: the engine has no slot left for it
  int nAveraged = 0;   // travels in an average row
};

// n travels, of which up went up and down went down.
int RideReportRowCount(int travels, int up, int down, bool averages);
// Row r of such a report; nothing for a row outside it (averages are assumed on, as when the
// rows were counted with them).
std::optional<RIDEREPORTROW> RideReportRowOf(int row, int travels, int up, int down);
