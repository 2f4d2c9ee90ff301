#pragma once
// The page of the ride-quality acceleration device: the link lamp, connect and update
// buttons, the sample-rate group, the device information with its four axis lamps, the list
// of the device's measurements, the status line and the progress bar. Connecting starts
// ConnectDownloadThread, which reads the parameter block and the firmware version, lists
// the measurements of the device's folder "TML" from their converted headers and then
// downloads each one in full into the acceleration temporary folder, deleting on the way
// the files the user marked for deletion.
//
// The page owns the device object; the device and the worker report as posted messages
// to the page, whose handlers run on the user-interface thread. While the worker runs the
// page issues no device commands of its own (m_bBusy, m_bJobRunning), and the main
// window's close check refuses (IDevicePageConnections).
#include <QStringList>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "devices/VR3/CVR3Device.h"
#include "pages/CDevicePage.h"
#include "pages/VR3MEASLISTITEM.h"
#include "platform/MessageMap.h"

class CBatchProcessingDlg;
class CTMLFileVR3;
class QComboBox;

class CVR3Dlg : public CDevicePage {
  Q_OBJECT
public:
  // Control ids of the page (they are also the controls' object names).
  enum : int {
    IDC_CONNECT = 1003,
    IDC_STATUS = 1004,
    IDC_PROGRESS = 1005,
    IDC_INFO_GROUP = 1006,
    IDC_ID_LABEL = 1007,
    IDC_ID = 1008,
    IDC_CALIB_LABEL = 1009,
    IDC_CALIB = 1010,
    IDC_MEMORY_LABEL = 1011,
    IDC_MEMORY = 1012,
    IDC_BATTERY_LABEL = 1013,
    IDC_BATTERY = 1014,
    IDC_AXIS_X = 1018,
    IDC_AXIS_Y = 1019,
    IDC_AXIS_Z = 1020,
    IDC_LIST = 1021,
    IDC_UPDATE = 1022,
    IDC_AXIS_Z2 = 1023,
    IDC_AXIS_X_VALUE = 1024,
    IDC_AXIS_Y_VALUE = 1025,
    IDC_AXIS_Z_VALUE = 1026,
    IDC_AXIS_Z2_VALUE = 1027,
    IDC_VERSION = 1028,
    IDC_VERSION_LABEL = 1029,
    IDC_MOVE_TO_PROJECT = 1034,
    IDC_LINK = 1037,
    IDC_ICON = 1154,
    IDC_RATE_GROUP = 1347,
    IDC_RATE_LABEL = 1348,
    IDC_RATE = 1349,
    IDC_RATE2_LABEL = 1350,
    IDC_RATE2 = 1351,
    IDC_SAVE_RATES = 1352,
  };
  // Columns of the measurement list.
  static constexpr int kVR3ColumnStatus = 0;
  static constexpr int kVR3ColumnDate = 1;
  static constexpr int kVR3ColumnTime = 2;
  static constexpr int kVR3ColumnId = 3;
  static constexpr int kVR3ColumnKind = 4;
  static constexpr int kVR3ColumnSensor = 5;

  // Firmware below this version (after rounding to two decimals) is shown highlighted.
  static constexpr double kCurrentFirmware = 2.42;
  // The calibration is overdue after more than this many whole days at least.
  static constexpr int kMinCalibrationLimitDays = 730;
  // The device's measurement folder.
  static constexpr const char* kMeasFolder = "TML";
  // wParam of WM_VR3_TRANSFER_END when the device that answered is no acceleration device;
  // the payload is then the text of its port.
  static constexpr WPARAM kVR3ForeignDevice = 1;

  explicit CVR3Dlg(QWidget* parent = nullptr);
  // Stops the worker (also within the file it is downloading) and joins it; closes the link.
  ~CVR3Dlg() override;

  // IDevicePageConnections: the acceleration device, busy also while the delete worker runs.
  bool IsBusy(int i) const override { return i == 0 && DeviceInUse(); }
  void CloseConnection(int i) override;

  CVR3Device& Device() noexcept { return m_device; }
  const CVR3MeasItems& Items() const noexcept { return m_items; }
  // Whether the worker that deletes measurements on the device runs.
  bool IsDeleteThreadRunning() const noexcept { return m_bDeleting; }
  // Whether the firmware worker runs.
  bool IsFirmwareThreadRunning() const noexcept { return m_bFlashing; }
  // Whether the page has asked its worker to stop (it is being closed).
  bool IsStopRequested() const noexcept { return m_bStopThread; }

  // Marks entry `index` for deletion on the device; while it is being downloaded, the
  // download is abandoned. The worker deletes it at its turn, or at the end.
  bool MarkForDeletion(size_t index);

