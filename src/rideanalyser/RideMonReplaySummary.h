#pragma once
// The summary a replay of the ride monitor's evaluation shows when it ends: a two-column
// table (rich text for a message box) of the figures the unit found, each with its unit.
#include <QString>

struct RIDEMONREPLAYFIGURES;

// `seconds` is the recording's length; `meanLoadKg`, `ropePercent` and `ropeKg` are the
// unit's figures of its last travel (0 when it found none).
QString RideMonReplaySummaryTable(const RIDEMONREPLAYFIGURES& f, double seconds, int meanLoadKg, int ropePercent,
                                  int ropeKg);
