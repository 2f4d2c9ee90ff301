// The administration page: its buttons and texts, the open requests it posts to the main
// window, the tool dialogs it runs, the ride analyser's Bluetooth switch against the device
// simulator, the newsletter link, its layout, and its place in the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

#include <string>
#include <vector>

#include "core/UiTextsForTest.h"
#include "app/CAdminDlg.h"
#include "app/CQuillonDlg.h"
#include "app/ProgramViews.h"
#include "devices/CSerialPort.h"
#include "platform/CClock.h"
#include "platform/CMailSettingsDlg.h"
#include "platform/CPaneContainer.h"
#include "platform/MessageBox.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/MessageRecorder.h"
#include "support/ModalDialog.h"

using testsupport::CMessageRecorder;
using testsupport::RECORDEDMESSAGE;

namespace {
// Message values and control ids, written out.
constexpr unsigned kOpenLimitSets = 0x802C;
// Written as literals, so a changed value in the program fails the comparison here instead of
// being followed silently.
constexpr unsigned kOpenMySensors = 0x8057;
constexpr unsigned kOpenNadrImport = 0x8058;
constexpr unsigned kOpenFreqTool = 0x8070;

// Fixture that keeps message boxes from blocking a test: the handler answers with IDOK and
// collects the requests in m_boxes for later checks. The tool callbacks and the settings outlive a
// single test, so they are emptied both before and after it.
class AdminPage : public ::testing::Test {
protected:
  void SetUp() override {
    // Gives the texts their own id as content, text 327 reading "#327", so an expected string
    // names the catalogue entry and does not depend on a language.
    FillUiTextsWithIds();
    QSettings().clear();
    CAdminDlg::Tools() = {};
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handler captured this fixture by its pointer, so it has to go before the fixture is
    // destroyed.
    SetMessageBoxHandler({});
    CAdminDlg::Tools() = {};
    QSettings().clear();
  }

  std::vector<MESSAGEBOXREQUEST> m_boxes;
};

// Pairs control ids with text ids. The page is made very wide first because a narrow one shortens
// its button texts, which would break the exact comparison.
TEST_F(AdminPage, ShowsItsButtonsWithTheirTexts) {
  QWidget main;
  auto* page = new CAdminDlg(&main);
  struct CASE {
    int id;
    const char* text;
  } cases[] = {
      {1100, "#327"},
      {1207, "#455"},
      {1208, "#461"},
      {1212, "#770"},
      {1216, "#881"},
      {1215, "#886"},
      {1214, "#887"},
      {1213, "#888"},
      {1211, "#662"},
      {1210, "#552"},
  };
  main.show();
  page->resize(2000, 600);  // room for every text
  for (const CASE& c : cases) {
    QPushButton* button = page->Button(c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_EQ(button->text(), c.text) << c.id;
  }
  EXPECT_EQ(qobject_cast<QLabel*>(page->Control(1279))->text(), "#510");
  // Compared with contains, because this label also carries the newsletter address beside its
  // catalogue text.
  EXPECT_TRUE(qobject_cast<QLabel*>(page->Control(1278))->text().contains("#509"));
}

TEST_F(AdminPage, OpenButtonsPostTheirRequestsToTheMainWindow) {
  QWidget main;
  // The pane puts one widget between page and main window, so a request sent merely to the page's
  // direct parent would miss the recorder and fail the test.
  QWidget pane(&main);
  auto* page = new CAdminDlg(&pane);
  CMessageRecorder recorder(&main);
  // The click order fixes the expected message order: 1100 gives 0x802C, 1207 gives 0x8057, 1208
  // gives 0x8058 and 1210 gives 0x8070, with both parameters zero.
  for (int id : {1100, 1207, 1208, 1210}) page->Button(id)->click();
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{
                                     {kOpenLimitSets, 0, 0},
                                     {kOpenMySensors, 0, 0},
                                     {kOpenNadrImport, 0, 0},
                                     {kOpenFreqTool, 0, 0},
                                 }));
}

