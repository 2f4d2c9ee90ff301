// The ride view's marks of a picked evaluation range: a "Start" and a "Stop" label on the
// first curve of every time chart, placed at the sample of the picked time.
#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/CChartBalloonLabel.h"
#include "charts/CChartCtrl.h"
#include "core/LanguageStrings.h"
#include "rideview/CMorvaskViewDlg.h"

namespace {

inline constexpr int kEvalRangeTextStart = 297;
inline constexpr int kEvalRangeTextStop = 298;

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
