// The result panel of the inspection test view: its controls, its clearing, and the
// activation of a test that hands the panel to the panel function of the test's kind.
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <utility>

#include "controls/CColorStatic.h"
#include "controls/CListCtrl_Category_Groups.h"
#include "nadr/report/NadrReportSections.h"
#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/view/NadrPanelLines.h"
#include "nadr/view/NadrReportJob.h"
#include "nadr/files/NadrTestTypes.h"
#include "platform/DialogUnits.h"

namespace {
// The labels of the title row and the seven lines.
constexpr std::array<int, 8> kNadrResultLabels = {1264, 1214, 1219, 1224, 1229, 1234, 1239, 1244};

// The widths of a result line's values in dialog units: value 1 and value 2; the units are as
// wide as their texts.
constexpr std::array<int, 2> kNadrResultValueWidths = {32, 30};

// The panel function of each test code.
const std::pair<std::uint8_t, CNADRA17ViewDlg::PanelFunction> kNadrPanelFunctions[] = {
    {NADRTEST_EMERGENCY_BRAKE, &CNADRA17ViewDlg::ShowBrakeResult},
    {NADRTEST_MACHINE_BRAKE, &CNADRA17ViewDlg::ShowBrakeResult},
    {NADRTEST_SAFETIES, &CNADRA17ViewDlg::ShowSafetiesResult},
    {NADRTEST_TRACTION, &CNADRA17ViewDlg::ShowTractionResult},
    {NADRTEST_BUFFER, &CNADRA17ViewDlg::ShowBufferResult},
    {NADRTEST_UIM, &CNADRA17ViewDlg::ShowUimResult},
    {NADRTEST_OVER_PRESSURE_SWITCH, &CNADRA17ViewDlg::ShowOverPressureSwitchResult},
    {NADRTEST_PRESSURE_RELIEF_VALVE, &CNADRA17ViewDlg::ShowPressureReliefValveResult},
    {NADRTEST_HAND_PUMP_RELIEF_VALVE, &CNADRA17ViewDlg::ShowHandPumpReliefValveResult},
    {NADRTEST_RELEVELLING, &CNADRA17ViewDlg::ShowRelevellingResult},
    {NADRTEST_RUPTURE_VALVE, &CNADRA17ViewDlg::ShowRuptureValveResult},
    {NADRTEST_ONE_WAY_RESTRICTOR, &CNADRA17ViewDlg::ShowOneWayRestrictorResult},
    {NADRTEST_PIPE_RUPTURE_SAFETY, &CNADRA17ViewDlg::ShowPipeRuptureSafetyResult},
    {NADRTEST_SYSTEM_PRESSURE, &CNADRA17ViewDlg::ShowSystemPressureResult},
    {NADRTEST_STATIC_PRESSURE, &CNADRA17ViewDlg::ShowStaticPressureResult},
    {NADRTEST_WEIGHT_BY_PRESSURE, &CNADRA17ViewDlg::ShowWeightByPressureResult},
};

}  // namespace

void CNADRA17ViewDlg::BuildResultPanel(const DIALOGUNITS& du) {
  // Values are read-only edits, units plain texts; the labels are in the control table.
  const auto make = [&](int id, int column) {
    QWidget* control = nullptr;
    if (column % 2 == 0) {
      auto* edit = new QLineEdit(this);
      edit->setReadOnly(true);
      edit->setFixedWidth(static_cast<int>(kNadrResultValueWidths[static_cast<std::size_t>(column / 2)] * du.x));
      control = edit;
    } else {
      control = new QLabel(this);
    }
    control->setObjectName(QStringLiteral("nadr%1").arg(id));
    m_controls[id] = control;
  };
  make(1265, 0);
  make(1266, 1);
  for (int line = 1; line <= 7; ++line)
    for (int column = 1; column <= 4; ++column) make(ResultId(line, column), column - 1);
}

