// The result panel filled from a kind's result lines.
#include <QWidget>

#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrPanelLines.h"

// Fills rows 1 to 7 from the same indexes of the arrays in lines; row 0, the title row, is left to
// the caller, as in ShowUimResult. It clears nothing itself, so callers run ClearResultPanel
// first.
void ShowNadrPanelLines(CNADRA17ViewDlg& view, const NADRREPORTLINES& lines) {
  for (int line = 1; line <= 7; ++line) {
    const auto at = static_cast<std::size_t>(line);
    if (lines.show[at] == 0) continue;
    const int label = CNADRA17ViewDlg::ResultId(line, 0);
    view.ShowPanelText(label, lines.text[at]);
    // The tooltip holds the caption too.
    if (QWidget* control = view.Control(label)) control->setToolTip(lines.text[at]);
    if (lines.color[at] != 0) view.SetPanelLabelColor(label, NadrReportLineColor(lines.color[at]));
    const QString* fields[] = {&lines.val1Value[at], &lines.val1Unit[at], &lines.val2Value[at], &lines.val2Unit[at]};
    // Column 0 is the label, so column 1 reads fields[0] and column 4 reads fields[3].
    for (int column = 1; column <= 4; ++column)
      if (!fields[column - 1]->isEmpty()) view.ShowPanelText(CNADRA17ViewDlg::ResultId(line, column), *fields[column - 1]);
  }
  if (!lines.note.isEmpty()) view.ShowPanelText(CNADRA17ViewDlg::IDC_RESULT_NOTE, lines.note);
}
