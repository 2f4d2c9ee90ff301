/*
 * Shows sections of typed values as a two-column tree and lets the user edit them in place or in a
 * dialog. An item is known by its handle, its index in m_items, which its row carries so that
 * view, delegate and item list can find each other. Edits run through the delegate's editors or a
 * chooser to ChangeItem, which stores the value, redraws the row and messages the owner. ShowItem
 * turns stored values into row text, and ParseFormat gives that text and the number editors the
 * same prefix and suffix. A section must exist before items are added to it.
 */
#include "platform/CPropertyGrid.h"

#include <algorithm>

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <climits>
#include <cmath>

#include "platform/FileDialog.h"
#include "platform/Messaging.h"
#include "platform/ThreadHandOver.h"
#include "platform/PrintfFixedText.h"

namespace {

// Set on column 1 of item rows only. A section row has no data under this role, which is how the
// click handler and createEditor tell the two apart.
constexpr int kHandleRole = Qt::UserRole + 1;

// A printf-style display format split at its one number conversion.
struct FORMATPARTS {
  // Takes the whole text when the format has no number conversion; the suffix then stays empty.
  QString strPrefix;
  QString strSuffix;
  int nDecimals = 0;
  bool bInteger = true;
  bool bFound = false;
};

// Knows %d, %i, %u, %f and %.Nf (an "l" before the letter is accepted) and %% for a percent
// sign; only the first conversion counts, anything else is shown as it stands.
FORMATPARTS ParseFormat(const QString& format) {
  // For example "%.2f kg" gives an empty prefix, two decimals and the suffix " kg", while "100%%
  // of %d" gives the prefix "100% of " and an integer.
  FORMATPARTS parts;
  // Literal text goes wherever this points: to the prefix until the conversion is found, to the
  // suffix after it.
  QString* out = &parts.strPrefix;
  const qsizetype n = format.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = format[i];
    if (c != u'%') {
      out->append(c);
      continue;
    }
    // Tested before bFound, so a doubled percent sign becomes a single one in the suffix as well
    // as in the prefix.
    if (i + 1 < n && format[i + 1] == u'%') {
      out->append(u'%');
      ++i;
      continue;
    }
    if (parts.bFound) {
      out->append(c);
      continue;
    }
    qsizetype j = i + 1;
    // -1 means that no precision was written, which later becomes the six decimals printf uses for
    // "%f". A bare "%.f" counts as a precision of 0.
    int precision = -1;
    if (j < n && format[j] == u'.') {
      ++j;
      precision = 0;
      while (j < n && format[j].isDigit() && precision < 100) precision = precision * 10 + format[j++].digitValue();
      // At most 15 decimals are kept, so "%.20f" is treated as "%.15f".
      precision = std::min(precision, 15);
    }
    if (j < n && format[j] == u'l') ++j;
    if (j < n && (format[j] == u'd' || format[j] == u'i' || format[j] == u'u')) {
      parts.bInteger = true;
      parts.nDecimals = 0;
    } else if (j < n && format[j] == u'f') {
      parts.bInteger = false;
      parts.nDecimals = precision < 0 ? 6 : precision;
    } else {
      // Only the percent sign is copied here and i stays on it, so the characters after it follow
      // as plain text in the next rounds: "%5d" comes out as "5d" behind its percent sign, with no
      // conversion found.
      out->append(c);
      continue;
    }
    parts.bFound = true;
    // Continues behind the conversion letter, since the loop adds one to i.
    i = j;
    out = &parts.strSuffix;
  }
  return parts;
}

QLocale UiLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale;
}

QPixmap Swatch(COLORREF color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  QPainter painter(&pixmap);
  painter.setPen(Qt::black);
  // A one pixel pen draws the right and bottom edges at x + width and y + height, so size - 1
  // keeps the frame inside the pixmap: for size 12 it covers pixels 0 to 11.
  painter.drawRect(0, 0, size - 1, size - 1);
  return pixmap;
}

