#pragma once
// What the pages of the load device and of the acceleration device have in common: the
// page's busy flags and its worker's stop flag, the project of the last WM_PROJECT_SELECTED,
// the controls both pages show (link lamp, connect, update and move buttons, the device
// information fields, the measurement list, status line and progress bar), and the drag of
// measurement rows onto the project tree or the batch page.
//
// While a worker owns the device (m_bBusy, m_bJobRunning) the page issues no device
// commands of its own, and the main window's close check refuses (IDevicePageConnections).
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>

#include "core/IDevicePageConnections.h"
#include "projects/ProjectMeasListItem.h"
#include "projects/ProjectRecord.h"

class CColorStatic;
class CCustomTreeChildCtrl;
class CLedButton;
class CListCtrl_Category_Groups;
class QDrag;
class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class CHIDDevice;
struct LINKSEARCH;

class CDevicePage : public QWidget, public IDevicePageConnections {
  Q_OBJECT
public:
  // IDevicePageConnections: one connection, the page's device.
  int ConnectionCount() const override { return 1; }
  bool IsBusy(int i) const override { return i == 0 && m_bBusy; }

  QWidget* Control(int id) const;
  CListCtrl_Category_Groups* List() const noexcept { return m_pList; }
  const PROJECTRECORD& Project() const noexcept { return m_project; }
  bool IsJobRunning() const noexcept { return m_bJobRunning; }
  // Whether a worker of the page that owns the device is still running.
  bool IsConnectThreadRunning() const noexcept { return m_bBusy; }

  // Where the stored-file messages of the move button go; without one, the top-level window.
  void SetMainWindow(QObject* window) noexcept { m_pMainWindow = window; }
  // Runs the drag of measurements to its end; by default QDrag::exec. Tests play the drop.
  using DragRunner = std::function<void(QDrag& drag)>;
  void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
  // The second type of a drag of ride recordings, which the batch page takes.
  static QString RideRecordingsMimeType();

protected:
  explicit CDevicePage(QWidget* parent);

  // Where a drag of measurements ended: on a node of the project tree, on another page (the
  // batch page), or nowhere (both empty).
  struct MEASDROP {
    QPointer<CCustomTreeChildCtrl> tree;
    HTREEITEM node = 0;
    QPointer<QWidget> page;
  };
  // Drags the list's measurements: the picture of one sheet, or of a stack when rows are
  // checked; returns once the drag has ended. Ride recordings (`rideRecordings`) are also
  // offered to the batch page (RideRecordingsMimeType).
  MEASDROP RunMeasurementDrag(bool rideRecordings);

  // Shows `text` in the status line, which wraps onto more lines where one is too short.
  void SetStatusText(const QString& text);
  // Lays the page out for its present size (and its status line's text and the move
  // button's caption) at once, also while the page is hidden.
  void LayoutControls();
  // Whether a worker owns the device now.
  virtual bool DeviceInUse() const { return m_bJobRunning || m_bBusy; }
  // Shows the busy box and answers true while a worker owns the device.
  bool RefuseWhileBusy();
  // The box after a connect that found no instrument: it names where the search looked.
  void ShowNoInstrument(const LINKSEARCH& search);
  // Where an open link leads, as the boxes name it: the USB bridge or "COM<n>".
  static QString LinkPortText(const CHIDDevice& device);
  QObject* MainWindow() const;
  // The first checked row in list order, -1 when none is checked.
  int FirstCheckedRow() const;
  // Profile value: delete a moved measurement on the device (off unless the user sets it).
  static bool AutoDeleteMoved();
  // The move button's caption: its text, followed by the quoted project name unless it is empty.
  void SetMoveCaption(const QString& projectName);
  // The grid of the information group's fields both pages show, each label before its value
  // field, the firmware version at the right of the device id. Rows from kInfoOwnRow on are
  // the page's own. The grid is the group's layout.
  static constexpr int kInfoOwnRow = 4;
  QGridLayout* MakeInfoGrid(QWidget* idLabel, QWidget* calibLabel, QWidget* versionLabel, QWidget* memoryLabel,
                            QWidget* batteryLabel);
  // Lays the page out so that it shrinks into a narrow pane: the link lamp with the connect
  // and update buttons at the right; the icon with `besideIcon` (may be null) at the right;
  // the information group (MakeInfoGrid); the move button at the right under it; the list taking
  // the height left; the status line, which wraps, with the progress bar at the bottom.
  void LayOutPage(QWidget* besideIcon);
  void resizeEvent(QResizeEvent* event) override;

  std::atomic<bool> m_bBusy{false};
  std::atomic<bool> m_bJobRunning{false};
  std::atomic<bool> m_bStopThread{false};
  PROJECTRECORD m_project;

  CLedButton* m_pLink = nullptr;
  QPushButton* m_pConnect = nullptr;
  QPushButton* m_pUpdate = nullptr;
  QPushButton* m_pMoveToProject = nullptr;
  QGroupBox* m_pInfoGroup = nullptr;
  QLabel* m_pIcon = nullptr;
  QLabel* m_pId = nullptr;
  CColorStatic* m_pCalib = nullptr;
  CColorStatic* m_pVersion = nullptr;
  QLabel* m_pMemory = nullptr;
  QLabel* m_pBattery = nullptr;
  CListCtrl_Category_Groups* m_pList = nullptr;
  QLabel* m_pStatus = nullptr;
  QProgressBar* m_pProgress = nullptr;
  std::map<int, QWidget*> m_controls;

private:
  // The move button's caption for the page's width: in one line where it fits, else broken
  // between words; the button is never made narrower than its designed width.
  void FitMoveCaption();

  QString m_strMoveCaption;  // in one line
  DragRunner m_dragRunner;
  QObject* m_pMainWindow = nullptr;
};
