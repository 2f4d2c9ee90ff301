#pragma once
// A property grid: collapsible sections of items, each item a caption and a value of one
// type (text, integer, double, combo, yes/no, file, colour, font) with its editor. Items are
// numbered 0, 1, 2 ... in creation order across all sections (sections are numbered apart).
// After the user has changed an item, the grid stores the new value, shows it and sends
// WM_GRID_ITEM_CHANGED to its owner with the item's handle in wParam.
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "platform/GridValue.h"

// Sent (not posted) to the grid's owner after the user has changed an item. wParam: the item
// handle. lParam: 0.
inline constexpr unsigned WM_GRID_ITEM_CHANGED = 0x05E6;  // WM_USER + 486

class CPropertyGrid : public QTreeWidget {
  Q_OBJECT
public:
  // Choosers for the values that are picked in a dialog. Each gets the current value and
  // answers the chosen one, or nothing when the user cancels.
  using ColorChooser = std::function<std::optional<COLORREF>(QWidget* parent, COLORREF current)>;
  using FontChooser = std::function<std::optional<GRIDFONT>(QWidget* parent, const GRIDFONT& current)>;
  using FileChooser =
      std::function<std::optional<QString>(QWidget* parent, const QString& current, const QString& filter)>;

  explicit CPropertyGrid(QWidget* parent = nullptr);
  ~CPropertyGrid() override;

  // Receiver of WM_GRID_ITEM_CHANGED; the parent widget until set.
  void SetOwner(QObject* owner) { m_pOwner = owner; m_bOwnerSet = true; }

  // Texts the grid uses.
  void SetTrueFalseStrings(const QString& trueText, const QString& falseText);
  void SetOkCancelStrings(const QString& okText, const QString& cancelText);
  void SetDateTimeStrings(const QString& dateText, const QString& timeText);
  void SetUndefinedString(const QString& text);
  void SetEmptyString(const QString& text);

  // A section with a title, added expanded; answers its section handle.
  int AddSection(const QString& title);

  // Items of a section; each answers the new item's handle, or -1 for an unknown section.
  // `format` is a printf-style display format with one %d or %.Nf ("%d Hz", "COM %d",
  // "%.2f m/s²"); `filter` a file filter in pairs "text|patterns|...|" ("All Files (*.*)|*.*||").
  int AddStringItem(int section, const QString& caption, const QString& value, bool editable = true,
                    bool undefined = false);
  int AddIntegerItem(int section, const QString& caption, int value, const QString& format, bool editable = true,
                     bool undefined = false);
  int AddDoubleItem(int section, const QString& caption, double value, const QString& format, bool editable = true,
                    bool undefined = false, double minimum = std::numeric_limits<double>::lowest(),
                    double maximum = std::numeric_limits<double>::max());
  int AddComboItem(int section, const QString& caption, const QStringList& choices, int index, bool editable = true,
                   bool undefined = false);
  int AddBoolItem(int section, const QString& caption, bool value, bool editable = true, bool undefined = false);
  int AddFileItem(int section, const QString& caption, const QString& value, const QString& filter,
                  bool editable = true, bool undefined = false);
  int AddColorItem(int section, const QString& caption, COLORREF value, bool editable = true, bool undefined = false);
  int AddFontItem(int section, const QString& caption, const GRIDFONT& font, bool editable = true,
                  bool undefined = false);

  int ItemCount() const noexcept { return static_cast<int>(m_items.size()); }
  // The item of a handle, or nullptr when the grid has no such item.
  const GRIDVALUE* FindItem(int handle) const;
  QString ItemCaption(int handle) const;
  // The text the grid shows for the item's value.
  QString ItemText(int handle) const;
  QString ItemFormat(int handle) const;
  QString SectionTitle(int section) const;
  // The section an item belongs to, or -1.
  int SectionOf(int handle) const;

  // Replaces a numeric item's display format.
  void SetItemFormat(int handle, const QString& format);
  // Sets a double item's value and clears its undefined flag; false for any other item.
  bool SetItemValue(int handle, double value);
  // Width of the caption column in pixels; wider where a caption of the rows shown needs it
  // and the values keep the room theirs need.
  void SetGutterWidth(int pixels);
  // Shows every item's current value again.
  void Redraw();

  // Stores a value the user has chosen for an item, shows it and notifies the owner. The
  // editors end here; the value must be of the item's type. False (nothing done) otherwise.
  bool ChangeItem(int handle, const GRIDVALUE& value);
  // Opens the item's editor, or its chooser for colours and fonts, as a click on the value does.
  void EditItem(int handle);

  void SetColorChooser(ColorChooser chooser) { m_colorChooser = std::move(chooser); }
  void SetFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }
  void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

  const QString& TrueText() const noexcept { return m_strTrue; }
  const QString& FalseText() const noexcept { return m_strFalse; }
  double ItemMinimum(int handle) const;
  double ItemMaximum(int handle) const;
  QString ItemFilter(int handle) const;
  bool IsItemEditable(int handle) const;

  // Runs the file chooser of an item (the editor's browse button).
  std::optional<QString> ChooseFile(QWidget* parent, int handle);

  // The number as a printf-style format with one %d or %.Nf shows it, in the UI locale.
  static QString FormatNumber(const QString& format, double value);
  // The number of decimals a format shows: 0 for %d, N for %.Nf, 6 for %f.
  static int FormatDecimals(const QString& format);
  // The text before and after the format's number.
  static QString FormatPrefix(const QString& format);
  static QString FormatSuffix(const QString& format);
  // A filter of pairs "text|patterns|...||" as the file dialog takes it ("All Files (*)").
  static QString FileDialogFilter(const QString& filter);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // The width SetGutterWidth asked for; the caption column follows the grid's width from it.
  int m_nGutter = 0;
  void FitGutter();
  struct ITEM {
    GRIDVALUE value;
    QString strCaption;
    QString strFormat;
    QString strFilter;
    double dMinimum = 0.0;
    double dMaximum = 0.0;
    bool bEditable = true;
    int nSection = -1;
    QTreeWidgetItem* pRow = nullptr;
  };

  const ITEM* Item(int handle) const;
  static ITEM NewItem(int type, bool editable, bool undefined);
  int AddItem(int section, const QString& caption, ITEM item);
  void ShowItem(int handle);
  void ChooseColor(int handle);
  void ChooseFont(int handle);
  void ApplyButtonTexts(QWidget* dialog) const;

  std::vector<ITEM> m_items;
  std::vector<QTreeWidgetItem*> m_sections;
  QObject* m_pOwner = nullptr;
  bool m_bOwnerSet = false;
  QString m_strTrue = QStringLiteral("Yes");
  QString m_strFalse = QStringLiteral("No");
  QString m_strOk = QStringLiteral("OK");
  QString m_strCancel = QStringLiteral("Cancel");
  QString m_strDate = QStringLiteral("Date");
  QString m_strTime = QStringLiteral("Time");
  QString m_strUndefined;
  QString m_strEmpty;
  ColorChooser m_colorChooser;
  FontChooser m_fontChooser;
  FileChooser m_fileChooser;
};
