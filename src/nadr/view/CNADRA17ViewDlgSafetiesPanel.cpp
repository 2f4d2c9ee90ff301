// The result panel of a safeties test.
#include <QStringList>

#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/CNadrEval.h"
#include "nadr/eval/NadrSafetiesTexts.h"

void CNADRA17ViewDlg::ShowSafetiesResult(int index) {
  ClearResultPanel();
  const CNadrEval* eval = m_runner.Eval(index);
  if (eval == nullptr) return;
  const NADRSAFETIESRESULT result = eval->safeties;
  const NADRSAFETIESTEXTS texts = NadrSafetiesTexts(*eval);

  // Title row and lines 1..5; line 4 with the stopping distance. A figure without meaning
  // ("-") shows no unit.
  const auto unit = [this](int id, const QString& text) {
    if (!text.isEmpty()) ShowPanelText(id, text);
  };
  ShowPanelText(IDC_RESULT_TITLE, texts.label[0]);
  ShowPanelText(IDC_RESULT_TITLE + 1, texts.value1[0]);
  unit(IDC_RESULT_TITLE + 2, texts.unit1[0]);
  for (int line = 1; line <= 5; ++line) {
    const auto at = static_cast<std::size_t>(line);
    ShowPanelText(ResultId(line, 0), texts.label[at]);
    ShowPanelText(ResultId(line, 1), texts.value1[at]);
    unit(ResultId(line, 2), texts.unit1[at]);
  }
  ShowPanelText(ResultId(4, 3), texts.value2[4]);
  unit(ResultId(4, 4), texts.unit2[4]);

  if (result.levelValid) {
    ShowPanelText(ResultId(6, 0), texts.label[6]);
    ShowPanelText(ResultId(6, 1), texts.value1[6]);
    unit(ResultId(6, 2), texts.unit1[6]);
    // The level at the rails; "-" while the distance between them was not entered.
    ShowPanelText(ResultId(6, 3), texts.value2[6]);
    unit(ResultId(6, 4), texts.unit2[6]);
  }

  const QString remarks = NadrResultRemarks(*eval, m_safetyGearType);
  if (!remarks.isEmpty()) {
    SetPanelLabelColor(ResultId(7, 0), RemarkColor());
    ShowPanelText(ResultId(7, 0), remarks);
  }

  const NADRSAFETIESFAILS fails = NadrSafetiesFailedLines(*eval, m_standard);
  const std::pair<int, bool> red[] = {{3, fails.line3}, {4, fails.line4}, {5, fails.line5}, {6, fails.line6}};
  for (const auto& [line, failed] : red)
    if (failed) SetPanelLabelColor(ResultId(line, 0), FailColor());

  // The note names the weights the project lacks, above the braking's peak.
  QStringList note;
  if (const QString weights = NadrSafetiesNote(*eval); !weights.isEmpty()) note << weights;
  if (result.estopPeak > 0.0) note << NadrEStopText(result);
  if (!note.isEmpty()) ShowPanelText(IDC_RESULT_NOTE, note.join(QLatin1Char('\n')));
}
