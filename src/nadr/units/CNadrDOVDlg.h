#pragma once
// The inspection-system page: one section per unit of the inspection system (test-control
// unit, sensor unit, load device) with its link lamp, connect button, progress bar,
// identification, calibration date, firmware version and firmware-update button; a shared
// status line; the three buttons of the read-all sequence; and the list of the projects
// found on the test-control unit, one row per project record (m_arrRows; a row's item data
// is its record's index).
//
// The page mirrors what its units and their jobs (CNadrUnits) report by posted messages; it
// runs the connect and update commands on the user-interface thread. Its layout shrinks to
// a narrow tab: the units' sections stand one under another, values and captions as wide as
// their texts; the list and the status line take what room is left. Enter and Escape do
// nothing here. It lives as long as the main window.
#include <QWidget>

#include <QPointer>

#include <array>
#include <functional>
#include <map>
#include <vector>

#include "core/IDevicePageConnections.h"
#include "nadr/units/CNadrUnits.h"
#include "nadr/units/NADRMEASLISTITEM.h"
#include "platform/MessageMap.h"

class CColorStatic;
class CCustomTreeChildCtrl;
class CLedButton;
class QDrag;
struct NADRDELETIONLISTS;
class CListCtrl_Category_Groups;
class QLabel;
class QProgressBar;
class QPushButton;

class CNadrDOVDlg : public QWidget, public IDevicePageConnections {
  Q_OBJECT
public:
  // Control ids of the page (the designed dialog's).
  enum : int {
    IDC_READ_ALL_USB = 1326,
    IDC_READ_INDIVIDUALLY = 1327,
    IDC_READ_ALL_BLUETOOTH = 1328,
    IDC_TOP_PICTURE = 1209,
    IDC_DOV_GROUP = 1006,
    IDC_DOV_LED = 1155,
    IDC_DOV_PICTURE = 1173,
    IDC_DOV_CONNECT = 1167,
    IDC_DOV_PROGRESS = 1016,
    IDC_DOV_UPDATE = 1156,
    IDC_DOV_ID = 1157,
    IDC_DOV_VERSION = 1160,
    IDC_DOV_MEMORY = 1158,
    IDC_DOV_BATTERY = 1159,
    IDC_DOV_CALIBRATION = 1164,
    IDC_KL2_LED = 1165,
    IDC_KL2_PICTURE = 1166,
    IDC_KL2_CONNECT = 1168,
    IDC_KL2_PROGRESS = 1015,
    IDC_KL2_VERSION = 1172,
    IDC_KL2_ID = 1171,
    IDC_KL2_CALIBRATION = 1170,
    IDC_KL2_UPDATE = 1169,
    IDC_TAV_LED = 1002,
    IDC_TAV_PICTURE = 1174,
    IDC_TAV_CONNECT = 1175,
    IDC_TAV_PROGRESS = 1014,
    IDC_TAV_VERSION = 1179,
    IDC_TAV_ID = 1178,
    IDC_TAV_CALIBRATION = 1177,
    IDC_TAV_UPDATE = 1176,
    IDC_LIST = 1021,
    IDC_STATUS = 1004,
    IDC_BOTTOM_PROGRESS = 1180,
  };
  // The background of a value that calls for attention (expired calibration, old firmware).
  static constexpr QRgb kAlertBackground = 0x7F0000;

  explicit CNadrDOVDlg(QWidget* parent = nullptr);
  // Stops and joins every job before the units go.
  ~CNadrDOVDlg() override;

  // The control of an id, or nullptr.
  QWidget* Control(int id) const;
  CLedButton* Led(NADRUNIT unit) const;
  CColorStatic* ColorField(int id) const;
  QProgressBar* Progress(int id) const;
  QPushButton* Button(int id) const;
  CListCtrl_Category_Groups* List() const { return m_pList; }
  QString StatusText() const;
  CNadrUnits& Units() { return m_units; }
  // 0: no read-all sequence runs; the connect commands set it to 0.
  int ReadAllMode() const { return m_nReadAllMode; }
  // The project records, also those without a row.
  const std::vector<NADRMEASLISTITEM>& Rows() const { return m_arrRows; }
  // Whether the unit's sync step is done (or not needed) since the last listing.
  bool IsSyncDone(NADRUNIT unit) const { return m_steps.bSyncDone[unit]; }
  // Whether the unit's download is done (or not needed) since the last matching.
  bool IsDownloadDone(NADRUNIT unit) const { return m_steps.bDownloadDone[unit]; }