// The editor of a file item: the path, editable, and a button that opens the file chooser.
class CFileEdit : public QWidget {
public:
  CFileEdit(QWidget* parent, CPropertyGrid* grid, int handle) : QWidget(parent) {
    m_pEdit = new QLineEdit(this);
    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("…"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pEdit, 1);
    layout->addWidget(browse);
    // Focus given to the editor lands in the text field, so the user can type at once without
    // clicking into it.
    setFocusProxy(m_pEdit);
    // A chosen file takes effect at once, as a picked choice does. The chooser belongs to the
    // grid: the editor may be closed while it is open (it loses the focus to the chooser).
    connect(browse, &QToolButton::clicked, this, [this, grid, handle] {
      // The lambda may touch its editor after the chooser returns only if this pointer is still
      // set. The grid and the handle are captured separately so that the choice can be stored even
      // when the editor has gone.
      const QPointer<CFileEdit> alive(this);
      const std::optional<QString> path = grid->ChooseFile(grid, handle);
      if (!path) return;
      if (alive) {
        m_pEdit->setText(*path);
        // Moves the remembered value along with the text, so that closing the editor later finds
        // no difference and setModelData does not report the same change twice.
        setProperty("initial", *path);
      }
      // The item is looked up only now, after the chooser, because the grid may have changed while
      // it was open. Choosing the path already stored still counts when the item was undefined, as
      // it then becomes defined.
      if (const GRIDVALUE* item = grid->FindItem(handle); item && (item->strValue != *path || item->bUndefined)) {
        GRIDVALUE value = *item;
        value.strValue = *path;
        value.bUndefined = false;
        grid->ChangeItem(handle, value);
      }
    });
  }
  QLineEdit* Edit() const { return m_pEdit; }

private:
  QLineEdit* m_pEdit;
};