TEST_F(AdminPage, ToolButtonsRunTheirDialogsWithTheRideAnalysersPort) {
  {
    // No tool dialogs in the program: nothing to run.
    QWidget main;
    auto* page = new CAdminDlg(&main);
    // These four depend on a callback in Tools(), which SetUp left empty; the six buttons checked
    // next must work without one.
    for (int id : {1211, 1212, 1213, 1215}) EXPECT_FALSE(page->Button(id)->isEnabled()) << id;
    for (int id : {1100, 1207, 1208, 1210, 1214, 1216}) EXPECT_TRUE(page->Button(id)->isEnabled()) << id;
  }
  std::vector<std::pair<std::string, int>> runs;
  // The comparison is stored as an int, so {"limits", 1} in the expected list means that an owner
  // window was passed. The two callbacks with a port store the port number instead.
  CAdminDlg::Tools().fenwynLimits = [&](QWidget* owner) { runs.push_back({"limits", owner != nullptr}); };
  CAdminDlg::Tools().iso8041Calc = [&](QWidget* owner) { runs.push_back({"iso", owner != nullptr}); };
  CAdminDlg::Tools().fenwynTempCalib = [&](QWidget*, int port) { runs.push_back({"temp", port}); };
  CAdminDlg::Tools().fenwynSplashScreen = [&](QWidget*, int port) { runs.push_back({"splash", port}); };
  // Built after the callbacks are in place, so the same four buttons are now expected to be
  // enabled.
  QWidget main;
  auto* page = new CAdminDlg(&main);
  for (int id : {1211, 1212, 1213, 1215}) ASSERT_TRUE(page->Button(id)->isEnabled()) << id;
  page->Button(1211)->click();
  page->Button(1212)->click();
  page->Button(1213)->click();  // the default port
  // Written while the page already exists: the previous click ran with port 1 because nothing was
  // stored, and the next must deliver 4. A port remembered by the page would show up here as 1.
  QSettings().setValue("Fenwyn/Port", 4);
  page->Button(1215)->click();  // read again for every command
  EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{{"limits", 1}, {"iso", 1}, {"temp", 1}, {"splash", 4}}));
}

TEST_F(AdminPage, CalibrationAndStartUpScreenButtonsRunTheirDialogs) {
  // SetUp emptied the tools; this call supplies the program's own dialogs, without which the
  // buttons below would stay disabled.
  RegisterProgramViews();
  QWidget main;
  auto* page = new CAdminDlg(&main);
  for (const auto& [id, title] : {std::pair{1213, "#1125"},
                                  std::pair{1215, "#1118"}}) {
    ASSERT_TRUE(page->Button(id)->isEnabled()) << id;
    QString shown;
    // Has to be set before the click, which returns only once the dialog has closed. The handler
    // notes the title and rejects the dialog, so the test does not hang in it.
    OnModalDialog([&shown](QDialog& dialog) {
      shown = dialog.windowTitle();
      dialog.reject();
    });
    page->Button(id)->click();
    EXPECT_EQ(shown, QString::fromUtf8(title)) << id;
  }
  EXPECT_TRUE(m_boxes.empty());
}

TEST_F(AdminPage, LimitMatrixButtonRunsTheLimitDialog) {
  RegisterProgramViews();
  // Has to be stored before the click, since the port setting is read when the command runs.
  QSettings().setValue("Fenwyn/Port", 97);  // no device there
  QWidget main;
  auto* page = new CAdminDlg(&main);
  ASSERT_TRUE(page->Button(1211)->isEnabled());
  page->Button(1211)->click();  // the offline question, answered with OK (not Yes): it ends
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("#1110"));
}

