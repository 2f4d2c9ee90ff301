#include "charts/ChartLooks.h"

#include <algorithm>

#include "charts/CChartCtrl.h"
#include "core/Profile.h"
#include "core/SettingDefaults.h"

namespace {
// The dynamic property of a legend kept outside its plot: its LEGENDPLACE.
constexpr const char* kLegendPlaceProperty = "quillonLegendPlace";
// The dynamic properties that keep the frame and fill of a legend while it has no entries.
constexpr const char* kEmptyLegendPenProperty = "quillonEmptyLegendPen";
constexpr const char* kEmptyLegendBrushProperty = "quillonEmptyLegendBrush";
}  // namespace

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
  if (!chart.legend->property(kLegendPlaceProperty).isValid()) KeepLegendOutsidePlot(chart.legend, LEGENDPLACE::AbovePlot);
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
  KeepLegendOutsidePlot(legend, LEGENDPLACE::BesidePlot);
  legend->setWrap(rows);
  legend->setFillOrder(QCPLayoutGrid::foRowsFirst);
}

namespace {
// The legend holder's cell stretch: next to nothing, so that the holder gets only the room
// the legend needs and the plot the rest.
constexpr double kLegendHolderStretch = 0.0001;

// The row and column of the plot layout that hold the chart's axis rect; false without one.
bool LegendAxisRectCell(QCPLayoutGrid* grid, const QCPAxisRect* rect, int& row, int& column) {
  for (row = 0; row < grid->rowCount(); ++row)
    for (column = 0; column < grid->columnCount(); ++column)
      if (grid->element(row, column) == rect) return true;
  return false;
}

// A legend above the plot stands its entries side by side, as many a row as the chart's
// width holds, so that it never asks the chart for more width than one entry.
void WrapLegendToChartWidth(QCPLegend* legend, const QCustomPlot* plot) {
  int widest = 1;
  for (int i = 0; i < legend->itemCount(); ++i)
    if (QCPAbstractLegendItem* item = legend->item(i)) widest = std::max(widest, item->minimumOuterSizeHint().width());
  const int room = plot->width() - legend->margins().left() - legend->margins().right() - 16;
  const int perRow = std::max(1, (room + legend->columnSpacing()) / (widest + legend->columnSpacing()));
  if (legend->wrap() == perRow) return;
  // The wrap count alone only places entries added later; the shown ones are placed again.
  legend->setWrap(perRow);
  legend->setFillOrder(legend->fillOrder(), true);
}

// A legend without entries draws neither frame nor fill; it keeps them (and what is set
// meanwhile) for its first entry, and one with entries gets back what it kept.
void HideFrameWhileEmpty(QCPLegend* legend) {
  if (legend->itemCount() == 0) {
    if (legend->borderPen().style() != Qt::NoPen) {
      legend->setProperty(kEmptyLegendPenProperty, QVariant::fromValue(legend->borderPen()));
      legend->setBorderPen(Qt::NoPen);
    }
    if (legend->brush().style() != Qt::NoBrush) {
      legend->setProperty(kEmptyLegendBrushProperty, QVariant::fromValue(legend->brush()));
      legend->setBrush(Qt::NoBrush);
    }
    return;
  }
  if (const QVariant pen = legend->property(kEmptyLegendPenProperty); pen.isValid()) {
    legend->setBorderPen(pen.value<QPen>());
    legend->setProperty(kEmptyLegendPenProperty, QVariant());
  }
  if (const QVariant brush = legend->property(kEmptyLegendBrushProperty); brush.isValid()) {
    legend->setBrush(brush.value<QBrush>());
    legend->setProperty(kEmptyLegendBrushProperty, QVariant());
  }
}

// Moves a shown legend out of the plot into a holder of its own (a spacer and the legend, so
// that the legend keeps its own size at the plot's right or top), and a hidden or empty one
// back into the plot's inset layout, where it takes no room.
void SyncLegendPlace(QCPLegend* legend) {
  QCustomPlot* plot = legend->parentPlot();
  QCPAxisRect* rect = plot != nullptr ? plot->axisRect() : nullptr;
  if (rect == nullptr) return;
  QCPLayoutGrid* grid = plot->plotLayout();
  auto* holder = qobject_cast<QCPLayoutGrid*>(legend->layout());
  const bool outside = holder != nullptr;
  const bool beside = legend->property(kLegendPlaceProperty).toInt() == static_cast<int>(LEGENDPLACE::BesidePlot);
  if (!beside) WrapLegendToChartWidth(legend, plot);
  // A legend without entries (a chart with nothing drawn yet) would be an empty box.
  const bool shown = legend->visible() && legend->itemCount() > 0;
  HideFrameWhileEmpty(legend);
  if (shown == outside) return;
  if (outside) {
    holder->take(legend);
    grid->remove(holder);
    grid->simplify();
    rect->insetLayout()->addElement(legend, Qt::AlignRight | Qt::AlignTop);
    return;
  }
  int row = 0;
  int column = 0;
  if (!LegendAxisRectCell(grid, rect, row, column)) return;
  if (legend->layout() != nullptr) legend->layout()->take(legend);
  holder = new QCPLayoutGrid;  // the plot layout adopts it into the chart
  holder->setMargins(QMargins(4, 2, 4, 2));  // the legend's frame stays inside the chart
  if (beside) {
    grid->insertColumn(column + 1);
    grid->addElement(row, column + 1, holder);
    grid->setColumnStretchFactor(column + 1, kLegendHolderStretch);
    holder->addElement(0, 0, legend);
    holder->addElement(1, 0, new QCPLayoutElement(plot));
    holder->setRowStretchFactor(0, kLegendHolderStretch);
  } else {
    grid->insertRow(row);
    grid->addElement(row, column, holder);
    grid->setRowStretchFactor(row, kLegendHolderStretch);
    holder->addElement(0, 0, new QCPLayoutElement(plot));
    holder->addElement(0, 1, legend);
    holder->setColumnStretchFactor(1, kLegendHolderStretch);
  }
  legend->setLayer(QStringLiteral("legend"));
  // A layer draws its children in the order they joined it: the entries join again after
  // their legend, whose box would cover them otherwise.
  for (int i = 0; i < legend->itemCount(); ++i)
    if (QCPAbstractLegendItem* item = legend->item(i)) item->setLayer(legend->layer());
}
}  // namespace

void KeepLegendOutsidePlot(QCPLegend* legend, LEGENDPLACE place) {
  if (legend == nullptr || legend->parentPlot() == nullptr) return;
  const bool connected = legend->property(kLegendPlaceProperty).isValid();
  const bool moved = connected && legend->property(kLegendPlaceProperty).toInt() != static_cast<int>(place);
  if (moved && legend->visible()) {
    // Out of the old place first: hidden for a moment, it goes back into the plot.
    legend->setVisible(false);
    SyncLegendPlace(legend);
    legend->setVisible(true);
  }
  legend->setProperty(kLegendPlaceProperty, static_cast<int>(place));
  if (place == LEGENDPLACE::AbovePlot) legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
  if (!connected) {
    QObject::connect(legend->parentPlot(), &QCustomPlot::beforeReplot, legend,
                     [legend] { SyncLegendPlace(legend); });
  }
  SyncLegendPlace(legend);
}
