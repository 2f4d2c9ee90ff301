#pragma once
// The ride measurement view: one tab that shows one ride recording on four stacked time
// charts (top chart, X, Y, Z; only the lowest shows the time labels) and a spectrum chart with
// its frequency panel (the charts then take 60 % of the height). The view holds the recording
// in its own evaluation engine, which a loader fills on a worker thread (RideLoaders.h).
//
// The main window builds the view, calls SetMeasurement with the open request and then
// OnInitDialog, which builds the controls and starts the loader. The derived views (the
// inspection device's and the escalator's) reuse the frame and override the six virtual
// operations; every command and message of the map reaches a virtual operation, so a derived
// view may answer it differently.
//
// The project's record is its one copy (CProjectCopy), shared with the project page and the
// other views: the rotating-part panel edits it there, the reports print it as last saved
// whoever saved it, and the panel shows the values another editor changed.
//
// Closing (WM_TAB_CLOSE): the loader and the evaluation are stopped and joined, the project's
// columns changed since they were last saved are saved (WM_SAVE_PROJECT_DATA, sent), then
// WM_TAB_CLOSED is posted to the main window.
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "charts/CChartCursorFrame.h"
#include "charts/CChartCustomMouseListener.h"
#include "evaluation/CRideEvaluator.h"
#include "platform/ColorRef.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/MeasurementRef.h"
#include "reports/CReportPrinter.h"
#include "rideview/MorvaskChartDef.h"
#include "projects/CProjectCopy.h"
#include "rideview/RideLoaders.h"
#include "rideview/RideMonitorState.h"
#include "rideview/RideReportRecording.h"
#include "rideview/RideReportRegistry.h"
#include "rideview/SensorSeries.h"

class CChartBalloonLabel;
class CTMLFile;
class CTMLFileFenwyn;
class CTMLFileOstrel;
class CTMLFileVR3;
class CChartCtrl;
class CChartCursorInfoText;
class CChartDragLineCursor;
class QCPBars;
class QCPGraph;
class QLabel;
class QPushButton;
class QScrollArea;

// The emergency-stop chart's label of the filtered Z: "Z 40Hz Low Pass" (whole Hz).
QString RideEStopFilterLabel(double frequency);

class CMorvaskViewDlg : public QWidget {
public:
  // Controls (object names "ctrl<id>").
  enum CONTROLID : int {
    IDC_CHART_TOP = 1028, IDC_CHART_X = 1038, IDC_CHART_Y = 1030, IDC_CHART_Z = 1029, IDC_CHART_SPECTRUM = 1031,
    IDC_BUSY = 1039, IDC_STATUS_ICON = 1040, IDC_STATUS_TEXT = 1041, IDC_TRAVEL_SECTION = 1042,
    IDC_TRAVEL_COUNTER = 1043, IDC_PREV_TRAVEL = 1044, IDC_NEXT_TRAVEL = 1045, IDC_SPEED = 1046,
    IDC_DISTANCE = 1047, IDC_ACCELERATION = 1048, IDC_JERK = 1049, IDC_RMS = 1050, IDC_FREQUENCY = 1051,
    IDC_VECTOR = 1060, IDC_RAW_DATA = 1096, IDC_ISO = 1097, IDC_PRINT = 1098, IDC_FILTER_EDIT = 1099,
    IDC_FILTER = 1100, IDC_ISO_REPORT = 1101, IDC_ADD_SENSOR = 1102, IDC_EXPORT = 1103,
    IDC_VIBRATION_ADDON = 1104, IDC_ESTOP_ADDON = 1105, IDC_BOUNDARIES = 1106, IDC_DEVICE_ALGORITHMS = 1113,
    IDC_SHOW_HARMONICS = 1355, IDC_VALUE_AT = 1356,
  };
  // Status icons.
  static constexpr int kIconDone = 191;
  static constexpr int kIconBusy = 192;
  static constexpr int kIconError = 193;

  explicit CMorvaskViewDlg(QWidget* parent = nullptr);
  ~CMorvaskViewDlg() override;

  // What the view shows; called before OnInitDialog. Reads the escalator measuring position
  // of an acceleration-device file. Returns true.
  bool SetMeasurement(const MEASUREMENTREF& measurement);
  // Builds the controls, sets the charts up and starts the loader chosen for the measurement.
  virtual void OnInitDialog();

