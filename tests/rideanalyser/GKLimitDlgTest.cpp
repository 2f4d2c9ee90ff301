// The limit matrix dialog against the ride analyser's simulator on a pseudo-terminal, and
// offline with its limit file.
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QValidator>

#include <cmath>
#include <string>
#include <vector>

#include "core/UiTextsForTest.h"
#include "support/ModalDialog.h"
#include "platform/CClock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CGKLimitDlg.h"
#include "rideanalyser/CPassDlg.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"
#include "support/ClockFasterWhen.h"

namespace {
constexpr int kLimitDlgPort = 9;
constexpr int kNoDevicePort = 98;  // mapped to nothing
// The mixed case lets a test type a variant that differs only in case and expect it to be refused.
const char* const kDevicePassword = "Pw-7x";

// The values are in the device's order, row × 6 + column, so index 6 (0.56) is row 1, column 0 and
// index 1 (0.51) is row 0, column 1. Distinct neighbours make a swap of rows and columns show.
std::array<float, 96> DeviceRows() {
  std::array<float, 96> rows{};
  for (int i = 0; i < 96; ++i) rows[static_cast<size_t>(i)] = 0.5f + 0.01f * float(i);
  rows[0] = 0.49f;  // row 0, column 0
  return rows;
}

// Runs the dialog without a user: message boxes are recorded and answered at once, and the
// password prompt is filled in by a callback. Tests call OnInitDialog and OnOK directly and then
// look at the boxes, the controls and the simulator.
class GKLimitDlg : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kLimitDlgPort);
    // The dialog finds its device through this setting, so it must name the port that the
    // pseudo-terminal was mapped to.
    QSettings().setValue("Fenwyn/Port", kLimitDlgPort);
    QSettings().setValue("Units/Acceleration", 2);  // g
    m_sim.SetPassword(kDevicePassword);
    m_sim.SetLimitMatrix({"A1", "B2", "C3", "D4", "E5", "F6"}, DeviceRows());
    // m_nAnswer is read when a box comes up, not here, so a test can change the answer after
    // SetUp.
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return m_nAnswer;
    });
  }
  void TearDown() override {
    // The handler holds this fixture's pointer and must not outlive it; the settings would
    // otherwise carry over into the next test.
    SetMessageBoxHandler({});
    SetFileDialogHandler({});
    QSettings().remove("SerialPorts");
    QSettings().remove("Fenwyn");
    QSettings().remove("Units");
  }

  // Types `text` into the password prompt when it comes and applies it (or cancels it).
  static void AnswerPrompt(const QString& text, bool apply = true) {
    OnModalDialog([text, apply](QDialog& prompt) {
      prompt.findChild<QLineEdit*>(QString::number(CPassDlg::IDC_PASSWORD))->setText(text);
      apply ? prompt.accept() : prompt.reject();
    });
  }
  // Gives null when the id belongs to no line edit; callers use the result unchecked.
  static QLineEdit* Edit(CGKLimitDlg& dlg, int id) { return qobject_cast<QLineEdit*>(dlg.Control(id)); }

  // Looks at text and caption, case-sensitively; the tests use it to show that no box reveals a
  // password.
  bool AnyBoxHolds(const QString& text) const {
    for (const MESSAGEBOXREQUEST& box : m_boxes)
      if (box.strText.contains(text) || box.strCaption.contains(text)) return true;
    return false;
  }
  std::vector<QString> BoxTexts() const {
    std::vector<QString> texts;
    for (const MESSAGEBOXREQUEST& box : m_boxes) texts.push_back(box.strText);
    return texts;
  }

  // The simulator answers every request on the slow clock; a written setting's settling, the
  // dialog's only pause, passes at once.
  testsupport::CAnsweredClockWithoutPausesScope m_clock;
  CSimFenwyn m_sim;
  // Holds on to m_sim, so it has to be declared after it: members are built in order and destroyed
  // in reverse.
  CSimPty m_pty{m_sim};
  std::vector<MESSAGEBOXREQUEST> m_boxes;
  int m_nAnswer = IDOK;
};

