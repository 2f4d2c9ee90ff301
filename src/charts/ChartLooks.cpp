#include "charts/ChartLooks.h"

#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"

COLORREF SettingColour(const QString& section, const QString& key) {
  return static_cast<COLORREF>(ReadSettingInt(section.toLatin1().constData(), key.toLatin1().constData()));
}

COLORREF ProfileColour(const QString& section, const QString& key, COLORREF defaultColour) {
  return static_cast<COLORREF>(GetProfileInt(section, key, static_cast<int>(defaultColour)));
}

CChartFont SettingFont(const QString& section) {
  const QByteArray name = section.toLatin1();
  return CChartFont(ReadSettingText(name.constData(), "fntName"), ReadSettingInt(name.constData(), "fntSizeV3"));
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
  chart.legend->setFont(SettingFont(QStringLiteral("LegendFont")).GetFont());
  chart.legend->setBrush(QBrush(ChartColor(SettingColour("Legend", "BackColor"))));
}

void ApplyAxisLooks(QCPAxis* axis, const QString& section, COLORREF gridColour) {
  const QColor line = ChartColor(SettingColour(section, QStringLiteral("LineColor")));
  const QColor text = ChartColor(SettingColour(section, QStringLiteral("TextColor")));
  axis->setBasePen(QPen(line));
  axis->setTickPen(QPen(line));
  axis->setSubTickPen(QPen(line));
  axis->setLabelColor(line);
  axis->setTickLabelColor(text);
  const QFont font = SettingFont(section + QStringLiteral("Font")).GetFont();
  axis->setTickLabelFont(font);
  axis->setLabelFont(font);
  axis->grid()->setPen(QPen(ChartColor(gridColour), 0, Qt::DotLine));
}

void StackLegendInColumns(QCPLegend* legend, int rows) {
  legend->setWrap(rows);
  legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
}
