// The result panels of the brake tests and of the unintended-movement test.
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/report/NadrBrakeLines.h"
#include "nadr/view/NadrPanelLines.h"

void CNADRA17ViewDlg::ShowBrakeResult(int index) {
  ClearResultPanel();
  if (const CNadrEval* eval = m_runner.Eval(index)) ShowNadrPanelLines(*this, NadrBrakeLines(*eval, m_standard));
}

void CNADRA17ViewDlg::ShowUimResult(int index) {
  ClearResultPanel();
  const CNadrEval* eval = m_runner.Eval(index);
  if (eval == nullptr) return;
  const NADRREPORTLINES lines = NadrUimLines(*eval, m_standard);
  // The brake force used heads the panel in the title row.
  ShowPanelText(IDC_RESULT_TITLE, lines.text[0]);
  ShowPanelText(IDC_RESULT_TITLE + 1, lines.val1Value[0]);
  ShowPanelText(IDC_RESULT_TITLE + 2, lines.val1Unit[0]);
  ShowNadrPanelLines(*this, lines);
}