// The grid's editors. An editor remembers the value it was opened with; closing it without
// a change changes nothing.
class CGridDelegate : public QStyledItemDelegate {
public:
  explicit CGridDelegate(CPropertyGrid* grid) : QStyledItemDelegate(grid), m_pGrid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Captions and section rows get no editor.
    if (index.column() != 1 || !index.data(kHandleRole).isValid()) return nullptr;
    const int handle = index.data(kHandleRole).toInt();
    const GRIDVALUE* item = m_pGrid->FindItem(handle);
    if (!item || !m_pGrid->IsItemEditable(handle)) return nullptr;
    switch (item->nType) {
      case IT_COMBO:
      case IT_BOOLEAN: {
        auto* combo = new QComboBox(parent);
        if (item->nType == IT_COMBO) {
          combo->addItems(item->choices);
        } else {
          // The order matters: index 0 is false and index 1 is true, as setEditorData and
          // setModelData assume.
          combo->addItems({m_pGrid->FalseText(), m_pGrid->TrueText()});
        }
        // A choice takes effect when it is picked.
        connect(combo, &QComboBox::activated, this, [this, combo] {
          // createEditor is const but the delegate's signals are not, hence the cast. commitData
          // makes the view call setModelData, so it has to come before closeEditor takes the combo
          // box away.
          auto* self = const_cast<CGridDelegate*>(this);
          emit self->commitData(combo);
          emit self->closeEditor(combo);
        });
        return combo;
      }
      case IT_INTEGER: {
        auto* spin = new QSpinBox(parent);
        // A QSpinBox starts out with the range 0 to 99 and would clamp other values when they are
        // set.
        spin->setRange(INT_MIN, INT_MAX);
        const QString format = m_pGrid->ItemFormat(handle);
        spin->setPrefix(CPropertyGrid::FormatPrefix(format));
        spin->setSuffix(CPropertyGrid::FormatSuffix(format));
        return spin;
      }
      case IT_DOUBLE: {
        auto* spin = new QDoubleSpinBox(parent);
        const QString format = m_pGrid->ItemFormat(handle);
        spin->setDecimals(CPropertyGrid::FormatDecimals(format));
        spin->setRange(m_pGrid->ItemMinimum(handle), m_pGrid->ItemMaximum(handle));
        spin->setPrefix(CPropertyGrid::FormatPrefix(format));
        spin->setSuffix(CPropertyGrid::FormatSuffix(format));
        return spin;
      }
      case IT_STRING:
      case IT_TEXT:
      case IT_FOLDER:
        return new QLineEdit(parent);
      case IT_FILE:
        return new CFileEdit(parent, m_pGrid, handle);
      case IT_COLOR:
      case IT_FONT:
        // Picked in a dialog, opened once the view has finished its own editing step.
        HandOverTo(m_pGrid, [grid = m_pGrid, handle] { grid->EditItem(handle); });
        // Without a widget the view opens no inline editor; the dialog reports its result through
        // ChangeItem by itself.
        return nullptr;
      default:
        Q_UNUSED(option);
        return nullptr;
    }
  }

  // Rows leave room for the editors' frames.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 8));
    return size;
  }

  // Loads the stored value and keeps it in the "initial" property, against which setModelData
  // compares when the editor closes.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    const GRIDVALUE* item = m_pGrid->FindItem(index.data(kHandleRole).toInt());
    if (!item) return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      // An index outside the choices leaves the combo box at -1, which setModelData ignores, so
      // such an item keeps its value until the user picks a real choice.
      combo->setCurrentIndex(item->nType == IT_BOOLEAN ? (item->bValue ? 1 : 0) : item->nValue);
      combo->setProperty("initial", combo->currentIndex());
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      spin->setValue(item->nValue);
      spin->setProperty("initial", spin->value());
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(editor)) {
      dspin->setValue(item->dValue);
      // Read back from the spin box rather than taken from the item, because the box rounds and
      // clamps. With two decimals 1.23456 becomes 1.23; comparing with 1.23 lets an untouched
      // editor close without cutting the stored 1.23456.
      dspin->setProperty("initial", dspin->value());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      edit->setText(item->strValue);
      edit->setProperty("initial", edit->text());
    } else if (auto* file = dynamic_cast<CFileEdit*>(editor)) {
      // CFileEdit declares no Q_OBJECT, so qobject_cast cannot be used on it; dynamic_cast does
      // the work here and in setModelData.
      file->Edit()->setText(item->strValue);
      file->setProperty("initial", item->strValue);
    }
  }

  // Bypasses the model and writes through ChangeItem, so the item list stays the source of the
  // value and the row text is derived from it.
  void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override {
    const int handle = index.data(kHandleRole).toInt();
    const GRIDVALUE* item = m_pGrid->FindItem(handle);
    if (!item) return;
    // Starts from a full copy, so the type and the fields this editor does not handle go back
    // unchanged; ChangeItem refuses a value of another type.
    GRIDVALUE value = *item;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
      if (combo->currentIndex() < 0 || combo->currentIndex() == combo->property("initial").toInt()) return;
      if (item->nType == IT_BOOLEAN) {
        value.bValue = combo->currentIndex() == 1;
      } else {
        value.nValue = combo->currentIndex();
      }
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
      // Turns text that is typed but not yet taken over into the value before it is compared.
      spin->interpretText();
      if (spin->value() == spin->property("initial").toInt()) return;
      value.nValue = spin->value();
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(editor)) {
      dspin->interpretText();
      if (dspin->value() == dspin->property("initial").toDouble()) return;
      value.dValue = dspin->value();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
      if (edit->text() == edit->property("initial").toString()) return;
      value.strValue = edit->text();
    } else if (auto* file = dynamic_cast<CFileEdit*>(editor)) {
      if (file->Edit()->text() == file->property("initial").toString()) return;
      value.strValue = file->Edit()->text();
    } else {
      return;
    }
    value.bUndefined = false;
    m_pGrid->ChangeItem(handle, value);
  }

