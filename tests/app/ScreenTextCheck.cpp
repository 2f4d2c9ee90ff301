/*
 * Walks the widgets of a shown window and reports, as lines of text, what a user could not read or
 * reach there: widgets beyond the window, texts cut short, legends over curves, words the
 * catalogue does not hold and faulty figures. The reference texts are loaded first, from the
 * language catalogue and a list of allowed literals; the walk then measures each text with the
 * widget's own font and style against the room it has. Tab pages are opened in turn, so the window
 * must be visible and its events are processed during the walk. Faults gather in one list without
 * repeats, and an empty list means that nothing was found.
 */
#include "ScreenTextCheck.h"

#include "support/ScreenFigureCheck.h"

#include "core/UiTextsForTest.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextStream>
#include <QToolButton>
#include <QTreeView>

#include <qcustomplot.h>

#include <algorithm>
#include <functional>

#include "core/UiTextsForTest.h"

namespace {
// A text passes the width test with this much to spare: rounding of font metrics.
constexpr int kScreenSlack = 1;
// A text without two letters in a row, such as "12.5 %" or "X", holds no word and is not looked up
// in the catalogue.
const QRegularExpression kScreenWord(QStringLiteral("[A-Za-zÄÖÜäöüß]{2,}"));
// Covers printf placeholders such as "%5.1f" and Qt ones such as "%1". "%%" stands first so that
// an escaped percent sign is taken as one unit and its second half cannot start another
// placeholder.
const QRegularExpression kScreenPlaceholder(
    QStringLiteral("%%|%[-+ #0]*(?:\\d+|\\*)?(?:\\.(?:\\d+|\\*))?(?:hh|h|ll|l|L)?[diouxXeEfFgGcs]|%\\d{1,2}"));

// The text as compared with the catalogue: no mnemonic marks, no blanks or colon at the ends.
QString ScreenNormal(QString text) {
  // The escaped "&&" is parked as character 1 while the single marks go: "Save && &close:" becomes
  // "Save & close".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QChar(0x01), QLatin1Char('&'));
  // Blanks and colons can alternate at the end, so both are chopped in one loop: "Speed :" loses
  // the colon, then the blank before it.
  text = text.trimmed();
  while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
  return text;
}

// Follows the label's own choice between plain and rich text. Markup must go before the text is
// measured or looked up, or tag names would count as words and width.
QString ScreenPlainText(const QLabel* label) {
  const QString text = label->text();
  if (label->textFormat() == Qt::PlainText ||
      (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(text)))
    return text;
  QTextDocument doc;
  doc.setHtml(text);
  return doc.toPlainText();
}

// The widget's class and text, and where it sits: the classes of its parent and of the page
// or view it belongs to.
QString ScreenName(const QWidget* w, const QString& text) {
  QString where;
  if (const QWidget* parent = w->parentWidget()) where = QString::fromLatin1(parent->metaObject()->className());
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    // QTabWidget keeps its pages in an inner stack, so a page is the widget whose grandparent is
    // the tab widget. The loop climbs from the inside and stops at the innermost page.
    if (qobject_cast<const QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr)) {
      where += QStringLiteral(" on ") + QString::fromLatin1(p->metaObject()->className());
      break;
    }
  }
  // All three values go into one arg() call, which fills them in a single pass: a "%1" within the
  // widget's text stays as it is.
  return QStringLiteral("%1 '%2' [%3]").arg(QString::fromLatin1(w->metaObject()->className()), text, where);
}

// The advance of a whole text would put its lines side by side, so each line is measured alone and
// the widest counts.
int ScreenTextWidth(const QFontMetrics& fm, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

// One walk serves one window and collects its faults on the way. The window and the texts are only
// referred to, so both must outlive the walk.
class CScreenWalk {
public:
  CScreenWalk(QWidget* window, const SCREENTEXTS& texts, bool pagesScroll)
      : m_window(window), m_texts(texts), m_bPagesScroll(pagesScroll) {}

  // Checks what is visible under `root`, then opens the other pages of each visible tab widget and
  // calls itself on them, which also reaches tab widgets nested in those pages.
  void Walk(QWidget* root) {
    // A text set by a page's timer is laid out by the request it posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* w : Visible(root)) CheckWidget(w);
    for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
      // Tab widgets on a page that is not shown are passed over here; they get their turn when the
      // walk of their own page finds them visible.
      if (!tabs->isVisible() || m_walkedTabs.contains(tabs)) continue;
      m_walkedTabs.insert(tabs);
      const int shown = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i) {
        // The current page was already covered by the loop over the visible widgets, and the user
        // cannot open a disabled tab.
        if (i == shown || !tabs->isTabEnabled(i)) continue;
        tabs->setCurrentIndex(i);
        // The page must have been shown and laid out before its widgets are measured; without this
        // they could still have their old sizes.
        QApplication::processEvents();
        Walk(tabs->widget(i));
      }
      // The page shown at first comes back, so that the caller finds the view as it was and the
      // visibility test of the remaining tab widgets holds.
      tabs->setCurrentIndex(shown);
      QApplication::processEvents();
    }
  }
  QStringList Faults() const { return m_faults; }

