#pragma once
// The main window: one maximised dialog whose client area is a two-pane tab container
// holding the program's fixed pages; views open as further tabs on the right.
//
// It is the hub of the program's messages: it opens the views on their open messages (see
// CViewRegistry), closes their tabs after the view agreed (WM_TAB_CLOSE / WM_TAB_CLOSED),
// shows and hides the device tabs, hands the selected project to the device pages, shows the
// cloud transfers in its status line and relays the project messages to the project page.
#include <QDialog>
#include <QPointer>
#include <QTabWidget>

#include <array>

#include "app/CViewRegistry.h"
#include "platform/MessageMap.h"

class CPaneContainer;
class IProjectPageWorkers;
class CSettingsDlg;
class CUpdateChecker;
class QLabel;
class QPushButton;

class QTimer;

class CQuillonDlg : public QDialog {
  Q_OBJECT
public:
  // The seven fixed pages, in the order of their control ids.
  enum FIXEDPAGE { PAGE_PROJECT, PAGE_TAV, PAGE_VR3, PAGE_SETTINGS, PAGE_ADMIN, PAGE_NADR, PAGE_PV12, PAGE_COUNT };

  explicit CQuillonDlg(QWidget* parent = nullptr);
  ~CQuillonDlg() override;

  // The views this window opens; a copy of CViewRegistry::Program() taken at construction.
  CViewRegistry& Views() noexcept { return m_views; }

  // Runs the close check: true when the program may end. Refuses while a device page is busy
  // and when the project page's workers do not finish within the wait; device connections
  // closed before a refusal stay closed. An archive export or import that runs is cancelled:
  // the check refuses and is run again once that work has ended.
  bool CanClose();
  // The close box, OK and Escape all end here; the dialog ends only when CanClose agrees.
  void done(int result) override;
  // The close of SIGTERM: the close check as above, except that from now on project page
  // workers that do not finish within the wait are left behind (never waited for again), so
  // that the program ends; a busy device page still keeps it open.
  void Terminate();

  // Creates the data-root folder tree below the documents folder and sets the folder
  // globals; false after the first folder that cannot be created (reported) or when the
  // documents folder is not available (not reported).
  static bool CreateDataFolders();

  CPaneContainer* PaneContainer() const noexcept { return m_pContainer; }
  QTabWidget* LeftPane() const noexcept { return m_pLeftPane; }
  QTabWidget* RightPane() const noexcept { return m_pRightPane; }
  // Hands out the next control id of a page or view; ids are never reused.
  int NextCtrlId() noexcept { return m_nNextCtrlId++; }

  // Control ids of the fixed pages.
  int ProjectPageId() const noexcept { return m_nProjectId; }
  int TAVPageId() const noexcept { return m_nTAVId; }
  int VR3PageId() const noexcept { return m_nVR3Id; }
  int SettingsPageId() const noexcept { return m_nSettingsId; }
  CSettingsDlg* SettingsPage() const noexcept { return m_pSettings; }
  int AdminPageId() const noexcept { return m_nAdminId; }
  int NADRPageId() const noexcept { return m_nNADRId; }
  int PV12PageId() const noexcept { return m_nPV12Id; }

  // The page widget, and the object that receives the messages meant for that page (the page
  // itself unless replaced).
  QWidget* Page(FIXEDPAGE page) const noexcept { return m_pPages[page]; }
  QObject* PageReceiver(FIXEDPAGE page) const noexcept { return m_pReceivers[page]; }

  // How long the close check waits for the project page's workers, in program time.
  static constexpr int kWorkerWaitMs = 10000;
  // How often a close that waits for the project page's nested work looks again.
  static constexpr int kCloseRetryMs = 20;

  QLabel* StatusLine() const noexcept { return m_pStatus; }
  QLabel* UpdateLink() const noexcept { return m_pUpdateLink; }
  QLabel* UpdateIcon() const noexcept { return m_pUpdateIcon; }
  CUpdateChecker* UpdateChecker() const noexcept { return m_pUpdateChecker; }
  // Runs the about box.
  void ShowAboutBox();

protected:
  // Timer 1, armed for one second after start: its first tick offers the tip of the day.
  void OnTimer();
  // Ctrl+Left (0) and Ctrl+Right (1): a cursor step for the selected view of the right pane.
  virtual void OnHotKey(int id);
  // Replaces the receiver of the messages meant for a fixed page (a page implemented apart
  // from its widget, or a test's stand-in). A receiver may implement IDevicePageConnections
  // (device pages) or IProjectPageWorkers (project page) for the close check.
  void SetPageReceiver(FIXEDPAGE page, QObject* receiver) { m_pReceivers[page] = receiver; }

private:
  void CreatePages();
  void BuildDefaultLayout();
  void ApplyDeviceTabSettings();
  // Opens the sensor list when a sensor is due; run once, when the project tree has loaded.
  void CheckSensorCalibration();
  // Removes a fixed page's tab (the page stays, hidden).
  void RemovePageTab(int ctrlId);

  // Tab list entry of a control id, or -1.
  int TabIndexOf(int ctrlId) const;
  bool IsPageId(int ctrlId) const;
  // The right pane, made anew (and the split set to 20/80) when there is none.
  QTabWidget* EnsureRightPane();
  bool HasRightPane() const;

  // The container's close button: asks the tab's view to close.
  void OnTabClosing(int ctrlId);

  LRESULT OnOpenView(PROGRAMMESSAGE& msg);
  LRESULT OnTabClosed(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowDeviceTab(PROGRAMMESSAGE& msg);
  void ShowDeviceTab(FIXEDPAGE page, WPARAM wParam, LPARAM lParam);
  LRESULT OnProjectSelected(PROGRAMMESSAGE& msg);
  LRESULT OnOstrelQueueStatus(WPARAM wParam, LPARAM lParam);
  LRESULT OnOstrelListProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnRelayPost(PROGRAMMESSAGE& msg);
  LRESULT OnRelaySend(PROGRAMMESSAGE& msg);
  LRESULT OnUnitLoadChanged(PROGRAMMESSAGE& msg);
  void SetStatusText(const QString& text);

  bool CloseDeviceConnections();
  IProjectPageWorkers* ProjectWorkers() const;
  bool StopProjectWorkers();
  // Runs the close again once the project page's nested work has ended.
  void OnCloseRetry();

  CViewRegistry m_views;
  std::array<QPointer<QWidget>, PAGE_COUNT> m_pPages;
  std::array<QPointer<QObject>, PAGE_COUNT> m_pReceivers;
  bool m_bClosing = false;
  bool m_bTerminating = false;  // SIGTERM came: closes go without workers that do not end
  QTimer* m_pCloseRetry = nullptr;  // runs while a close waits for nested work to end

  int m_nNextCtrlId = 3001;
  int m_nProjectId = 0;
  int m_nTAVId = 0;
  int m_nVR3Id = 0;
  int m_nSettingsId = 0;
  int m_nAdminId = 0;
  int m_nNADRId = 0;
  int m_nPV12Id = 0;

  CPaneContainer* m_pContainer = nullptr;
  CSettingsDlg* m_pSettings = nullptr;
  QPointer<QTabWidget> m_pLeftPane;
  QPointer<QTabWidget> m_pRightPane;
  QLabel* m_pStatus = nullptr;
  QLabel* m_pUpdateLink = nullptr;
  QLabel* m_pUpdateIcon = nullptr;
  QPushButton* m_pOK = nullptr;
  QTimer* m_pTimer = nullptr;
  CUpdateChecker* m_pUpdateChecker = nullptr;

  // Last, so that no message reaches a handler before the members above exist.
  CMessageMap m_messageMap;
};
