// The rename dialog: the preset name, Apply and Cancel, the texts of title and buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "core/UiTextsForTest.h"
#include "support/ModalDialog.h"
#include "platform/MessageBox.h"
#include "projects/CRenameDlg.h"

namespace {

// The expected "#769", "#331" and "#262" are text ids: FillUiTextsWithIds makes each text show its
// id, so the checks depend on no language.
TEST(RenameDlgTest, ApplyTakesTheEditedName) {
  FillUiTextsWithIds();
  CRenameDlg dlg;
  EXPECT_TRUE(dlg.m_strName.isEmpty());
  dlg.m_strName = "Test 1";
  QString shown;
  QString title, ok, cancel;
  // Registered before DoModal, which returns only once the dialog has closed. The texts are copied
  // into locals here and compared afterwards. ASSERT_NE leaves just the lambda, not the test.
  OnModalDialog([&](QDialog& d) {
    auto* edit = d.findChild<QLineEdit*>("edit1153");
    ASSERT_NE(edit, nullptr);
    shown = edit->text();
    title = d.windowTitle();
    ok = d.findChild<QPushButton*>("button1")->text();
    cancel = d.findChild<QPushButton*>("button2")->text();
    edit->setText("Acceptance test");
    d.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shown, "Test 1");
  EXPECT_EQ(dlg.m_strName, "Acceptance test");
  EXPECT_EQ(title, "#769");
  EXPECT_EQ(ok, "#331");
  EXPECT_EQ(cancel, "#262");
}

// The field is changed to "other" first, so the test shows that an edit reaches m_strName through
// button1 only.
TEST(RenameDlgTest, CancelKeepsTheName) {
  CRenameDlg dlg;
  dlg.m_strName = "Test 1";
  OnModalDialog([](QDialog& d) {
    d.findChild<QLineEdit*>("edit1153")->setText("other");
    d.findChild<QPushButton*>("button2")->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_strName, "Test 1");
}

// An empty field is accepted: DoModal still answers IDOK, and the old "Test 1" is not kept as a
// fallback.
TEST(RenameDlgTest, AnEmptyFieldGivesAnEmptyName) {
  CRenameDlg dlg;
  dlg.m_strName = "Test 1";
  OnModalDialog([](QDialog& d) {
    d.findChild<QLineEdit*>("edit1153")->clear();
    d.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.m_strName.isEmpty());
}

}  // namespace