TEST_F(GKLimitDlg, MatrixInGIsShownAndWrittenBackInMetresPerSecondSquared) {
  CGKLimitDlg dlg;
  AnswerPrompt(kDevicePassword);
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_FALSE(AnyBoxHolds(kDevicePassword));

  // 0.49 m/s² in g, shown with six significant digits in the user's locale.
  const QString shown = Edit(dlg, CGKLimitDlg::ValueId(0, 0))->text();
  // 0.49 / 9.80665 = 0.0499661.
  EXPECT_EQ(shown, QLocale().toString(0.0499661, 'g', 6));
  EXPECT_NEAR(dlg.Matrix()[0], 0.04997, 0.00001);
  EXPECT_EQ(dlg.Control(CGKLimitDlg::ValueId(0, 0) + 1)->property("text").toString(), QStringLiteral("g"));
  // Row 1, column 0 comes from the device's index 6; row 0, column 1 from index 1.
  EXPECT_NEAR(dlg.Matrix()[1] * 9.80665, 0.56, 1e-5);
  EXPECT_NEAR(dlg.Matrix()[16] * 9.80665, 0.51, 1e-5);
  EXPECT_EQ(Edit(dlg, CGKLimitDlg::IDC_NAME_FIRST + 5)->text(), QStringLiteral("F6"));

  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(m_boxes.empty()) << BoxTexts().size();
  EXPECT_NEAR(m_sim.LimitValues()[0], 0.49f, 0.0005f);
  // The six digits shown give 0.0499661 × 9.80665 ≈ 0.49000, so the trip through g and back leaves
  // the third decimal unchanged. That is the precision at which the device class compares its
  // read-back.
  EXPECT_EQ(std::floor(double(m_sim.LimitValues()[0]) * 1000 + 0.5), 490.0);
  EXPECT_EQ(m_sim.Password(), kDevicePassword);  // no new password given
}

// The wrong entries differ in case only or merely begin with the right password, so the whole text
// has to match exactly. Cancelling ends the dialog without a box even though the right password
// was typed.
TEST_F(GKLimitDlg, WrongOrCancelledPasswordEndsTheDialog) {
  struct CASE {
    const char* name;
    QString typed;
    bool apply;
    std::vector<QString> boxes;
  } cases[] = {
      {"wrong", QStringLiteral("pw-7x"), true, {QStringLiteral("Wrong password!")}},
      {"longer", QStringLiteral("Pw-7xx"), true, {QStringLiteral("Wrong password!")}},
      {"cancelled", QString::fromLatin1(kDevicePassword), false, {}},
  };
  for (const CASE& c : cases) {
    m_boxes.clear();
    m_sim.ClearReceived();
    CGKLimitDlg dlg;
    AnswerPrompt(c.typed, c.apply);
    EXPECT_FALSE(dlg.OnInitDialog()) << c.name;
    EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
    EXPECT_FALSE(AnyBoxHolds(kDevicePassword)) << c.name;
    const std::vector<uint8_t> sent = m_sim.Received();
    // The password is fetched first, and the matrix is not even requested unless the prompt is
    // passed.
    EXPECT_EQ(std::string(sent.begin(), sent.end()), "get_password\r") << c.name;
  }
}

TEST_F(GKLimitDlg, UnreadableMatrixEndsTheDialog) {
  // The answer after the password's starts late and is cut short. Its wait is meant to run
  // out: program time runs fast from the request on, and the late start lets that switch come
  // before the answer, so what is left of the wait passes on the fast clock. The password is
  // answered on the slow clock.
  m_sim.InjectFault(CSimFault::Short(100), 1);
  m_sim.InjectFault(CSimFault::Latency(100), 1);
  const testsupport::CClockFasterWhen cutAnswer(40.0, [this] {
    const std::vector<uint8_t> sent = m_sim.Received();
    return std::string(sent.begin(), sent.end()).find("get_limitmatrix\r") != std::string::npos;
  });
  CGKLimitDlg dlg;
  AnswerPrompt(kDevicePassword);
  EXPECT_FALSE(dlg.OnInitDialog());
  EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Unable to read limits!")});
}

