#pragma once
// The chart control of every chart of the program: QCustomPlot with the program's additions.
//
// - RefreshCtrl redraws and posts WM_CHART_REFRESHED (wParam the control id) to the parent
//   first; EnableRefresh(false) / EnableRefresh(true) suspend it around a batch of changes
//   (a counter, so they nest), and the one pending redraw happens when the counter is back.
// - A left double-click goes to the series mouse listeners (event 3) and posts
//   WM_CHART_DBLCLK (wParam the control id) to the parent.
// - The cursor handle is the mouse pointer the control shows; range cursors set it. Inside
//   the plot no pointer is shown when the owner hid the mouse.
// - The mouse zoom is a zoom rectangle on the left button; the control handles it before it
//   hands presses and releases inside the plot to the attached cursors, so a cursor that
//   grabs the press switches the zoom off and cancels that press's rectangle.
// - Cursors (CChartCursor) are attached by id and owned by the control; series mouse
//   listeners (CChartSeriesMouseListener) are registered per series and not owned.
// - Axes tick with CChartStandardAxis (spacing grows with the display scale); a resize
//   ticks them again for their new length.
// - A vertical axis title longer than the chart is high is drawn smaller, so that its whole
//   text stands inside the chart (AxisTitleFit.h); it gets back its own font once it fits.
//
// Everything runs on the user-interface thread.
#include <qcustomplot.h>

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include "platform/ColorRef.h"
#include "platform/HugePages.h"

class CChartCursor;
class CChartCursorLayer;
class CChartFont;
class CChartSeriesMouseListener;

// The mouse events handed to series mouse listeners.
enum CHARTMOUSEEVENT : int {
  CHART_MOUSE_MOVE = 0,
  CHART_LBUTTON_UP = 1,
  CHART_LBUTTON_DOWN = 2,
  CHART_LBUTTON_DBLCLK = 3,
  CHART_RBUTTON_UP = 4,
  CHART_RBUTTON_DOWN = 5,
  CHART_RBUTTON_DBLCLK = 6,
};

// Point index of a series mouse event that is near no data point.
inline constexpr unsigned kChartNoPoint = 0xFFFFFFFFu;

// Points are handed to a series in blocks of at most this many.
inline constexpr std::size_t kChartPointBlock = 1048576;

// Qt pen style of a profile LineStyle: 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, else solid.
Qt::PenStyle ChartPenStyle(int lineStyle);
QColor ChartColor(COLORREF colour);

class CChartCtrl : public QCustomPlot {
public:
  explicit CChartCtrl(QWidget* parent = nullptr, int ctrlId = 0);
  ~CChartCtrl() override;

  int GetCtrlId() const noexcept { return m_nCtrlId; }
  void SetCtrlId(int id) noexcept { m_nCtrlId = id; }

  // Redraw with WM_CHART_REFRESHED to the parent; only remembered while refresh is off.
  void RefreshCtrl();
  void EnableRefresh(bool enable);
  bool IsRefreshEnabled() const noexcept { return m_nRefreshCounter >= 1; }
  // Redraws that really happened (for tests and benchmarks).
  int RedrawCount() const noexcept { return m_nRedraws; }

  void SetCursorHandle(Qt::CursorShape shape);
  Qt::CursorShape GetCursorHandle() const noexcept { return m_cursorHandle; }
  void SetMouseVisible(bool visible) noexcept { m_bMouseVisible = visible; }

  void SetZoomEnabled(bool enable);
  bool GetZoomEnabled() const noexcept;
  void SetZoomRectColor(COLORREF colour);

  // The plotting rectangle (inside the axes), in widget pixels.
  QRect GetPlottingRect() const;
  QCPAxis* GetBottomAxis() const { return xAxis; }
  QCPAxis* GetLeftAxis() const { return yAxis; }

  // Title row above the plot; an empty text removes it.
  void SetTitle(const QString& text, const CChartFont& font, COLORREF colour);
  QString GetTitle() const;

