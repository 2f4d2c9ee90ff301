#include "charts/CChartStandardAxis.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "charts/CChartCursor.h"
#include "core/AppGlobals.h"

void CChartStandardAxis::Attach(QCPAxis* axis) { axis->setTicker(QSharedPointer<CChartStandardAxis>::create(axis)); }

void CChartStandardAxis::UpdateTickStep() {
  m_step = ChartTickStep(m_pAxis->range().lower, m_pAxis->range().upper, AxisStartPixel(m_pAxis), AxisEndPixel(m_pAxis),
                         AxisIsHorizontal(m_pAxis), g_dDpiScale, m_step);
}

bool CChartStandardAxis::IsTickStepStale() const {
  const CHARTTICKSTEP now = ChartTickStep(m_pAxis->range().lower, m_pAxis->range().upper, AxisStartPixel(m_pAxis),
                                          AxisEndPixel(m_pAxis), AxisIsHorizontal(m_pAxis), g_dDpiScale, m_step);
  return now.dIncrement != m_step.dIncrement || now.nDecimals != m_step.nDecimals;
}

double CChartStandardAxis::getTickStep(const QCPRange&) {
  UpdateTickStep();
  // QCustomPlot needs a step above 0 (an axis of equal ends has no ticks anyway).
  return m_step.dIncrement > 0.0 ? m_step.dIncrement : 1.0;
}

QString CChartStandardAxis::getTickLabel(double tick, const QLocale& locale, QChar, int) {
  if (std::abs(tick) < m_step.dIncrement * 1e-9) tick = 0.0;  // no "-0.0"
  QLocale plain(locale);
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  // The ticks keep their spacing; where the labels would run into each other (side by side
  // on a horizontal axis, one above the other on a vertical one) only every second, fifth,
  // tenth or twentieth tick is labelled.
  if (m_step.dIncrement > 0.0) {
    const QCPRange range = m_pAxis->range();
    const double pixelsPerStep = std::abs(m_pAxis->coordToPixel(range.lower + m_step.dIncrement) - m_pAxis->coordToPixel(range.lower));
    const QFontMetrics metrics(m_pAxis->tickLabelFont());
    const double needed =
        AxisIsHorizontal(m_pAxis)
            ? std::max(metrics.horizontalAdvance(plain.toString(range.lower, 'f', m_step.nDecimals)),
                       metrics.horizontalAdvance(plain.toString(range.upper, 'f', m_step.nDecimals))) + 6.0
            : metrics.height() + 2.0;
    int every = 1;
    for (int n : {1, 2, 5, 10, 20}) {
      every = n;
      if (pixelsPerStep * n >= needed) break;
    }
    const auto index = static_cast<long long>(std::llround(tick / m_step.dIncrement));
    if (index % every != 0) return QString();
  }
  return plain.toString(tick, 'f', m_step.nDecimals);
}
