// The result panel of a buffer test.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/report/NadrBufferLines.h"
#include "nadr/view/NadrPanelLines.h"

void CNADRA17ViewDlg::ShowBufferResult(int index) {
  ClearResultPanel();
  if (const CNadrEval* eval = m_runner.Eval(index)) ShowNadrPanelLines(*this, NadrBufferLines(*eval, m_standard));
}