private:
  // isVisible() is true only if the parents are shown too, so widgets on closed tab pages drop out
  // here. The root itself is taken without a test.
  QList<QWidget*> Visible(QWidget* root) const {
    QList<QWidget*> shown{root};
    for (QWidget* w : root->findChildren<QWidget*>())
      if (w->isVisible() && !w->isWindow()) shown << w;
    return shown;
  }

  // The window title tells apart equal faults from several windows, for example one per pane size.
  // A line already listed is not added again.
  void Fault(const QString& line) {
    const QString full = line + QStringLiteral(" (in %1)").arg(m_window->windowTitle());
    if (!m_faults.contains(full)) m_faults << full;
  }

  // With a slack of 1 px, a text of 101 px passes in a room of 100 px and one of 102 px is a
  // fault.
  void Cut(const QWidget* w, const QString& text, int needed, int room) {
    if (needed > room + kScreenSlack)
      Fault(QStringLiteral("cut: %1 needs %2 px, has %3 px").arg(ScreenName(w, text)).arg(needed).arg(room));
  }

  // Sends a widget to the one check for its kind. The order matters for the header: QHeaderView is
  // itself a QAbstractItemView, so it must be recognised before the general item view or its
  // captions would be treated as cells.
  void CheckWidget(QWidget* w) {
    // A tab's close button beyond its tab row is brought in by the row's scroll arrows.
    if (w != m_window && !InsideScrolledArea(w) && !qobject_cast<const QTabBar*>(w->parentWidget())) CheckInsideWindow(w);
    if (auto* label = qobject_cast<QLabel*>(w)) return CheckLabel(label);
    if (auto* box = qobject_cast<QCheckBox*>(w)) return CheckButton(box, QStyle::SE_CheckBoxContents);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) return CheckButton(radio, QStyle::SE_RadioButtonContents);
    if (auto* push = qobject_cast<QPushButton*>(w)) return CheckButton(push, QStyle::SE_PushButtonContents);
    if (auto* tool = qobject_cast<QToolButton*>(w)) return CheckToolButton(tool);
    if (auto* group = qobject_cast<QGroupBox*>(w)) return CheckGroupBox(group);
    if (auto* bar = qobject_cast<QTabBar*>(w)) return CheckTabBar(bar);
    if (auto* header = qobject_cast<QHeaderView*>(w)) return CheckHeader(header);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return CheckLineEdit(edit);
    if (auto* chart = qobject_cast<QCustomPlot*>(w)) return CheckChart(chart);
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
      // Cell texts are measured and their figures checked, but they are not looked up in the
      // catalogue, since they may be data. The figures are read from the model and so include rows
      // that are collapsed.
      CheckCells(view);
      return CheckCellFigures(view, view->rootIndex());
    }
  }

  // The figures and dates in the cells of a list, table or tree (the first rows of each level).
  void CheckCellFigures(const QAbstractItemView* view, const QModelIndex& parent, int depth = 0) {
    const QAbstractItemModel* model = view->model();
    // Depth starts at 0, so four levels are read, each with at most 200 rows per parent; this also
    // ends the descent in a very deep model.
    if (model == nullptr || depth > 3) return;
    for (int row = 0; row < std::min(model->rowCount(parent), 200); ++row) {
      for (int column = 0; column < model->columnCount(parent); ++column) {
        const QModelIndex index = model->index(row, column, parent);
        CheckFigures(view, model->data(index, Qt::DisplayRole).toString());
        // Children are looked for under column 0 only, where tree views expect them; otherwise the
        // same branch could be read once per column.
        if (column == 0 && model->hasChildren(index)) CheckCellFigures(view, index, depth + 1);
      }
    }
  }

  // A widget in a scroll area's viewport may lie beyond the window: the user scrolls to it.
  // Where pages must fit, not so in the scroll area that holds a whole page of a tab.
  bool InsideScrolledArea(const QWidget* w) const {
    // Climbs until a parent is the viewport of a scroll area. A scroll area that holds a whole
    // page is passed over when pages must fit, but one further out can still excuse the widget.
    for (const QWidget* p = w->parentWidget(); p && p != m_window; p = p->parentWidget()) {
      auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
      if (area && area->viewport() == p && (m_bPagesScroll || !HoldsATabPage(area))) return true;
    }
    return false;
  }
  // True if the area is itself the page of a tab: its parent is then the tab widget's inner stack,
  // and the stack's parent the tab widget.
  static bool HoldsATabPage(const QAbstractScrollArea* area) {
    const QWidget* stack = area->parentWidget();
    return stack != nullptr && qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
  }

  // mapTo() needs the window to be an ancestor of the widget, which holds because the walk starts
  // at the window. A widget of zero width or height shows nothing and passes.
  void CheckInsideWindow(const QWidget* w) {
    const QRect r(w->mapTo(m_window, QPoint(0, 0)), w->size());
    if (r.isEmpty() || m_window->rect().adjusted(-kScreenSlack, -kScreenSlack, kScreenSlack, kScreenSlack).contains(r))
      return;
    Fault(QStringLiteral("outside: %1 at %2,%3 size %4x%5 beyond %6x%7")
              .arg(ScreenName(w, w->objectName()))
              .arg(r.x())
              .arg(r.y())
              .arg(r.width())
              .arg(r.height())
              .arg(m_window->width())
              .arg(m_window->height()));
  }

  // Figures are checked on the text as shown; the catalogue search uses the normalised text, the
  // form in which the entries were stored.
  void CheckText(const QWidget* w, const QString& shown) {
    CheckFigures(w, shown);
    const QString text = ScreenNormal(shown);
    if (text.isEmpty() || !kScreenWord.match(text).hasMatch() || Known(text)) return;
    // A text of several lines may join several entries.
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // With the entries "File %s saved" and "Retry", the text "File abc saved\nRetry" is unknown as
    // a whole because of "abc", yet each line passes alone. Lines without a word pass too.
    if (lines.size() > 1 && std::all_of(lines.begin(), lines.end(), [this](const QString& line) {
          const QString part = ScreenNormal(line);
          return !kScreenWord.match(part).hasMatch() || Known(part);
        }))
      return;
    Fault(QStringLiteral("not in the catalogue: %1").arg(ScreenName(w, shown)));
  }

  void CheckFigures(const QWidget* w, const QString& shown) {
    for (const QString& fault : ScreenFigureFaults(shown, m_texts.bGermanUi))
      Fault(QStringLiteral("figure: %1 of %2").arg(fault, ScreenName(w, shown)));
  }

  // Tries the exact entries first, then the patterns, then the single words. The last step is the
  // loosest: a text passes if each of its words occurs somewhere in the lists, in any order and
  // case. A text without words would pass as well, so callers test for a word first.
  bool Known(const QString& text) const {
    if (m_texts.entries.contains(text) || m_texts.allowed.contains(text)) return true;
    if (std::any_of(m_texts.patterns.begin(), m_texts.patterns.end(),
                    [&text](const QRegularExpression& p) { return p.match(text).hasMatch(); }))
      return true;
    for (auto m = kScreenWord.globalMatch(text); m.hasNext();)
      if (!m_texts.words.contains(m.next().captured().toLower())) return false;
    return true;
  }

  void CheckLabel(const QLabel* label) {
    // A label with a picture shows that instead of a text, so there is nothing to measure.
    if (label->text().isEmpty() || !label->pixmap().isNull()) return;
    const QString text = ScreenPlainText(label);
    CheckText(label, text);
    // The text gets the contents rect less the label's margin on all four sides, and less a set
    // indent on the left.
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    if (label->indent() > 0) room.adjust(label->indent(), 0, 0, 0);
    const QFontMetrics fm = label->fontMetrics();
    const int flags = Qt::TextExpandTabs | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // Without word wrap the box is practically endless, so lines break only where the text does.
    // With word wrap it is as wide as the label: the height then tells whether all lines fit, and
    // the width exceeds the room only if a piece cannot be broken.
    const QRect needed = fm.boundingRect(QRect(0, 0, label->wordWrap() ? room.width() : 1 << 20, 1 << 20), flags, text);
    Cut(label, text, needed.width(), room.width());
    // The height may fall short by the font's descent and the slack. For a text 18 px high with a
    // descent of 4 px, a label of 13 px passes and one of 12 px is a fault.
    if (needed.height() > room.height() + fm.descent() + kScreenSlack)
      Fault(QStringLiteral("cut: %1 needs %2 px high, has %3 px").arg(ScreenName(label, text)).arg(needed.height()).arg(room.height()));
  }

  // A check box, radio button or push button: the text within the style's contents rect.
  void CheckButton(const QAbstractButton* button, QStyle::SubElement contents) {
    if (button->text().isEmpty()) return;
    CheckText(button, button->text());
    auto* push = qobject_cast<const QPushButton*>(button);
    // The buttons' own initStyleOption() is protected, so the option is filled by hand with what
    // affects the contents rect.
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    if (push && push->isFlat()) opt.features |= QStyleOptionButton::Flat;
    const QRect room = button->style()->subElementRect(contents, &opt, button);
    // Measured without mnemonic marks, which take no width on screen: "&Open" needs the room of
    // "Open".
    int needed = ScreenTextWidth(button->fontMetrics(), ScreenNormal(button->text()));
    // The icon shares the contents rect with the text, with 4 px between them; the arrow of a push
    // button with a menu takes its width from there as well.
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    if (push && push->menu()) needed += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, button);
    Cut(button, button->text(), needed, room.width());
  }

  // Compares the whole button with its size hint, which already includes icon, arrow and borders.
  // The buttons in a tab bar, such as its scroll arrows, are left out.
  void CheckToolButton(const QToolButton* button) {
    if (button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly ||
        qobject_cast<const QTabBar*>(button->parentWidget()))
      return;
    CheckText(button, button->text());
    Cut(button, button->text(), button->sizeHint().width(), button->width());
  }

  void CheckGroupBox(const QGroupBox* group) {
    if (group->title().isEmpty()) return;
    CheckText(group, group->title());
    QStyleOptionGroupBox opt;
    opt.initFrom(group);
    opt.text = group->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (group->isCheckable()) opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    opt.textAlignment = group->alignment();
    // Only the left edge of the style's label rect is used; from there the title may run to the
    // group's right edge. A label at 9 px with a title of 120 px needs 129 px.
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, group);
    const int needed = ScreenTextWidth(group->fontMetrics(), ScreenNormal(group->title()));
    Cut(group, group->title(), label.left() + needed, group->width());
  }

  void CheckTabBar(const QTabBar* bar) {
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
      if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty()) continue;
      CheckText(bar, bar->tabText(i));
      // A tab has to hold the style's spacing, its icon and its visible side buttons, such as a
      // close button, beside the text. The sum is compared with the tab's real width, which
      // shrinks when the bar elides.
      int needed = ScreenTextWidth(bar->fontMetrics(), ScreenNormal(bar->tabText(i))) + space;
      if (!bar->tabIcon(i).isNull()) needed += bar->iconSize().width() + 4;
      for (auto side : {QTabBar::LeftSide, QTabBar::RightSide})
        if (QWidget* extra = bar->tabButton(i, side); extra && extra->isVisible()) needed += extra->width();
      Cut(bar, bar->tabText(i), needed, bar->tabRect(i).width());
    }
  }

  void CheckHeader(const QHeaderView* header) {
    const QAbstractItemModel* model = header->model();
    if (model == nullptr) return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = header->orientation() == Qt::Horizontal ? model->columnCount(header->rootIndex())
                                                              : model->rowCount(header->rootIndex());
    for (int section = 0; section < count; ++section) {
      // A section that is hidden or has been closed to zero width shows no caption and cannot cut
      // one.
      if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
      const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      CheckText(header, text);
      QFont font = header->font();
      // A header that highlights its sections draws the caption bold while a cell of the section
      // is selected, so the wider bold text has to fit.
      if (header->highlightSections()) font.setBold(true);
      int needed = ScreenTextWidth(QFontMetrics(font), text) + 2 * margin;
      // The sort arrow takes room only in the section it stands in.
      if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        needed += header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
      int room = header->orientation() == Qt::Horizontal ? header->sectionSize(section) : header->width();
      // In a list or table the section may run past the right edge of the view, so only the part
      // the user can reach counts as room.
      if (auto* view = qobject_cast<const QAbstractItemView*>(header->parentWidget());
          view != nullptr && header->orientation() == Qt::Horizontal)
        room = ScreenReachableRoom(view, QRect(header->sectionViewportPosition(section), 0, room, 1));
      Cut(header, text, needed, room);
    }
  }

  // A chart's legend lies neither over its plot (where it would hide curves and the texts
  // drawn there) nor beyond the chart; a text item in the plot is not under the legend.
  void CheckChart(QCustomPlot* chart) {
    chart->replot();  // the layout of what the chart shows now
    QCPLegend* legend = chart->legend;
    // A visible legend without entries covers nothing and counts as not shown; its rect is then
    // empty and used in no test.
    const bool legendShown = legend != nullptr && legend->visible() && legend->itemCount() > 0;
    const QRect legendRect = legendShown ? legend->outerRect() : QRect();
    const QString name = ScreenName(chart, chart->objectName());
    if (legendShown) {
      for (QCPAxisRect* plot : chart->axisRects())
        if (legendRect.intersects(plot->rect()))
          Fault(QStringLiteral("covered: the legend of %1 lies over its plot").arg(name));
      if (!chart->rect().contains(legendRect))
        Fault(QStringLiteral("cut: the legend of %1 reaches beyond the chart").arg(name));
    }
    for (int i = 0; i < chart->itemCount(); ++i) {
      auto* text = qobject_cast<QCPItemText*>(chart->item(i));
      if (text == nullptr || !text->visible() || text->text().isEmpty()) continue;
      const QRect box = ScreenChartTextRect(*text);
      if (legendShown && box.intersects(legendRect))
        Fault(QStringLiteral("covered: the legend of %1 lies over its text '%2'").arg(name, text->text()));
    }
  }
  // Where a text item of a chart is drawn, in the chart's pixels.
  static QRect ScreenChartTextRect(const QCPItemText& text) {
    // The item's position is an anchor point, and its alignment tells which part of the text box
    // lies there. With the anchor at 200,50 and a box of 80x20 aligned to the top and centred
    // across, the shift is -40,0 and the box starts at 160,50.
    const QPointF at = text.position->pixelPosition();
    const QRect bounds = QFontMetrics(text.font()).boundingRect(QRect(), text.textAlignment() | Qt::TextDontClip, text.text());
    // The padding around the text belongs to the drawn box, so a legend touching only the padding
    // counts as covering it.
    QRect box(QPoint(0, 0), bounds.size().grownBy(text.padding()));
    const Qt::Alignment align = text.positionAlignment();
    const int x = align & Qt::AlignLeft ? 0 : align & Qt::AlignRight ? -box.width() : -box.width() / 2;
    const int y = align & Qt::AlignTop ? 0 : align & Qt::AlignBottom ? -box.height() : -box.height() / 2;
    box.moveTopLeft(at.toPoint() + QPoint(x, y));
    return box;
  }

  // The room of a cell or header section the user can reach: a column that runs on past the
  // right edge of the list's viewport is cut there ("Nächste Ka") unless a scroll bar brings
  // in the rest.
  static int ScreenReachableRoom(const QAbstractItemView* view, const QRect& room) {
    // With a viewport 300 px wide and no scrolling, a column at 250 px with a width of 100 px ends
    // at pixel 349 and has 50 px of reachable room.
    const QScrollBar* bar = view->horizontalScrollBar();
    const bool scrolls = view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar != nullptr && bar->maximum() > 0;
    const int edge = view->viewport()->width();
    // right() is the last pixel inside the rect, so a column fits if it is below the edge. A
    // column that starts at or beyond the edge keeps its full width and is not reported as cut.
    if (scrolls || room.left() >= edge || room.right() < edge) return room.width();
    // For a column that begins left of the viewport, counting starts at 0, so the room never
    // exceeds the viewport.
    return edge - std::max(room.left(), 0);
  }

  // The cells of a list, table or tree (expanded rows only): each shows its text whole, not
  // elided ("Results EN8" as "Res…"); in a tree that wraps its texts, the wrapped lines fit
  // the cell's height.
  void CheckCells(const QAbstractItemView* view) {
    const QAbstractItemModel* model = view->model();
    if (model == nullptr) return;
    auto* wrapping = qobject_cast<const QTreeView*>(view);
    const bool wraps = wrapping != nullptr && wrapping->wordWrap();
    // Qt's styles leave the focus frame margin plus 1 px on either side of an item's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // Bounds the time spent on large models. The limit is tested once per row, so a row begun is
    // finished: with three columns the count ends at 2001.
    constexpr int kMostCells = 2000;
    int cells = 0;
    // Held in a std::function because the lambda calls itself for expanded rows.
    const std::function<void(const QModelIndex&)> rows = [&](const QModelIndex& parent) {
      for (int row = 0; row < model->rowCount(parent) && cells < kMostCells; ++row) {
        for (int column = 0; column < model->columnCount(parent); ++column, ++cells) {
          const QModelIndex index = model->index(row, column, parent);
          const QRect room = view->visualRect(index);
          const QString text = index.data(Qt::DisplayRole).toString();
          // A cell without a rect, such as one in a hidden column, is not on screen.
          if (room.isEmpty() || text.isEmpty()) continue;
          QFont font = view->font();
          // A model may set a font per cell, for example bold for a heading, and the cell is drawn
          // in that font.
          if (const QVariant f = index.data(Qt::FontRole); f.isValid()) font = f.value<QFont>();
          int needed = ScreenTextWidth(QFontMetrics(font), text) + 2 * margin;
          if (const QVariant icon = index.data(Qt::DecorationRole); icon.isValid() && !icon.isNull())
            needed += view->iconSize().isValid() ? view->iconSize().width() + margin
                                                 : view->style()->pixelMetric(QStyle::PM_SmallIconSize) + margin;
          if (index.data(Qt::CheckStateRole).isValid())
            needed += view->style()->pixelMetric(QStyle::PM_IndicatorWidth) + margin;
          if (wraps) {
            // What margins, icon and check mark take is not available for the wrapped lines. In a
            // cell of 100 px with 6 px extra, the text wraps at 94 px; the lower limit of 1 px
            // keeps the width positive when the extras fill the cell.
            const int extra = needed - ScreenTextWidth(QFontMetrics(font), text);
            const QRect lines = QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, room.width() - extra), 1 << 20),
                                                                Qt::TextWordWrap, text);
            if (lines.height() > room.height() + kScreenSlack)
              Fault(QStringLiteral("cut: %1 needs %2 px high, has %3 px").arg(ScreenName(view, text)).arg(lines.height()).arg(room.height()));
            // After wrapping, the widest line replaces the full length of the text; it is too wide
            // only where a piece could not be broken.
            needed = lines.width() + extra;
          }
          Cut(view, text, needed, ScreenReachableRoom(view, room));
        }
        const QModelIndex child = model->index(row, 0, parent);
        auto* tree = qobject_cast<const QTreeView*>(view);
        // Only rows the user has expanded are laid out; lists and tables have no deeper level
        // here.
        if (tree && model->hasChildren(child) && tree->isExpanded(child)) rows(child);
      }
    };
    rows(view->rootIndex());
  }

  // An edit the program fills with a text of the catalogue (a caption the user may change)
  // shows it whole: scrolled to its end it would show only the end. Numbers, names and paths
  // the user typed may scroll.
  void CheckLineEdit(const QLineEdit* edit) {
    const QString text = edit->text();
    // The figures are checked even where the text is no catalogue entry. An edit that hides its
    // input, as for a password, is left out of both checks.
    if (edit->echoMode() == QLineEdit::Normal) CheckFigures(edit, text);
    if (edit->echoMode() != QLineEdit::Normal || !kScreenWord.match(text).hasMatch() || !Known(ScreenNormal(text))) return;
    // The style needs the frame width to work out the contents rect; an edit without a frame gets
    // 0 and so has more room.
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QMargins margins = edit->textMargins();
    // The edit keeps a margin of 2 px on either side of its text.
    const int room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width() - margins.left() -
                     margins.right() - 2 * 2;
    // The text is measured as it stands, since an edit shows "&" as a plain character; only the
    // catalogue search above used the normalised form.
    Cut(edit, text, edit->fontMetrics().horizontalAdvance(text), room);
  }

  // The window being checked, not owned; widget positions are taken relative to it.
  QWidget* m_window;
  const SCREENTEXTS& m_texts;
  // True if a page larger than its tab may scroll; false if widgets on such a page must lie within
  // the window.
  bool m_bPagesScroll;
  // Entered before a tab widget's pages are opened, so that the nested walks do not step through
  // it a second time.
  QSet<QTabWidget*> m_walkedTabs;
  QStringList m_faults;
};
// The words of a text, and the text as a pattern where it holds placeholders.
void AddScreenEntry(SCREENTEXTS& texts, const QString& text) {
  // Placeholders go first, so that the letters in one such as "%lld" do not become a known word.
  for (auto m = kScreenWord.globalMatch(QString(text).remove(kScreenPlaceholder)); m.hasNext();)
    texts.words.insert(m.next().captured().toLower());
  // A pattern needs words of its own: "%s" alone would let any text pass.
  if (!kScreenPlaceholder.match(text).hasMatch() || !kScreenWord.match(QString(text).remove(kScreenPlaceholder)).hasMatch())
    return;
  // Each placeholder stands for any text; the rest must match as it stands.
  QString pattern;
  // End of the last placeholder handled; the text from here to the next one is escaped and matched
  // literally. "Ride %1 of %2" thus accepts "Ride 3 of 12".
  qsizetype at = 0;
  for (auto m = kScreenPlaceholder.globalMatch(text); m.hasNext();) {
    const auto match = m.next();
    pattern += QRegularExpression::escape(text.mid(at, match.capturedStart() - at)) + QStringLiteral(".*");
    at = match.capturedEnd();
  }
  pattern += QRegularExpression::escape(text.mid(at));
  // The anchors make the pattern cover the whole text, and the option lets a placeholder stand for
  // a value with line breaks.
  texts.patterns.emplace_back(QStringLiteral("^") + pattern + QStringLiteral("$"), QRegularExpression::DotMatchesEverythingOption);
}
}  // namespace

