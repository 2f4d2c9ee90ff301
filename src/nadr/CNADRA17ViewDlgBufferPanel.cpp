// The result panel of a buffer test.
#include "nadr/CNADRA17ViewDlg.h"
#include "nadr/NadrBufferLines.h"
#include "nadr/NadrPanelLines.h"

void CNADRA17ViewDlg::ShowBufferResult(int index) {
  ClearResultPanel();
  if (const CNadrEval* eval = m_runner.Eval(index)) ShowNadrPanelLines(*this, NadrBufferLines(*eval, m_standard));
}
