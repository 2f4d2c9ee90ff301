#pragma once
// The inspection test view of a traction lift: one measurement's tests with their evaluation
// state and verdict, the report's header lines, the standard selection, a chart, the result
// panel and the print and e-mail buttons. The main window opens it as a tab on
// WM_OPEN_NADR_VIEW; the hydraulic variant derives from it.
//
// Start-up builds the controls, lays them out, fills the header lines from PROJDATA.TML,
// builds the test list (aligning the safeties recordings on the first opening) and starts
// the loader; the evaluation thread follows when the loader reports state 1. Both threads
// belong to the view's CNadrTestRunner.
//
// Messages: WM_NADR_EVAL_STATE from the threads (OnEvalState); WM_TAB_CLOSE from the main
// window: the threads are stopped and joined, the header lines saved, the project columns
// changed since they were last saved sent with WM_SAVE_PROJECT_DATA, then WM_TAB_CLOSED
// answered. A view destroyed without the handshake (the program ends) saves the same way.
//
// The project's numbers are those of its one copy (CProjectCopy), which the project page and
// every other view of the project share. When another editor changes them, or a change is
// saved, the view shows the new numbers and evaluates its tests again with them; a report
// asked for before that evaluation has ended is printed once it has, so the view always shows
// and prints the numbers its verdicts were judged with.
#include <QString>
#include <QStringList>
#include <QPoint>
#include <QWidget>

#include <QColor>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "nadr/eval/CNadrTestRunner.h"
#include "core/SensorReportList.h"
#include "nadr/eval/NadrHydraulicValues.h"
#include "nadr/eval/NadrProjectPanel.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"
#include "projects/CProjectCopy.h"
#include "projects/MeasurementRef.h"

struct DIALOGUNITS;
class CReportDocument;
class CChartCtrl;
class CColorStatic;
class CListCtrl_Category_Groups;
class QLabel;
class QProgressBar;
class QRadioButton;
class QVBoxLayout;

// What the inspection report's e-mail asks for.
struct NADRMAILREQUEST {
  QString subject;
  QString recipient;
  bool withArchive = false;
};

class CNADRA17ViewDlg : public QWidget {
public:
  // Control ids of the view.
  enum : int {
    IDC_TEST_LIST = 1021,
    IDC_VERSION = 1028,
    IDC_STATUS_ANIMATION = 1039,
    IDC_STATUS_ICON = 1040,
    IDC_STATUS_TEXT = 1041,
    IDC_PRINT = 1101,
    IDC_EMAIL = 1103,
    IDC_SUSPENSION_GROUP = 1185,
    IDC_COMPENSATION_GROUP = 1193,
    IDC_SAFETY_GROUP = 1199,
    IDC_CHART = 1204,
    IDC_COMPANY_GROUP = 1205,
    IDC_WEIGHTS_GROUP = 1207,
    IDC_CONDUCTOR_GROUP = 1252,
    IDC_WITNESS_GROUP = 1256,
    IDC_COMMENT_GROUP = 1260,
    IDC_REPORT_CHART = 1262,
    IDC_LOGO = 1263,
    IDC_RESULT_LINE1 = 1214,  // line r (1..7): label, value 1, unit 1, value 2, unit 2 from 1214 + 5(r-1)
    IDC_RESULT_TITLE = 1264,  // title row: label, value (1265), unit (1266)
    IDC_RESULT_NOTE = 1267,
    IDC_EN81 = 1369,
    IDC_A17 = 1370,
    IDC_SS550 = 1371,
  };
  // Status icons.
  enum : int { IDI_DONE = 191, IDI_NEUTRAL = 192 };

  // `request` is copied; the view needs its path (the measurement folder) and project record.
  CNADRA17ViewDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  ~CNADRA17ViewDlg() override;