TEST_F(GKLimitDlg, DifferingNewPasswordsSendNothing) {
  CGKLimitDlg dlg;
  AnswerPrompt(kDevicePassword);
  ASSERT_TRUE(dlg.OnInitDialog());
  // Forgets the exchanges of the opening, so that anything received later comes from OnOK.
  m_sim.ClearReceived();
  Edit(dlg, CGKLimitDlg::IDC_NEW_PASSWORD)->setText("abc");
  Edit(dlg, CGKLimitDlg::IDC_REPEAT_PASSWORD)->setText("abC");
  dlg.OnOK();
  // A dialog that has not been finished reports Rejected, so one kept open shows here as not
  // Accepted.
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Passwords don't match!")});
  EXPECT_EQ(m_boxes[0].strCaption, QStringLiteral("Error"));
  EXPECT_TRUE(m_sim.Received().empty());
  EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.Control(CGKLimitDlg::IDC_NEW_PASSWORD))->echoMode(), QLineEdit::Password);
}

TEST_F(GKLimitDlg, NewPasswordStaysSetWhenTheMatrixWriteFails) {
  CGKLimitDlg dlg;
  AnswerPrompt(kDevicePassword);
  ASSERT_TRUE(dlg.OnInitDialog());
  // A written "A1" is kept as "A", so the read-back differs from what was sent and the write
  // counts as failed.
  m_sim.SetNameRoom(1);  // the device keeps one character of each name
  Edit(dlg, CGKLimitDlg::IDC_NEW_PASSWORD)->setText("neu1");
  Edit(dlg, CGKLimitDlg::IDC_REPEAT_PASSWORD)->setText("neu1");
  dlg.OnOK();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(BoxTexts(), std::vector<QString>{QStringLiteral("Unable to write limits!")});
  // The failed matrix write does not roll the password back: from now on the device expects the
  // new one.
  EXPECT_EQ(m_sim.Password(), "neu1");
  EXPECT_FALSE(AnyBoxHolds(QStringLiteral("neu1")));
}

TEST_F(GKLimitDlg, NameFieldsTakeTwoPrintableCharactersWithoutSemicolon) {
  CGKLimitDlg dlg;
  AnswerPrompt(kDevicePassword);
  ASSERT_TRUE(dlg.OnInitDialog());
  QLineEdit* name = Edit(dlg, CGKLimitDlg::IDC_NAME_FIRST);
  EXPECT_EQ(name->maxLength(), 2);
  struct CASE {
    QString text;
    bool accepted;
  } cases[] = {{"a;", false}, {"\t", false}, {"\u20AC", false}, {"\u00E4 ", true}, {"Z9", true}};
  for (const CASE& c : cases) {
    // validate() takes its text by non-const reference, hence the copy.
    QString text = c.text;
    int pos = 0;
    EXPECT_EQ(name->validator()->validate(text, pos) == QValidator::Acceptable, c.accepted) << c.text.toStdString();
  }
}

// The base SetUp comes first, then its port and unit are overridden: the simulator still runs, but
// the dialog looks for it on an unmapped port. IDYES accepts the offer of an offline file.
class GKLimitDlgOffline : public GKLimitDlg {
protected:
  void SetUp() override {
    GKLimitDlg::SetUp();
    QSettings().setValue("Fenwyn/Port", kNoDevicePort);
    QSettings().setValue("Units/Acceleration", 0);  // m/s²
    m_nAnswer = IDYES;
  }
};

