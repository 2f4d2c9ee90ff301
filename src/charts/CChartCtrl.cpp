/*
 * Builds a chart on QCustomPlot, with counted redraws, a title row, line series, cursors and
 * series mouse listeners. Presses, moves and releases pass through QCustomPlot first, then reach
 * the cursors if they fall inside the plot, and last the listener of the series that was hit. What
 * the cursors change shows through RefreshCtrl, whose replot lays the chart out in updateLayout
 * and draws the overlay layer, which calls back into DrawCursors. SetTitle, CreateLineSeries and
 * AddPoints do not redraw, so a caller follows them with RefreshCtrl.
 */
#include "charts/CChartCtrl.h"

#include <QMouseEvent>

#include <algorithm>

#include "charts/AxisTitleFit.h"
#include "charts/CChartCursor.h"
#include "charts/CChartFont.h"
#include "charts/CChartStandardAxis.h"
#include "platform/Messaging.h"
#include "platform/WindowMessages.h"
#include "core/PrintfNumber.h"

// Draws the attached cursors above the plot, on the overlay layer.
class CChartCursorLayer : public QCPLayerable {
public:
  explicit CChartCursorLayer(CChartCtrl* chart) : QCPLayerable(chart, QStringLiteral("overlay")), m_pChart(chart) {}

protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override { painter->setAntialiasing(false); }
  void draw(QCPPainter* painter) override { m_pChart->DrawCursors(*painter); }

private:
  CChartCtrl* m_pChart;
};