  // ---- commands (the buttons call them)
  void OnConnectTAV();
  void OnConnectKL2();
  void OnConnectDOV();
  void OnUpdateTAV();
  void OnUpdateKL2();
  void OnUpdateDOV();
  // The read-all sequence over the three units: mode 1 (all on USB), 2 (one unit on USB at
  // a time, the user asked to plug each in turn), 3 (all over their Bluetooth ports).
  void OnReadAllUsb();
  void OnReadIndividually();
  void OnReadAllBluetooth();
  // One step of the sequence (1 list the projects, 4 decide and connect the units needed,
  // 29/30 start a sync step, 31 after a sync step, 32 after a download); other codes do
  // nothing. Steps run only while a sequence runs.
  int ReadAllStep(int step);
  // Whether a read-all sequence runs (from its command until it ends, is cancelled or fails).
  bool IsReadAllRunning() const { return m_bReadAllRunning; }
  // Whether some listed record needs the sensor unit / the load device.
  void GetRequiredUnits(bool& needsSensorUnit, bool& needsLoadDevice);

  // ---- storing test sets in projects and deleting them on the units (CNadrDOVDlgStore.cpp)
  // Runs a row drag to its end; by default QDrag::exec. Tests play the drop.
  using DragRunner = std::function<void(QDrag& drag)>;
  void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
  // Where the stored set's project data goes (WM_DOV_PROJECT_DATA); without one, the
  // top-level window.
  void SetMainWindow(QObject* window) { m_pMainWindow = window; }
  // Stores the dragged row, then the checked rows in list order, in the project that holds
  // the drop tree's selected node; only rows whose test set is complete are stored. Then the
  // stored sets are deleted on the units when the profile's AutoDelete (off unless set) says
  // so and the stored set reads back whole.
  void StoreMeasurementInProject();
  // The Delete key of the list: after the question, the selected and the checked rows leave
  // the list and their folders are deleted on the units; the sets on the PC stay.
  LRESULT OnDeleteSelectedMeas(WPARAM, LPARAM);
  // Deletes the project folder d on one unit; false when the unit could not be reached (the
  // user cancelled), was busy or did not answer.
  bool DeleteDOVFiles(const QString& d);
  bool DeleteTAVFiles(const QString& d);
  bool DeleteKL2Files(const QString& d);

  // Sets the captions of the controls from the UI string table.
  void SetLabels();

  // ---- IDevicePageConnections: load device, sensor unit, test-control unit
  int ConnectionCount() const override { return NADRUNIT_COUNT; }
  bool IsBusy(int i) const override;
  void CloseConnection(int i) override;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  // The controls of one unit's section.
  struct UNITSECTION {
    int led, connect, update, progress, id, version, calibration;
    std::vector<int> cleared;  // value fields emptied when the unit is not connected
  };
  static const UNITSECTION& Section(NADRUNIT unit);

  void CreateControls();
  // Puts the controls into the page's layouts.
  void LayOut();
  void OnInitDialog();

  // The display of a unit, for its messages.
  void ShowEnabled(NADRUNIT unit, LPARAM enable);
  void ShowLinkState(NADRUNIT unit, LPARAM connected);
  void ShowDeviceInfo(NADRUNIT unit, LPARAM read);
  void ShowVersion(NADRUNIT unit, WPARAM word);
  void ShowFirmwareResult(NADRUNIT unit, bool ok);
  void SetProgress(NADRUNIT unit, LPARAM percent);
  void SetStatus(const QString& text);
  // Normal or alert colours of a colour field.
  void SetAlert(int id, bool alert);
  // The progress bar back to its own colour and range, without the waiting marquee.
  void ResetBar(int id);
  void RunUpdate(NADRUNIT unit);
  // The connect command's start of the unit's connect job; a unit that no search found
  // answering is named in a box with the places searched.
  void ConnectUnit(NADRUNIT unit);
  // The box (and status line) that the unit did not answer on `places`.
  void ShowUnitNoAnswer(NADRUNIT unit, const QString& places);

