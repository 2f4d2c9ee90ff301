#pragma once
// The inspection test view of a hydraulic lift: everything the inspection test view shows,
// plus the hydraulic panel (user ID, direct or indirect hydraulic, suspension, rated load,
// car weight, documented static pressure and total effective piston area with the cylinder
// catalogue), the three live labels and the record button of the live pressure recording,
// and a test list made of the pressure recordings stored in the ten hydraulic test folders.
//
// The panel's edits change the view's project record at once, each number read by the
// project page's rule: a text that reads (an emptied field is 0, not entered) is taken as
// typed; one that is no number, or a negative value, is not, and when the user is done with
// the field (Enter, the focus leaves it, the tab closes) it is refused by the field's name and
// the field and the record go back to the value from before. A field whose text is still the
// one it was given stands for the stored value behind its rounded text. One second (program
// clock) after the last change the columns changed since the last save are sent to the main
// window with WM_SAVE_PROJECT_DATA; what changed after that goes when the view ends (its tab
// closed, or the program). The record is the project's one copy, which the project page and
// the other views share: a value saved elsewhere since replaces the view's in the copy and in
// its field, and is never written over by the view. A value typed and typed back to the text
// the field showed is no change. The user ID goes into DOV/PROJDATA.TML and the project
// tree's text of the measurement (WM_TREE_SET_ITEM_TEXT).
//
// Tests: the scan lists the recordings and only this view's loader loads them (the base lists
// none). A stored recording (WM_PRESSURE_FILE) becomes a new test that is loaded on the UI
// thread and evaluated; while a thread works on the tests it waits in a queue, so the test
// array never grows under a thread and one evaluation runs at a time.
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "nadr/view/CNADRA17ViewDlg.h"
#include "nadr/eval/NadrHydraulicPanel.h"
#include "nadr/view/NadrLiveRecording.h"
#include "projects/ProjectFieldValues.h"
#include "projects/ShownNumberFields.h"

class CHydDetailsDlg;
class COmbr4;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

class CNADRHydViewDlg : public CNADRA17ViewDlg {
public:
  // Control ids of the hydraulic panel and the live recording (apart from the base's ids).
  enum : int {
    IDC_SUSP_LABEL = 1035,
    IDC_SUSP_IN = 1063,
    IDC_SUSP_OUT = 1065,
    IDC_CAR_WEIGHT_LABEL = 1208,
    IDC_CAR_WEIGHT = 1209,
    IDC_CAR_WEIGHT_UNIT = 1212,
    IDC_RATED_LOAD_LABEL = 1264,
    IDC_USER_ID = 1265,
    IDC_RATED_LOAD = 1266,
    IDC_STATIC_PRESSURE_LABEL = 1268,
    IDC_STATIC_PRESSURE = 1269,
    IDC_PRESSURE_UNIT = 1270,
    IDC_AREA_LABEL = 1271,
    IDC_PISTON_AREA = 1272,
    IDC_AREA_UNIT = 1273,
    IDC_HYD_DETAILS = 1329,
    IDC_INSTALLATION_GROUP = 1330,
    IDC_INDIRECT = 1331,
    IDC_DIRECT = 1332,
    IDC_LIVE_PRESSURE = 1336,
    IDC_GIVEN_LABEL = 1337,
    IDC_FACTOR_LABEL = 1338,
    IDC_MEASURED_LABEL = 1339,
    IDC_GIVEN_FACTOR = 1340,
    IDC_MEASURED_FACTOR = 1341,
    IDC_RECORD = 1342,
    // Shown while the pressure sensor keeps sending after a stop.
    IDC_SENSOR_NOTE = 1343,
    IDC_LOAD_UNIT = 1655,
  };
  // The save timer.
  static constexpr int kSaveTimer = 1;
  static constexpr int kSaveDelayMs = 1000;

  CNADRHydViewDlg(const MEASUREMENTREF& request, QWidget* parent = nullptr);
  ~CNADRHydViewDlg() override;

  // Fills the panel, lists the stored recordings and starts loading them.
  void OnInitDialog();
  // The project-tree item of the measurement; 0 (no tree text) until the main window sets it.
  void SetTreeItem(WPARAM item) noexcept { m_treeItem = item; }
  WPARAM TreeItem() const noexcept { return m_treeItem; }

  // A control of the hydraulic panel or the live recording; null for another id.
  QWidget* HydControl(int id) const;
  const NADRHYDPANELUNITS& Units() const noexcept { return m_units; }
  bool SaveTimerPending() const { return m_saveTimer.isActive(); }
  // The save timer's turn: saves once its second of program time after the last change is up,
  // else waits for the rest; false when nothing was due.
  bool SaveIfDue();
  // The clock the save's second is counted in, in milliseconds; the program clock unless a
  // test sets its own.
  using SaveClock = std::function<std::int64_t()>;
  void SetSaveClock(SaveClock clock) { m_saveClock = std::move(clock); }

  void SetHydraulicLabels();
  void LoadHydraulicPanel();
  // Runs the cylinder catalogue and stores its values on Apply.
  void OnHydDetails();
  // Replaces the modal run of the catalogue (tests drive the dialog instead); answers the
  // dialog's result.
  using DetailsRunner = std::function<int(CHydDetailsDlg&)>;
  void SetDetailsRunner(DetailsRunner runner) { m_detailsRunner = std::move(runner); }

  // ---- tests
  void ScanHydraulicTests();
  // Starts the loader over the scanned tests (pressure recordings into row 19).
  void LoadTestThread();
  // Recordings waiting until no thread works on the tests.
  std::size_t PendingRecordings() const noexcept { return m_pending.size(); }

