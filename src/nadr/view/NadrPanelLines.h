#pragma once
// Fills the view's result panel from a kind's result lines: line r (1..7) that is shown gets
// its label (coloured when the line has a colour), and its values and units that are not
// empty, and the note below them when there is one. The caller clears the panel first.
#include "nadr/report/NadrReportLines.h"

class CNADRA17ViewDlg;

void ShowNadrPanelLines(CNADRA17ViewDlg& view, const NADRREPORTLINES& lines);