private:
  CPropertyGrid* m_pGrid;
};

}  // namespace

CPropertyGrid::CPropertyGrid(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderHidden(true);
  // The view does not take ownership of a delegate; the grid frees this one as its QObject parent.
  setItemDelegate(new CGridDelegate(this));
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::SelectedClicked);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setAlternatingRowColors(true);
  // The view measures one row and uses its height for the others, so no single row can grow to fit
  // its content.
  setUniformRowHeights(true);
  // The value column takes what the caption column leaves, which is why FitGutter sets only column
  // 0.
  header()->setStretchLastSection(true);
  // A click on a value edits it at once.
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
    if (column == 1 && row->data(1, kHandleRole).isValid()) EditItem(row->data(1, kHandleRole).toInt());
  });
}

CPropertyGrid::~CPropertyGrid() = default;

// Only stores the texts. Rows already shown keep the old ones until Redraw or their next ShowItem;
// an editor reads them when it opens.
void CPropertyGrid::SetTrueFalseStrings(const QString& trueText, const QString& falseText) {
  m_strTrue = trueText;
  m_strFalse = falseText;
}

void CPropertyGrid::SetOkCancelStrings(const QString& okText, const QString& cancelText) {
  m_strOk = okText;
  m_strCancel = cancelText;
}

void CPropertyGrid::SetDateTimeStrings(const QString& dateText, const QString& timeText) {
  m_strDate = dateText;
  m_strTime = timeText;
}

void CPropertyGrid::SetUndefinedString(const QString& text) { m_strUndefined = text; }
void CPropertyGrid::SetEmptyString(const QString& text) { m_strEmpty = text; }

// Returns the index that the Add...Item methods expect as their section.
int CPropertyGrid::AddSection(const QString& title) {
  auto* row = new QTreeWidgetItem(this);
  row->setText(0, title);
  // Enabled only, so a title can be neither selected nor edited.
  row->setFlags(Qt::ItemIsEnabled);
  QFont bold = font();
  bold.setBold(true);
  row->setFont(0, bold);
  // Spanning and expansion are kept by the view, so they can be set only because the row was
  // created inside the tree. Expanding now lets items added later show at once.
  row->setFirstColumnSpanned(true);
  row->setExpanded(true);
  m_sections.push_back(row);
  return static_cast<int>(m_sections.size()) - 1;
}

CPropertyGrid::ITEM CPropertyGrid::NewItem(int type, bool editable, bool undefined) {
  ITEM item;
  item.value.nType = type;
  item.value.bUndefined = undefined;
  item.bEditable = editable;
  return item;
}

// Every Add...Item method ends here. Returns the new handle, or -1 for an unknown section, in
// which case nothing is added. The tree owns the row; the item only points to it.
int CPropertyGrid::AddItem(int section, const QString& caption, ITEM item) {
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return -1;
  const int handle = static_cast<int>(m_items.size());
  item.strCaption = caption;
  item.nSection = section;
  item.pRow = new QTreeWidgetItem(m_sections[static_cast<size_t>(section)]);
  item.pRow->setText(0, caption);
  item.pRow->setToolTip(0, caption);
  item.pRow->setData(1, kHandleRole, handle);
  item.pRow->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable |
                      (item.bEditable ? Qt::ItemIsEditable : Qt::NoItemFlags));
  // The item has to be in the list before ShowItem, which finds it by its handle.
  m_items.push_back(std::move(item));
  ShowItem(handle);
  return handle;
}

int CPropertyGrid::AddStringItem(int section, const QString& caption, const QString& value, bool editable,
                                 bool undefined) {
  ITEM item = NewItem(IT_STRING, editable, undefined);
  item.value.strValue = value;
  return AddItem(section, caption, std::move(item));
}