  // ---- live recording (CNADRHydViewDlgLive.cpp)
  // The record button: chooses a test kind and starts, or stops the running recording.
  void OnRecord();
  // Ends the view's side of a running recording: the button, the list and the chart's range.
  // The button stays disabled until the recording is stored and the sensor is ready again.
  void EndLiveRecording();
  // The view's side of a recording's end: the chart whole, the test list and Record back.
  void ShowLiveRecordingEnded();
  // The test-kind menu at the record button; a choice starts the recording.
  void ChooseTestKind();
  // Prepares the test chart for the live points of a recording of test kind `kind`.
  void SetupRecordChart(std::uint8_t kind);
  bool Recording() const noexcept { return m_bChartLive; }
  // A stopped recording is still being stored.
  bool StoringRecording() const noexcept { return m_bStoring; }
  std::uint8_t RecordingKind() const noexcept { return m_live ? m_live->testKind.load() : 0; }
  // Replaces the menu's modal run (tests): answers the chosen command id (1..10, 0 none).
  using KindMenuRunner = std::function<int(QMenu&, const QPoint&)>;
  void SetKindMenuRunner(KindMenuRunner runner) { m_kindMenuRunner = std::move(runner); }
  // Replaces the optical input box of the threads started later (tests); by default the
  // box on the profile's port.
  using OpticalBoxMaker = std::function<std::unique_ptr<COmbr4>()>;
  static void SetOpticalBoxMaker(OpticalBoxMaker maker);
  // How long the close waits for the two threads, in milliseconds of real time.
  static constexpr int kLiveJoinMs = 1500;

private:
  struct PENDINGRECORDING {
    std::uint8_t code;
    QString path;
  };

  void BuildHydraulicControls();
  QLineEdit* Edit(int id) const;
  void SetEditText(int id, const QString& text);
  void OnValueEdit(int id);
  // A number field of the panel read by the rule of the project's numbers, in stored units.
  PROJECTFIELDNUMBER ReadNumberField(int id) const;
  // The record's value behind number field `id`.
  double StoredNumberField(int id) const;
  // The stored value of a number field, as the field shows it.
  QString NumberFieldText(int id) const;
  // Shows the record's value in number field `id` and keeps it behind the text.
  void ShowNumberField(int id);
  // Stores a number field's value into the record; true when it changed.
  bool StoreNumberField(int id, double value);
  // The user is done with a number field (Enter, or the focus left it, or the tab closes): a
  // text that reads is kept and shown as stored; a refused one is named in a message, and the
  // field and the record go back to the value it held before.
  void OnNumberFieldDone(int id, bool takeFocus);
  void OnElevatorType(int type);
  void OnUserIdChanged();
  void RestartSaveTimer();
  std::int64_t SaveClockMs() const;
  void OnTimer(int id);
  void ShowProjectNumbers(const QStringList& columns) override;
  void EnableSuspension(bool enable);
  void AddTestRow(int index);
  // Appends the waiting recordings as tests and evaluates them, unless a thread works.
  void AppendPendingRecordings();
  // Stops the live recording's threads (their run flag), waiting a bounded time.
  void StopRecording();

  LRESULT OnHydEvalState(WPARAM wParam, LPARAM lParam);
  LRESULT OnPressureFile(PROGRAMMESSAGE& msg);
  LRESULT OnHydTabClose(WPARAM wParam, LPARAM lParam);
  LRESULT OnPressureValue(WPARAM wParam, LPARAM lParam);
  LRESULT OnOpticalInputs(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceState(WPARAM wParam, LPARAM lParam);
  void StartLiveThreads();
  // Enables the record button while a recording runs, or when none is being stored and the
  // sensor is ready.
  void UpdateRecordButton();
  // The stopped recording's WM_PRESSURE_FILE has come (stored or not).
  void OnRecordingStored();
  // Seconds of the recording at a byte count of the pressure thread.
  static double LiveSeconds(LPARAM bytes);

  NADRHYDPANELUNITS m_units;
  WPARAM m_treeItem = 0;
  bool m_bInitialised = false;
  bool m_bFilling = false;   // the panel is being filled: edits change nothing
  bool m_bClosing = false;   // the close handshake has begun
  bool m_bRefusing = false;  // a refusal is being shown
  // The value of each number field when the user was last done with it, with its text.
  CShownNumberFields m_shownNumbers;
  int m_nNotListed = 0;      // recordings beyond the test slots
  // The live recording: the flags shared with its two threads, the threads, and the
  // private folder of its temporary file.
  std::shared_ptr<NADRLIVESHARED> m_live;
  std::thread m_pressureThread;
  std::thread m_opticalThread;
  QString m_liveFolder;
  bool m_bChartLive = false;
  bool m_bStoring = false;  // stopped, its WM_PRESSURE_FILE not yet come
  KindMenuRunner m_kindMenuRunner;
  std::map<int, QWidget*> m_hydControls;
  QTimer m_saveTimer;
  std::optional<std::int64_t> m_saveDue;  // the save's time on the save clock
  SaveClock m_saveClock;
  std::deque<PENDINGRECORDING> m_pending;
  DetailsRunner m_detailsRunner;

  CMessageMap m_hydMessageMap{this, {
      {WM_NADR_EVAL_STATE, &CNADRHydViewDlg::OnHydEvalState},
      {WM_PRESSURE_FILE, &CNADRHydViewDlg::OnPressureFile},
      {WM_TAB_CLOSE, &CNADRHydViewDlg::OnHydTabClose},
      {WM_PRESSURE_VALUE, &CNADRHydViewDlg::OnPressureValue},
      {WM_PRESSURE_CHART, &CNADRHydViewDlg::OnOpticalInputs},
      {WM_DEVICE_STATE, &CNADRHydViewDlg::OnDeviceState},
  }};
};
