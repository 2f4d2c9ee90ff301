/*
 * Drives a property grid through its calls and its in-place editors, and checks the stored values,
 * the shown texts and the messages its owner window gets. Items are addressed by the handle their
 * Add call returned. A test opens an editor or a chooser, makes a choice, commits it, and then
 * compares the recorder's whole list, which grows over the test, so a message too many fails as
 * surely as a missing one. Choosers are replaced by lambdas, so no dialog opens.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "platform/CPropertyGrid.h"
#include "support/MessageRecorder.h"

using testsupport::CMessageRecorder;
using testsupport::RECORDEDMESSAGE;

namespace {

// Expected records hold this id, the item's handle and 0: {kItemChanged, 1, 0} is a change of the
// second item created.
constexpr unsigned kItemChanged = 0x05E6;

// A grid inside an owner window that records the grid's notifications.
class PropertyGrid : public ::testing::Test {
protected:
  void SetUp() override {
    grid = new CPropertyGrid(&owner);
    grid->resize(600, 400);
    owner.resize(600, 400);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  }

  // Opens an item's editor as a click does; closed editors are gone first.
  template <class Editor>
  Editor* OpenEditor(int handle) {
    // A closed editor stays a child of the viewport until its deferred deletion runs, and
    // findChild could return it in place of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->EditItem(handle);
    // Null when the item opened no editor of this type, so callers assert before they use it.
    return grid->viewport()->findChild<Editor*>();
  }
  // Enter in an editor; the view commits once the queued step has run.
  static void PressEnter(QWidget* editor) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
  }

  // Declared before the recorder, which takes its address: the window is built first and destroyed
  // last.
  QWidget owner;
  CPropertyGrid* grid = nullptr;
  CMessageRecorder recorder{&owner};
};

TEST_F(PropertyGrid, ItemsAreNumberedInCreationOrderAcrossSections) {
  const int first = grid->AddSection("First");
  const int second = grid->AddSection("Second");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // Handles count across the whole grid, apart from the section numbers: the first item gets 0
  // although it is in section 1.
  EXPECT_EQ(grid->AddBoolItem(second, "b", true), 0);
  EXPECT_EQ(grid->AddIntegerItem(first, "i", 5, "%d Hz"), 1);
  EXPECT_EQ(grid->AddComboItem(second, "c", {"x", "y"}, 1), 2);
  // Section 7 does not exist. The refused item gets -1 and is not counted, so the total below
  // stays 3.
  EXPECT_EQ(grid->AddStringItem(7, "nowhere", "text"), -1);
  EXPECT_EQ(grid->ItemCount(), 3);
  EXPECT_EQ(grid->SectionOf(1), first);
  EXPECT_EQ(grid->FindItem(3), nullptr);
  EXPECT_EQ(grid->FindItem(-1), nullptr);
  EXPECT_EQ(grid->FindItem(2)->nType, 5);
  EXPECT_EQ(grid->ItemText(2), "y");
  EXPECT_EQ(grid->ItemText(1), "5 Hz");
}

TEST_F(PropertyGrid, NumbersAreShownInTheirFormat) {
  // The expected texts take the decimal sign from the default locale, so the cases hold with a
  // point as well as with a comma.
  const QString point = QLocale().decimalPoint();
  const struct {
    const char* format;
    double value;
    QString text;
  } cases[] = {
      {"%d Hz", 50, "50 Hz"},
      {"COM %d", 3, "COM 3"},
      {"%.2f m/s²", 0.2, "0" + point + "20 m/s²"},
      {"%.0f Hz", 500, "500 Hz"},
      {"%.1f g", 2.5, "2" + point + "5 g"},
      {"%.3f g", 4.007, "4" + point + "007 g"},
      // An exact tie rounds as printf rounds it, to the even digit.
      {"%.2f m/s²", 0.125, "0" + point + "12 m/s²"},
      {"%.0f Hz", 2.5, "2 Hz"},
      {"%d %%", 7, "7 %"},
      {"%ld", 1234567, "1234567"},
      {"no number", 1, "no number"},
      {"%s %d", 2, "%s 2"},
  };
  // Only the number's placeholder is replaced: "%s %d" with 2 keeps its "%s", and a format without
  // a placeholder is shown as it is.
  for (const auto& c : cases) EXPECT_EQ(CPropertyGrid::FormatNumber(c.format, c.value), c.text) << c.format;
  EXPECT_EQ(CPropertyGrid::FormatDecimals("%.3f g"), 3);
  // Without a precision, %f means six decimals, as in printf.
  EXPECT_EQ(CPropertyGrid::FormatDecimals("%f"), 6);
  EXPECT_EQ(CPropertyGrid::FormatPrefix("COM %d"), "COM ");
  EXPECT_EQ(CPropertyGrid::FormatSuffix("%.0f mg"), " mg");
}

// The filter is a row of caption and pattern pairs parted by bars. Patterns come from the second
// half of a pair, as "Logo|*.png||" shows with its bare caption; semicolons become spaces, "*.*"
// becomes "*", and pairs are joined by ";;".
TEST_F(PropertyGrid, FileFiltersBecomeFileDialogFilters) {
  const struct {
    const char* filter;
    const char* dialog;
  } cases[] = {
      {"All Files (*.*)|*.*||", "All Files (*)"},
      {"Images (*.bmp;*.tif)|*.bmp;*.tif|All Files (*.*)|*.*||", "Images (*.bmp *.tif);;All Files (*)"},
      {"Logo|*.png||", "Logo (*.png)"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CPropertyGrid::FileDialogFilter(c.filter), c.dialog) << c.filter;
}

TEST_F(PropertyGrid, ComboEditorNotifiesTheOwnerOnlyOfARealChange) {
  const int section = grid->AddSection("Units");
  // Takes handle 0, so that the combo's handle is 1 and cannot be mistaken for a default of 0 in
  // the message.
  grid->AddBoolItem(section, "flag", false);
  const int combo = grid->AddComboItem(section, "speed", {"m/s", "fps", "m/min"}, 0);

  auto* editor = OpenEditor<QComboBox>(combo);
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(editor->count(), 3);
  editor->setCurrentIndex(0);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test emits
  // it itself.
  emit editor->activated(0);  // the same choice again
  EXPECT_TRUE(recorder.Messages().empty());

  // Opening again runs the pending deletions, so the earlier editor pointer must not be used after
  // this call.
  editor = OpenEditor<QComboBox>(combo);
  ASSERT_NE(editor, nullptr);
  editor->setCurrentIndex(2);
  emit editor->activated(2);
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{kItemChanged, 1, 0}}));
  EXPECT_EQ(grid->FindItem(combo)->nValue, 2);
  EXPECT_EQ(grid->ItemText(combo), "m/min");
}

TEST_F(PropertyGrid, NumberEditorsCommitOnEnterWithinTheirRange) {
  const int section = grid->AddSection("Numbers");
  const int port = grid->AddIntegerItem(section, "port", 1, "COM %d");
  // The last two arguments are the range, 0 to 100; the three decimals and the " g" of the editor
  // come from the format.
  const int scale = grid->AddDoubleItem(section, "scale", 0.2, "%.3f g", true, false, 0.0, 100.0);

  auto* spin = OpenEditor<QSpinBox>(port);
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->prefix(), "COM ");
  spin->setValue(7);
  PressEnter(spin);
  EXPECT_EQ(grid->FindItem(port)->nValue, 7);
  EXPECT_EQ(grid->ItemText(port), "COM 7");

  auto* dspin = OpenEditor<QDoubleSpinBox>(scale);
  ASSERT_NE(dspin, nullptr);
  EXPECT_EQ(dspin->decimals(), 3);
  EXPECT_EQ(dspin->suffix(), " g");
  dspin->setValue(-5.0);  // below the item's minimum
  // The spin box clamps -5 to 0 at once, before any commit.
  EXPECT_EQ(dspin->value(), 0.0);
  dspin->setValue(4.007);
  PressEnter(dspin);
  EXPECT_DOUBLE_EQ(grid->FindItem(scale)->dValue, 4.007);
  // One message per Enter: the values set in the spin boxes before it, the clamped one included,
  // told the owner nothing.
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{kItemChanged, 0, 0}, {kItemChanged, 1, 0}}));
}

TEST_F(PropertyGrid, TextAndFileEditorsTakeTheTypedOrChosenText) {
  const int section = grid->AddSection("Texts");
  const int text = grid->AddStringItem(section, "subject", "old");
  const int file = grid->AddFileItem(section, "logo", "", "All Files (*.*)|*.*||");
  grid->SetEmptyString("empty");
  grid->Redraw();
  // The file item holds an empty path, so the grid shows the replacement text instead.
  EXPECT_EQ(grid->ItemText(file), "empty");

  auto* edit = OpenEditor<QLineEdit>(text);
  ASSERT_NE(edit, nullptr);
  edit->setText("new subject");
  PressEnter(edit);
  EXPECT_EQ(grid->FindItem(text)->strValue, "new subject");

  QString seenFilter;
  QString nextPath = "/data/logo.png";
  // The chooser is handed the item's filter as it was given, not in the form FileDialogFilter
  // makes of it.
  grid->SetFileChooser([&](QWidget*, const QString&, const QString& filter) -> std::optional<QString> {
    seenFilter = filter;
    return nextPath;
  });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // This editor is a line edit together with a button, so its parts are looked up one by one
  // rather than through OpenEditor.
  grid->EditItem(file);
  auto* browse = grid->viewport()->findChild<QToolButton*>();
  ASSERT_NE(browse, nullptr);
  browse->click();  // the chosen file counts at once
  EXPECT_EQ(seenFilter, "All Files (*.*)|*.*||");
  EXPECT_EQ(grid->FindItem(file)->strValue, "/data/logo.png");
  auto* path = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->text(), "/data/logo.png");
  PressEnter(path);  // nothing new to commit

  // The editor is closed while the chooser is open (the user went to another item): the
  // choice is not lost.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  grid->EditItem(file);
  browse = grid->viewport()->findChild<QToolButton*>();
  ASSERT_NE(browse, nullptr);
  // This chooser opens another item's editor and runs the deferred deletions before it returns, so
  // the path must reach the item without relying on the editor that asked for it.
  grid->SetFileChooser([&](QWidget*, const QString&, const QString&) -> std::optional<QString> {
    grid->EditItem(text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QString("/data/other.png");
  });
  browse->click();
  EXPECT_EQ(grid->FindItem(file)->strValue, "/data/other.png");
  // The text's Enter gives the first message and the two chosen files the others; Enter on the
  // unchanged path adds none.
  EXPECT_EQ(recorder.Messages(),
            (std::vector<RECORDEDMESSAGE>{{kItemChanged, 0, 0}, {kItemChanged, 1, 0}, {kItemChanged, 1, 0}}));
}

TEST_F(PropertyGrid, ColourAndFontComeFromTheirChoosersAndCancelChangesNothing) {
  const int section = grid->AddSection("Chart");
  const int colour = grid->AddColorItem(section, "grid", RGB(192, 192, 192));
  const int font = grid->AddFontItem(section, "font", GRIDFONT{"Times New Roman", -16});

  // Captured by reference and empty at first, which stands for a cancelled chooser; filling it
  // later changes the answer without setting a new chooser.
  std::optional<COLORREF> nextColour;
  COLORREF offered = 0;
  grid->SetColorChooser([&](QWidget*, COLORREF current) {
    offered = current;
    return nextColour;
  });
  // For colours and fonts EditItem calls the chooser directly, with no Enter needed to commit.
  grid->EditItem(colour);  // cancelled
  EXPECT_EQ(offered, RGB(192, 192, 192));
  nextColour = RGB(237, 28, 36);
  grid->EditItem(colour);
  // Red is in the lowest byte: 237 + 28 * 256 + 36 * 65536 = 2366701.
  EXPECT_EQ(grid->FindItem(colour)->clrValue, 2366701u);
  EXPECT_EQ(grid->ItemText(colour), "RGB(237, 28, 36)");

  std::optional<GRIDFONT> nextFont;
  grid->SetFontChooser([&](QWidget*, const GRIDFONT&) { return nextFont; });
  grid->EditItem(font);  // cancelled
  nextFont = GRIDFONT{"Arial", -20};
  grid->EditItem(font);
  EXPECT_EQ(grid->FindItem(font)->font.strFaceName, "Arial");
  EXPECT_EQ(grid->FindItem(font)->font.nHeight, -20);

  // Four edits, two messages: the cancelled ones leave no trace.
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{kItemChanged, 0, 0}, {kItemChanged, 1, 0}}));
}

TEST_F(PropertyGrid, SettingADoubleClearsItsUndefinedFlag) {
  grid->SetUndefinedString("undefined");
  const int section = grid->AddSection("s");
  // Created undefined, so the replacement text is shown and not its 0.0.
  const int value = grid->AddDoubleItem(section, "x", 0.0, "%.1f g", true, true);
  const int flag = grid->AddBoolItem(section, "flag", true, true, false);
  EXPECT_EQ(grid->ItemText(value), "undefined");
  EXPECT_FALSE(grid->SetItemValue(flag, 1.0));
  ASSERT_TRUE(grid->SetItemValue(value, 2.5));
  EXPECT_FALSE(grid->FindItem(value)->bUndefined);
  EXPECT_EQ(grid->ItemText(value), CPropertyGrid::FormatNumber("%.1f g", 2.5));
  // A new format alone is enough to change the shown text; the value need not be set again.
  grid->SetItemFormat(value, "%.0f mg");
  EXPECT_EQ(grid->ItemText(value), "2 mg");  // 2.5 is an exact tie: printf rounds it to the even digit
  // Setting values in code tells the owner nothing.
  EXPECT_TRUE(recorder.Messages().empty());
}

}  // namespace

// The caption column keeps the width asked for, and grows to a caption that needs more: no
// setting's name is cut.
TEST_F(PropertyGrid, CaptionColumnShowsTheLongestCaptionWhole) {
  const int section = grid->AddSection("Data transmission");
  grid->AddBoolItem(section, "On", true);
  grid->expandAll();
  grid->SetGutterWidth(150);
  // The short caption fits, so the width is exactly the one asked for.
  EXPECT_EQ(grid->columnWidth(0), 150);

  const QString longName = QStringLiteral("Auto-Delete from the instrument after a successful download");
  grid->AddBoolItem(section, longName, false);
  grid->expandAll();
  // The same 150 is asked for again, now with a caption that does not fit into it.
  grid->SetGutterWidth(150);
  // Items sit below their section, so the indentation takes part of the column. The caption is
  // measured in the grid's own font, so the check does not depend on which font the machine has.
  EXPECT_GT(grid->columnWidth(0), grid->indentation() + grid->fontMetrics().horizontalAdvance(longName));
}