  LRESULT OnTAVLinkState(WPARAM, LPARAM lParam) { return ShowLinkState(NADRUNIT_TAV, lParam), 0; }
  LRESULT OnVR3LinkState(WPARAM, LPARAM lParam) { return ShowLinkState(NADRUNIT_KL2, lParam), 0; }
  LRESULT OnDOVLinkState(WPARAM, LPARAM lParam) { return ShowLinkState(NADRUNIT_DOV, lParam), 0; }
  LRESULT OnTAVEnable(WPARAM, LPARAM lParam) { return ShowEnabled(NADRUNIT_TAV, lParam), 0; }
  LRESULT OnKL2Enable(WPARAM, LPARAM lParam) { return ShowEnabled(NADRUNIT_KL2, lParam), 0; }
  LRESULT OnDOVEnable(WPARAM, LPARAM lParam) { return ShowEnabled(NADRUNIT_DOV, lParam), 0; }
  LRESULT OnTAVDeviceInfo(WPARAM, LPARAM lParam) { return ShowDeviceInfo(NADRUNIT_TAV, lParam), 0; }
  LRESULT OnKL2DeviceInfo(WPARAM, LPARAM lParam) { return ShowDeviceInfo(NADRUNIT_KL2, lParam), 0; }
  LRESULT OnDOVDeviceInfo(WPARAM, LPARAM lParam) { return ShowDeviceInfo(NADRUNIT_DOV, lParam), 0; }
  LRESULT OnTAVVersion(WPARAM wParam, LPARAM) { return ShowVersion(NADRUNIT_TAV, wParam), 0; }
  LRESULT OnKL2Version(WPARAM wParam, LPARAM) { return ShowVersion(NADRUNIT_KL2, wParam), 0; }
  LRESULT OnDOVVersion(WPARAM wParam, LPARAM) { return ShowVersion(NADRUNIT_DOV, wParam), 0; }
  LRESULT OnTAVProgress(WPARAM, LPARAM lParam) { return SetProgress(NADRUNIT_TAV, lParam), 0; }
  LRESULT OnVR3Progress(WPARAM, LPARAM lParam) { return SetProgress(NADRUNIT_KL2, lParam), 0; }
  LRESULT OnDOVProgress(WPARAM, LPARAM lParam) { return SetProgress(NADRUNIT_DOV, lParam), 0; }
  LRESULT OnTAVFirmwareResult(WPARAM wParam, LPARAM lParam) {
    return ShowFirmwareResult(NADRUNIT_TAV, wParam != 0 && lParam != 0), 0;
  }
  LRESULT OnKL2FirmwareResult(WPARAM, LPARAM lParam) { return ShowFirmwareResult(NADRUNIT_KL2, lParam != 0), 0; }
  LRESULT OnDOVFirmwareResult(WPARAM wParam, LPARAM lParam) {
    return ShowFirmwareResult(NADRUNIT_DOV, wParam != 0 && lParam != 0), 0;
  }
  LRESULT OnStatusText(PROGRAMMESSAGE& msg);
  LRESULT OnDOVProjectData(PROGRAMMESSAGE& msg);
  LRESULT OnDOVConnectNext(WPARAM, LPARAM);
  // The unit's bar as a red running marquee: the page waits for the unit to be connected.
  void ShowWaitingMarquee(int id);
  // Starts the unit's sync step on the current rows (CNadrUnits::StartSyncKL2/TAV).
  void StartSync(NADRUNIT unit);
  // What follows when both units' sync steps are done: the matching, then the downloads.
  void OnSyncDone();
  // Column 3 of the row: the weighing files' percentage.
  LRESULT OnDOVRowUpdate1(WPARAM wParam, LPARAM lParam);
  // A sync step's word on a row: its share added to the row's sync percent (column 4, shown
  // up to 100), or a text (payload) for the message column.
  LRESULT OnDOVRowUpdate2(PROGRAMMESSAGE& msg);
  // A sync step ended (lParam 1 sensor unit, 0 load device; wParam 1 when it could not run).
  LRESULT OnDOVTestsDone(WPARAM wParam, LPARAM lParam);
  // A test file written or not (payload NADRTESTOUTCOME): the test's state, the row's bytes
  // and column 5, and a message in column 7.
  LRESULT OnDOVRowUpdate3(PROGRAMMESSAGE& msg);
  // A download ended (lParam 1 sensor unit, 0 load device; wParam 1 when it could not run);
  // once both have, the page is the user's again.
  LRESULT OnDOVDownloadDone(WPARAM wParam, LPARAM lParam);
  // Starts the unit's download on the matched rows, with a waiting marquee while it is not linked.
  void StartDownload(NADRUNIT unit);
  // The wait cursor on or off (once each, however often asked).
  void SetWaitCursor(bool wait);
  // ---- read-all sequence (CNadrDOVDlgReadAll.cpp)
  void StartReadAll(int mode);
  LRESULT OnDOVSeqStep29(WPARAM wParam, LPARAM);
  LRESULT OnDOVSeqStep30(WPARAM wParam, LPARAM);
  // The end of a connect job of the sensor unit or the load device: the next read-all step,
  // or the unit named when it did not identify itself.
  void OnUnitConnected(NADRUNIT unit, bool failed);
  void ReadAllListProjects();
  void ReadAllConnectUnits();
  void ReadAllAfterSync();
  void ReadAllAfterDownload();
  // The connection mode of the open and connect steps for the present read-all mode.
  int ReadAllConnectionMode() const;
  // Uses the unit when it answers, else opens it; while that fails asks the user to plug it
  // in (Retry tries again after 500 ms). False when the user cancelled (the sequence ended).
  bool AskForUnit(NADRUNIT unit);
  // ---- storing and deleting (CNadrDOVDlgStore.cpp)
  // The list's drag of `row`: the drop tree and the store once the drag has ended.
  void OnBeginDragList(int row);
  // Stores one row's set in project DataID; false when the store is to end (said to the user).
  bool StoreRow(int row, int DataID, bool autoDelete, bool dragged, NADRDELETIONLISTS& lists);
  // The deletions of the lists, sensor unit first, then test-control unit, then load device;
  // names a busy unit skipped.
  void RunDeletions(const NADRDELETIONLISTS& lists);
  enum class UNITDELETE { Sent, Cancelled, Busy, NoAnswer };
  UNITDELETE DeleteUnitFolder(NADRUNIT unit, const QString& d);
  // Whether the unit answers now (the sensor unit's answer is posted as its link state).
  bool UnitAnswers(NADRUNIT unit);
  // The record of a list row; nullptr for a row or item data out of range.
  const NADRMEASLISTITEM* RecordOfRow(int row) const;
  // The text that names a row in messages: its project name and folder.
  QString RowName(int row) const;
  // Closes the sensor unit as its connect command does, then its link once more.
  void CloseKL2ForGood();
  // Ends the sequence at a Cancel: the connect buttons shown, the read-all buttons enabled.
  void CancelReadAll();
  // Ends the sequence after a failure of `unit`'s job: the page back to idle, the unit named.
  void FailReadAll(NADRUNIT unit);
  // Maps every row's tests onto the two recordings (NadrMatchRow) and shows the outcome.
  void MatchSyncTables();
  // The list row whose item data is `index`; -1 when none.
  int ListRowOf(std::intptr_t index) const;
  // Appends `text` to the message column of the row, a blank between texts.
  void AppendRowMessage(std::intptr_t index, const QString& text);
  LRESULT OnKL2TransferEnd(WPARAM, LPARAM);
  LRESULT OnKL2FirmwareWriting(WPARAM, LPARAM);
  LRESULT OnDOVTimeLeft(WPARAM, LPARAM);