// A file that cannot be opened adds nothing and is not reported here; with no texts loaded, the
// walk would report each text with a word as unknown.
SCREENTEXTS LoadScreenTexts(const QString& cataloguePath, const QString& allowPath) {
  SCREENTEXTS texts;
  QFile catalogue(cataloguePath);
  if (catalogue.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&catalogue);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      const qsizetype tab = line.indexOf('\t');
      // An entry is a number, a tab and the text. Requiring the tab beyond position 0 also keeps
      // at(0) from being called on an empty line.
      if (tab <= 0 || !line.at(0).isDigit()) continue;
      const QString text = ScreenNormal(UnescapeCatalogueText(line.mid(tab + 1)));
      if (text.startsWith(QLatin1String("(reserv"))) continue;  // an unused id
      texts.entries.insert(text);
      // The parts of an entry with several lines are stored alone too, as a view may show just one
      // of them. The line breaks can only come from the unescaping, since the file is read line by
      // line.
      for (const QString& part : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) texts.entries.insert(ScreenNormal(part));
      AddScreenEntry(texts, text);
    }
  }
  QFile allow(allowPath);
  if (allow.open(QIODevice::ReadOnly | QIODevice::Text)) {
    QTextStream in(&allow);
    while (!in.atEnd()) {
      const QString line = in.readLine().trimmed();
      if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
      // Allowed texts are normalised like the shown ones, or they would never match; their words
      // and placeholders count as the catalogue's do.
      texts.allowed.insert(ScreenNormal(line));
      AddScreenEntry(texts, ScreenNormal(line));
    }
  }
  return texts;
}

// The window must already be shown at the size to be tested, since hidden widgets are skipped and
// the sizes are taken as they are. Tab pages are switched on the way and put back.
QStringList ScreenFaults(QWidget* window, const SCREENTEXTS& texts, bool pagesScroll) {
  CScreenWalk walk(window, texts, pagesScroll);
  walk.Walk(window);
  return walk.Faults();
}

// The program's texts and the reference come from the same catalogue, so that a correct screen
// matches it. If the catalogue cannot be loaded, `texts` stays untouched.
bool LoadScreenLanguage(const QString& language, SCREENTEXTS& texts) {
  const QString catalogue = QStringLiteral(QUILLON_SOURCE_DIR "/resources/lang/Quillon.%1.txt").arg(language);
  if (!LoadUiTextsFromCatalogue(catalogue)) return false;
  texts = LoadScreenTexts(catalogue, QStringLiteral(QUILLON_SOURCE_DIR "/scripts/ui-literals-allowed.txt"));
  // Set after the assignment above, which replaces the whole struct. It selects the language by
  // which figures are judged.
  texts.bGermanUi = language == QStringLiteral("de");
  return true;
}
