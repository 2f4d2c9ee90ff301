#pragma once
// The import page of the older inspection program's database: lists the old projects, and for
// every ticked one has the project page create a new project, converts the project's test
// recordings into an inspection measurement folder of it and writes that folder's project
// file. The work runs on a worker thread; column 4 of each row tells how its import ended.
//
// Closing the tab during an import asks the worker to stop after the current project and
// answers WM_TAB_CLOSED once it has ended; the user-interface thread never waits for it, since
// the worker may itself be waiting for the project page (WM_IMPORT_NEW_PROJECT).
#include <QWidget>

#include <atomic>
#include <thread>
#include <vector>

#include "nadr/olddb/NadrOldDatabase.h"
#include "platform/MessageMap.h"
#include "platform/WindowMessages.h"

class CListCtrl_Category_Groups;
class QLabel;
class QProgressBar;
class QPushButton;

class CNadr1ImportDlg : public QWidget {
  Q_OBJECT
public:
  enum : int { IDC_LIST = 1021, IDC_START = 1211, IDC_PROGRESS = 1212 };
  enum : int { kColCreated = 0, kColName = 1, kColSerial = 2, kColTests = 3, kColResult = 4 };

  explicit CNadr1ImportDlg(QWidget* parent = nullptr);
  ~CNadr1ImportDlg() override;

  // Builds the columns and fills the list (a hint when no database has been chosen, the
  // error row when the chosen one lists nothing).
  void OnInitDialog();
  // Fills the list from the old database; false when it cannot be read.
  bool FillProjectList();
  // Starts the import of the ticked rows (a message when none is ticked).
  void OnStartImport();
  // Asks for the old database file and the old program's data folder, keeps them in the
  // profile and fills the list again.
  void OnChooseDatabase();

  bool IsImporting() const noexcept { return m_bRunning.load(); }
  CListCtrl_Category_Groups* List() const noexcept { return m_List; }
  QPushButton* StartButton() const noexcept { return m_pStart; }
  QPushButton* ChooseButton() const noexcept { return m_pChoose; }
  QProgressBar* Progress() const noexcept { return m_pProgress; }
  // The hint shown over the empty list while no database has been chosen.
  QLabel* NoDatabaseHint() const noexcept { return m_pHint; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void LayoutControls(int measure);
  // The old projects, or the hint when no database has been chosen, or the error row when the
  // chosen one cannot be read or lists nothing.
  void ShowProjects();
  void InsertErrorRow(int textId);
  void ImportThread(std::vector<int> ids, OLDNADRDBSETTINGS settings, QObject* mainWindow);
  void ShowResult(int oldId, const QString& text);
  void OnImportEnded();
  LRESULT OnImportProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnTabClose(WPARAM wParam, LPARAM lParam);

  CListCtrl_Category_Groups* m_List = nullptr;
  QPushButton* m_pStart = nullptr;
  QPushButton* m_pChoose = nullptr;
  QProgressBar* m_pProgress = nullptr;
  QLabel* m_pHint = nullptr;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bStop{false};  // end after the current project
  std::thread m_worker;
  bool m_bClosing = false;
  bool m_bCloseAnswered = false;
  WPARAM m_closeWParam = 0;
  LPARAM m_closeLParam = 0;
  CMessageMap m_messageMap{this,
                           {{WM_TAB_CLOSE, &CNadr1ImportDlg::OnTabClose},
                            {WM_IMPORT_PROGRESS, &CNadr1ImportDlg::OnImportProgress}}};
};
