#include "platform/CPaneContainer.h"

#include <algorithm>

#include <QDataStream>
#include <QDropEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QIODevice>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

namespace {
constexpr quint32 kLayoutMagic = 0x51504C59;  // "QPLY"
constexpr quint16 kLayoutVersion = 1;
}  // namespace

CPaneContainer::CPaneContainer(QWidget* parent) : QWidget(parent), m_pSplitter(new QSplitter(Qt::Horizontal, this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pSplitter);
  m_pSplitter->setChildrenCollapsible(false);
}

void CPaneContainer::SetCloseButtons(bool show) {
  m_bCloseButtons = show;
  for (QTabWidget* pane : Panes()) pane->setTabsClosable(show);
}

int CPaneContainer::AddToTabList(QWidget* window, const QString& title, int image, int ctrlId) {
  // A page that places its controls itself, without a layout, needs the size it was built
  // at; smaller, it scrolls.
  if (window != nullptr && window->layout() == nullptr && window->minimumSize().isNull())
    window->setMinimumSize(window->size());
  // The window scrolls inside its tab, so a page larger than its pane neither widens the
  // window nor takes the tab row with it. The scroll area lives as long as the window (also
  // while no pane shows it): the accessibility bridge keeps the widgets it has seen, and a
  // scroll area made and deleted with every tab move left it holding one that was gone.
  QScrollArea* scroller = nullptr;
  if (window != nullptr) {
    scroller = new QScrollArea(this);
    scroller->hide();
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(window);
    window->show();
    connect(window, &QObject::destroyed, scroller, &QObject::deleteLater);
  }
  m_tabs.append({window, title, image, ctrlId, scroller});
  return static_cast<int>(m_tabs.size()) - 1;
}

QTabWidget* CPaneContainer::AddPane() {
  auto* pane = new QTabWidget(m_pSplitter);
  pane->setTabsClosable(m_bCloseButtons);
  pane->setMovable(true);
  // A drag over a tab brings a tab whose window takes drops to the front.
  pane->tabBar()->setAcceptDrops(true);
  pane->tabBar()->installEventFilter(this);
  connect(pane, &QTabWidget::tabCloseRequested, this, [this, pane](int position) {
    if (QWidget* window = WindowAt(pane, position)) {
      for (const TABENTRY& tab : m_tabs) {
        if (tab.pWnd == window) emit CloseRequested(tab.nCtrlId);
      }
    }
  });
  m_pSplitter->addWidget(pane);
  return pane;
}

void CPaneContainer::AddTab(QTabWidget* pane, int index) {
  if (pane == nullptr || index < 0 || index >= m_tabs.size() || m_tabs[index].pWnd == nullptr) return;
  const TABENTRY& tab = m_tabs[index];
  if (tab.pScroller == nullptr || PositionOf(pane, tab.pWnd) >= 0) return;
  const QIcon icon = (tab.nImage >= 0 && tab.nImage < m_images.size()) ? m_images[tab.nImage] : QIcon();
  pane->addTab(tab.pScroller, icon, tab.strTitle);
}

QWidget* CPaneContainer::WindowAt(const QTabWidget* pane, int position) {
  auto* scroller = pane != nullptr ? qobject_cast<QScrollArea*>(pane->widget(position)) : nullptr;
  return scroller != nullptr ? scroller->widget() : nullptr;
}

QWidget* CPaneContainer::CurrentWindow(const QTabWidget* pane) {
  return pane != nullptr ? WindowAt(pane, pane->currentIndex()) : nullptr;
}

int CPaneContainer::PositionOf(const QTabWidget* pane, const QWidget* window) {
  for (int position = 0; window != nullptr && pane != nullptr && position < pane->count(); ++position) {
    if (WindowAt(pane, position) == window) return position;
  }
  return -1;
}

int CPaneContainer::IndexOfCtrlId(int ctrlId) const {
  for (int i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs[i].nCtrlId == ctrlId) return i;
  }
  return -1;
}

QList<QTabWidget*> CPaneContainer::Panes() const {
  QList<QTabWidget*> panes;
  for (int i = 0; i < m_pSplitter->count(); ++i) {
    if (auto* pane = qobject_cast<QTabWidget*>(m_pSplitter->widget(i))) panes.append(pane);
  }
  return panes;
}