  // The six operations a derived view overrides.
  virtual void OnEvalError(int code, int ownerId);
  virtual void OnEvalProgress(int stage, int ownerId);
  virtual void ShowVectorChart();
  virtual void PrintReport();
  virtual void PrintIsoReport();
  virtual void OnEvalRangePoint(double time);

  // --- Drawing (charts 0..3) ---
  // Replaces the chart's content by one quantity × factor; false for a chart index outside 0..3.
  // For quantity 28 `decimals` is the input bit to show.
  bool PlotQuantity(int chart, int quantity, int decimals, const QString& unit, double factor, COLORREF colour,
                    const QString& name);
  // The speed as the chart's content (replace, left axis: position 0) or over it on a new
  // right axis (position 2; the series index + 1 goes to nSpeedSerieId).
  bool PlotSpeed(int chart, bool replace, int axisPosition);
  // Replaces the top chart's content by sensor series; false without a top chart.
  bool DrawSensorChart(const SENSORCHART& sensor, int decimals, double factor);
  void RemoveLimitLines(int chart);

  // --- Additional sensor series on the top chart (CMorvaskViewSensors.cpp) ---
  // Each reads the recording at path (a wear-monitor file) and answers false, leaving the
  // chart as it was, when the file cannot be loaded or its record is absent or empty.
  bool AddVTCounterSeries(const QString& path);
  bool AddSampleTimeSeries(const QString& path);
  bool AddDoorCurrentSeries(const QString& path);
  bool AddTractionCurrentSeries(const QString& path, int vector);
  bool AddTractionCurrentSeries2(const QString& path, int door);
  bool AddSensorQuantitySeries(const QString& path, int decimals, const QString& unit, double factor, COLORREF colour,
                               const QString& name);
  // The engine's load channels; false without any.
  bool AddLoadChannelSeries(int decimals, const QString& unit, double factor, const QString& name);
  void SetLimitLine(int chart, int line, int decimals, double value);
  bool DrawLimitLines(int chart, int quantity, int decimals, double factor);
  void ApplyAxisScaling();
  void SetChartInfoText(int chart, const QString& text);
  void SetStatus(int icon, const QString& text, bool busy, bool visible);
  // Sets one time chart up from the profile; false for a null chart or an index above 3.
  static bool InitCharts(CChartCtrl* chart, int index);
  void InitFrequencyLabels();
  // Stacks the visible time charts over the chart area (and the spectrum row when shown).
  void StackTimeCharts();

  // --- Evaluation display (CMorvaskViewEvaluation.cpp) ---
  // Selects a travel: the counter "i / n", the arrow buttons, the result texts and, with
  // zoom, the travel with 3 s on either side. An index not below the travel count is ignored.
  virtual void SelectTravel(int travel, bool zoom);
  // The per-chart part of SelectTravel.
  void ShowTravel(int travel, bool zoom);
  // Replaces the peak markers of one time chart by those of its current quantity.
  virtual void DrawPeakMarkers(int chart);

  // --- Evaluation range marks (CMorvaskViewEvalRange.cpp) ---
  // Marks a picked evaluation range on every time chart: which = 1 (the start was just picked)
  // places "Start" at t1 and turns an existing stop label into "-" at t2; which = 2 (the end
  // was just picked) places "Stop" at t2. A time beyond a chart's curve moves no label there.
  void MarkEvalRange(double t1, double t2, int which);
  CChartBalloonLabel* RangeStartLabel(int chart) const { return m_chartDefs[static_cast<size_t>(chart)].pRangeStartLabel; }
  CChartBalloonLabel* RangeEndLabel(int chart) const { return m_chartDefs[static_cast<size_t>(chart)].pRangeEndLabel; }

  // --- Frequency analysis (CMorvaskViewFrequencyPanel.cpp) ---
  // Opens or closes the frequency-analysis panel under the analysed (maximised) chart.
  void ShowFrequencyAnalysis(bool show);
  // Shows or hides the panel; opening also sets the frame lines to the middle third of the
  // analysed chart's time axis and fills the rotating-part group from the project.
  void LayoutFrequencyPanel(bool show);
  // Sets the spectrum chart up (once, by OnInitDialog).
  void InitSpectrumChart();
  // 0 amplitude spectrum, 1 power spectral density, 2 squared cepstrum (only while its radio
  // button is enabled); the kind shown already changes nothing.
  void SetSpectrumKind(int kind);
  // Recomputes the spectrum of the frame; false when no chart is analysed or no memory.
  bool UpdateSpectrum();
  void SetSpectrumInfoText(const QString& text);
  // The chart definition the frequency analysis works on: the highest visible one; -1 none.
  int AnalysedChart() const;