CNADRA17ViewDlg::PanelFunction CNADRA17ViewDlg::PanelFunctionOf(std::uint8_t code) {
  for (const auto& [kind, function] : kNadrPanelFunctions)
    if (kind == code) return function;
  return nullptr;
}

void CNADRA17ViewDlg::ClearResultPanel() {
  if (m_bChartEnlarged) OnChartDblClk(IDC_CHART, 0);
  for (int id : {1264, 1265, 1266, int(IDC_RESULT_NOTE)}) Control(id)->hide();
  for (int id = IDC_RESULT_LINE1; id <= ResultId(7, 4); ++id) Control(id)->hide();
  for (int id : kNadrResultLabels) SetPanelLabelColor(id, palette().color(QPalette::WindowText));
}

void CNADRA17ViewDlg::ShowPanelText(int id, const QString& text) {
  QWidget* control = Control(id);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  if (control != nullptr) control->show();
}

void CNADRA17ViewDlg::SetPanelLabelColor(int id, const QColor& color) {
  auto* label = qobject_cast<CColorStatic*>(Control(id));
  if (label == nullptr) return;
  label->SetTextColor(color);
  label->repaint();
}

bool CNADRA17ViewDlg::ResultReady(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_resultReady.size() &&
         m_resultReady[static_cast<std::size_t>(index)] && m_runner.Eval(index) != nullptr;
}

bool CNADRA17ViewDlg::EvaluatedWithoutResult(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < m_evaluatedArrived.size() &&
         m_evaluatedArrived[static_cast<std::size_t>(index)] && !ResultReady(index) && m_runner.Eval(index) != nullptr;
}

void CNADRA17ViewDlg::ShowLinesWithoutResult(int index) {
  ClearResultPanel();
  const NADRREPORTLINES lines =
      NadrTestLines(*this, m_runner.Tests()[static_cast<std::size_t>(index)], *m_runner.Eval(index), m_standard, ChainImperial());
  // Line 0 heads the panel in the title row.
  if (!lines.text[0].isEmpty()) {
    ShowPanelText(IDC_RESULT_TITLE, lines.text[0]);
    if (!lines.val1Value[0].isEmpty()) ShowPanelText(IDC_RESULT_TITLE + 1, lines.val1Value[0]);
  }
  ShowNadrPanelLines(*this, lines);
}

void CNADRA17ViewDlg::AddPanelNoteReason(const QString& reason) {
  if (reason.isEmpty()) return;
  const auto* note = qobject_cast<QLabel*>(Control(IDC_RESULT_NOTE));
  const QString shown = note == nullptr || note->isHidden() ? QString() : note->text();
  ShowPanelText(IDC_RESULT_NOTE, shown.isEmpty() ? reason : reason + QLatin1Char('\n') + shown);
}

void CNADRA17ViewDlg::OnTestActivate(int row) {
  if (row < 0 || row >= m_pList->GetItemCount()) return;
  const std::intptr_t data = m_pList->GetItemData(row);
  if (data < 0 || static_cast<std::size_t>(data) >= m_runner.Tests().size()) return;
  const int index = static_cast<int>(data);
  m_nShownTest = index;
  ShowTestChart(index);
  // A test's result is read only once its evaluated state has arrived: until then the
  // evaluation thread may still be writing it.
  const SINGLENADRTESTITEM& test = m_runner.Tests()[static_cast<std::size_t>(index)];
  const PanelFunction function = PanelFunctionOf(test.type);
  if (function != nullptr && ResultReady(index)) {
    (this->*function)(index);
    // Why the test has no verdict although it has a result (no standard, none that judges it,
    // or a hydraulic test, which is never judged), as the report says.
    AddPanelNoteReason(NadrNoVerdictReason(*m_runner.Eval(index), test.type, m_standard, StandardSource()));
  } else if (function != nullptr && EvaluatedWithoutResult(index)) {
    ShowLinesWithoutResult(index);
  } else {
    ClearResultPanel();
  }
}