  const MEASUREMENTREF& Measurement() const noexcept { return m_measurement; }
  int Standard() const noexcept { return m_standard; }
  CNadrTestRunner& Runner() noexcept { return m_runner; }
  CListCtrl_Category_Groups* TestList() const noexcept { return m_pList; }
  QWidget* Control(int id) const;
  // The status line as shown ("" when hidden).
  QString StatusText() const;
  // The project's columns changed since they were last saved (by this view or another editor).
  QStringList ChangedColumns() const { return m_project->Unsaved(); }

  // Shows the status area: the busy animation by `animate`, `text` when not empty, the icon
  // `iconId` (IDI_DONE or IDI_NEUTRAL; 0 hides it); `show` false hides all three.
  void SetStatus(int iconId, const QString& text, bool animate, bool show);

  // ---- project panel
  // Captions of the panel and the view.
  void SetLabels();
  // Reads PROJDATA.TML: the standard, the safety-gear type, the alignment and chain-unit
  // flags, the results heading, the radios (disabled) and the panel's texts.
  void ShowProjectData();
  // Rebuilds the report's equipment list from the tests' files and PROJDATA.TML.
  void CollectReportSensors();
  const CSensorReportList& ReportSensors() const noexcept { return m_reportSensors; }
  int SafetyGearType() const noexcept { return m_safetyGearType; }

  // ---- standard
  // Checks the radio of `standard` (none for another value) and enables the three.
  void SetStandardRadios(int standard, bool enable);
  // Stores the standard and the translated safety-gear type in PROJDATA.TML and the project
  // record and evaluates every test again. Refused while an evaluation runs; a file that
  // cannot be read or saved is reported and changes nothing.
  void SetStandard(std::uint8_t standard);

  // ---- result panel
  // A kind's panel function: fills the panel for test `index`, which has a result.
  using PanelFunction = void (CNADRA17ViewDlg::*)(int index);
  // The panel function of a test code; null for a code without a panel.
  static PanelFunction PanelFunctionOf(std::uint8_t code);
  // The id of column `column` (0 label, 1 value 1, 2 unit 1, 3 value 2, 4 unit 2) of result
  // line `line` (1..7).
  static constexpr int ResultId(int line, int column) { return IDC_RESULT_LINE1 + 5 * (line - 1) + column; }
  // Colours of the panel's labels.
  static QColor FailColor() { return QColor(237, 28, 36); }
  static QColor HeadingColor() { return QColor(63, 72, 204); }
  static QColor RemarkColor() { return QColor(255, 128, 0); }
  // Hides every control of the result panel and gives the labels the default colour; an
  // enlarged chart returns to its normal size.
  void ClearResultPanel();
  // A row of the test list activated: its test's result panel, or the cleared panel.
  void OnTestActivate(int row);
  // For the panel functions: sets a panel control's text and shows it; the colour of a
  // label, repainted at once.
  void ShowPanelText(int id, const QString& text);
  void SetPanelLabelColor(int id, const QColor& color);

  // The panel functions of the kinds.
  void ShowBrakeResult(int index);
  void ShowSafetiesResult(int index);
  void ShowTractionResult(int index);
  void ShowBufferResult(int index);
  void ShowUimResult(int index);
  void ShowOverPressureSwitchResult(int index);
  void ShowPressureReliefValveResult(int index);
  void ShowHandPumpReliefValveResult(int index);
  void ShowRelevellingResult(int index);
  void ShowRuptureValveResult(int index);
  void ShowOneWayRestrictorResult(int index);
  void ShowPipeRuptureSafetyResult(int index);
  void ShowSystemPressureResult(int index);
  void ShowStaticPressureResult(int index);
  void ShowWeightByPressureResult(int index);

  // The numbers the hydraulic figures of this measurement are computed from: the project's
  // numbers as they stand and the static pressure its own static-pressure test measured.
  NADRHYDNUMBERS HydraulicNumbers() const;

