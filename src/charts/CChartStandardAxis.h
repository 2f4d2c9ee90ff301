#pragma once
// The tick rule of the chart axes (ChartTickStep) as QCustomPlot's ticker: the step is
// worked out from the axis's range and its length in pixels at every layout, and the tick
// labels carry the step's decimals.
#include <qcustomplot.h>

#include "charts/ChartTickStep.h"

class CChartStandardAxis : public QCPAxisTicker {
public:
  explicit CChartStandardAxis(QCPAxis* axis) : m_pAxis(axis) {}

  // Installs the ticker on the axis.
  static void Attach(QCPAxis* axis);

  void UpdateTickStep();
  CHARTTICKSTEP GetTickStep() const noexcept { return m_step; }
  // Whether the axis as it is now laid out wants another step than its ticks were made with.
  bool IsTickStepStale() const;

protected:
  double getTickStep(const QCPRange& range) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
  QCPAxis* m_pAxis;
  CHARTTICKSTEP m_step{1.0, 0};
};
