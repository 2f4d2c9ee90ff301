// The result panels of the hydraulic tests: one behaviour for the ten kinds, whose lines come
// from NadrHydraulicLines. A line shows its label and value, and its unit when it has one; the
// note below them names the project numbers a figure lacks.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/files/NadrTestTypes.h"

namespace {
void ShowNadrHydraulicPanel(CNADRA17ViewDlg& view, int index, std::uint8_t code) {
  view.ClearResultPanel();
  const CNadrEval* eval = view.Runner().Eval(index);
  if (eval == nullptr) return;
  const NADRHYDLINES lines = NadrHydraulicLines(code, *eval, view.HydraulicNumbers(), NadrHydraulicUnitsOfProfile());
  for (int line = 1; line <= 7; ++line) {
    const NADRHYDLINE& l = lines[static_cast<std::size_t>(line)];
    if (!l.shown) continue;
    view.ShowPanelText(CNADRA17ViewDlg::ResultId(line, 0), l.label);
    view.ShowPanelText(CNADRA17ViewDlg::ResultId(line, 1), l.value);
    if (l.hasUnit) view.ShowPanelText(CNADRA17ViewDlg::ResultId(line, 2), l.unit);
  }
  if (!lines.note.isEmpty()) view.ShowPanelText(CNADRA17ViewDlg::IDC_RESULT_NOTE, lines.note);
}
}  // namespace

void CNADRA17ViewDlg::ShowOverPressureSwitchResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_OVER_PRESSURE_SWITCH); }
void CNADRA17ViewDlg::ShowPressureReliefValveResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_PRESSURE_RELIEF_VALVE); }
void CNADRA17ViewDlg::ShowHandPumpReliefValveResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_HAND_PUMP_RELIEF_VALVE); }
void CNADRA17ViewDlg::ShowRelevellingResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_RELEVELLING); }
void CNADRA17ViewDlg::ShowRuptureValveResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_RUPTURE_VALVE); }
void CNADRA17ViewDlg::ShowOneWayRestrictorResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_ONE_WAY_RESTRICTOR); }
void CNADRA17ViewDlg::ShowPipeRuptureSafetyResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_PIPE_RUPTURE_SAFETY); }
void CNADRA17ViewDlg::ShowSystemPressureResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_SYSTEM_PRESSURE); }
void CNADRA17ViewDlg::ShowStaticPressureResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_STATIC_PRESSURE); }
void CNADRA17ViewDlg::ShowWeightByPressureResult(int index) { ShowNadrHydraulicPanel(*this, index, NADRTEST_WEIGHT_BY_PRESSURE); }