Qt::PenStyle ChartPenStyle(int lineStyle) {
  switch (lineStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// A COLORREF keeps red in its lowest byte, the reverse of Qt's RGB order, so the channels are
// taken one by one: 0x0000FF gives pure red.
QColor ChartColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

CChartCtrl::CChartCtrl(QWidget* parent, int ctrlId) : QCustomPlot(parent), m_nCtrlId(ctrlId) {
  setLocale(UiLanguageLocale());
  // Without tracking, Qt sends moves only while a button is held, and cursors could not follow a
  // hovering mouse.
  setMouseTracking(true);
  CChartStandardAxis::Attach(xAxis);
  CChartStandardAxis::Attach(yAxis);
  m_pCursorLayer = std::make_unique<CChartCursorLayer>(this);
  setNoAntialiasingOnDrag(true);
}

CChartCtrl::~CChartCtrl() {
  // The cursors and their layer go while the chart is still a whole CChartCtrl; the layer must
  // leave the plot before QCustomPlot deletes its layers.
  m_cursors.clear();
  m_pCursorLayer.reset();
}

void CChartCtrl::RefreshCtrl() {
  // Any number of requests made while suspended collapse into this one flag, so the batch ends
  // with a single redraw.
  if (m_nRefreshCounter < 1) {
    m_bPendingRefresh = true;
    return;
  }
  m_bPendingRefresh = false;
  if (QWidget* parent = parentWidget()) PostMessage(parent, WM_CHART_REFRESHED, static_cast<WPARAM>(m_nCtrlId), 0);
  ++m_nRedraws;
  replot(QCustomPlot::rpImmediateRefresh);
}

void CChartCtrl::EnableRefresh(bool enable) {
  if (enable) {
    ++m_nRefreshCounter;
    // The counter starts at 1. Two suspensions take it to -1; the first EnableRefresh(true) gives
    // 0 and draws nothing, the second gives 1 and makes the pending redraw.
    if (m_nRefreshCounter >= 1 && m_bPendingRefresh) RefreshCtrl();
  } else {
    --m_nRefreshCounter;
  }
}

void CChartCtrl::updateLayout() {
  // The first pass must come before the fit, which measures the plot rectangle this pass sets.
  QCustomPlot::updateLayout();
  // A smaller title makes the axis' margin narrower: the layout is made again with it.
  if (FitVerticalAxisTitles()) QCustomPlot::updateLayout();
}

bool CChartCtrl::FitVerticalAxisTitles() {
  QCPAxisRect* rect = axisRect();
  if (rect == nullptr) return false;
  const QRect plot = rect->rect();
  // The area drawn in: the widget, or the picture's size while a picture is made.
  const QRect area = viewport();
  // The title is centred on the axis, so the room depends on the plot's middle, not only on the
  // height. With an area 300 high and a plot 240 high starting at 20, the middle passed is 140.
  const int room = AxisTitleRoom(plot.top() + plot.height() / 2 - area.top(), area.height());
  bool changed = false;
  // The QPointer turns null when its axis is deleted; such entries are dropped before the search
  // below.
  std::erase_if(m_titleFonts, [](const AXISTITLEFONT& f) { return f.axis.isNull(); });
  for (QCPAxis* axis : rect->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
    if (!axis->visible() || axis->label().isEmpty()) continue;
    auto known = std::find_if(m_titleFonts.begin(), m_titleFonts.end(), [axis](const AXISTITLEFONT& f) { return f.axis == axis; });
    if (known == m_titleFonts.end()) known = m_titleFonts.insert(m_titleFonts.end(), {axis, axis->labelFont(), axis->labelFont()});
    // A font set by the owner since the last fit is the one the title wants.
    if (axis->labelFont() != known->applied) known->wanted = axis->labelFont();
    // Each fit starts from the wanted font, not from the one last drawn. A 12-point title shrunk
    // to 9 still has 12 as its wanted font, so it can grow again when the chart gets higher.
    known->applied = AxisTitleFontForRoom(known->wanted, axis->label(), room);
    if (axis->labelFont() != known->applied) {
      axis->setLabelFont(known->applied);
      changed = true;
    }
  }
  return changed;
}

void CChartCtrl::resizeEvent(QResizeEvent* event) {
  QCustomPlot::resizeEvent(event);
  // The replot of a resize makes the ticks before it lays the axes out anew, so their steps
  // still follow the old length (a chart first laid out a few pixels high would keep a tick
  // at every unit); once laid out, an axis whose step no longer fits is ticked again.
  for (QCPAxis* axis : axisRect() != nullptr ? axisRect()->axes() : QList<QCPAxis*>()) {
    // An axis given another kind of ticker yields null here and is left alone.
    auto* ticker = dynamic_cast<CChartStandardAxis*>(axis->ticker().data());
    if (ticker != nullptr && ticker->IsTickStepStale()) {
      // One queued replot ticks all axes again, so the first stale one ends the search. Queuing
      // lets the resize finish first.
      replot(QCustomPlot::rpQueuedReplot);
      return;
    }
  }
}

void CChartCtrl::SetCursorHandle(Qt::CursorShape shape) {
  // The shape is kept as well as shown, because mouseMoveEvent sets the pointer anew on every
  // move.
  m_cursorHandle = shape;
  setCursor(shape);
}

void CChartCtrl::SetZoomEnabled(bool enable) { setSelectionRectMode(enable ? QCP::srmZoom : QCP::srmNone); }

bool CChartCtrl::GetZoomEnabled() const noexcept { return selectionRectMode() == QCP::srmZoom; }

void CChartCtrl::SetZoomRectColor(COLORREF colour) {
  if (selectionRect()) selectionRect()->setPen(QPen(ChartColor(colour), 0, Qt::DashLine));
}

QRect CChartCtrl::GetPlottingRect() const { return axisRect()->rect(); }

namespace {
// The most width a chart asks for: less than the right pane of a laptop screen.
constexpr int kChartWidestHint = 320;
}  // namespace

QSize CChartCtrl::minimumSizeHint() const {
  const QSize hint = QCustomPlot::minimumSizeHint();
  return {std::min(hint.width(), kChartWidestHint), hint.height()};
}

QSize CChartCtrl::sizeHint() const {
  const QSize hint = QCustomPlot::sizeHint();
  return {std::min(hint.width(), kChartWidestHint), hint.height()};
}

void CChartCtrl::SetTitle(const QString& text, const CChartFont& font, COLORREF colour) {
  if (text.isEmpty()) {
    if (m_pTitle) {
      // Removing the element also deletes it, which sets the QPointer m_pTitle to null; simplify
      // then drops the empty row, so a later title can insert its own row 0 again.
      plotLayout()->remove(m_pTitle);
      plotLayout()->simplify();
    }
    return;
  }
  if (!m_pTitle) {
    // The new row 0 pushes the plot down one row; without it the title would claim the cell the
    // plot already holds.
    plotLayout()->insertRow(0);
    m_pTitle = new QCPTextElement(this);
    plotLayout()->addElement(0, 0, m_pTitle);
  }
  m_pTitle->setText(text);
  m_pTitle->setFont(font.GetFont());
  m_pTitle->setTextColor(ChartColor(colour));
}

QString CChartCtrl::GetTitle() const { return m_pTitle ? m_pTitle->text() : QString(); }

QCPGraph* CChartCtrl::CreateLineSeries(const QString& name, COLORREF colour, int width, int lineStyle) {
  QCPGraph* series = addGraph(xAxis, yAxis);
  series->setName(name);
  // A width of 0 or less is drawn as 1 pixel.
  series->setPen(QPen(ChartColor(colour), std::max(1, width), ChartPenStyle(lineStyle)));
  series->setAdaptiveSampling(true);
  return series;
}

void CChartCtrl::AddPoints(QCPGraph* series, const double* x, const double* y, std::size_t n) {
  // Blocks bound the size of the temporary copy: 2,500,000 points go as two blocks of 1,048,576
  // and one of 402,848. With n = 0 nothing is added.
  for (std::size_t start = 0; start < n; start += kChartPointBlock) {
    const std::size_t count = std::min(kChartPointBlock, n - start);
    QVector<QCPGraphData> block(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) block[static_cast<qsizetype>(i)] = QCPGraphData(x[start + i], y[start + i]);
    // The flag true says the keys already ascend, so the container does not sort them; unsorted x
    // values would break its searches and the drawing.
    series->data()->add(block, true);
  }
}

CChartCursor* CChartCtrl::AttachCustomCursor(std::unique_ptr<CChartCursor> cursor) {
  if (!cursor) return nullptr;
  // The plain pointer is taken before the move, which leaves `cursor` empty. It stays valid until
  // the cursor is removed or the chart ends.
  CChartCursor* raw = cursor.get();
  m_cursors[raw->GetCursorId()] = std::move(cursor);
  return raw;
}

void CChartCtrl::RemoveCursor(unsigned cursorId) { m_cursors.erase(cursorId); }

CChartCursor* CChartCtrl::GetCursor(unsigned cursorId) const {
  const auto it = m_cursors.find(cursorId);
  return it == m_cursors.end() ? nullptr : it->second.get();
}

void CChartCtrl::RegisterMouseListener(QCPAbstractPlottable* series, CChartSeriesMouseListener* listener) {
  // A series has one listener: a second registration replaces the first. The map holds plain
  // pointers, so a listener must be unregistered before it is destroyed.
  if (series && listener) m_mouseListeners[series] = listener;
}

void CChartCtrl::UnregisterMouseListener(QCPAbstractPlottable* series) { m_mouseListeners.erase(series); }

bool CChartCtrl::SaveImage(const QString& path, int width, int height) {
  // Every other suffix, or none, is written as PNG.
  if (path.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive)) return saveBmp(path, width, height);
  return savePng(path, width, height);
}

void CChartCtrl::ForEachCursor(const std::function<void(CChartCursor&)>& call) {
  std::vector<unsigned> ids;
  ids.reserve(m_cursors.size());
  for (const auto& entry : m_cursors) ids.push_back(entry.first);
  for (unsigned id : ids) {
    // The id is looked up again because an earlier call may have removed that cursor; a cursor
    // attached during the walk waits for the next event.
    if (CChartCursor* cursor = GetCursor(id)) call(*cursor);
  }
}

void CChartCtrl::DrawCursors(QPainter& painter) const {
  for (const auto& entry : m_cursors) {
    // Saving and restoring keeps one cursor's pen and font from reaching the next. The map's order
    // draws higher ids on top.
    painter.save();
    entry.second->Draw(painter);
    painter.restore();
  }
}

void CChartCtrl::NotifySeriesListener(CHARTMOUSEEVENT event, const QPoint& point) {
  // Leaving early spares the hit test, which would otherwise run on every mouse move.
  if (m_mouseListeners.empty()) return;
  int dataIndex = -1;
  QCPAbstractPlottable* series = plottableAt(point, false, &dataIndex);
  if (!series) return;
  const auto it = m_mouseListeners.find(series);
  if (it == m_mouseListeners.end()) return;
  it->second->OnSeriesMouseEvent(event, point, series, dataIndex < 0 ? kChartNoPoint : static_cast<unsigned>(dataIndex));
}

// Cursors get presses, moves and releases inside the plot after the zoom rectangle has seen
// them; a cursor may remove cursors, so each event walks a copy of the ids.
void CChartCtrl::mousePressEvent(QMouseEvent* event) {
  QCustomPlot::mousePressEvent(event);
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (GetPlottingRect().contains(point)) {
      ForEachCursor([point](CChartCursor& cursor) { cursor.OnButtonDown(point); });
      RefreshCtrl();
    }
    // Listeners are told outside the plotting rectangle too, unlike cursors, as long as a series
    // is hit.
    NotifySeriesListener(CHART_LBUTTON_DOWN, point);
  } else if (event->button() == Qt::RightButton) {
    NotifySeriesListener(CHART_RBUTTON_DOWN, point);
  }
}