TEST_F(GKLimitDlgOffline, NoDeviceAndNoOfflineFileEndsTheDialog) {
  for (const int answer : {IDNO, IDCANCEL}) {
    m_nAnswer = answer;
    CGKLimitDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog());
  }
  // One box per answer: neither No nor Cancel leads to a further message.
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].strText, QStringLiteral("No connection to a Fenwyn device possible!\n\nCreate an offline file instead?"));
  EXPECT_EQ(m_boxes[0].nType, unsigned(MB_YESNOCANCEL | MB_ICONERROR));
}

TEST_F(GKLimitDlgOffline, LimitFileIsSavedThroughTheSaveDialog) {
  CGKLimitDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  EXPECT_TRUE(dlg.IsOffline());
  // The dialog is not shown here, so isVisible() would be false for every control; isHidden() is
  // true only for those hidden explicitly.
  for (const int id : {1422, 1423, 1424, 1425}) EXPECT_TRUE(dlg.Control(id)->isHidden()) << id;
  EXPECT_EQ(Edit(dlg, CGKLimitDlg::ValueId(3, 7))->text(), QStringLiteral("0"));

  const QLocale locale;
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 16; ++r)
      Edit(dlg, CGKLimitDlg::ValueId(c, r))->setText(locale.toString(double(r + 1) + 0.25 * c));
  Edit(dlg, CGKLimitDlg::ValueId(1, 3))->setText(locale.toString(0.0));
  // An empty name and a one-character name are accepted for the file too.
  const char* names[] = {"AB", "", "x", "D4", "E5", "F6"};
  for (int c = 0; c < 6; ++c) Edit(dlg, CGKLimitDlg::IDC_NAME_FIRST + c)->setText(names[c]);

  QTemporaryDir dir;
  std::vector<FILEDIALOGREQUEST> requests;
  // The handler captures this by reference, so each assignment below decides what the next OnOK
  // gets. An empty path means that the user cancelled.
  QString answer;  // cancelled first
  SetFileDialogHandler([&](const FILEDIALOGREQUEST& request) {
    requests.push_back(request);
    return answer;
  });
  dlg.OnOK();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(Edit(dlg, CGKLimitDlg::IDC_NAME_FIRST)->text(), QStringLiteral("AB"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].bSave);
  EXPECT_EQ(requests[0].strFileName, QStringLiteral("limitmatrix"));

  // A file that cannot be written is named with the reason; the dialog stays open.
  answer = dir.filePath("no-such-folder/limitmatrix");
  dlg.OnOK();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // The last box is compared because the offer of an offline file was already recorded as the
  // first.
  EXPECT_EQ(BoxTexts().back(), "Unable to write limits!\n" + QDir::toNativeSeparators(answer) +
                                   " could not be written: the folder does not exist");

  answer = dir.filePath("limitmatrix");
  dlg.OnOK();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  QFile written(answer);
  QFile expected(qEnvironmentVariable("QUILLON_TEST_DATA") + "/rideanalyser/limitmatrix_offline");
  // Without these two checks, two files that failed to open would both read as empty and compare
  // equal.
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), expected.readAll());
}

TEST_F(GKLimitDlgOffline, ValueThatIsNoNumberKeepsTheDialogOpen) {
  CGKLimitDlg dlg;
  ASSERT_TRUE(dlg.OnInitDialog());
  // setText() is not stopped by a validator, so OnOK itself has to catch the bad entry.
  Edit(dlg, CGKLimitDlg::ValueId(2, 5))->setText("abc");
  bool asked = false;
  SetFileDialogHandler([&](const FILEDIALOGREQUEST&) {
    asked = true;
    return QString();
  });
  dlg.OnOK();
  // The entries are checked before a file name is asked for.
  EXPECT_FALSE(asked);
  EXPECT_EQ(BoxTexts().back(), QStringLiteral("Please enter a number."));
}
}  // namespace