int CPropertyGrid::AddIntegerItem(int section, const QString& caption, int value, const QString& format, bool editable,
                                  bool undefined) {
  ITEM item = NewItem(IT_INTEGER, editable, undefined);
  item.value.nValue = value;
  item.strFormat = format;
  return AddItem(section, caption, std::move(item));
}

// The minimum and maximum limit only what the user can enter in the spin box; the value given here
// and those set by SetItemValue are stored as they are.
int CPropertyGrid::AddDoubleItem(int section, const QString& caption, double value, const QString& format,
                                 bool editable, bool undefined, double minimum, double maximum) {
  ITEM item = NewItem(IT_DOUBLE, editable, undefined);
  item.value.dValue = value;
  item.strFormat = format;
  item.dMinimum = minimum;
  item.dMaximum = maximum;
  return AddItem(section, caption, std::move(item));
}

// The index is not checked against the choices; one outside them is shown as an empty text.
int CPropertyGrid::AddComboItem(int section, const QString& caption, const QStringList& choices, int index,
                                bool editable, bool undefined) {
  ITEM item = NewItem(IT_COMBO, editable, undefined);
  item.value.nValue = index;
  item.value.choices = choices;
  return AddItem(section, caption, std::move(item));
}

int CPropertyGrid::AddBoolItem(int section, const QString& caption, bool value, bool editable, bool undefined) {
  ITEM item = NewItem(IT_BOOLEAN, editable, undefined);
  item.value.bValue = value;
  return AddItem(section, caption, std::move(item));
}

// The filter holds text and patterns in turn, separated by "|", in the form FileDialogFilter takes
// apart.
int CPropertyGrid::AddFileItem(int section, const QString& caption, const QString& value, const QString& filter,
                               bool editable, bool undefined) {
  ITEM item = NewItem(IT_FILE, editable, undefined);
  item.value.strValue = value;
  item.strFilter = filter;
  return AddItem(section, caption, std::move(item));
}

int CPropertyGrid::AddColorItem(int section, const QString& caption, COLORREF value, bool editable, bool undefined) {
  ITEM item = NewItem(IT_COLOR, editable, undefined);
  item.value.clrValue = value;
  return AddItem(section, caption, std::move(item));
}

int CPropertyGrid::AddFontItem(int section, const QString& caption, const GRIDFONT& font, bool editable,
                               bool undefined) {
  ITEM item = NewItem(IT_FONT, editable, undefined);
  item.value.font = font;
  return AddItem(section, caption, std::move(item));
}

// The one place where handles are checked: the getters build on it and return an empty or neutral
// value for an unknown handle. The pointer leads into m_items, so do not hold it while items are
// added.
const CPropertyGrid::ITEM* CPropertyGrid::Item(int handle) const {
  if (handle < 0 || handle >= ItemCount()) return nullptr;
  return &m_items[static_cast<size_t>(handle)];
}

const GRIDVALUE* CPropertyGrid::FindItem(int handle) const {
  const ITEM* item = Item(handle);
  return item ? &item->value : nullptr;
}

QString CPropertyGrid::ItemCaption(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->strCaption : QString();
}

// The text as displayed, so an undefined item gives the undefined string rather than its stored
// value.
QString CPropertyGrid::ItemText(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->pRow->text(1) : QString();
}

QString CPropertyGrid::ItemFormat(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->strFormat : QString();
}

QString CPropertyGrid::ItemFilter(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->strFilter : QString();
}

double CPropertyGrid::ItemMinimum(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->dMinimum : 0.0;
}

double CPropertyGrid::ItemMaximum(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->dMaximum : 0.0;
}

bool CPropertyGrid::IsItemEditable(int handle) const {
  const ITEM* item = Item(handle);
  return item && item->bEditable;
}

QString CPropertyGrid::SectionTitle(int section) const {
  if (section < 0 || section >= static_cast<int>(m_sections.size())) return QString();
  return m_sections[static_cast<size_t>(section)]->text(0);
}

