#pragma once
// The rope and car natural-frequency check, a calculator tab for traction lifts. From the
// lift's design data it shows the rotational frequencies of the parts that turn while the
// car travels, the natural vertical frequency of the car on its ropes for four loads, and
// judges each part ("NG" near the empty-car natural frequency, "OK" otherwise). Three roping
// arrangements are offered as tabs: "1:1", "2:1" and "UA 2:1" (pulleys above and under the
// car). Every edit recalculates; changing the roping clears every input. Nothing is stored.
// The arithmetic is VantoriFreqCalc.h; this is the form around it.
#include <QWidget>

#include <array>

#include "core/VantoriFreqCalc.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

class QLabel;
class QLineEdit;
class QTabBar;

class CVantoriFreqTool : public QWidget {
  Q_OBJECT
public:
  explicit CVantoriFreqTool(QWidget* parent = nullptr);
  ~CVantoriFreqTool() override;

  QTabBar* TabBar() const { return m_pTabs; }
  // Input edit of slot 0..19, its label, symbol and unit texts.
  QLineEdit* InputEdit(int slot) const { return m_edits[slot]; }
  QLabel* InputLabel(int slot) const { return m_inputLabels[slot]; }
  QLabel* InputSymbol(int slot) const { return m_inputSymbols[slot]; }
  QLabel* InputUnit(int slot) const { return m_inputUnits[slot]; }
  // Result static 0..21: rotational rows, natural-frequency rows, judgement rows.
  QLabel* Result(int index) const { return m_results[index]; }
  // The texts of the judgement rows: label, lower limit, value symbol, upper limit.
  QLabel* JudgeLabel(int row) const { return m_judgeLabels[row]; }
  QLabel* JudgeLower(int row) const { return m_judgeLower[row]; }
  QLabel* JudgeSymbol(int row) const { return m_judgeSymbols[row]; }
  QLabel* JudgeUpper(int row) const { return m_judgeUpper[row]; }
  QLabel* Formula(int line) const { return m_formulas[line]; }
  const VANTORIINPUTS& Inputs() const { return m_inputs; }

  // Writes every text of a roping tab, shows the tab's input edits, sets the tool tips and
  // empties the results.
  void SetTabTexts(int tab);
  // A new roping: its texts, every input and result back to 0.
  void OnTabChange(int tab);
  void OnInputChange();
  // Reads the inputs and writes the results of the selected tab. An input that is not a
  // number is marked, and nothing else changes.
  void Calculate();

private:
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  void WriteInputs();

  QTabBar* m_pTabs = nullptr;
  VANTORIINPUTS m_inputs{};
  std::array<QLineEdit*, kVantoriInputCount> m_edits{};
  std::array<QLabel*, kVantoriInputCount> m_inputLabels{};
  std::array<QLabel*, kVantoriInputCount> m_inputSymbols{};
  std::array<QLabel*, kVantoriInputCount> m_inputUnits{};
  std::array<QLabel*, kVantoriResultCount> m_results{};
  std::array<QLabel*, kVantoriRotRows> m_rotLabels{};
  std::array<QLabel*, kVantoriRotRows> m_rotSymbols{};
  std::array<QLabel*, kVantoriRotRows> m_rotUnits{};
  std::array<QLabel*, kVantoriNatRows> m_natLabels{};
  std::array<QLabel*, kVantoriNatRows> m_natSymbols{};
  std::array<QLabel*, kVantoriNatRows> m_natUnits{};
  std::array<QLabel*, kVantoriJudgeRows> m_judgeLabels{};
  std::array<QLabel*, kVantoriJudgeRows> m_judgeLower{};
  std::array<QLabel*, kVantoriJudgeRows> m_judgeSymbols{};
  std::array<QLabel*, kVantoriJudgeRows> m_judgeUpper{};
  std::array<QLabel*, 8> m_formulas{};
  CMessageMap m_messageMap{this, {{WM_TAB_CLOSE, &CVantoriFreqTool::OnTabClose}}};
};
