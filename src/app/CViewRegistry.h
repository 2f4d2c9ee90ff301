#pragma once
// The views that the main window opens as tabs on request, one per open message
// (WM_OPEN_CHART_VIEW, WM_OPEN_MY_SENSORS, ...). Each view's subsystem registers a factory for
// its message; the main window builds the tab (control id, title, image, pane) around what the
// factory returns. An open message without a registered view opens nothing.
//
// A view reaches the main window as its window(). When its tab's close button is pressed it
// gets WM_TAB_CLOSE (wParam the tab, lParam the tab area); it stops its workers, joins them,
// and answers by posting WM_TAB_CLOSED with the same wParam and lParam to the main window,
// which then removes the tab and deletes the view. A view that ignores WM_TAB_CLOSE keeps its
// tab. Views with cursors handle WM_CURSOR_STEP, sent by the main window for Ctrl+Left/Right.
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/ProgramMessage.h"

class CQuillonDlg;
struct MEASUREMENTREF;

// What an open request hands to the view it opens. Valid only during the factory call: the
// main window frees the request afterwards, so a view keeps copies.
struct VIEWREQUEST {
  unsigned message = 0;
  WPARAM wParam = 0;  // the project-tree item, where the message carries one
  LPARAM lParam = 0;  // the project number of a project-name request
  const MEASUREMENTREF* pRef = nullptr;  // the measurement of a measurement request
  QString strProjectName;                // the project name of a project-name request
  CQuillonDlg* pMainWnd = nullptr;       // e.g. to reach the project page's database
};

class CViewRegistry {
public:
  // Builds the view as a child of `parent`. Answers nullptr, having freed whatever it built,
  // when the view cannot be created.
  using Factory = std::function<std::unique_ptr<QWidget>(const VIEWREQUEST& request, QWidget* parent)>;
  // The tab title of a view whose title depends on more than the request (the escalator
  // campaign names its campaign); called after the factory succeeded.
  using TitleFunction = std::function<QString(const VIEWREQUEST& request)>;

  struct ENTRY {
    Factory factory;
    TitleFunction title;
  };

  // Registers the view of `openMessage`; a later registration replaces an earlier one.
  void Register(unsigned openMessage, Factory factory, TitleFunction title = {});
  // The view of `openMessage`, or nullptr.
  const ENTRY* Find(unsigned openMessage) const;

  // Builds one of the main window's fixed pages (a device page) as a child of `parent`.
  // The page receives the messages meant for it; a device page implements
  // IDevicePageConnections for the close check.
  using PageFactory = std::function<std::unique_ptr<QWidget>(QWidget* parent)>;
  // What a page's killed runs left outside the data root (its work folders in TMPDIR) is
  // removed by its start clean-up, which the main window runs at every start off the
  // user-interface thread, together with the data root's clean-up.
  using StartCleanup = std::function<void()>;
  // Registers the page for fixed page `page` (CQuillonDlg::FIXEDPAGE), with its start
  // clean-up if it has one; a page without a factory is a placeholder.
  void RegisterPage(int page, PageFactory factory, StartCleanup cleanup = {});
  // The factory of fixed page `page`, or nullptr.
  const PageFactory* FindPage(int page) const;
  // The start clean-ups of the registered pages.
  std::vector<StartCleanup> StartCleanups() const;

  // The program's views, registered at start before the main window is built.
  static CViewRegistry& Program();

private:
  std::map<unsigned, ENTRY> m_entries;
  std::map<int, PageFactory> m_pages;
  std::map<int, StartCleanup> m_startCleanups;
};