int CPropertyGrid::SectionOf(int handle) const {
  const ITEM* item = Item(handle);
  return item ? item->nSection : -1;
}

void CPropertyGrid::SetItemFormat(int handle, const QString& format) {
  if (!FindItem(handle)) return;
  m_items[static_cast<size_t>(handle)].strFormat = format;
  ShowItem(handle);
}

// For values set by the program: works on IT_DOUBLE items only, makes an undefined item defined
// and, unlike ChangeItem, sends the owner no message.
bool CPropertyGrid::SetItemValue(int handle, double value) {
  const GRIDVALUE* item = FindItem(handle);
  if (!item || item->nType != IT_DOUBLE) return false;
  GRIDVALUE& v = m_items[static_cast<size_t>(handle)].value;
  v.dValue = value;
  v.bUndefined = false;
  ShowItem(handle);
  return true;
}

void CPropertyGrid::SetGutterWidth(int pixels) {
  m_nGutter = pixels;
  FitGutter();
}

// With a viewport of 300 and values needing 120, the room is 180: captions needing 200 get 180,
// captions needing 90 get 90. If the width asked is 100, the second case becomes 100. A negative
// room also ends at the width asked.
void CPropertyGrid::FitGutter() {
  // The captions as wide as they need where the values keep theirs; never below the width asked.
  const int room = viewport()->width() - sizeHintForColumn(1);
  setColumnWidth(0, std::max(m_nGutter, std::min(sizeHintForColumn(0), room)));
}

void CPropertyGrid::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  // Without a positive width asked through SetGutterWidth, resizing leaves the caption column
  // alone.
  if (m_nGutter > 0) FitGutter();
}

// Needed after the display strings have been changed, as their setters do not touch the rows.
void CPropertyGrid::Redraw() {
  for (int handle = 0; handle < ItemCount(); ++handle) ShowItem(handle);
  viewport()->update();
}

// The common end of user edits. It checks only the handle and the type, not whether the item is
// editable or the value differs, so callers filter out unchanged values first.
bool CPropertyGrid::ChangeItem(int handle, const GRIDVALUE& value) {
  const GRIDVALUE* item = FindItem(handle);
  if (!item || item->nType != value.nType) return false;
  GRIDVALUE& stored = m_items[static_cast<size_t>(handle)].value;
  stored = value;
  if (stored.nType == IT_COMBO) stored.choices = item->choices;
  ShowItem(handle);
  // Sent last, so a receiver that asks the grid by this handle already finds the new value and
  // text. The parent gets the message as long as no owner has been set.
  SendMessage(m_bOwnerSet ? m_pOwner : parent(), WM_GRID_ITEM_CHANGED, static_cast<WPARAM>(handle), 0);
  return true;
}

// Colours and fonts must branch off before editItem: createEditor answers those types by calling
// EditItem again later, so sending them through the view would go round without opening a dialog.
void CPropertyGrid::EditItem(int handle) {
  const GRIDVALUE* item = FindItem(handle);
  if (!item || !IsItemEditable(handle)) return;
  if (item->nType == IT_COLOR) {
    ChooseColor(handle);
  } else if (item->nType == IT_FONT) {
    ChooseFont(handle);
  } else {
    QTreeWidgetItem* row = m_items[static_cast<size_t>(handle)].pRow;
    setCurrentItem(row, 1);
    editItem(row, 1);
  }
}

void CPropertyGrid::ApplyButtonTexts(QWidget* dialog) const {
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) ok->setText(m_strOk);
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) cancel->setText(m_strCancel);
  }
}