  std::map<int, QWidget*> m_controls;
  CListCtrl_Category_Groups* m_pList = nullptr;
  int m_nReadAllMode = 0;
  // The sequence runs; what step 4 found the listed records to need.
  bool m_bReadAllRunning = false;
  bool m_bReadAllNeedsKL2 = false;
  bool m_bReadAllNeedsTAV = false;
  std::vector<NADRMEASLISTITEM> m_arrRows;
  // The steps after the listing, per unit (load device and sensor unit).
  struct NADRSTEPS {
    std::array<bool, NADRUNIT_COUNT> bSyncDone{};
    std::array<bool, NADRUNIT_COUNT> bDownloadDone{};
  } m_steps;
  // The wait cursor is shown while the downloads run.
  bool m_bWaitCursor = false;
  // What the matching step summed for the downloads, over all rows.
  std::uint64_t m_qwSensorBytesExpected = 0;
  std::uint64_t m_qwLoadBytesExpected = 0;

  // The row drag: the row being dragged or stored (-1 none), the tree it was dropped on.
  int m_nDragRow = -1;
  QPointer<CCustomTreeChildCtrl> m_pDropTree;
  DragRunner m_dragRunner;
  QObject* m_pMainWindow = nullptr;

  CNadrUnits m_units{this};
  // Last, so that no message reaches a handler before the members above exist.
  CMessageMap m_messageMap;
};
