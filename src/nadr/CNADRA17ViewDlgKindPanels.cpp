// The panel functions of the test kinds that have no panel of their own yet: each shows
// the cleared panel. A kind's own panel function replaces its line here.
#include "nadr/CNADRA17ViewDlg.h"

void CNADRA17ViewDlg::ShowBrakeResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowUimResult(int) { ClearResultPanel(); }