// Needs a valid handle, which EditItem has checked; the same holds for ChooseFont. It works on a
// copy of the value, and an installed chooser takes the place of the dialog. An empty result means
// cancelled.
void CPropertyGrid::ChooseColor(int handle) {
  GRIDVALUE value = *FindItem(handle);
  std::optional<COLORREF> chosen;
  if (m_colorChooser) {
    chosen = m_colorChooser(this, value.clrValue);
  } else {
    QColorDialog dialog(QColor(GetRValue(value.clrValue), GetGValue(value.clrValue), GetBValue(value.clrValue)), this);
    // ApplyButtonTexts looks for button boxes among the dialog's child widgets, which only Qt's
    // own dialog has, so this option is set first.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    ApplyButtonTexts(&dialog);
    if (dialog.exec() == QDialog::Accepted) {
      const QColor color = dialog.selectedColor();
      chosen = RGB(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
                   static_cast<std::uint8_t>(color.blue()));
    }
  }
  // Picking the colour already stored is a change only for an undefined item, which it makes
  // defined.
  if (!chosen || (*chosen == value.clrValue && !value.bUndefined)) return;
  value.clrValue = *chosen;
  value.bUndefined = false;
  ChangeItem(handle, value);
}

void CPropertyGrid::ChooseFont(int handle) {
  GRIDVALUE value = *FindItem(handle);
  std::optional<GRIDFONT> chosen;
  if (m_fontChooser) {
    chosen = m_fontChooser(this, value.font);
  } else {
    QFont current(value.font.strFaceName);
    const int points = GridFontPoints(value.font.nHeight, logicalDpiY());
    // QFont accepts only point sizes above zero; otherwise the default size stays.
    if (points > 0) current.setPointSize(points);
    QFontDialog dialog(current, this);
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    ApplyButtonTexts(&dialog);
    // A face that is not installed is shown as a stand-in; unless the user picks another
    // face, the item keeps its own.
    const QString shownFamily = dialog.currentFont().family();
    if (dialog.exec() == QDialog::Accepted) {
      const QFont font = dialog.selectedFont();
      const QString face = font.family() == shownFamily ? value.font.strFaceName : font.family();
      // pointSize() is -1 for a font sized in pixels, so at least one point goes into the
      // conversion.
      chosen = GRIDFONT{face, GridFontHeight(std::max(font.pointSize(), 1), logicalDpiY())};
    }
  }
  if (!chosen) return;
  if (chosen->strFaceName == value.font.strFaceName && chosen->nHeight == value.font.nHeight && !value.bUndefined) {
    return;
  }
  value.font = *chosen;
  value.bUndefined = false;
  ChangeItem(handle, value);
}