void CChartCtrl::mouseMoveEvent(QMouseEvent* event) {
  QCustomPlot::mouseMoveEvent(event);
  const QPoint point = event->position().toPoint();
  const bool inside = GetPlottingRect().contains(point);
  if (inside) {
    ForEachCursor([point](CChartCursor& cursor) { cursor.OnMouseMove(point); });
    // Moves come in great numbers, so a chart without cursors is not redrawn for them.
    if (!m_cursors.empty()) RefreshCtrl();
  }
  NotifySeriesListener(CHART_MOUSE_MOVE, point);
  // This comes last so that it shows the shape a cursor has just chosen, and hides the pointer
  // again if SetCursorHandle made it visible.
  setCursor(inside && !m_bMouseVisible ? Qt::BlankCursor : m_cursorHandle);
}

void CChartCtrl::mouseReleaseEvent(QMouseEvent* event) {
  QCustomPlot::mouseReleaseEvent(event);
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (GetPlottingRect().contains(point)) {
      ForEachCursor([point](CChartCursor& cursor) { cursor.OnButtonUp(point); });
      RefreshCtrl();
    }
    NotifySeriesListener(CHART_LBUTTON_UP, point);
  } else if (event->button() == Qt::RightButton) {
    NotifySeriesListener(CHART_RBUTTON_UP, point);
  }
}

void CChartCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    // The double-click itself is not handed to the cursors; the parent's message is posted even
    // when no series was hit.
    NotifySeriesListener(CHART_LBUTTON_DBLCLK, point);
    if (QWidget* parent = parentWidget()) PostMessage(parent, WM_CHART_DBLCLK, static_cast<WPARAM>(m_nCtrlId), 0);
  } else if (event->button() == Qt::RightButton) {
    NotifySeriesListener(CHART_RBUTTON_DBLCLK, point);
  }
  QCustomPlot::mouseDoubleClickEvent(event);
}