  // ---- charts
  // The profile's looks and the bottom, left and right axes of one chart control.
  void ApplyChartSettings(CChartCtrl* chart);
  // Draws test `index` into the test chart with its date and name as title; false (chart
  // unchanged) when the test's data are not valid. A test whose rows a thread may still be
  // writing gets its title and no series.
  bool ShowTestChart(int index);
  // The series of test `index` in `chart`: acceleration and load once the test is loaded,
  // speed and safeties force once it is evaluated. False when nothing was drawn.
  bool AddAccelSeries(CChartCtrl* chart, int index);
  bool AddLoadSeries(CChartCtrl* chart, int index);
  bool AddSpeedSeries(CChartCtrl* chart, int index);
  bool AddSafetiesForceSeries(CChartCtrl* chart, int index);
  // The pressure chart of a hydraulic test; adds nothing for a test without pressure data.
  bool ShowPressureChart(CChartCtrl* chart, int index, bool weight, NADRNUMBER pistonArea);
  // WM_CHART_DBLCLK: a double click on the test chart enlarges it over the result panel, or
  // restores it and the panel controls that were visible. Other controls' ids change nothing.
  LRESULT OnChartDblClk(WPARAM wParam, LPARAM lParam);
  bool ChartEnlarged() const noexcept { return m_bChartEnlarged; }
  CChartCtrl* TestChart() const noexcept { return m_pChart; }
  CChartCtrl* ReportChart() const noexcept { return m_pReportChart; }

  // ---- report
  // Print button: saves the header lines and prints the report of the reportable tests into
  // the preview (template 255 when one of them is hydraulic, 221 otherwise).
  void OnPrintReport();
  // Whether list row `row` is a report record: checked, with an evaluation object and data.
  bool IsReportableRow(int row) const;
  // The report template the list asks for now.
  int ReportTemplateId() const;
  // The running job's private folder for the chart pictures; empty outside a job.
  const QString& ReportFolder() const noexcept { return m_strReportFolder; }
  bool ChainImperial() const noexcept { return m_facts.chainImperial; }
  // Whether the measurement's standard was chosen, none was, or it could not be read.
  NADRSTANDARDSOURCE StandardSource() const noexcept { return m_facts.standardSource; }
  // Replaces the report preview window (tests write the document instead).
  using ReportPreview = std::function<void(const CReportDocument&, QWidget*)>;
  void SetReportPreview(ReportPreview preview) { m_reportPreview = std::move(preview); }

  // E-mail button: saves the header lines and hands the report as a PDF (template as for
  // printing), with the project's archive when the mail settings ask for it, to the mail
  // program. An archive that cannot be written is asked about; no mail names a missing file.
  void OnEmailReport();
  // The mail settings of the profile section "NADRreportEmail" for this view's project.
  NADRMAILREQUEST MailRequest() const;

  // ---- test list menu (CNADRA17ViewDlgTestMenu.cpp)
  // A right click at `pos` (list viewport): export and delete for every test, copy into the
  // project's acceleration measurements for the codes 2, 16 and 32; beside the rows nothing.
  void OnTestListRightClick(const QPoint& pos);
  // The list's item-changed notification: nothing to do.
  void OnTestListItemChanged() {}
  // Writes test `index` (rows: acceleration, load, pressure) as CSV at `path`; false with the
  // reason in `error` (an existing file is then left as it was).
  bool ExportTestCsv(const QString& path, int index, int accelRow, int loadRow, int pressureRow, QString& error);
  // The test menu's entries (ids 1 ..) and where it opens give the chosen id, 0 for none.
  // Tests answer in its place.
  using TESTMENUCHOOSER = std::function<int(const QStringList& items, const std::vector<int>& ids, QPoint at)>;
  void SetTestMenuChooser(TESTMENUCHOOSER chooser) { m_chooseTestCommand = std::move(chooser); }

