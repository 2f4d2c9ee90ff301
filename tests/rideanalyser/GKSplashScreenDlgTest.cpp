// The start-up screen dialog against the ride analyser's simulator on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QPushButton>
#include <QSettings>

#include <string>
#include <vector>

#include "core/UiTextsForTest.h"
#include "platform/CClock.h"
#include "platform/MessageBox.h"
#include "rideanalyser/CGKSplashScreenDlg.h"
#include "sim/CSimFenwyn.h"
#include "sim/CSimPty.h"
#include "support/AnsweredClock.h"

namespace {
constexpr int kSplashPort = 13;
constexpr int kSplashNoDevicePort = 95;  // mapped to nothing
const QString kSplashNotChanged = QStringLiteral("Not able to change the splash screen for the Fenwyn device!");

// Wires the simulator through a pseudo-terminal to port 13 and records message boxes in m_boxes
// instead of showing them, answering each with OK. A test then presses the dialog's buttons and
// checks the radio buttons, the recorded boxes and the simulator's state.
class GKSplashScreenDlg : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    ASSERT_TRUE(m_pty.IsValid());
    m_pty.MapToPort(kSplashPort);
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& box) {
      m_boxes.push_back(box);
      return IDOK;
    });
  }
  void TearDown() override {
    // The handler captures the fixture, so it has to be taken out before the fixture is destroyed.
    SetMessageBoxHandler({});
    QSettings().remove("SerialPorts");
  }
  static std::vector<bool> Checked(const CGKSplashScreenDlg& dlg) {
    std::vector<bool> checked;
    for (int i = 0; i < 4; ++i) checked.push_back(dlg.Radio(i)->isChecked());
    return checked;
  }
  // The tests check results straight after this call, so a click has to finish its exchange before
  // it returns. The id must belong to a push button, or the cast yields null.
  static void Click(CGKSplashScreenDlg& dlg, int id) { qobject_cast<QPushButton*>(dlg.Control(id))->click(); }
  bool Sent(const std::string& text) const {
    const std::vector<uint8_t> bytes = m_sim.Received();
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  }

  // Every exchange but the one meant to go unanswered gets its reply: the answers are awaited
  // on the slow clock, so that only a hang lets a reply's wait run out.
  const testsupport::CAnsweredClockScope m_answered;
  CSimFenwyn m_sim;
  // Built from m_sim, so it must stay declared after it: members are constructed in this order and
  // destroyed in reverse.
  CSimPty m_pty{m_sim};
  std::vector<MESSAGEBOXREQUEST> m_boxes;
};
}  // namespace

TEST_F(GKSplashScreenDlg, ReadShowsTheDevicesScreenOrNoneItHasNoScreenFor) {
  struct CASE {
    uint8_t index;
    std::vector<bool> checked;
  };
  // One dialog serves the whole table, so index 7 comes while radio button 3 is still checked and
  // must clear it without a box.
  const CASE cases[] = {
      {0, {true, false, false, false}},
      {1, {false, true, false, false}},
      {3, {false, false, false, true}},
      {7, {false, false, false, false}},
  };
  CGKSplashScreenDlg dlg(kSplashPort);
  for (const CASE& c : cases) {
    m_sim.SetCustomerIndex(c.index);
    Click(dlg, CGKSplashScreenDlg::IDC_READ);
    EXPECT_EQ(Checked(dlg), c.checked) << int(c.index);
  }
  EXPECT_EQ(dlg.Selection(), -1);
  EXPECT_TRUE(m_boxes.empty());
  // A read that gets no answer clears the selection and says so; the next read works.
  m_sim.SetCustomerIndex(2);
  Click(dlg, CGKSplashScreenDlg::IDC_READ);
  ASSERT_TRUE(dlg.Radio(2)->isChecked());
  m_sim.InjectFault(CSimFault::Silence());
  {
    const CClockSpeedScope fast(20.0);  // this wait is meant to run out
    Click(dlg, CGKSplashScreenDlg::IDC_READ);
  }
  EXPECT_EQ(Checked(dlg), (std::vector<bool>{false, false, false, false}));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].strText, UiTextOfId(851));
  EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
  // The fault is spent after one exchange and the device still holds index 2, so this read
  // succeeds and adds no box.
  Click(dlg, CGKSplashScreenDlg::IDC_READ);
  EXPECT_TRUE(dlg.Radio(2)->isChecked());
  EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(GKSplashScreenDlg, WriteSendsTheCheckedScreenOnly) {
  {
    CGKSplashScreenDlg dlg(kSplashPort);
    // Refused before the command is sent: the box is the same as for a failed write, but the
    // simulator counts no write.
    Click(dlg, CGKSplashScreenDlg::IDC_WRITE);  // nothing checked
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].strText, kSplashNotChanged);
    EXPECT_EQ(m_boxes[0].nType, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(Sent("set_customer"));
    EXPECT_EQ(m_sim.CustomerWriteCount(), 0);

    dlg.Radio(2)->click();
    Click(dlg, CGKSplashScreenDlg::IDC_WRITE);
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[1].strText, QStringLiteral("Splash screen successfully changed for the Fenwyn device!\n\n"
                                                 "Restart the device for the changes to take effect."));
    EXPECT_EQ(m_boxes[1].strCaption, QStringLiteral("Info"));
    EXPECT_EQ(m_sim.CustomerIndex(), 2);

    m_sim.InjectFault(CSimFault::Corrupt(0, 0x01));  // a wrong echo
    Click(dlg, CGKSplashScreenDlg::IDC_WRITE);
    EXPECT_EQ(m_boxes.back().strText, kSplashNotChanged);
  }
  // Read back by a new dialog: 2.
  CGKSplashScreenDlg dlg(kSplashPort);
  Click(dlg, CGKSplashScreenDlg::IDC_READ);
  EXPECT_EQ(Checked(dlg), (std::vector<bool>{false, false, true, false}));
}

TEST_F(GKSplashScreenDlg, NoDeviceOnThePortIsReported) {
  CGKSplashScreenDlg dlg(kSplashNoDevicePort);
  Click(dlg, CGKSplashScreenDlg::IDC_READ);
  // With nothing checked, Write would report that the screen was not changed; checking a button
  // takes it on to the connection.
  dlg.Radio(1)->click();
  Click(dlg, CGKSplashScreenDlg::IDC_WRITE);
  ASSERT_EQ(m_boxes.size(), 2u);
  for (const MESSAGEBOXREQUEST& box : m_boxes) EXPECT_EQ(box.strText, QStringLiteral("Unable to connect to Fenwyn!"));
}

TEST_F(GKSplashScreenDlg, TheScreensAreNamedWhole) {
  CGKSplashScreenDlg dlg(kSplashNoDevicePort);
  EXPECT_EQ(dlg.Radio(0)->text(), QStringLiteral("Korvane (Standard)"));
  // Unequal bracket counts reveal a label cut short: one ending in "(Stand" would count 1 against
  // 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.Radio(i)->text().count('('), dlg.Radio(i)->text().count(')')) << i;
}
