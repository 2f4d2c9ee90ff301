// A chart and a report whose texts bypass the catalogue on the ways a caption takes, beside
// lawful ones.
#include "charts/PlantedRows.h"

QString CPlantedResults::Caption(int quantity) const {
  QString text;
  if (quantity == 0) text = QStringLiteral("Planted maximum: %1").arg(m_dMax);
  if (quantity == 1) text = UiTextOfId(1392).arg(m_dMax);
  return text;
}

void CPlantedChart::Show(int quantity) {
  m_pInfo->SetText(m_results.Caption(quantity));
  m_pCursor->SetLabel(QStringLiteral("Planted cursor"));
  m_pChart->CreateLineSeries(UiTextOfId(1398), ProfileColour(QStringLiteral("Planted Section"), 0), 1, 0);
  m_pRow->setText(QString::fromLatin1(kPlantedRowLabels[1]));
  ReportJobDefineVariable(m_nJob, QStringLiteral("Planted.name"), QStringLiteral("Planted contents"));
  ReportJobDefineVariable(m_nJob, QStringLiteral("Planted.unit"), QStringLiteral("kN"));
}
