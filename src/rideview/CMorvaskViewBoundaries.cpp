// The ride view's boundary lines: per travel where the evaluation cut the recording (the
// boundaries of calculation or of velocity), the emergency-stop window of the first travel as
// a movable pair, and the phase positions of the ride monitor's algorithms; and the command
// that evaluates the recording again with those algorithms in place of the travel detection.
#include <QAbstractButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "charts/CChartCtrl.h"
#include "charts/CChartCursorFrame.h"
#include "charts/CChartDragLineCursor.h"
#include "core/LanguageStrings.h"
#include "evaluation/EvaluationThreads.h"
#include "platform/CWaitCursor.h"
#include "platform/MessageBox.h"
#include "rideview/BoundaryLines.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideViewTexts.h"

namespace {

constexpr int kBoundariesTextNone = 414;
constexpr int kBoundariesTextCalculation = 608;
constexpr int kBoundariesTextVelocity = 609;
// The menu's command ids in menu order: none, calculation, velocity, ride monitor.
constexpr int kBoundariesMenuIds[] = {1, 2, 3, 6};
// The emergency-stop window's lines.
constexpr COLORREF kBoundariesWindowColour = 0x0000FF;

QString BoundariesRideMonitorText() { return UiTextOfId(1178); }

}  // namespace

void CMorvaskViewDlg::OnBoundaries() {
  // The boundaries are read from the travels a running evaluation writes.
  if (IsEngineBusy()) return;
  const QStringList items = {UiTextOfId(kBoundariesTextNone), UiTextOfId(kBoundariesTextCalculation),
                             UiTextOfId(kBoundariesTextVelocity), BoundariesRideMonitorText()};
  const int chosen = ChooseFromButtonMenu(IDC_BOUNDARIES, items);
  const int id = chosen >= 1 && chosen <= static_cast<int>(std::size(kBoundariesMenuIds))
                     ? kBoundariesMenuIds[static_cast<size_t>(chosen - 1)]
                     : 0;
  CWaitCursor wait;
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) {
    switch (id) {
      case 2: DrawBoundaries(BOUNDARY_CALCULATION, chart); break;
      case 3: DrawBoundaries(BOUNDARY_VELOCITY, chart); break;
      case 6: DrawBoundaries(BOUNDARY_RIDE_MONITOR, chart); break;
      default: ClearBoundaries(chart); break;
    }
  }
}

bool CMorvaskViewDlg::AddBoundaryLine(MORVASKCHARTDEF& def, double time, int number) {
  const auto free = std::find_if(def.marks.begin(), def.marks.end(), [](const MORVASKCHARTMARK& m) { return !m.pCursor; });
  if (free == def.marks.end() || !def.pChart) return false;
  CChartCtrl& chart = *def.pChart;
  auto line = std::make_unique<CChartDragLineCursor>(&chart, chart.xAxis);
  const QString label = QString::number(number);
  line->SetLineVisible(true);
  line->SetLabel(label);
  line->SetLabelAtTop(true);
  line->SetValue(time);
  CChartCursor* attached = chart.AttachCustomCursor(std::move(line));
  if (!attached) return false;
  free->pCursor = attached;
  free->dTime = time;
  free->strLabel = label;
  return true;
}

void CMorvaskViewDlg::DrawStopWindow(MORVASKCHARTDEF& def) {
  const double dt = m_evaluator.m_dSamplePeriod;
  if (!def.pChart || m_evaluator.m_nTravels < 1 || !std::isfinite(dt) || dt <= 0.0) return;
  CChartCtrl& chart = *def.pChart;
  // The end line first, then the start line that names it as partner and draws the frame.
  auto end = std::make_unique<CChartCursorFrame>(&chart, chart.xAxis);
  end->SetColor(kBoundariesWindowColour);
  end->RegisterListener(&m_cursorListener[1]);
  auto* endLine = static_cast<CChartCursorFrame*>(chart.AttachCustomCursor(std::move(end)));
  if (!endLine) return;
  auto start = std::make_unique<CChartCursorFrame>(&chart, chart.xAxis, endLine);
  start->SetColor(kBoundariesWindowColour);
  start->SetStartEdge(true);
  start->RegisterListener(&m_cursorListener[1]);
  auto* startLine = static_cast<CChartCursorFrame*>(chart.AttachCustomCursor(std::move(start)));
  if (!startLine) {
    chart.RemoveCursor(endLine->GetCursorId());
    return;
  }
  def.pBoundaryCursor = {startLine, endLine};
  startLine->SetValue(m_evaluator.m_stopWindow[0].nStart * dt);
  endLine->SetValue(m_evaluator.m_stopWindow[0].nEnd * dt);
}

