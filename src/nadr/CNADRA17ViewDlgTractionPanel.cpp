// The result panel of a traction test.
#include "nadr/CNADRA17ViewDlg.h"
#include "nadr/NadrPanelLines.h"
#include "nadr/NadrTractionLines.h"

void CNADRA17ViewDlg::ShowTractionResult(int index) {
  ClearResultPanel();
  if (const CNadrEval* eval = m_runner.Eval(index)) ShowNadrPanelLines(*this, NadrTractionLines(*eval, m_standard));
}
