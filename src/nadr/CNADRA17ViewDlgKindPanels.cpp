// The panel functions of the test kinds that have no panel of their own yet: each shows
// the cleared panel. A kind's own panel function replaces its line here.
#include "nadr/CNADRA17ViewDlg.h"

void CNADRA17ViewDlg::ShowBrakeResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowSafetiesResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowUimResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowOverPressureSwitchResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowPressureReliefValveResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowHandPumpReliefValveResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowRelevellingResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowRuptureValveResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowOneWayRestrictorResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowPipeRuptureSafetyResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowSystemPressureResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowStaticPressureResult(int) { ClearResultPanel(); }
void CNADRA17ViewDlg::ShowWeightByPressureResult(int) { ClearResultPanel(); }