bool CMorvaskViewDlg::DrawBoundaries(int kind, int chartIndex) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts) return true;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  if (!def.pChart) {
    ClearBoundaries(chartIndex);
    return true;
  }
  CChartCtrl& chart = *def.pChart;
  // One redraw when the new lines stand, none for the clearing.
  chart.EnableRefresh(false);
  ClearBoundaries(chartIndex);
  switch (kind) {
    case BOUNDARY_CALCULATION:
    case BOUNDARY_VELOCITY:
      for (const BOUNDARYLINE& line : TravelBoundaryLines(m_evaluator, kind))
        if (!AddBoundaryLine(def, line.dTime, line.nNumber)) break;
      break;
    case BOUNDARY_ESTOP_WINDOW: DrawStopWindow(def); break;
    case BOUNDARY_RIDE_MONITOR: {
      if (m_rideMonPositions.words[0] == RIDEMONPOSITIONS::kUnset) {
        // Taken as 0 from now on, so the other charts and commands do not ask again.
        m_rideMonPositions.words[0] = 0;
        ShowMessageBox(this, UiTextOfId(1138), QString(), MB_OK | MB_ICONWARNING);
      }
      const double dt = m_evaluator.m_dSamplePeriod;
      if (!std::isfinite(dt) || dt <= 0.0) break;
      const auto samples = RideMonitorLineSamples(m_rideMonPositions, m_evaluator.m_nAllocated);
      for (size_t j = 0; j < samples.size(); ++j)
        if (samples[j]) AddBoundaryLine(def, static_cast<double>(*samples[j]) * dt, static_cast<int>(j));
      break;
    }
    default: break;
  }
  chart.RefreshCtrl();
  chart.EnableRefresh(true);
  return true;
}

void CMorvaskViewDlg::ClearBoundaries(int chartIndex) {
  if (chartIndex < 0 || chartIndex >= kMorvaskTimeCharts) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chartIndex)];
  for (MORVASKCHARTMARK& mark : def.marks) {
    if (mark.pCursor && def.pChart) def.pChart->RemoveCursor(mark.pCursor->GetCursorId());
    mark.pCursor = nullptr;
  }
  // The end line first: the start line names it as partner.
  for (CChartCursorFrame*& line : {std::ref(def.pBoundaryCursor[1]), std::ref(def.pBoundaryCursor[0])}) {
    if (line && def.pChart) def.pChart->RemoveCursor(line->GetCursorId());
    line = nullptr;
  }
  if (def.pChart) def.pChart->RefreshCtrl();
}

// --- The ride monitor's algorithms -----------------------------------------------------------

void CMorvaskViewDlg::OnSimulateDeviceAlgorithms() {
  if (!GetDeviceAlgorithmSimulation() || !m_bDataLoaded || IsEngineBusy()) return;
  m_evaluator.m_nProjectDataId = m_measurement.project.DataID;
  m_evaluator.m_bSimulate = true;
  if (!m_evaluator.StartEvaluation(RIDEEVAL_RIDE, -1.0, -1.0, -1.0)) {
    m_evaluator.m_bSimulate = false;
    return;
  }
  m_bSimulationRunning = true;
  SetStatus(kIconBusy, UiTextOfId(kRideTextEvaluating), true, true);
  HoldEngineCommands();
}

void CMorvaskViewDlg::OnEngineJobEnded(bool finished) {
  ReleaseEngineCommands();
  if (m_bSimulationRunning) {
    m_bSimulationRunning = false;
    // A simulation that failed before its algorithms ran must not turn the next evaluation
    // into one.
    m_evaluator.m_bSimulate = false;
    // The positions of this evaluation stay with the view, whatever another view runs later.
    const auto& read = RideMonitorStateHooks().readPositions;
    if (finished && read) m_rideMonPositions = read();
  }
  StartQueuedRangeEvaluation();
}