  // The local copy of the device file `name`.
  static QString TempPath(const QString& name);

  // The connect button: connects and starts the download, or disconnects.
  void OnConnect();
  // The save button of the rate group: writes the chosen sample rates into the device.
  void OnSaveRates();
  // The move button: the checked rows into the ride-acceleration folder of the project of
  // the last WM_PROJECT_SELECTED (a lift); WM_ADD_ACCEL_FILE to the main window for each.
  void OnMoveToProject();
  // The update button: checks the link and the firmware version, asks, and starts
  // FirmwareUpdateThread when the firmware is old.
  void OnFirmwareUpdate();

  // What the escalator question answered for a recording dropped on an escalator set.
  struct ESCALATORANSWER {
    int positioning = -1;  // 0 handrail, 1 steps/pallets
    int direction = -1;    // 0 up, 1 down
    int side = -1;         // 0 left, 1 right
  };
  // Asks what a recording measured; `info` names it, `positioning` is the preset (-1 none).
  // No answer is Cancel. By default the escalator dialog; tests set their own.
  using EscalatorQuestion = std::function<std::optional<ESCALATORANSWER>(const QString& info, int positioning)>;
  void SetEscalatorQuestion(EscalatorQuestion question) { m_escalatorQuestion = std::move(question); }

private:
  // ---- the page (CVR3Dlg.cpp)
  void CreateControls();
  void SetLabels();
  void EnableControls(bool enable);
  bool DeviceInUse() const override { return CDevicePage::DeviceInUse() || m_bDeleting; }
  // Closes the link, trying a second time when the first close fails; reports the closed
  // link to the owner window.
  void CloseDevice();

  LRESULT OnLinkState(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnableControls(WPARAM wParam, LPARAM lParam);
  LRESULT OnReadingConfig(WPARAM wParam, LPARAM lParam);
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnTimeLeft(WPARAM wParam, LPARAM lParam);
  LRESULT OnTransferEnd(PROGRAMMESSAGE& msg);
  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg);

  // ---- device information and sample rates (CVR3DlgRates.cpp)
  LRESULT OnDeviceInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnFirmwareVersion(WPARAM wParam, LPARAM lParam);
  // The value fields of the present axes: range and sample rate.
  void ShowAxisValues();
  // Selects the rate lists' entries from the rate words of the parameter block.
  void SelectRates();

  // ---- the download (CVR3DlgDownload.cpp)
  // The worker of one connect. Posts what it finds; never touches a widget.
  void ConnectDownloadThread();
  // Lists the measurement folder: each file's header converted into the temporary folder
  // and its entry appended to m_items. `total` gets the bytes of all files; names that are
  // not fetched go to `problems`. False when the folder could not be listed.
  bool ListMeasurements(uint64_t& total, QStringList& problems);
  // After a part of the transfer failed: closes the link when the device no longer answers
  // its status; true then.
  bool CloseLostLink();
  // The worker's last step: the page may use the device again; a lost link goes to the page
  // as link state 0 (lamp off, "Connect", the entries let go).
  void EndConnectThread(bool linkLost);
  // Downloads the entries of m_items in full, deleting those marked for deletion.
  void DownloadMeasurements(uint64_t total, QStringList& problems);
  // Deletes the marked entries the download left.
  void DeleteLeftMarks(QString& current);
  // A device file that did not come, as the status line names it: with the disk's reason when
  // the local file was refused.
  QString NotDownloadedText(const QString& name) const;
  // Makes `folder` the device's current folder unless `current` says it is already.
  bool EnterFolder(const QString& folder, QString& current);
  void JoinConnectThread();
  // After the link went down: the rows of recordings downloaded whole stay, the others go
  // and the status line names them as still on the device.
  void KeepDownloadedRows();
  // Empties the list and its entries before a new connect lists the device again.
  void ForgetListedRows();

  // ---- the list (CVR3DlgList.cpp)
  void CreateListColumns();
  LRESULT OnFileDownloaded(PROGRAMMESSAGE& msg);
  LRESULT OnRowProgress(WPARAM wParam, LPARAM lParam);
  // Loads the local copy of `name` without its samples; false when it cannot be read.
  static bool LoadListFile(const QString& name, CTMLFileVR3& file);
  // Fills the texts of `row` from the loaded `file` and puts its sensors into the registry.
  void FillRow(int row, const CTMLFileVR3& file, const QString& name);
  // The list row of entry `index`; -1 for none.
  int RowOfItem(size_t index) const;

