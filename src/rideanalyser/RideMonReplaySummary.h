#pragma once
// The summary a replay of the ride monitor's evaluation shows when it ends: a two-column
// table (rich text for a message box) of the figures the unit found, each with its unit.
#include <QString>

struct RIDEMONREPLAYFIGURES;

// `seconds` is the recording's length; `meanLoadKg`, `ropePercent` and `ropeKg` are the
// unit's figures of its last travel. Every number has the same format (printf's rounding, the
// user's decimal separator); a figure of the last travel shows "-" when the run found no
// travel or the figure is NaN or the unit's "no value" marker (-9999).
QString RideMonReplaySummaryTable(const RIDEMONREPLAYFIGURES& f, double seconds, int meanLoadKg, int ropePercent,
                                  int ropeKg);