QTabWidget* CPaneContainer::PaneOf(int ctrlId) const {
  const int index = IndexOfCtrlId(ctrlId);
  if (index < 0 || m_tabs[index].pWnd == nullptr) return nullptr;
  for (QTabWidget* pane : Panes()) {
    if (PositionOf(pane, m_tabs[index].pWnd) >= 0) return pane;
  }
  return nullptr;
}

int CPaneContainer::CurrentCtrlId(QTabWidget* pane) const {
  if (pane == nullptr) return 0;
  for (const TABENTRY& tab : m_tabs) {
    if (tab.pWnd != nullptr && tab.pWnd == CurrentWindow(pane)) return tab.nCtrlId;
  }
  return 0;
}

void CPaneContainer::ActivateTab(int ctrlId) {
  if (QTabWidget* pane = PaneOf(ctrlId)) pane->setCurrentIndex(PositionOf(pane, m_tabs[IndexOfCtrlId(ctrlId)].pWnd));
}

void CPaneContainer::SetProportions(const QList<int>& percents) {
  // Before the window is laid out, the screen's width stands in for the container's.
  int total = qMax(width(), 1000);
  if (!testAttribute(Qt::WA_WState_Visible)) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) total = screen->availableGeometry().width();
    m_pendingPercents = percents;
  } else {
    m_pendingPercents.clear();
  }
  QList<int> sizes;
  for (int percent : percents) sizes.append(total * percent / 100);
  // A pane narrower than its pages need takes the missing width from the other panes while
  // they keep two thirds of an even share; the panes that need least come first and keep
  // what they got, so that as few pages as possible need scrolling.
  const QList<QTabWidget*> panes = Panes();
  QList<int> needs;
  QList<int> order;
  for (int i = 0; i < sizes.size(); ++i) {
    needs.append(i < panes.size() ? NeededWidth(panes[i]) : 0);
    order.append(i);
  }
  std::stable_sort(order.begin(), order.end(), [&needs](int a, int b) { return needs[a] < needs[b]; });
  const int floor = total * 2 / (3 * static_cast<int>(qMax<qsizetype>(sizes.size(), 1)));
  QList<bool> kept(sizes.size(), false);
  for (int i : order) {
    for (int j = 0; j < sizes.size() && sizes[i] < needs[i]; ++j) {
      const int spare = j == i ? 0 : qMax(0, sizes[j] - (kept[j] ? qMax(floor, needs[j]) : floor));
      const int moved = qMin(spare, needs[i] - sizes[i]);
      sizes[j] -= moved;
      sizes[i] += moved;
    }
    kept[i] = true;
  }
  m_pSplitter->setSizes(sizes);
}

int CPaneContainer::NeededWidth(QTabWidget* pane) {
  int width = pane->minimumSizeHint().width();
  for (int i = 0; i < pane->count(); ++i) {
    const QWidget* window = WindowAt(pane, i);
    if (window != nullptr) width = qMax(width, qMax(window->minimumWidth(), window->minimumSizeHint().width()));
  }
  // The pane's frame and margins around a page, and a little room for rounding in the
  // splitter.
  return width + pane->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2 + 24;
}

void CPaneContainer::DetachWindow(QWidget* window) {
  // The container keeps owning a window (in its scroll area) that no pane shows.
  window->hide();
  window->setParent(this);
  window->hide();
}

void CPaneContainer::RemovePaneIfEmpty(QTabWidget* pane) {
  if (pane != nullptr && pane->count() == 0) DropPane(pane);
}

void CPaneContainer::DropPane(QTabWidget* pane) {
  pane->hide();
  pane->setParent(nullptr);
  pane->deleteLater();
}

void CPaneContainer::RemovePosition(QTabWidget* pane, int position) {
  // The window stays in its scroll area; the container keeps both.
  if (position < 0 || position >= pane->count()) return;
  QWidget* scroller = pane->widget(position);
  pane->removeTab(position);
  DetachWindow(scroller);
}

bool CPaneContainer::RemoveTab(int ctrlId) {
  QTabWidget* pane = PaneOf(ctrlId);
  if (pane == nullptr) return false;
  RemovePosition(pane, PositionOf(pane, m_tabs[IndexOfCtrlId(ctrlId)].pWnd));
  RemovePaneIfEmpty(pane);
  return true;
}

