// The result panel of a traction test.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrPanelLines.h"
#include "nadr/report/NadrTractionLines.h"

void CNADRA17ViewDlg::ShowTractionResult(int index) {
  ClearResultPanel();
  if (const CNadrEval* eval = m_runner.Eval(index)) ShowNadrPanelLines(*this, NadrTractionLines(*eval, m_standard));
}