TEST_F(AdminPage, NewsletterLinkFollowsTheLanguageSetting) {
  QSettings settings;
  settings.setValue("TipOfDay/NewsletterForm", "https://example.invalid/en");
  settings.setValue("TipOfDay/NewsletterFormDE", "https://example.invalid/de");
  struct CASE {
    int languageId;
    const char* address;
  } cases[] = {{0, "https://example.invalid/en"}, {1, "https://example.invalid/en"},
               {2, "https://example.invalid/de"}, {3, "https://example.invalid/en"}};
  // Language id 2 selects the DE address; 0, 1 and 3 all give the other one. The setting is
  // written before a new page is made, so the label is built for the language under test.
  for (const CASE& c : cases) {
    settings.setValue("Language/LanguageID", c.languageId);
    QWidget main;
    auto* page = new CAdminDlg(&main);
    EXPECT_EQ(page->NewsletterAddress(), c.address) << c.languageId;
    EXPECT_TRUE(qobject_cast<QLabel*>(page->Control(1278))->text().contains(c.address)) << c.languageId;
  }
}

TEST_F(AdminPage, UpperButtonsStayAtTheTopAndLowerOnesAtTheBottom) {
  QWidget main;
  auto* page = new CAdminDlg(&main);
  // Qt holds back the resize event of a hidden widget, so the window is shown before geometry is
  // read.
  main.show();
  page->resize(400, 500);
  const QRect top1 = page->Control(1100)->geometry();
  const QRect bottom1 = page->Control(1210)->geometry();
  // QRect::bottom() is top + height - 1, so this gap is one pixel more than the visible one. That
  // does not matter, as the second measurement is taken the same way.
  const int bottomGap = 500 - bottom1.bottom();
  page->resize(600, 900);
  const QRect top2 = page->Control(1100)->geometry();
  const QRect bottom2 = page->Control(1210)->geometry();
  EXPECT_EQ(top2.top(), top1.top());
  EXPECT_EQ(top2.left(), top1.left());
  // The page grows from 400 to 600 pixels, and the whole 200 must go into the button's width while
  // its left edge stays put.
  EXPECT_EQ(top2.width(), top1.width() + 200);
  EXPECT_EQ(900 - bottom2.bottom(), bottomGap);
  EXPECT_EQ(bottom2.width(), bottom1.width() + 200);
  EXPECT_EQ(bottom2.height(), bottom1.height());
  // Button order as designed: the Bluetooth switch above the temperature calibration.
  EXPECT_LT(page->Control(1214)->y(), page->Control(1213)->y());
}

TEST_F(AdminPage, NarrowPageShortensButtonTextsAndKeepsTheWholeTextAsToolTip) {
  // Replaces "#887" before the page is made: the short id would fit into 120 pixels and nothing
  // would be cut.
  SetUiText(887, QStringLiteral("Disable Bluetooth functionality - Fenwyn"));
  QWidget main;
  auto* page = new CAdminDlg(&main);
  main.show();
  page->resize(120, 500);
  QPushButton* button = page->Button(1214);
  EXPECT_NE(button->text(), "Disable Bluetooth functionality - Fenwyn");
  // U+2026 is the ellipsis character, a single character and not three full stops.
  EXPECT_TRUE(button->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(button->toolTip(), "Disable Bluetooth functionality - Fenwyn");
  page->resize(2000, 500);
  EXPECT_EQ(button->text(), "Disable Bluetooth functionality - Fenwyn");
  // The tool tip is there just while the text is shortened; once the button is wide enough again
  // it has to be removed.
  EXPECT_TRUE(button->toolTip().isEmpty());
}

// The surrounding window is a QDialog because that class closes on Escape and may accept on Enter,
// so a key the page lets through could end it. A result of 0 excludes Accepted, but it is also the
// initial value, so visibility is what reveals a rejection.
TEST_F(AdminPage, EnterAndEscapeDoNotCloseTheWindowAroundThePage) {
  QDialog main;
  auto* page = new CAdminDlg(&main);
  main.show();
  page->setFocus();
  for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
    QTest::keyClick(page, key);
    EXPECT_TRUE(main.isVisible()) << key;
    EXPECT_EQ(main.result(), 0) << key;
  }
}

