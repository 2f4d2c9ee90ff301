#pragma once
// A two-level tab container: a row of panes side by side in a splitter, each pane a tab
// area. Tabs are entries of one tab list (window, title, image, control id); panes show
// them by position. A pane that loses its last tab disappears. Each window sits in a scroll
// area of its own, so a page larger than its pane scrolls below a tab row that stays; ask
// WindowAt/CurrentWindow for a pane's windows, not the tab area's own widget(). While
// something is dragged over a tab whose window takes drops, that tab comes to the front, so
// that the drop can end on its window; the tab row itself takes no drop.
//
// Saved layouts are a versioned binary blob of ours (see SaveLayout); a layout can only be
// restored onto a tab list of at least the saved length.
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

class QSplitter;
class QTabWidget;

class CPaneContainer : public QWidget {
  Q_OBJECT
public:
  struct TABENTRY {
    QPointer<QWidget> pWnd;
    QString strTitle;
    int nImage = -1;
    int nCtrlId = 0;
    // The scroll area the window sits in for its whole life; panes show this.
    QPointer<QScrollArea> pScroller;
  };

  explicit CPaneContainer(QWidget* parent = nullptr);

  // Tab images, indexed by a tab's image number.
  void SetImageList(const QList<QIcon>& images) { m_images = images; }
  // Whether tab areas show a close button on their tabs.
  void SetCloseButtons(bool show);

  // Appends an entry to the tab list; returns its index.
  int AddToTabList(QWidget* window, const QString& title, int image, int ctrlId);
  const QList<TABENTRY>& TabList() const noexcept { return m_tabs; }

  // Appends a new, empty pane at the right end of the root row.
  QTabWidget* AddPane();
  // Shows tab-list entry `index` as the last tab of `pane`.
  void AddTab(QTabWidget* pane, int index);
  // Makes the tab of `ctrlId` the current one of its pane.
  void ActivateTab(int ctrlId);
  // Sets the widths of the panes in per cent, left to right; a pane whose pages need more
  // width takes it from the panes to its right and left while they keep two thirds of an
  // even share. Asked before the container is shown, the shares are worked out again from
  // its width when it first gets one.
  void SetProportions(const QList<int>& percents);
  // Removes the tab of `ctrlId` from its pane (the window stays alive and in the tab list);
  // a pane left empty is removed. False when no pane shows that tab.
  bool RemoveTab(int ctrlId);
  // Removes the tab as RemoveTab does, drops its tab-list entry and, when asked, deletes
  // its window.
  bool DeleteTab(int ctrlId, bool destroyWindow);

  QList<QTabWidget*> Panes() const;
  // The window shown at `position` of `pane` (inside its scroll area), or null.
  static QWidget* WindowAt(const QTabWidget* pane, int position);
  static QWidget* CurrentWindow(const QTabWidget* pane);
  // The position of `window` in `pane`, or -1.
  static int PositionOf(const QTabWidget* pane, const QWidget* window);
  QTabWidget* PaneOf(int ctrlId) const;
  int CurrentCtrlId(QTabWidget* pane) const;

  // Layout: panes with their tabs (by tab-list position), current tabs and widths.
  QByteArray SaveLayout() const;
  // Rebuilds the panes from a saved layout. False, and nothing changed, when the blob is
  // not a layout of ours or names a tab-list entry that does not exist.
  bool RestoreLayout(const QByteArray& state);

signals:
  // The close button of a tab was pressed.
  void CloseRequested(int ctrlId);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  int IndexOfCtrlId(int ctrlId) const;
  void RemovePaneIfEmpty(QTabWidget* pane);
  void ApplyPendingProportions();
  void DropPane(QTabWidget* pane);
  // Takes the tab at `position` out of `pane`; the container keeps its window.
  void RemovePosition(QTabWidget* pane, int position);
  // The width at which none of the pane's pages needs scrolling.
  static int NeededWidth(QTabWidget* pane);
  void DetachWindow(QWidget* window);

  QSplitter* m_pSplitter;
  QList<TABENTRY> m_tabs;
  QList<QIcon> m_images;
  bool m_bCloseButtons = true;
  // Proportions asked for before the container had its width.
  QList<int> m_pendingPercents;
};
