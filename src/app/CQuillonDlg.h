#pragma once
// The main window: one maximised dialog whose client area is a two-pane tab container
// holding the program's fixed pages; views open as further tabs on the right.
#include <QDialog>
#include <QPointer>
#include <QTabWidget>

class CPaneContainer;
class CUpdateChecker;
class QLabel;
class QPushButton;

class QTimer;

class CQuillonDlg : public QDialog {
  Q_OBJECT
public:
  explicit CQuillonDlg(QWidget* parent = nullptr);
  ~CQuillonDlg() override;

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
  int AdminPageId() const noexcept { return m_nAdminId; }
  int NADRPageId() const noexcept { return m_nNADRId; }
  int PV12PageId() const noexcept { return m_nPV12Id; }

  QLabel* StatusLine() const noexcept { return m_pStatus; }
  QLabel* UpdateLink() const noexcept { return m_pUpdateLink; }
  QLabel* UpdateIcon() const noexcept { return m_pUpdateIcon; }
  CUpdateChecker* UpdateChecker() const noexcept { return m_pUpdateChecker; }
  // Runs the about box.
  void ShowAboutBox();

protected:
  // Timer 1, armed for one second after start: its first tick offers the tip of the day.
  void OnTimer();
  // Ctrl+Left (0) and Ctrl+Right (1).
  virtual void OnHotKey(int /*id*/) {}

private:
  void CreatePages();
  void BuildDefaultLayout();
  void ApplyDeviceTabSettings();

  int m_nNextCtrlId = 3001;
  int m_nProjectId = 0;
  int m_nTAVId = 0;
  int m_nVR3Id = 0;
  int m_nSettingsId = 0;
  int m_nAdminId = 0;
  int m_nNADRId = 0;
  int m_nPV12Id = 0;

  CPaneContainer* m_pContainer = nullptr;
  QPointer<QTabWidget> m_pLeftPane;
  QPointer<QTabWidget> m_pRightPane;
  QLabel* m_pStatus = nullptr;
  QLabel* m_pUpdateLink = nullptr;
  QLabel* m_pUpdateIcon = nullptr;
  QPushButton* m_pOK = nullptr;
  QTimer* m_pTimer = nullptr;
  CUpdateChecker* m_pUpdateChecker = nullptr;
};
