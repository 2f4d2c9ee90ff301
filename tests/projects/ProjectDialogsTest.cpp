// The project page's small dialogs and its limit-set list (widgets, offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>

#include "ProjectDbFixture.h"
#include "core/UiTextsForTest.h"
#include "WhenDialogShows.h"
#include "projects/CComboBoxFind.h"
#include "projects/CCommentEditDlg.h"
#include "projects/CProjDataCompareDlg.h"
#include "projects/CProjectSchema.h"
#include "projects/LimitSetCombo.h"

namespace {
// Gives null if the dialog has no such button. Among the ids used here the even one is the device
// side of a pair and the next odd one the stored side, as with 1146 and 1147 for the speed.
QRadioButton* Radio(QDialog& dialog, int id) { return dialog.findChild<QRadioButton*>(QString("radio%1").arg(id)); }

class CompareDialog : public ::testing::Test {
protected:
  void SetUp() override {
    // The expected texts such as 1.60 m/s need a decimal point whatever the machine's regional
    // settings. The default locale belongs to the whole process, so TearDown sets it back to the
    // system's.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(LoadEnglishUiTexts());
    SetUiText(116, QStringLiteral("Information"));
    SetUiText(331, QStringLiteral("Apply"));
    // The two records differ in all five compared items: name, serial number, speed, suspension
    // and load.
    m_device.Name = "LIFT42", m_device.aFabriknummer = "S7", m_device.ratedSpeed = 1.6;
    m_device.SuspIn = 2, m_device.SuspOut = 1, m_device.ratedLoad = 630;
    m_stored.Name = "Tower", m_stored.aFabriknummer = "old", m_stored.ratedSpeed = 1.0;
    m_stored.SuspIn = 1, m_stored.SuspOut = 1, m_stored.ratedLoad = 500;
    // The dialog is given the addresses of the fixture's records, so its choices show up directly
    // in m_device. Both records are declared before m_dlg and therefore outlive it.
    m_dlg.m_pDeviceRecord = &m_device;
    m_dlg.m_pStoredRecord = &m_stored;
    m_dlg.m_choices = kDovProjectDataChoices;
  }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
  PROJECTRECORD m_device, m_stored;
  CProjDataCompareDlg m_dlg;
};

TEST_F(CompareDialog, ShowsBothSidesAndCopiesOnlyTheChosenStoredValues) {
  EXPECT_TRUE(m_dlg.HasDifferences());
  QString title, speedDevice, speedStored, suspension, load, head;
  bool nameStoredChecked = false, serialDeviceChecked = false;
  // Has to be set up before DoModal, which does not return until the dialog closes. The handler
  // stores what it sees in locals, and the checks follow after the return.
  WhenDialogShows("CProjDataCompareDlg", [&](QDialog& dialog) {
    title = dialog.windowTitle();
    head = dialog.findChild<QLabel*>("static1181")->text();
    speedDevice = Radio(dialog, 1146)->text();
    speedStored = Radio(dialog, 1147)->text();
    suspension = Radio(dialog, 1148)->text();
    load = Radio(dialog, 1150)->text();
    nameStoredChecked = Radio(dialog, 1143)->isChecked();
    serialDeviceChecked = Radio(dialog, 1144)->isChecked();
    // Overrides the preset device side for the speed. The other four items keep their preset
    // choice.
    Radio(dialog, 1147)->click();  // the stored speed
    dialog.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_EQ(m_dlg.DoModal(), 1);  // IDOK
  EXPECT_EQ(title, "Information");
  EXPECT_EQ(head, "The already stored project data differ from the device data.");
  EXPECT_EQ(speedDevice, "1.60 m/s");
  EXPECT_EQ(speedStored, "1.00 m/s");
  EXPECT_EQ(suspension, "2 : 1");
  EXPECT_EQ(load, "630 kg");
  EXPECT_TRUE(nameStoredChecked);
  EXPECT_TRUE(serialDeviceChecked);
  // The name comes from the stored record by preset and the speed by the click. Serial number,
  // suspension and load keep the device's values.
  EXPECT_EQ(m_device.Name, "Tower");
  EXPECT_EQ(m_device.aFabriknummer, "S7");
  EXPECT_EQ(m_device.ratedSpeed, 1.0);
  EXPECT_EQ(m_device.SuspIn, 2);
  EXPECT_EQ(m_device.ratedLoad, 630.0);
}

TEST_F(CompareDialog, CancelCopiesNothing) {
  const PROJECTRECORD before = m_device;
  WhenDialogShows("CProjDataCompareDlg", [](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(m_dlg.DoModal(), 2);  // IDCANCEL
  EXPECT_EQ(m_device, before);

  PROJDATACHOICES choices = kDovProjectDataChoices;
  CProjDataCompareDlg chooser;
  WhenDialogShows("CProjDataCompareDlg", [](QDialog& dialog) {
    // Picks the stored load. In the result 1 stands for the stored side, so the first 1 is the
    // preset for the name and the last one is this click.
    Radio(dialog, 1151)->click();
    dialog.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_TRUE(chooser.ChooseProjectData(m_device, m_stored, choices));
  EXPECT_EQ(choices.take, (std::array<int, 5>{1, 0, 0, 0, 1}));
  EXPECT_EQ(m_device, before);  // the chooser reports, the caller applies
}

TEST(CommentDialog, ApplyGivesTheTextCancelKeepsIt) {
  CCommentEditDlg dlg;
  dlg.m_strComment = "old";
  QString shown;
  QString applyCaption;
  // The caption has to be changed before the dialog is built, and is put back below because the UI
  // texts are shared with other tests.
  SetUiText(331, QString::fromUtf8("Übernehmen"));
  WhenDialogShows("CCommentEditDlg", [&](QDialog& dialog) {
    auto* edit = dialog.findChild<QPlainTextEdit*>("edit1261");
    shown = edit->toPlainText();
    applyCaption = dialog.findChild<QPushButton*>("button1")->text();
    edit->setPlainText("new\nline");
    dialog.findChild<QPushButton*>("button1")->click();
  });
  EXPECT_EQ(dlg.DoModal(), 1);
  SetUiText(331, QStringLiteral("Apply"));
  EXPECT_EQ(applyCaption, QString::fromUtf8("Übernehmen"));  // the button speaks the UI language
  EXPECT_EQ(shown, "old");
  EXPECT_EQ(dlg.m_strComment, "new\nline");

  WhenDialogShows("CCommentEditDlg", [&](QDialog& dialog) {
    dialog.findChild<QPlainTextEdit*>("edit1261")->setPlainText("dropped");
    // The second button cancels, so the typed text is thrown away and the comment applied before
    // stays.
    dialog.findChild<QPushButton*>("button2")->click();
  });
  EXPECT_EQ(dlg.DoModal(), 2);
  EXPECT_EQ(dlg.m_strComment, "new\nline");
}

TEST(ComboBoxFind, FindsTheFirstEntryWithTheItemData) {
  CComboBoxFind combo;
  EXPECT_EQ(combo.FindItemData(3), -1);
  combo.AddItemWithData("a", 3);
  combo.AddItemWithData("b", 7);
  combo.AddItemWithData("c", 7);
  // An entry without data must not pass for one with the value 0, so searching for 0 finds
  // nothing. Asking for its data gives -1, the same answer as for row 9, which does not exist.
  combo.addItem("no data");
  EXPECT_EQ(combo.FindItemData(7), 1);
  EXPECT_EQ(combo.FindItemData(3), 0);
  EXPECT_EQ(combo.FindItemData(0), -1);
  EXPECT_EQ(combo.GetItemData(3), -1);
  EXPECT_EQ(combo.GetItemData(9), -1);
}

class LimitSetList : public ProjectDbFixture {
protected:
  void SetUp() override {
    ASSERT_TRUE(CProjectSchema::BringUpToDate(m_db));
    // Only the four rows inserted next may count, so rows the schema step may have put in are
    // removed first.
    ASSERT_TRUE(Exec("DELETE FROM Limits"));
    ASSERT_TRUE(Exec("INSERT INTO Limits (limitID, name, deleted) VALUES (1, 'Zeta', 0), (2, 'Alpha', 0), "
                     "(3, 'Gone', 1), (4, 'Mid', 0)"));
  }
  QStringList Entries() const {
    QStringList out;
    // Joins text and item data, as in Alpha=2, so one comparison checks order, names and ids.
    for (int i = 0; i < m_combo.count(); ++i) out << m_combo.itemText(i) + "=" + QString::number(m_combo.GetItemData(i));
    return out;
  }
  // Settings() can be called here because the base class, which sets the file path, is constructed
  // before the members.
  CProjectDatabase m_db{Settings()};
  CComboBoxFind m_combo;
};

TEST_F(LimitSetList, ListsTheSetsNotDeletedByName) {
  // Filling replaces the content, so this entry has to disappear. Set 3 is missing because it is
  // marked deleted, and the order follows the names rather than the ids.
  m_combo.addItem("stale");
  ASSERT_TRUE(FillLimitSetCombo(m_combo, m_db));
  EXPECT_EQ(Entries(), QStringList({"Alpha=2", "Mid=4", "Zeta=1"}));
  EXPECT_FALSE(m_db.IsOpen());
}

TEST_F(LimitSetList, RefreshKeepsTheSelectedSetAndDropsADeletedOne) {
  ASSERT_TRUE(FillLimitSetCombo(m_combo, m_db));
  m_combo.setCurrentIndex(m_combo.FindItemData(4));
  // Beta sorts before Mid and moves it from row 1 to row 2. The selection therefore has to be
  // found again by limitID, not by row.
  ASSERT_TRUE(Exec("INSERT INTO Limits (limitID, name, deleted) VALUES (5, 'Beta', 0)"));
  ASSERT_TRUE(RefreshLimitSetCombo(m_combo, m_db));
  EXPECT_EQ(m_combo.GetItemData(m_combo.currentIndex()), 4);
  EXPECT_EQ(m_combo.count(), 4);

  ASSERT_TRUE(Exec("UPDATE Limits SET deleted = 1 WHERE limitID = 4"));
  ASSERT_TRUE(RefreshLimitSetCombo(m_combo, m_db));
  // With its set deleted, nothing is selected, rather than another set taking its place.
  EXPECT_EQ(m_combo.currentIndex(), -1);
}

TEST_F(LimitSetList, AnUnreadableTableLeavesTheListAsItWas) {
  ASSERT_TRUE(FillLimitSetCombo(m_combo, m_db));
  ASSERT_TRUE(Exec("DROP TABLE Limits"));
  EXPECT_FALSE(FillLimitSetCombo(m_combo, m_db));
  // The three entries of the first fill are still there: a failed read must not empty the list.
  EXPECT_EQ(m_combo.count(), 3);
}
}  // namespace