bool CPaneContainer::DeleteTab(int ctrlId, bool destroyWindow) {
  const int index = IndexOfCtrlId(ctrlId);
  if (index < 0) return false;
  RemoveTab(ctrlId);
  QPointer<QWidget> window = m_tabs[index].pWnd;
  QPointer<QScrollArea> scroller = m_tabs[index].pScroller;
  m_tabs.removeAt(index);
  if (destroyWindow && window != nullptr) delete window.data();
  // The scroll area goes with its window, whenever the caller deletes that.
  if (scroller != nullptr && window == nullptr) scroller->deleteLater();
  return true;
}

QByteArray CPaneContainer::SaveLayout() const {
  QByteArray state;
  QDataStream out(&state, QIODevice::WriteOnly);
  out << kLayoutMagic << kLayoutVersion;
  const QList<QTabWidget*> panes = Panes();
  out << static_cast<quint32>(panes.size());
  for (QTabWidget* pane : panes) {
    out << static_cast<quint32>(pane->count());
    for (int position = 0; position < pane->count(); ++position) {
      qint32 entry = -1;
      for (int i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i].pWnd == WindowAt(pane, position)) entry = i;
      }
      out << entry;
    }
    out << static_cast<qint32>(pane->currentIndex());
  }
  out << m_pSplitter->sizes();
  return state;
}

bool CPaneContainer::RestoreLayout(const QByteArray& state) {
  QDataStream in(state);
  quint32 magic = 0;
  quint16 version = 0;
  quint32 paneCount = 0;
  in >> magic >> version >> paneCount;
  if (in.status() != QDataStream::Ok || magic != kLayoutMagic || version != kLayoutVersion ||
      paneCount > static_cast<quint32>(m_tabs.size())) {
    return false;
  }
  // Read and check everything before changing the panes.
  QList<QList<int>> paneTabs;
  QList<int> current;
  for (quint32 p = 0; p < paneCount; ++p) {
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > static_cast<quint32>(m_tabs.size())) return false;
    QList<int> tabs;
    for (quint32 t = 0; t < count; ++t) {
      qint32 entry = -1;
      in >> entry;
      if (in.status() != QDataStream::Ok || entry < 0 || entry >= m_tabs.size() || m_tabs[entry].pWnd == nullptr) {
        return false;
      }
      tabs.append(entry);
    }
    qint32 currentIndex = 0;
    in >> currentIndex;
    paneTabs.append(tabs);
    current.append(currentIndex);
  }
  QList<int> sizes;
  in >> sizes;
  if (in.status() != QDataStream::Ok) return false;

  for (QTabWidget* pane : Panes()) {
    while (pane->count() > 0) RemovePosition(pane, 0);
    DropPane(pane);
  }
  for (int p = 0; p < paneTabs.size(); ++p) {
    if (paneTabs[p].isEmpty()) continue;
    QTabWidget* pane = AddPane();
    for (int entry : paneTabs[p]) AddTab(pane, entry);
    if (current[p] >= 0 && current[p] < pane->count()) pane->setCurrentIndex(current[p]);
  }
  if (sizes.size() == m_pSplitter->count()) m_pSplitter->setSizes(sizes);
  m_pendingPercents.clear();
  return true;
}

void CPaneContainer::ApplyPendingProportions() {
  // The shares asked for before the window was laid out follow its real width.
  if (!m_pendingPercents.isEmpty() && testAttribute(Qt::WA_WState_Visible) && width() > 0) {
    const QList<int> percents = m_pendingPercents;
    SetProportions(percents);
  }
}

void CPaneContainer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ApplyPendingProportions();
}

void CPaneContainer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ApplyPendingProportions();
}

bool CPaneContainer::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  auto* bar = qobject_cast<QTabBar*>(watched);
  if (bar == nullptr || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)) {
    return QWidget::eventFilter(watched, event);
  }
  auto* drag = static_cast<QDropEvent*>(event);
  if (type == QEvent::DragEnter) {
    // Taken, so that the moves over the row arrive; each move itself is refused.
    drag->accept();
  } else {
    drag->ignore();
  }
  if (type != QEvent::Drop) {
    auto* pane = qobject_cast<QTabWidget*>(bar->parentWidget());
    const int position = bar->tabAt(drag->position().toPoint());
    QWidget* window = position >= 0 ? WindowAt(pane, position) : nullptr;
    if (window != nullptr && window->acceptDrops()) pane->setCurrentIndex(position);
  }
  return true;
}
