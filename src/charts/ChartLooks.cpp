#include "charts/ChartLooks.h"

#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"

COLORREF ProfileColour(const QString& section, const QString& key, COLORREF defaultColour) {
  return static_cast<COLORREF>(GetProfileInt(section, key, static_cast<int>(defaultColour)));
}

CChartFont ProfileFont(const QString& section, const QString& face, int points) {
  return CChartFont(GetProfileString(section, QStringLiteral("fntName"), face),
                    GetProfileInt(section, QStringLiteral("fntSizeV3"), points));
}

bool LegendHasEntries(const CChartCtrl& chart) {
  for (int i = 0; i < chart.legend->itemCount(); ++i) {
    auto* item = qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(i));
    if (!item || !item->plottable()->name().trimmed().isEmpty()) return true;
  }
  return false;
}

bool ShowLegendSetting() { return ReadSettingInt("ChartingCtrl", "ShowLegend") != 0; }

void ApplyLegendLooks(CChartCtrl& chart, bool visible) {
  chart.legend->setVisible(visible);
  chart.legend->setFont(ProfileFont(QStringLiteral("LegendFont")).GetFont());
  chart.legend->setBrush(QBrush(ChartColor(ProfileColour(QStringLiteral("Legend"), QStringLiteral("BackColor"), 0xFFFFFF))));
}

void ApplyAxisLooks(QCPAxis* axis, const QString& section, COLORREF gridColour) {
  const QColor line = ChartColor(ProfileColour(section, QStringLiteral("LineColor"), 0));
  const QColor text = ChartColor(ProfileColour(section, QStringLiteral("TextColor"), 0));
  axis->setBasePen(QPen(line));
  axis->setTickPen(QPen(line));
  axis->setSubTickPen(QPen(line));
  axis->setLabelColor(line);
  axis->setTickLabelColor(text);
  const QFont font = ProfileFont(section + QStringLiteral("Font")).GetFont();
  axis->setTickLabelFont(font);
  axis->setLabelFont(font);
  axis->grid()->setPen(QPen(ChartColor(gridColour), 0, Qt::DotLine));
}

void StackLegendInColumns(QCPLegend* legend, int rows) {
  legend->setWrap(rows);
  legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
}