  // Writes the header lines to PROJDATA.TML and the profile; a failed save is reported.
  // False when the lines could not be stored.
  bool SaveReportHeaderLines();

protected:
  // Who lists the tests: the base from the test records of PROJDATA.TML, or a derived view
  // that finds its tests elsewhere (the hydraulic view); then the base lists none and starts
  // no loader, so that only the derived view's loader works on the test array.
  enum class NADRTESTSOURCE { ProjectFile, DerivedView };
  CNADRA17ViewDlg(const MEASUREMENTREF& request, QWidget* parent, NADRTESTSOURCE source);

  // The project's record as its copy holds it.
  const PROJECTRECORD& Project() const noexcept { return m_measurement.project; }
  // An edit of the view: `change` edits the project's copy; what it changed goes with the
  // view's next save, when it closes at the latest. Answers the columns it changed.
  QStringList ChangeProject(const std::function<void(PROJECTRECORD&)>& change);
  // Asks the project page to save the project's columns changed since they were last saved
  // (sent, or posted when `post`; `mask` as WM_SAVE_PROJECT_DATA's). Nothing changed, nothing
  // is sent.
  void SaveChangedColumns(int mask, bool post);
  // Another editor changed `columns` of the project: the view shows them. The hydraulic view
  // shows its panel's fields too.
  virtual void ShowProjectNumbers(const QStringList& columns);
  // Starts the loader with the project's numbers (the ratio's defaults set first).
  void StartLoadingTests();
  // Sizes the per-test states after tests were appended to the runner; existing states stay.
  void SyncTestStates();
  // A lasting remark for the status line, shown instead of the neutral texts.
  void SetSetupProblem(const QString& problem) { m_strSetupProblem = problem; }
  // Builds the list from PROJDATA.TML and starts the loader.
  void LoadTests();
  LRESULT OnEvalState(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);
  // Where a derived view puts its own controls: the column of the lift panel in the top strip
  // (the base's groups are in it), and the column beside the top strip (under the base's
  // buttons and standards, above its closing stretch).
  QVBoxLayout* LiftPanel() const noexcept { return m_pLiftPanel; }
  QVBoxLayout* TopSide() const noexcept { return m_pTopSide; }

private:
  void BuildControls();
  // Puts the controls into the view's layouts (CNADRA17ViewDlgLayout.cpp).
  void LayOut();
  // The keyboard's order of the controls, as they were designed.
  void KeepTabOrder();
  void InsertListColumns();
  void BuildResultPanel(const DIALOGUNITS& du);
  void FillHeaderLines();
  // The project panel's texts from the record and the facts of PROJDATA.TML.
  void ShowProjectPanel();
  // The project's copy changed or was saved.
  void OnProjectCopyChanged(const QStringList& columns, const void* editor);
  // Evaluates every test again when the numbers the tests were evaluated with have changed.
  void EvaluateIfNumbersChanged();
  // Evaluates every test again with the project's numbers as they are now; while a thread
  // runs, once it has ended. Print and e-mail wait for it.
  void EvaluateAgain();
  // A report asked for while the evaluation is not that of the numbers shown: the evaluation
  // runs, and `command` follows once it has ended. False when the report may go now.
  bool WaitForEvaluation(void (CNADRA17ViewDlg::*command)());
  void SetControlText(int id, const QString& text);
  // Whether test `index` has a result the view may read (its evaluated state has arrived).
  bool ResultReady(int index) const;
  // Whether test `index` was evaluated without a result (its evaluated state has arrived).
  bool EvaluatedWithoutResult(int index) const;
  // The panel of a test evaluated without a result: its kind's lines with "-" for every
  // figure, and why.
  void ShowLinesWithoutResult(int index);
  // Puts `reason` (when not empty) in front of the panel's note.
  void AddPanelNoteReason(const QString& reason);
  // The verdict word of test `index` under the view's standard.
  QString VerdictText(int index) const;
  void OnTestEvaluated(int index);
  // Keeps the project's copy of the measured static pressure at rated load, for what reads the
  // database, at what the set's figures show now: 0 without one (no static-pressure result, or
  // a number it needs missing). Saved when it changed.
  void StoreMeasuredStaticPressure();
  // The evaluation of the last static-pressure test whose result has arrived; null for none.
  const CNadrEval* LastStaticPressureResult() const;
  // Stops the threads, saves the lines and sends the changed columns; once.
  void SaveOnLeaving();
  // Asks the project page for the project's archive at `path`; true when it was written.
  bool ExportProjectArchive(const QString& path);
  int RowOfTest(int index) const;
  // Whether no thread may be writing test `index`'s rows and flags: no thread runs, or the
  // test's evaluated state has arrived.
  bool RowsSettled(int index) const;