class AdminPageFenwyn : public AdminPage {
protected:
  void SetUp() override {
    // Must come first: it clears the settings and would wipe out the port stored below.
    AdminPage::SetUp();
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its simulated device.
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(3);
    QSettings().setValue("Fenwyn/Port", 3);
  }
  // Answers are awaited in polls 100 ms apart; at this speed each still gets 25 ms.
  CClockSpeedScope m_speed{4.0};
  CSimFenwyn m_sim{12};
  // Declared after m_sim, which it refers to, so it is built later and destroyed earlier than the
  // simulator.
  CSimPty m_pty{m_sim};
};

TEST_F(AdminPageFenwyn, BluetoothSwitchOffReportsSuccessAndClosesThePort) {
  QWidget main;
  auto* page = new CAdminDlg(&main);
  page->Button(1214)->click();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, "#1192");  // disabled
  EXPECT_EQ(m_boxes[0].strCaption, "#1069");
  EXPECT_EQ(m_boxes[0].nType, 0x40u);  // OK, information icon
  // Read from the simulator itself, so it proves that the option word reached the device and not
  // merely that the page reported success.
  EXPECT_EQ(m_sim.Option(), 4u);
  // The port was closed: another opener gets it.
  CSerialPort again;
  EXPECT_TRUE(again.Open(3));
}

TEST_F(AdminPageFenwyn, BluetoothSwitchOffFailuresShowTheirErrors) {
  QWidget main;
  auto* page = new CAdminDlg(&main);
  {
    CClockSpeedScope fast(30.0);  // the wait for the silent device's answer is meant to run out
    m_sim.SetSilent(true);
    page->Button(1214)->click();
    // The wait may run out before the device took the request, which must go unanswered all the same.
    ASSERT_TRUE(m_sim.WaitReceived(std::string("get_hwoption\r").size()));
    // Answers are allowed again only after all 13 bytes of "get_hwoption\r" have arrived. Lifting
    // the silence sooner could let the device answer the first request late.
    m_sim.SetSilent(false);
  }
  // Every request is answered, but the word is not kept: at the fixture's speed, so that the
  // answers do not miss their waits on a loaded machine.
  m_sim.SetIgnoreWrites(true);
  page->Button(1214)->click();
  // Changed under the living page: the third click has to pick up port 99 and fail to connect.
  QSettings().setValue("Fenwyn/Port", 99);  // not a port of this machine
  page->Button(1214)->click();

  // Three clicks must give exactly three boxes; being fatal, this check also protects the indexing
  // in the loop below.
  ASSERT_EQ(m_boxes.size(), 3u);
  const char* texts[] = {"#1193", "#1194", "#1121"};  // read, write, connect
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m_boxes[i].strText, texts[i]);
    EXPECT_EQ(m_boxes[i].strCaption, "#182");
    EXPECT_EQ(m_boxes[i].nType, 0x10u);  // OK, error icon
  }
}

TEST_F(AdminPage, EmailButtonOpensTheMailSettingsAndOKStoresThem) {
  QWidget main;
  auto* page = new CAdminDlg(&main);
  bool seen = false;
  OnModalDialog([&](QDialog& shown) {
    auto* dialog = qobject_cast<CMailSettingsDlg*>(&shown);
    // Reports the failure and still rejects the dialog. A fatal assertion would leave the handler
    // with the dialog open, and the click would not return.
    if (dialog == nullptr) {
      ADD_FAILURE() << "not the mail settings: " << shown.windowTitle().toStdString();
      shown.reject();
      return;
    }
    seen = true;
    EXPECT_TRUE(dialog->DesktopChoice()->isChecked());
    // The surrounding blanks are deliberate input: the stored address is expected without them.
    dialog->ToEdit()->setText(" service@example.invalid ");
    dialog->CcEdit()->setText("office@example.invalid");
    dialog->accept();
  });
  page->Button(1216)->click();
  // Without this flag the test could skip the checks inside the handler unnoticed if no dialog
  // came up.
  EXPECT_TRUE(seen);
  const MAILSETTINGS mail = MAILSETTINGS::Load();
  // The desktop choice is stored as an empty program name.
  EXPECT_TRUE(mail.strProgram.isEmpty());
  EXPECT_EQ(mail.strTo, "service@example.invalid");
  EXPECT_EQ(mail.strCc, "office@example.invalid");
  EXPECT_TRUE(mail.strBcc.isEmpty());
  // Nothing of a mail server or password is kept.
  QSettings settings;
  settings.beginGroup("Mail");
  // Compares the complete key list, so any additional key written to the group fails the test.
  EXPECT_EQ(settings.childKeys(), (QStringList{"Bcc", "Cc", "Program", "To"}));
}