  // --- Rotating-part frequencies (CMorvaskViewRotatingParts.cpp) ---
  // Recomputes every part from the members, writes the computed edits and the result texts
  // and places the part and harmonic markers on the spectrum chart.
  void UpdateRotatingParts();
  // One result text: "%.1f Hz %.0f rpm", "%.1f Hz" or "%.0f rpm"; dashes for f < 0.
  void SetRotationText(int controlId, bool withRpm, bool withHz, double frequency);

  // --- CSV export (CMorvaskViewCsvExport.cpp, RideCsvWriters.h) ---
  // Each writes the file at `path` from the loaded recording through a temporary file; false,
  // with the reason in `error` and an existing file left as it was, when it cannot be written
  // or the recording gives no sample rate. `evaluator` may be null (no speed and distance).
  static bool WriteCsvVR3(const QString& path, const CTMLFileVR3& file, const CRideEvaluator* evaluator, QString& error);
  static bool WriteCsvOstrel(const QString& path, const CTMLFileOstrel& file, QString& error);
  static bool WriteCsvTml(const QString& path, const CTMLFile& file, QString& error);
  static bool WriteCsvFenwyn(const QString& path, const CTMLFileFenwyn& file, QString& error);

  // --- Additional channels (CMorvaskViewSensors.cpp) ---
  struct ADDSENSORENTRY {
    int nId;
    QString strText;
    bool operator==(const ADDSENSORENTRY&) const = default;
  };
  // The additional-sensor menu of this recording in menu order, each entry with its fixed id
  // (1 second Z, 2 sound, 3 load, 4 rope loads, 5 distance, 6 traction, 7 door current, 8 VT
  // counter, 9 sample time, 10..13 door records, 14.. the inputs).
  std::vector<ADDSENSORENTRY> AdditionalSensorEntries() const;
  // Draws the channel of a menu id on chart 0, scales the axes and selects the travel again;
  // false (nothing changed) for an id that draws nothing.
  bool DrawAdditionalSensor(int id);

  // --- Travel boundaries (CMorvaskViewBoundaries.cpp) ---
  enum BOUNDARYKIND : int {
    BOUNDARY_CALCULATION = 1, BOUNDARY_VELOCITY = 2, BOUNDARY_ESTOP_WINDOW = 4, BOUNDARY_RIDE_MONITOR = 5,
  };
  // Clears the chart's lines and draws those of the kind; true.
  bool DrawBoundaries(int kind, int chart);
  // Removes every boundary line and both window lines of one chart and redraws it.
  void ClearBoundaries(int chart);
  // The ride monitor's positions of this view's recording or last simulated evaluation.
  const RIDEMONPOSITIONS& RideMonitorPositions() const noexcept { return m_rideMonPositions; }

  // --- Range picking and value cursor (CMorvaskViewEvalRange.cpp, CMorvaskViewCursorStep.cpp) ---
  // The last pick's number (0 none yet, then 1, 2, 1, 2 ...) and the picked times (which 1, 2).
  int EvalRangeClicks() const noexcept { return m_nEvalRangeClicks; }
  double EvalRangePoint(int which) const { return m_dEvalRangePoint[which == 2 ? 1 : 0]; }
  // A picked range waits for the engine's running job to end.
  bool IsRangeEvaluationQueued() const noexcept { return m_bRangeEvalQueued; }
  // Moves the value labels of every chart by step samples (not before the first nor past the
  // last sample of a chart's curve) and rewrites their texts.
  void StepCursor(int step);

