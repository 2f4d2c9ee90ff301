// The ride view's evaluation range: two right double-clicks on a curve pick its start and end,
// marked by a "Start" and a "Stop" label on the first curve of every time chart at the sample
// of the picked time; the second pick evaluates the recording again over the range. Each view
// keeps its own picks. A range picked while the engine works waits for the end of that job and
// starts then: the user-interface thread never waits for the engine.
#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "core/LanguageStrings.h"
#include "rideview/CMorvaskViewDlg.h"
#include "rideview/RideViewTexts.h"

namespace {

inline constexpr int kEvalRangeTextStart = 297;
inline constexpr int kEvalRangeTextStop = 298;
// The buttons a range evaluation disables; its stages enable them again: jerk, speed,
// distance, RMS, ISO weighting, acceleration, ISO report, boundaries.
inline constexpr int kEvalRangeDisabled[] = {1049, 1046, 1047, 1050, 1097, 1048, 1101, 1106};

// The sample index of a time on a curve of the given sample period; -1 for a time before the
// curve or a period that gives no index.
int EvalRangeSampleIndex(double time, double period) {
  if (!std::isfinite(period) || period <= 0.0) return -1;
  const double index = std::trunc(time / period);
  if (!(index >= 0.0)) return -1;
  return index >= static_cast<double>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                       : static_cast<int>(index);
}

}  // namespace

void CMorvaskViewDlg::MarkEvalRange(double t1, double t2, int which) {
  if (which != 1 && which != 2) return;
  for (int d = 0; d < kMorvaskTimeCharts; ++d) {
    MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(d)];
    if (!def.pChart || def.pChart->GetSeriesCount() == 0) continue;
    QCPGraph* series = def.pChart->GetSeries(0);
    if (!series) continue;
    const double period = m_evaluator.GetSamplePeriod(def.nQuantity);
    const int i1 = EvalRangeSampleIndex(t1, period);
    const int i2 = EvalRangeSampleIndex(t2, period);
    const int points = series->dataCount();
    auto& startLabel = m_rangeStartLabels[static_cast<size_t>(d)];
    auto& endLabel = m_rangeEndLabels[static_cast<size_t>(d)];
    // Moves a label to the point with the text, or creates it there.
    const auto place = [series](std::unique_ptr<CChartBalloonLabel>& label, int index, const QString& text) {
      if (!label) return (label = MakeInfoToolLabel(series, index, text)).get();
      label->SetText(text);
      label->SetPointIndex(index);
      return label.get();
    };
    if (which == 1) {
      if (i1 < 0 || i1 >= points) continue;
      def.pRangeStartLabel = place(startLabel, i1, UiTextOfId(kEvalRangeTextStart));
      // The end of the previous range no longer applies.
      if (endLabel) {
        endLabel->SetText(QStringLiteral("-"));
        endLabel->SetPointIndex(std::max(i2, 0));
      }
    } else {
      if (i2 < 0 || i2 >= points) continue;
      def.pRangeEndLabel = place(endLabel, i2, UiTextOfId(kEvalRangeTextStop));
    }
    def.pChart->RefreshCtrl();
  }
}

void CMorvaskViewDlg::DropRangeLabels(int chart) {
  if (chart < 0 || chart >= kMorvaskTimeCharts) return;
  MORVASKCHARTDEF& def = m_chartDefs[static_cast<size_t>(chart)];
  def.pRangeStartLabel = def.pRangeEndLabel = nullptr;
  m_rangeStartLabels[static_cast<size_t>(chart)].reset();
  m_rangeEndLabels[static_cast<size_t>(chart)].reset();
}

void CMorvaskViewDlg::OnEvalRangePoint(double time) {
  if (m_bSpectrumShown) return;
  m_nEvalRangeClicks = m_nEvalRangeClicks == 1 ? 2 : 1;
  m_dEvalRangePoint[static_cast<size_t>(m_nEvalRangeClicks - 1)] = time;
  MarkEvalRange(m_dEvalRangePoint[0], m_dEvalRangePoint[1], m_nEvalRangeClicks);
  if (m_nEvalRangeClicks != 2) return;
  // The labels follow the click order, the evaluation runs from the earlier time.
  if (m_dEvalRangePoint[0] > m_dEvalRangePoint[1]) std::swap(m_dEvalRangePoint[0], m_dEvalRangePoint[1]);
  SetStatus(kIconBusy, UiTextOfId(kRideTextEvaluating), true, true);
  m_rangeDisabledButtons.clear();
  for (int id : kEvalRangeDisabled) {
    QWidget* control = Control(id);
    if (!control || !control->isEnabled()) continue;
    control->setEnabled(false);
    m_rangeDisabledButtons.push_back(id);
  }
  m_bRangeEvalQueued = true;
  // A running job reports its end; the range starts from there.
  StartQueuedRangeEvaluation();
}

void CMorvaskViewDlg::StartQueuedRangeEvaluation() {
  if (!m_bRangeEvalQueued || m_bClosing || IsEngineBusy()) return;
  m_bRangeEvalQueued = false;
  for (int chart = 0; chart < kMorvaskTimeCharts; ++chart) ClearBoundaries(chart);
  // The range evaluation uses the ordinary travel detection.
  m_evaluator.m_bSimulate = false;
  if (m_evaluator.StartEvaluation(RIDEEVAL_RIDE, m_evaluator.m_dInclination, m_dEvalRangePoint[0], m_dEvalRangePoint[1])) {
    HoldEngineCommands();
    return;
  }
  // A range the engine refuses (it reports why) leaves the previous results: their buttons
  // are usable again.
  for (int id : m_rangeDisabledButtons)
    if (QWidget* control = Control(id)) control->setEnabled(true);
}