TEST_F(AdminPage, MailSettingsRefuseAProgramThatCannotBeStarted) {
  MAILSETTINGS stored;
  // Stored before the dialog is constructed, which takes its initial field contents from the
  // settings.
  stored.strTo = "a@example.invalid";
  stored.Save();
  RegisterProgramViews();  // the dialog's texts from the catalogue
  CMailSettingsDlg dialog;
  EXPECT_EQ(dialog.windowTitle(), "#881");
  EXPECT_EQ(dialog.ToEdit()->text(), "a@example.invalid");
  dialog.ProgramChoice()->setChecked(true);
  dialog.ProgramEdit()->setText("/nonexistent/mailer");
  dialog.ToEdit()->setText("b@example.invalid");
  dialog.accept();
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strCaption, "#182");
  EXPECT_EQ(m_boxes[0].strText, "#1076");
  // The dialog was never shown, so its result is what tells whether accept() went through; 0 means
  // it was refused.
  EXPECT_EQ(dialog.result(), 0);
  // The whole record is compared: the new recipient was valid, yet it must not be saved along with
  // a refused program.
  EXPECT_EQ(MAILSETTINGS::Load(), stored);  // nothing written

  dialog.ProgramEdit()->setText("/bin/sh");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(MAILSETTINGS::Load().strProgram, "/bin/sh");
  EXPECT_EQ(MAILSETTINGS::Load().strTo, "b@example.invalid");

  // Cancel keeps what is stored.
  CMailSettingsDlg again;
  // A stored program name that is not empty makes a new dialog come up with the program choice
  // selected.
  EXPECT_TRUE(again.ProgramChoice()->isChecked());
  // If reject() saved this choice, the program name would become empty and the last check would
  // fail.
  again.DesktopChoice()->setChecked(true);
  again.reject();
  EXPECT_EQ(MAILSETTINGS::Load().strProgram, "/bin/sh");
}

TEST_F(AdminPage, MainWindowHoldsThePageUnderItsTitleAndId) {
  CQuillonDlg main;
  auto* page = qobject_cast<CAdminDlg*>(main.Page(CQuillonDlg::PAGE_ADMIN));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->objectName(), "AdminPage");
  EXPECT_GE(main.AdminPageId(), 3001);
  bool found = false;
  for (const CPaneContainer::TABENTRY& tab : main.PaneContainer()->TabList()) {
    // The tab is found by its window and not by title or id, so both can be checked independently.
    if (tab.pWnd != page) continue;
    found = true;
    EXPECT_EQ(tab.nCtrlId, main.AdminPageId());
    EXPECT_EQ(tab.strTitle, "#326");
  }
  EXPECT_TRUE(found);
  // Repeats one request in the real main window, where the page sits inside the pane container
  // instead of a plain test widget.
  CMessageRecorder recorder(&main);
  page->Button(1210)->click();
  EXPECT_EQ(recorder.Messages(), (std::vector<RECORDEDMESSAGE>{{kOpenFreqTool, 0, 0}}));
}
}  // namespace
