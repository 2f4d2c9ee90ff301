#pragma once
// The page of the load-measurement device: the link lamp, connect and update buttons, the
// device information, the list of downloaded measurements, the status line and the progress
// bar. Connecting starts ConnectDownloadThread, which reads the instrument's identity and
// parameters and downloads every measurement into the load device's temporary folders; the
// page lists each downloaded file under its kind, and the Delete key deletes measurements
// on the instrument. Measurements move into a project when rows are dragged onto the project
// tree or with the move button (CTAVDlgTransfer.cpp); the update button brings the
// instrument's display images and firmware up to date (CTAVDlgUpdate.cpp).
//
// The page owns the instrument object; the instrument and the worker report as posted
// messages to the page, whose handlers run on the user-interface thread. While the worker
// runs the page issues no instrument commands of its own (m_bBusy, m_bJobRunning), and the
// main window's close check refuses (IDevicePageConnections).
#include <QStringList>
#include <QWidget>

#include <thread>
#include <vector>

#include "devices/DIRITEM.h"
#include "devices/TAV/CTAVDevice.h"
#include "pages/CDevicePage.h"
#include "pages/TAVMEASLISTITEM.h"
#include "platform/MessageMap.h"

class CColorStatic;
class CCustomTreeChildCtrl;

class CTAVDlg : public CDevicePage {
  Q_OBJECT
public:
  // Control ids of the page (they are also the controls' object names).
  enum : int {
    IDC_LINK = 1002,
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
    IDC_LIST = 1021,
    IDC_UPDATE = 1022,
    IDC_VERSION = 1028,
    IDC_VERSION_LABEL = 1029,
    IDC_MOVE_TO_PROJECT = 1034,
    IDC_ICON = 1164,
  };

  // Firmware below this version (after rounding to two decimals) is shown highlighted.
  static constexpr double kCurrentFirmware = 3.75;
  // The calibration is overdue after this many whole days at least.
  static constexpr int kMinCalibrationLimitDays = 730;

  explicit CTAVDlg(QWidget* parent = nullptr);
  // Stops the worker between two files and joins it; ends the instrument's session.
  ~CTAVDlg() override;

  // IDevicePageConnections: the load device.
  void CloseConnection(int i) override;

  // The remaining-time text of the status line for `seconds` left.
  static QString TimeLeftText(unsigned seconds);

  CTAVDevice& Device() noexcept { return m_device; }
  const std::vector<TAVMEASLISTITEM>& Measurements() const noexcept { return m_arrMeasurements; }

  // The connect button: connects and starts the download, or disconnects.
  void OnConnect();
  // The move button: the checked rows into the project of the last WM_PROJECT_SELECTED.
  void OnMoveToProject();
  // The update button: checks the instrument's firmware and display images, asks, and
  // starts DeviceUpdateThread when something is out of date.
  void OnDeviceUpdate();

private:
  // ---- the page (CTAVDlg.cpp)
  void CreateControls();
  void SetLabels();
  void EnableControls(bool enable);
  void SetHighlight(CColorStatic* field, bool on);

  LRESULT OnLinkState(WPARAM wParam, LPARAM lParam);
  LRESULT OnEnableControls(WPARAM wParam, LPARAM lParam);
  LRESULT OnDeviceInfo(WPARAM wParam, LPARAM lParam);
  LRESULT OnTransferStart(WPARAM wParam, LPARAM lParam);
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnTimeLeft(WPARAM wParam, LPARAM lParam);
  LRESULT OnTransferEnd(PROGRAMMESSAGE& msg);
  LRESULT OnFirmwareVersion(WPARAM wParam, LPARAM lParam);
  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg);

  // ---- the download (CTAVDlgDownload.cpp)
  // The worker of one connect: identity, parameters, the six folders' listings, then every
  // file into the temporary folders. Posts what it finds; never touches a widget.
  void ConnectDownloadThread();
  // Lists the six folders; the files with a name that may be used locally go to `files`,
  // the others to `problems`. False when a folder could not be listed.
  bool ListDeviceFolders(std::vector<DIRITEM>& files, uint64_t& total, QStringList& problems);
  // Downloads `files`; the ones that did not come go to `problems`.
  void DownloadDeviceFiles(const std::vector<DIRITEM>& files, uint64_t total, QStringList& problems);
  // After a part of the transfer failed: asks whether the instrument still answers, so that
  // a link that dropped shows as lost (lamp off, "Connect") and the next connect starts afresh.
  void ShowLinkAfterFailure();
  void JoinConnectThread();

  // ---- the list (CTAVDlgList.cpp)
  void CreateListColumns();
  LRESULT OnFileMessage(PROGRAMMESSAGE& msg);
  LRESULT OnDeleteSelectedMeas(WPARAM wParam, LPARAM lParam);
  // Deletes the measurement of list row `row` on the instrument.
  bool DeleteMeasurement(int row);
  // The local copy of a downloaded file.
  static QString TempPath(int kind, const QString& name);

  // ---- into projects (CTAVDlgTransfer.cpp)
  // A row of the list is dragged: the drag runs, and when a project tree took the drop the
  // row and then the checked rows move into the project of the tree's selection.
  void OnBeginDragList(int row);
  // The drop: the dragged row, then every checked row. False when nothing or not all moved.
  bool TransferDroppedMeasurements(CCustomTreeChildCtrl& tree);
  // Moves every checked row into project DataID until none is checked or a move fails; the
  // tree (drop) or the main window (button, WM_ADD_LOAD_FILE) learns of each file.
  bool MoveCheckedToProject(int DataID, bool autoDelete, CCustomTreeChildCtrl* tree);
  // Moves the measurement of `row` into the project's folder of its kind, never replacing a
  // file; then deletes it on the instrument and removes the row (autoDelete), or unchecks
  // the row. A failure is shown and changes nothing.
  bool MoveRowToProject(int row, int DataID, bool autoDelete, CCustomTreeChildCtrl* tree);
  void UpdateMoveButton();
  // Whether the measurement of `row` was moved into a project already.
  bool IsRowMoved(int row) const;
  // The measurement of `row` as the user knows it from the list: kind, time and id.
  QString RecordingName(int row) const;

  // ---- the instrument's update (CTAVDlgUpdate.cpp)
  // The worker of an update: display images and languages when they are old, then the
  // firmware when it is old, else the end of the connection; reports one result.
  void DeviceUpdateThread();
  LRESULT OnFirmwareWriting(WPARAM wParam, LPARAM lParam);
  LRESULT OnFirmwareResult(PROGRAMMESSAGE& msg);
  void JoinUpdateThread();

  CTAVDevice m_device;
  std::vector<TAVMEASLISTITEM> m_arrMeasurements;
  std::jthread m_connectThread;
  std::jthread m_updateThread;
  int m_nDragRow = -1;  // the row being dragged, -1 none
  // Downloaded files of the running transfer that could not be read, named in the status
  // line when it ends.
  QStringList m_unreadable;

  // Last, so that no message reaches a handler before the members above exist.
  CMessageMap m_messageMap;
};