  // A line series in creation order; width in pixels, style a profile LineStyle.
  QCPGraph* CreateLineSeries(const QString& name, COLORREF colour, int width, int lineStyle);
  // Appends n points (x ascending) in blocks of at most kChartPointBlock.
  static void AddPoints(QCPGraph* series, const double* x, const double* y, std::size_t n);
  // Replaces the series' points by n points point(0) .. point(n − 1) (QCPGraphData, keys
  // ascending), made straight into the block the series keeps, which takes them without a
  // copy. False, with the series emptied, when memory is short.
  template <class POINT>
  static bool SetPoints(QCPGraph* series, std::size_t n, POINT point);
  int GetSeriesCount() const { return graphCount(); }
  QCPGraph* GetSeries(int index) const { return graph(index); }

  // Attaches a cursor; the control owns it until RemoveCursor or its own end.
  CChartCursor* AttachCustomCursor(std::unique_ptr<CChartCursor> cursor);
  void RemoveCursor(unsigned cursorId);
  CChartCursor* GetCursor(unsigned cursorId) const;
  std::size_t GetCursorCount() const noexcept { return m_cursors.size(); }

  void RegisterMouseListener(QCPAbstractPlottable* series, CChartSeriesMouseListener* listener);
  void UnregisterMouseListener(QCPAbstractPlottable* series);

  // Saves the chart drawn at width × height (PNG, or BMP by the path's suffix).
  bool SaveImage(const QString& path, int width, int height);

  // The chart asks its layout for no more width than a narrow pane has: a legend above the
  // plot wraps its entries to the width the chart gets (ChartLooks.h).
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateLayout() override;

private:
  struct AXISTITLEFONT {
    QPointer<QCPAxis> axis;
    QFont wanted;   // the font the owner gave the title
    QFont applied;  // the font the title is drawn in
  };
  // Fits each vertical axis title to the chart's height; true when a font changed.
  bool FitVerticalAxisTitles();
  friend class CChartCursorLayer;
  void DrawCursors(QPainter& painter) const;
  // Hands a mouse event to the listener of the series under the mouse, if any.
  void NotifySeriesListener(CHARTMOUSEEVENT event, const QPoint& point);
  void ForEachCursor(const std::function<void(CChartCursor&)>& call);

  int m_nCtrlId = 0;
  int m_nRefreshCounter = 1;
  bool m_bPendingRefresh = false;
  int m_nRedraws = 0;
  Qt::CursorShape m_cursorHandle = Qt::ArrowCursor;
  bool m_bMouseVisible = true;
  QPointer<QCPTextElement> m_pTitle;
  std::map<unsigned, std::unique_ptr<CChartCursor>> m_cursors;
  std::map<QCPAbstractPlottable*, CChartSeriesMouseListener*> m_mouseListeners;
  std::unique_ptr<CChartCursorLayer> m_pCursorLayer;
  std::vector<AXISTITLEFONT> m_titleFonts;
};

template <class POINT>
bool CChartCtrl::SetPoints(QCPGraph* series, std::size_t n, POINT point) {
  // The block is taken unwritten (a long series' block is tens of megabytes of fresh pages,
  // offered huge pages) and each point written into it once.
  const auto [header, block] = QTypedArrayData<QCPGraphData>::allocate(static_cast<qsizetype>(n));
  if (n > 0 && block == nullptr) {
    series->data()->clear();
    return false;
  }
  AdviseHugePages(block, n * sizeof(QCPGraphData));
  for (std::size_t i = 0; i < n; ++i) new (block + i) QCPGraphData(point(i));
  const QVector<QCPGraphData> points(QArrayDataPointer<QCPGraphData>(header, block, static_cast<qsizetype>(n)));
  // The container shares the vector's block: this vector lets go of it at its end.
  series->data()->set(points, true);
  return true;
}