  // ---- into projects and the batch page (CVR3DlgTransfer.cpp)
  // A row of the list is dragged: refused while a row it would take is not downloaded in
  // full; the drop moves the rows into a project or hands them to the batch page.
  void OnBeginDragList(int row);
  // Whether the measurement of `row`, and with `checked` every checked row's, is downloaded
  // in full.
  bool RowsDownloaded(int row, bool checked) const;
  // The dragged row, then every checked row, into the project of the tree's selection.
  bool DropOnProjectTree(CCustomTreeChildCtrl& tree, int draggedRow);
  // The dragged row, then every checked row, handed to the batch page; the files stay.
  void DropOnBatchPage(CBatchProcessingDlg& batch, int draggedRow);
  // Moves every checked row into the ride-acceleration folder of project `record`.
  bool MoveCheckedToProject(const PROJECTRECORD& record);
  // Where the measurement of one row goes: a kind folder of a project.
  struct MOVETARGET {
    QString folder;  // the kind folder (made when missing)
    int kind = 0;    // MEASKIND_RIDE, MEASKIND_ESC_HANDRAIL or MEASKIND_ESC_STEPS
  };
  // The target of `row` dropped on an escalator set: asks what the recording measured and
  // writes the answer into the temporary file. Nothing when the user cancels or it fails
  // (shown).
  std::optional<MOVETARGET> EscalatorTarget(int row, const QString& projectFolder, const QString& setName,
                                             int presetPositioning);
  // Moves the measurement of `row` into `target`, never replacing a file, then deletes it on
  // the device (AutoDelete) or marks the row as moved. The stored path; empty after a failure
  // (shown), when nothing changed, and for a row moved already (not shown).
  QString MoveRow(int row, const MOVETARGET& target, bool autoDelete);
  // The row whose file went to `path` says "Moved" and can be neither ticked nor dragged again:
  // its file is no longer in the temporary folder.
  void MarkRowMoved(int row, const QString& path);
  // Whether the measurement of `row` was moved into a project already.
  bool IsRowMoved(int row) const;
  // The measurement of `row` as the user knows it from the list: kind, date and time, id.
  QString RecordingName(int row) const;
  // After a row was moved or handed over: deleted on the device and its row removed, or,
  // while the connection worker runs, marked for it and unchecked; without autoDelete only
  // unchecked.
  void DeleteHandedOverRow(int row, bool autoDelete);
  // Deletes the file of entry `index` in the device's measurement folder; the link is left in
  // the top folder.
  bool DeleteOnDevice(size_t index);
  // The entry of list row `row`.
  std::optional<VR3MEASLISTITEM> EntryOfRow(int row, size_t* index = nullptr) const;
  void ShowTransferError(const QString& text);

  // ---- deleting on the device (CVR3DlgDelete.cpp)
  // The Delete key: asks, then deletes the selected and every checked row's measurement.
  LRESULT OnDeleteSelected(WPARAM wParam, LPARAM lParam);
  // The worker of one Delete: the entries in order, each deleted on the device.
  void DeleteOnDeviceThread(std::vector<size_t> entries);
  // A deletion of the worker came back: the row goes, or stays unchecked.
  void OnDeletedOnDevice(size_t index, bool deleted);
  void JoinDeleteThread();

  // ---- firmware update (CVR3DlgFirmware.cpp)
  void FirmwareUpdateThread();
  LRESULT OnFirmwareWriting(WPARAM wParam, LPARAM lParam);
  LRESULT OnFirmwareResult(WPARAM wParam, LPARAM lParam);
  void JoinFirmwareThread();

  CVR3Device m_device;
  CVR3MeasItems m_items;
  // Asks the worker to abandon the file it is downloading; read by DownloadFile.
  std::atomic<uint8_t> m_bAbortFile{0};
  std::jthread m_connectThread;
  std::jthread m_firmwareThread;
  // The firmware worker runs.
  std::atomic<bool> m_bFlashing{false};
  // The delete worker runs; a second Delete is ignored meanwhile.
  std::atomic<bool> m_bDeleting{false};
  std::jthread m_deleteThread;
  // Device commands of the page's own (deletions after a move) and of the delete worker take
  // turns; the connection and firmware workers keep the others away with m_bBusy.
  std::mutex m_deviceTurn;
  EscalatorQuestion m_escalatorQuestion;
  // Entries whose row waits for the full file: their header could not be read.
  std::set<size_t> m_unreadRows;

  QGroupBox* m_pRateGroup = nullptr;
  QComboBox* m_pRate = nullptr;
  QComboBox* m_pRate2 = nullptr;
  QPushButton* m_pSaveRates = nullptr;
  CLedButton* m_pAxis[4] = {};
  QLabel* m_pAxisValue[4] = {};

  // Last, so that no message reaches a handler before the members above exist.
  CMessageMap m_messageMap;
};