std::optional<QString> CPropertyGrid::ChooseFile(QWidget* parent, int handle) {
  const GRIDVALUE* item = FindItem(handle);
  if (!item) return std::nullopt;
  const QString current = item->strValue;
  const QString filter = ItemFilter(handle);
  // An installed chooser gets the filter in its stored form; only the built-in dialog needs the
  // converted one.
  if (m_fileChooser) return m_fileChooser(parent, current, filter);
  FILEDIALOGREQUEST request;
  request.pOwner = parent;
  request.strFolder = current;  // a file's path starts in its folder with the file chosen
  request.strFilter = FileDialogFilter(filter);
  const QString path = ShowFileDialog(request);
  // An empty path means that no file was chosen, so the item stays as it is.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

// Writes the whole value cell from the stored item: text, tooltip, font and swatch. The handle is
// not checked, so callers must pass a valid one.
void CPropertyGrid::ShowItem(int handle) {
  ITEM& item = m_items[static_cast<size_t>(handle)];
  QTreeWidgetItem* row = item.pRow;
  const GRIDVALUE& v = item.value;
  // Swatch and font are reset first, because an item that is now undefined sets neither and would
  // otherwise keep those of its former value.
  row->setData(1, Qt::DecorationRole, QVariant());
  row->setFont(1, font());
  QString text;
  if (v.bUndefined) {
    text = m_strUndefined;
  } else {
    switch (v.nType) {
      case IT_INTEGER:
        text = FormatNumber(item.strFormat.isEmpty() ? QStringLiteral("%d") : item.strFormat, v.nValue);
        break;
      case IT_DOUBLE:
        text = FormatNumber(item.strFormat.isEmpty() ? QStringLiteral("%f") : item.strFormat, v.dValue);
        break;
      case IT_COMBO:
        text = v.nValue >= 0 && v.nValue < v.choices.size() ? v.choices[v.nValue] : QString();
        break;
      case IT_BOOLEAN:
        text = v.bValue ? m_strTrue : m_strFalse;
        break;
      case IT_COLOR:
        text = QStringLiteral("RGB(%1, %2, %3)")
                   .arg(int{GetRValue(v.clrValue)})
                   .arg(int{GetGValue(v.clrValue)})
                   .arg(int{GetBValue(v.clrValue)});
        row->setData(1, Qt::DecorationRole, Swatch(v.clrValue, fontMetrics().height() - 4));
        break;
      case IT_FONT: {
        text = QStringLiteral("%1, %2 pt")
                   .arg(v.font.strFaceName)
                   .arg(GridFontPoints(v.font.nHeight, logicalDpiY()));
        QFont face = font();
        face.setFamily(v.font.strFaceName);
        row->setFont(1, face);
        break;
      }
      default:
        // Serves the types kept as text, such as strings, folders and files.
        text = v.strValue.isEmpty() ? m_strEmpty : v.strValue;
        break;
    }
  }
  row->setText(1, text);
  row->setToolTip(1, text);
}

QString CPropertyGrid::FormatNumber(const QString& format, double value) {
  const FORMATPARTS parts = ParseFormat(format);
  // A format without a conversion is shown as plain text, and the value does not appear.
  if (!parts.bFound) return parts.strPrefix;
  QString number;
  if (parts.bInteger) {
    // llround takes halves away from zero, so a double item with the format "%d" shows 2.5 as 3
    // and -2.5 as -3.
    number = QString::number(std::llround(value));
  } else {
    // Rounded as printf rounds (an exact tie to the even digit), in the UI language's form.
    number = QString::fromStdString(PrintfFixedString(value, parts.nDecimals))
                 .replace(QLatin1Char('.'), UiLocale().decimalPoint());
  }
  // The parts are joined after the decimal point was replaced, so dots in prefix and suffix
  // survive. 2.25 with "%.1f approx." gives "2.2 approx.", or "2,2 approx." where the language
  // uses a comma.
  return parts.strPrefix + number + parts.strSuffix;
}

int CPropertyGrid::FormatDecimals(const QString& format) { return ParseFormat(format).nDecimals; }
QString CPropertyGrid::FormatPrefix(const QString& format) { return ParseFormat(format).strPrefix; }

QString CPropertyGrid::FormatSuffix(const QString& format) {
  const FORMATPARTS parts = ParseFormat(format);
  return parts.bFound ? parts.strSuffix : QString();
}

// Turns "Images (*.png)|*.png;*.jpg|All|*.*" into "Images (*.png *.jpg);;All (*)", the form Qt's
// file dialogs read.
QString CPropertyGrid::FileDialogFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Steps over pairs of text and patterns; a last text without patterns, such as the empty one
  // after a closing "|", is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString text = parts[i].trimmed();
    if (text.isEmpty()) continue;
    // The dialog reads the patterns from the text's last parentheses; the text's own ones go.
    const qsizetype open = text.lastIndexOf(u'(');
    // Position 0 is left out, so a text that consists only of parentheses is not cut down to
    // nothing.
    if (open > 0 && text.endsWith(u')')) text = text.left(open).trimmed();
    QStringList patterns;
    for (QString pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts)) {
      pattern = pattern.trimmed();
      // In Qt "*.*" matches only names with a dot, so it is replaced by "*" to include files
      // without an extension.
      patterns << (pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern);
    }
    if (patterns.isEmpty()) patterns << QStringLiteral("*");
    filters << text + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters.join(QStringLiteral(";;"));
}