  // The test menu's commands (CNADRA17ViewDlgTestMenu.cpp).
  void ConnectTestListMenu();
  void OnExportTestCommand(int index);
  void OnDeleteTestCommand(int row, int index);
  // Evaluates again the tests whose results a deleted test took part in (the
  // unintended-movement tests after an emergency-brake test): their rows lose the old
  // result, the report waits for the new one.
  void ReevaluateRemovedDependants();
  void OnCopyTestCommand(int index);
  // Whether `path` is a file (no link) inside the measurement's folder.
  bool IsMeasurementFile(const QString& path) const;

  TESTMENUCHOOSER m_chooseTestCommand;
  std::uint8_t m_standard = 0;
  MEASUREMENTREF m_measurement;
  bool m_bSyncCorrectionsApplied = false;
  int m_safetyGearType = -1;
  bool m_bChartEnlarged = false;
  bool m_bLeft = false;  // the close handshake or the destructor has saved
  NADRPROJECTFACTS m_facts;
  CSensorReportList m_reportSensors;
  // Per test: its evaluated state with a result has arrived since the last start.
  std::vector<bool> m_resultReady;
  // Per test: its evaluated state (with or without result) has arrived since the last start.
  std::vector<bool> m_evaluatedArrived;
  // Per result-panel control (1264..1266, 1214..1248): visible when the chart was enlarged.
  std::array<bool, 38> m_panelVisibleBeforeEnlarging{};
  // The project's one copy, and its record as the tests were last evaluated with it.
  std::shared_ptr<CProjectCopy> m_project;
  QMetaObject::Connection m_projectChanged, m_projectSaved;
  PROJECTRECORD m_evaluatedWith;
  bool m_bEvaluateAgain = false;                          // once the running thread has ended
  int m_nShownTest = -1;  // the test last activated: its panel comes back with its new result
  void (CNADRA17ViewDlg::*m_reportWaiting)() = nullptr;  // print or e-mail after the evaluation
  QString m_strSetupProblem;  // what went wrong while the list was built
  QString m_strReportFolder;  // the running report job's private folder
  ReportPreview m_reportPreview;

  std::map<int, QWidget*> m_controls;
  CListCtrl_Category_Groups* m_pList = nullptr;
  CChartCtrl* m_pChart = nullptr;
  CChartCtrl* m_pReportChart = nullptr;
  QProgressBar* m_pAnimation = nullptr;
  QLabel* m_pStatusIcon = nullptr;
  QLabel* m_pStatusText = nullptr;
  QVBoxLayout* m_pLiftPanel = nullptr;
  QVBoxLayout* m_pTopSide = nullptr;
  QWidget* m_pResultPanel = nullptr;

  // Declared last: destroyed first, so the threads end before anything they use.
  CNadrTestRunner m_runner{this};
  CMessageMap m_messageMap{this, {
      {WM_NADR_EVAL_STATE, &CNADRA17ViewDlg::OnEvalState},
      {WM_TAB_CLOSE, &CNADRA17ViewDlg::OnTabClose},
      {WM_CHART_DBLCLK, &CNADRA17ViewDlg::OnChartDblClk},
  }};
};