  // --- State for tests and derived views ---
  CRideEvaluator& Engine() noexcept { return m_evaluator; }
  const MEASUREMENTREF& Measurement() const noexcept { return m_measurement; }
  MORVASKCHARTDEF& ChartDef(int index) { return m_chartDefs[static_cast<size_t>(index)]; }
  CChartCtrl* TimeChart(int index) const { return m_charts[static_cast<size_t>(index)]; }
  CChartCtrl* SpectrumChart() const { return m_pSpectrumChart; }
  QWidget* Control(int id) const;
  int EscalatorPosition() const noexcept { return m_nEscalatorPosition; }
  int CurrentTravel() const noexcept { return m_nCurrentTravel; }
  bool IsDataLoaded() const noexcept { return m_bDataLoaded; }
  bool IsLoaderRunning() const noexcept { return m_bLoaderRunning.load(); }
  bool IsSpectrumShown() const noexcept { return m_bSpectrumShown; }
  bool IsChartMaximised() const noexcept { return m_bChartMaximised; }
  int SpectrumKind() const noexcept { return m_nSpectrumKind; }
  // The popup menus of the vector and filter commands: the item texts and the menu's top left
  // corner (screen) give the chosen item's id (1 ..), 0 for none. Tests answer in its place.
  using POPUPMENUCHOOSER = std::function<int(const QStringList& items, QPoint topLeft)>;
  void SetPopupMenuChooser(POPUPMENUCHOOSER chooser) { m_chooseFromMenu = std::move(chooser); }
  CChartBalloonLabel* CursorTimeLabel(int chart) const { return m_chartDefs[static_cast<size_t>(chart)].pCursorTimeLabel; }
  void SetSpectrumShown(bool shown);
  // The project record the rotating-part panel edits, as the project's copy holds it.
  const PROJECTRECORD& EditedProject() const noexcept { return m_measurement.project; }
  // The running report job's private folder (its chart pictures); empty between jobs.
  const QString& ReportFolder() const noexcept { return m_strReportFolder; }
  // Replaces the reports' preview window (tests write the document instead); none: the window.
  void SetReportPreview(CReportPrinter::PREVIEW preview) { m_reportPreview = std::move(preview); }
  const CReportPrinter::PREVIEW& ReportPreview() const noexcept { return m_reportPreview; }
  // The recording as the running report job prints it, read with the family's file class at
  // the job's first call and kept until ReleaseReportRecording (the job's end); null when it
  // does not load.
  const RIDEREPORTRECORDING* ReportRecording(RIDEREPORTFAMILY family);
  void ReleaseReportRecording();
  // The last emergency-stop result (also an invalid one); the report's variables read it.
  const ESTOPRESULT& EStopResult() const noexcept { return m_EStopResult; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

  // --- The commands and messages of the map; the views built on this one (the inspection
  // device's ride view, the escalator view) override them. ---
  virtual void OnPrevTravel();
  virtual void OnNextTravel();
  // Maximises the time chart with this control id over the chart area, or restores the four.
  virtual void OnChartDblClk(int chartId);
  virtual void OnSpeedChart();
  virtual void OnDistanceChart();
  virtual void OnAccelerationChart();
  virtual void OnJerkChart();
  virtual void OnRmsCharts();
  virtual void OnFrequencyAnalysis();
  virtual void OnSpectrumKind(int kind);
  virtual void OnFrameStartChanged();
  virtual void OnFrameEndChanged();
  // The suspension, gearbox and diameter edits (1063 .. 1093).
  virtual void OnRotatingPartEdit(int controlId);
  // The part radio buttons (1066, 1074, 1084, 1076, 1080, 1088, 1092).
  virtual void OnRotatingPartSelected(int controlId);
  virtual void OnGearboxClicked();
  // A range line was released: the frame lines write the frame edits, a boundary line moves
  // its pair on every chart and sets travel 0's stop window.
  virtual void OnChartCursorMoved(unsigned cursorId);
  virtual void OnRawDataCharts();
  virtual void OnIsoCharts();
  // The axes filtered at the cutoff of edit 1099; refused while a worker uses the arrays.
  virtual void OnFirFilterCharts();
  // Each chart's value at the picked time (s), with the distance, in a balloon label.
  virtual void OnChartCursorTime(double time);
  // Button 1102: a menu of the recording's further channels; the chosen one on chart 0.
  virtual void OnAddSensor();
  // The recording as a CSV file (CMorvaskViewCsvExport.cpp).
  virtual void OnExportCsv();
  // Button 1104: the vibration run on the engine's own worker; its report follows stage 11.
  // Ignored while the engine is busy (evaluation or vibration run).
  virtual void OnVibrationAddOn();
  // Button 1105: the emergency stop of the first travel, its charts and its report.
  virtual void OnEStopAddOn();
  // Button 1106: no lines, the boundaries of calculation or velocity, or the ride monitor's.
  virtual void OnBoundaries();
  // Check box 1355: the harmonics of the selected part on the spectrum.
  virtual void OnHarmonicsOption();
  // The mouse over a curve: "value @ time" in static 1356 (time and value -1: empty).
  virtual void OnChartValueAt(float time, float value);
  // Ctrl+Left / Ctrl+Right: the value labels by step samples.
  virtual void OnCursorStep(int step);
  // The rotating-part inputs: drive speed 1107, captions 1357/1358, frequencies 1359/1360.
  virtual void OnDriveRpmChanged();
  virtual void OnCarPartTextChanged();
  virtual void OnRopePartTextChanged();
  virtual void OnCarPartFrequencyChanged();
  virtual void OnRopePartFrequencyChanged();
  // Button 1113: the recording evaluated again with the ride monitor's algorithms.
  virtual void OnSimulateDeviceAlgorithms();
  // Draws what a loader brought: raw X, Y, Z on charts 1..3 and, when the recording has one,
  // the sound level on chart 0 (else chart 0 keeps what it shows).
  virtual void OnViewDataLoaded();

  // The loader of the measurement (a derived view reads its one file family).
  virtual RIDELOADERCHOICE ChooseLoader() const;
  // Starts the loader of the measurement on the view's worker thread; false when none fits.
  bool StartLoader();
  // The project's ratios and diameters become the rotating parts' working values and are
  // written into their edits (panel opening).
  void FillRotatingParts();
  // Prints a ride report (user value, report id) with the ride reports' callbacks of the
  // recording's file type code (or the given one); without them says that the report is not
  // available. True when the print ran to its end.
  bool PrintRideReport(int user, int reportId, std::optional<int> fileTypeCode = std::nullopt);
  // Prints a ride report with the given callbacks (context: the view); the job's private
  // folder is ReportFolder() while it runs. True when the print ran to its end.
  bool PrintRideReportWith(const RIDEREPORTCALLBACKS& callbacks, int user, int reportId);
  // Reads what the reports print of the recording (ReportRecording); views of recordings with
  // a file class of their own replace it.
  virtual std::optional<RIDEREPORTRECORDING> LoadReportRecording(RIDEREPORTFAMILY family) const;
  // Shows a popup menu below a button (left edge, 3 px above its bottom) and returns the
  // chosen id (1 ..), 0 for none.
  int ChooseFromButtonMenu(int buttonId, const QStringList& items);
  // Drops a chart's cursor-time label with its drawing (its curve is being replaced).
  void DropCursorTimeLabel(int chart);
  // Drops a chart's range labels with their drawing (its curve is being replaced).
  void DropRangeLabels(int chart);
  // A value label in the looks of the profile's info tool, on point `index` of the series.
  static std::unique_ptr<CChartBalloonLabel> MakeInfoToolLabel(QCPGraph* series, int index, const QString& text);
  // Whether a worker owns the engine's arrays (evaluation or vibration peaks).
  bool IsEngineBusy() const { return m_evaluator.m_bBusy || m_evaluator.m_bPeaksBusy; }
  // Stops and joins the loader and the evaluation.
  void StopWorkers();
  // The close sequence once no worker runs any more.
  void FinishClose(WPARAM tabItem, LPARAM tabArea);

  // The project's copy changed: the record follows; what another editor changed in the
  // rotating-part values shows in the panel.
  void OnProjectCopyChanged(const QStringList& columns, const void* editor);

  MEASUREMENTREF m_measurement;
  // The project's one copy; of no project until SetMeasurement.
  std::shared_ptr<CProjectCopy> m_project = OpenProjectCopy(PROJECTRECORD{});
  QMetaObject::Connection m_projectChanged;
  CRideEvaluator m_evaluator;
  std::array<CChartCtrl*, kMorvaskTimeCharts> m_charts{};
  CChartCtrl* m_pSpectrumChart = nullptr;
  std::array<MORVASKCHARTDEF, kMorvaskTimeCharts> m_chartDefs;
  std::array<CChartCursorFrameListener, 2> m_cursorListener;
  CChartCustomMouseListener m_mouseListener;
  int m_nEscalatorPosition = -1;
  int m_nCurrentTravel = 0;
  bool m_bChartMaximised = false;
  bool m_bSpectrumShown = false;
  bool m_bDataLoaded = false;
  bool m_bClosing = false;
  bool m_bCloseAnswered = false;

  // Range picking (per view) and the range evaluation waiting for the engine.
  int m_nEvalRangeClicks = 0;
  std::array<double, 2> m_dEvalRangePoint{};  // s
  bool m_bRangeEvalQueued = false;
  std::vector<int> m_rangeDisabledButtons;  // the buttons the queued range evaluation disabled
  std::vector<int> m_heldEngineCommands;    // the commands a running engine job disabled
  // The ride monitor's positions kept with this view's evaluation.
  RIDEMONPOSITIONS m_rideMonPositions;
  bool m_bSimulationRunning = false;  // the running evaluation replays the device algorithms
  ESTOPRESULT m_EStopResult;  // the emergency-stop add-on's last result

  // Frequency analysis.
  int m_nSpectrumKind = -1;  // -1 none yet, 0 amplitude, 1 PSD, 2 squared cepstrum
  double m_dFrameStart = 0.0, m_dFrameEnd = 0.0;  // s
  CChartCursorFrame* m_pFrameStartCursor = nullptr;
  CChartCursorFrame* m_pFrameEndCursor = nullptr;
  QCPBars* m_pSpectrumSerie = nullptr;
  CChartCursorInfoText* m_pSpectrumInfoText = nullptr;
  double m_dFrameSpeedMax = 0.0, m_dFrameSpeedMean = 0.0;  // m/s

  // Rotating parts. Diameters in the display diameter unit, frequencies in Hz; -1 = unknown.
  int m_nRotatingPart = -1;  // -1 none, 0 main sheave, 1 engine, 2 secondary sheave,
                             // 3 CW roller, 4 car roller, 5 free part (car), 6 free part (rope)
  unsigned m_nSuspIn = 1, m_nSuspOut = 1;
  bool m_bGearbox = false;
  unsigned m_nGearOut = 1, m_nGearIn = 1;
  double m_dDiaTraction = 0.0, m_dDia2Traction = 0.0, m_dDiaCWRoller = 0.0, m_dDiaCarRoller = 0.0;
  double m_dDiaOptCar = 0.0, m_dDiaOptRope = 0.0;
  double m_dFreqOptCar = 0.0, m_dFreqOptRope = 0.0;
  bool m_bEngineSpeedGiven = false;
  float m_fEngineRpm = 0.0f;
  bool m_bDiaOptCarGiven = true, m_bDiaOptRopeGiven = true;
  bool m_bUpdatingParts = false;  // the program writes into the group's edits
  bool m_bShowHarmonics = false;
  CChartDragLineCursor* m_pPartMarker = nullptr;
  std::array<CChartDragLineCursor*, 5> m_pHarmonicMarker{};  // 2nd .. 6th harmonic

private:
  void BuildControls();
  void BuildFrequencyPanel();
  QPushButton* AddButton(QWidget* parent, int id, const QString& text);
  void RouteCommands();
  void LoaderThread(RIDELOADER loader, const RIDELOADHOST& host, const QString& path);
  int AskAxisChoice(const QString& first, const QString& second, const std::stop_token& stop);
  void StartEvaluationOfLoad(const RIDELOADRESULT& result);
  void PlotAccelerationCommand(int chart, int quantity, const QString& name, COLORREF colour);
  // The travel's first and last sample for the engine's mode; false when there is none.
  bool TravelRange(int travel, int32_t& start, int32_t& end) const;
  // Writes an edit of the group; its change handler runs at once.
  void SetPartEditText(int controlId, const QString& text);
  void PlaceRotatingPartMarkers(double frequency);
  void RemoveFrameLines();
  // A frame edit's number, when it differs, becomes the frame edge and moves its line.
  void TakeFrameEdit(int editId, double& edge, CChartCursorFrame* line);
  // Checks the radio button checkedId (none: -1) of a group and unchecks the others.
  void SetRadioChecks(std::span<const int> ids, int checkedId);
  // Starts the queued range evaluation once the engine is free.
  void StartQueuedRangeEvaluation();
  // What an evaluation's end (finished, failed, vibration add-on done) hands on.
  void OnEngineJobEnded(bool finished);
  // The commands that read or write the engine's arrays (filter, chart and ISO reports,
  // boundaries) cannot run while a job of the engine does: a job's start disables the ones
  // that are enabled, its end gives them back.
  void HoldEngineCommands();
  void ReleaseEngineCommands();
  // The print commands as the buttons give them: nothing while the engine works, whatever
  // view prints.
  void OnPrintCommand();
  void OnIsoReportCommand();
  // A recording that no loader takes, or that its loader stops on without a reason, is
  // named in the status line instead of leaving a blank view.
  void ShowRecordingNotLoaded();
  // One boundary line at a time on a chart; false when the chart kit gives none.
  bool AddBoundaryLine(MORVASKCHARTDEF& def, double time, int number);
  // The kind-4 window pair of the first travel on one chart.
  void DrawStopWindow(MORVASKCHARTDEF& def);
  // The value label's text of a quantity: its value with one decimal more than the quantity's
  // and, except on the distance chart, the distance (SI values).
  static QString ValueLabelText(int quantity, double value, double distance);
  // Moves a chart's value label to the point with the text, or creates it there.
  void PlaceValueLabel(int chart, QCPGraph* series, int index, const QString& text);
  // A free part's frequency edit: a new frequency switches the part to it and recomputes.
  void TakePartFrequency(int controlId, double& frequency, bool& diameterLeads);
  // A frequency edit's number: the user's locale first, then C; finite and not negative.
  std::optional<double> ReadPartNumber(int controlId) const;

  LRESULT OnTabCloseMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartRefreshedMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnEvalErrorMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnEvalProgressMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartDblClkMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartCursorMovedMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartCursorTimeMessage(PROGRAMMESSAGE& msg);
  LRESULT OnViewDataLoadedMessage(PROGRAMMESSAGE& msg);
  LRESULT OnEvalRangePointMessage(PROGRAMMESSAGE& msg);
  LRESULT OnCursorStepMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnChartValueAtMessage(PROGRAMMESSAGE& msg);

  // The cursor-time labels of the time charts (def.pCursorTimeLabel points into these).
  std::array<std::unique_ptr<CChartBalloonLabel>, kMorvaskTimeCharts> m_cursorTimeLabels;
  // The range labels of the time charts (def.pRangeStartLabel and pRangeEndLabel point into these).
  std::array<std::unique_ptr<CChartBalloonLabel>, kMorvaskTimeCharts> m_rangeStartLabels;
  std::array<std::unique_ptr<CChartBalloonLabel>, kMorvaskTimeCharts> m_rangeEndLabels;
  POPUPMENUCHOOSER m_chooseFromMenu;
  std::map<int, QWidget*> m_controls;
  QWidget* m_pChartArea = nullptr;
  QWidget* m_pFrequencyPanel = nullptr;
  QScrollArea* m_pFrequencyScroll = nullptr;  // holds the panel
  QLabel* m_pBusy = nullptr;
  QLabel* m_pStatusIcon = nullptr;
  QLabel* m_pStatusText = nullptr;
  QString m_strReportFolder;  // the running report job's private folder
  std::optional<RIDEREPORTRECORDING> m_reportRecording;  // read by the running job
  std::optional<RIDEREPORTFAMILY> m_reportRecordingFamily;  // set once the job has read it
  CReportPrinter::PREVIEW m_reportPreview;
  std::atomic<bool> m_bLoaderRunning{false};
  std::jthread m_loader;  // declared last of the workers' state: joined first

  CMessageMap m_messageMap{this,
                           {
                               {WM_TAB_CLOSE, &CMorvaskViewDlg::OnTabCloseMessage},
                               {WM_CHART_REFRESHED, &CMorvaskViewDlg::OnChartRefreshedMessage},
                               {WM_EVAL_ERROR, &CMorvaskViewDlg::OnEvalErrorMessage},
                               {WM_EVAL_PROGRESS, &CMorvaskViewDlg::OnEvalProgressMessage},
                               {WM_CHART_DBLCLK, &CMorvaskViewDlg::OnChartDblClkMessage},
                               {WM_CHART_CURSOR_MOVED, &CMorvaskViewDlg::OnChartCursorMovedMessage},
                               {WM_CHART_CURSOR_TIME, &CMorvaskViewDlg::OnChartCursorTimeMessage},
                               {WM_VIEW_DATA_LOADED, &CMorvaskViewDlg::OnViewDataLoadedMessage},
                               {WM_EVAL_RANGE_POINT, &CMorvaskViewDlg::OnEvalRangePointMessage},
                               {WM_CURSOR_STEP, &CMorvaskViewDlg::OnCursorStepMessage},
                               {WM_CHART_VALUE_AT, &CMorvaskViewDlg::OnChartValueAtMessage},
                           }};
};
