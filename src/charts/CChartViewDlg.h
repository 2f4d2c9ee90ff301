#pragma once
// The chart window: one load (12 channels), acceleration (up to four channels), sound or force
// recording as a time chart in a tab. Zoom, an average tool with two movable lines, balloons
// with minimum, maximum and mean of each curve, print through the project page
// (WM_PRINT_CHART), CSV export and, for load recordings, the optimal rope tensioning.
//
// The window reads its looks from the profile sections ChartingCtrl, TitleFont, BottomAxis,
// LeftAxis, BottomAxisFont, LeftAxisFont, LegendFont, Legend, KurvenInfoTool,
// KurvenInfoToolFont, AverageTool, LoadChart, VR3Chart, SoundChart and Units.
//
// Messages: WM_CHART_EXPORT_CSV exports, WM_CHART_CURSOR_MOVED recomputes the averages,
// WM_PRINT_CHART is taken and ignored, WM_TAB_CLOSE ends a running tensioning computation and
// answers WM_TAB_CLOSED to the main window (window()).
#include <QString>
#include <QWidget>

#include <memory>
#include <thread>
#include <vector>

#include "charts/CChartCursorFrame.h"
#include "charts/RopeTensioning.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"

class QCheckBox;
class QPushButton;
class CChartBalloonLabel;
class CChartCtrl;
class QCPGraph;

class CChartViewDlg : public QWidget {
public:
  // Control ids of the window (object names "ctrl<id>").
  static constexpr int kChartId = 1027;
  static constexpr int kSaveCsvId = 1028;
  static constexpr int kPrintId = 1029;
  static constexpr int kTensioningId = 1030;
  static constexpr int kAverageToolId = 1034;
  static constexpr int kZoomId = 1035;
  static constexpr int kCurveInfoId = 1036;
  // The print picture's size in pixels.
  static constexpr int kPrintWidth = 1299;
  static constexpr int kPrintHeight = 827;

  CChartViewDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  ~CChartViewDlg() override;

  CChartCtrl& GetChart() const { return *m_pChart; }
  const MEASUREMENTREF& GetRequest() const noexcept { return m_request; }
  const QString& GetUnitText() const noexcept { return m_strUnit; }
  double GetUnitFactor() const noexcept { return m_dUnitFactor; }
  bool IsZoomMode() const noexcept { return m_bZoomMode; }
  bool IsAverageToolOn() const noexcept { return m_bAverageToolOn; }
  CChartCursorFrame* GetAverageLine(int index) const { return index == 0 ? m_pFirstLine : m_pSecondLine; }
  const std::vector<std::unique_ptr<CChartBalloonLabel>>& GetBalloons() const noexcept { return m_balloons; }
  bool IsTensioningRunning() const noexcept { return m_bTensioning; }

  // Writes the recording as separated values into a file the user names. False, with a
  // message to the user, when the kind is not exported or the measurement file or the chosen
  // file cannot be read or written; true when written or cancelled.
  bool SaveToCSV();
  void SetZoomMode(bool on);
  void ShowAverageTool(bool on);
  void UpdateAverages();

  // The button handlers.
  void OnZoom();
  void OnAverageTool();
  void OnCurveInfo();
  void OnOptimalTensioning();
  void OnPrint();
  void OnSaveCsv() { SaveToCSV(); }

private:
  void InitDialog();
  void SetupAxes();
  bool BuildLoadChart();
  bool BuildAccelerationChart();
  bool BuildSoundChart();
  bool BuildForceChart();
  // Adds a curve with its balloon; values already in the display unit.
  QCPGraph* AddCurve(const QString& name, COLORREF colour, int width, int style, const std::vector<double>& x,
                     const std::vector<double>& y);
  void AddBalloon(QCPGraph* series, double min, double max, double mean, std::size_t count);
  void FinishAxes(double duration);
  void ShowLegendForTool();
  void OnTensioningDone(const TENSIONINGRESULT& result, int seriesCount, unsigned run);
  void EndTensioning();
  void StopTensioning();

  LRESULT OnPrintChart(WPARAM, LPARAM) { return 0; }
  LRESULT OnExportCsvMessage(WPARAM, LPARAM);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartCursorMoved(WPARAM wParam, LPARAM lParam);

  MEASUREMENTREF m_request;
  QString m_strUnit;
  double m_dUnitFactor = 1.0;
  CChartCtrl* m_pChart = nullptr;
  QPushButton* m_pZoomButton = nullptr;
  QPushButton* m_pAverageButton = nullptr;
  QCheckBox* m_pCurveInfo = nullptr;
  QPushButton* m_pTensioningButton = nullptr;
  QPushButton* m_pPrintButton = nullptr;
  QPushButton* m_pCsvButton = nullptr;
  bool m_bZoomMode = false;
  CChartCursorFrame* m_pFirstLine = nullptr;
  CChartCursorFrame* m_pSecondLine = nullptr;
  std::vector<QString> m_seriesNames;
  std::vector<std::unique_ptr<CChartBalloonLabel>> m_balloons;
  bool m_bAverageToolOn = false;
  CChartCursorFrameListener m_cursorListener;
  bool m_bAveraging = false;
  bool m_bTensioning = false;
  unsigned m_nTensioningRun = 0;
  std::jthread m_tensioningThread;

  CMessageMap m_messageMap{this,
                           {
                               {WM_PRINT_CHART, &CChartViewDlg::OnPrintChart},
                               {WM_CHART_EXPORT_CSV, &CChartViewDlg::OnExportCsvMessage},
                               {WM_TAB_CLOSE, &CChartViewDlg::OnTabClose},
                               {WM_CHART_CURSOR_MOVED, &CChartViewDlg::OnChartCursorMoved},
                           }};
};
