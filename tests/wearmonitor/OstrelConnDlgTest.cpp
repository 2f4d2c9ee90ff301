// The "Online settings" dialog's connection test against the mock cloud.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/UiTextsForTest.h"
#include "platform/MessageBox.h"
#include "wearmonitor/COstrelConnDlg.h"
#include "wearmonitor/CloudTestCloud.h"
#include "support/WaitUntil.h"

namespace {
// The tests fill in the dialog's fields, press its test button and check the message boxes, the
// tested flag, the requests at the mock and the qv.ini written to a temporary device folder. A
// handler records each box as "caption: text" and answers OK, so nothing blocks. The base fixture
// points all five endpoint rows at the mock; SetUp moves rows 0 to 2 away, so the mock's host
// selects an external-API row unless a test changes the rows. RunTest returns once TestFinished
// has been signalled.
class OstrelConnDlgTest : public CloudTest {
protected:
  void SetUp() override {
    CloudTest::SetUp();
    ASSERT_TRUE(LoadUiTextsFromCatalogue(QStringLiteral(QUILLON_EN_TEXTS)));
    // Only the external-API rows point at the mock; the OAuth rows at hosts of their own.
    QSettings settings;
    for (int i = 0; i < 3; ++i) settings.setValue(QStringLiteral("WearMonitor/Endpoint%1Host").arg(i), QStringLiteral("oauth%1.example.invalid").arg(i));
    SetMessageBoxHandler([this](const MESSAGEBOXREQUEST& r) {
      m_boxes << r.strCaption + ": " + r.strText;
      return IDOK;
    });
    m_cloud.SetIniFile("[general]\r\nqv_serial=0114 1234 5678\r\n");
    m_dlg.m_strDeviceFolder = m_folder.path();
    m_dlg.show();
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be removed before the fixture goes.
    SetMessageBoxHandler({});
    CloudTest::TearDown();
  }
  // Enters the texts and runs the test to its end.
  void RunTest(const QString& server, int mode, const QString& key, const QString& serial = kSerial) {
    m_dlg.ServerEdit()->setText(server);
    m_dlg.SerialEdit()->setText(serial);
    // Only the app-key mode is clicked here. For a password test the caller must have selected the
    // user-credentials button already.
    if (mode == kOstrelModeAppKey) m_dlg.AppKeyRadio()->click();
    m_dlg.PasswordEdit()->setText(key);
    // The spy must exist before the click: a test that sends nothing may finish during the click
    // itself, and waiting for a later signal would then run into the time limit. Hence the count
    // is checked before the wait.
    QSignalSpy finished(&m_dlg, &COstrelConnDlg::TestFinished);
    m_dlg.TestButton()->click();
    ASSERT_TRUE(finished.count() == 1 || finished.wait(testsupport::kHangTimeoutMs));
  }
  QString IniPath() const { return m_folder.filePath("qv.ini"); }

  QTemporaryDir m_folder;
  COstrelConnDlg m_dlg;
  QStringList m_boxes;
};

// An empty server and a host that differs from row 1 only in upper and lower case match no
// endpoint. Both end with the same box, with no request sent and no file written.
TEST_F(OstrelConnDlgTest, ServersThatNameNoEndpointSendNothing) {
  for (const QString& server : {QString(), QString("OAuth1.Example.invalid")}) {
    m_boxes.clear();
    RunTest(server, kOstrelModeAppKey, "app-key-1");
    EXPECT_EQ(m_boxes, QStringList{"Error: Server not available"}) << server.toStdString();
  }
  EXPECT_EQ(m_cloud.RequestCount(), 0);
  EXPECT_FALSE(m_dlg.m_bTested);
  EXPECT_FALSE(QFile::exists(IniPath()));
}

// With an app key no login precedes the test: the only request carries the key in its AppKey
// header. The device's INI text is stored byte for byte, line ends included.
TEST_F(OstrelConnDlgTest, AppKeyModeHidesTheUserAndSendsTheKey) {
  m_dlg.UserEdit()->setText("tech");
  m_dlg.AppKeyRadio()->click();
  EXPECT_TRUE(m_dlg.UserEdit()->isHidden());
  EXPECT_TRUE(m_dlg.UserLabel()->isHidden());
  EXPECT_EQ(m_dlg.PasswordLabel()->text(), "AppKey");
  EXPECT_EQ(m_dlg.PasswordEdit()->echoMode(), QLineEdit::Password);
  RunTest(m_cloud.Host(), kOstrelModeAppKey, "app-key-1");
  EXPECT_EQ(m_boxes, QStringList{"Information: Successfully connected"});
  EXPECT_TRUE(m_dlg.m_bTested);
  QFile ini(IniPath());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.readAll(), "[general]\r\nqv_serial=0114 1234 5678\r\n");
  const QList<SIMCLOUDREQUEST> requests = m_cloud.Requests();
  ASSERT_EQ(requests.size(), 1);
  EXPECT_EQ(requests[0].Header("AppKey"), "app-key-1");

  // Back to user credentials: both texts are kept.
  m_dlg.findChildren<QRadioButton*>().first()->click();
  EXPECT_FALSE(m_dlg.UserEdit()->isHidden());
  EXPECT_EQ(m_dlg.PasswordLabel()->text(), "Password");
  EXPECT_EQ(m_dlg.UserEdit()->text(), "tech");
  EXPECT_EQ(m_dlg.PasswordEdit()->text(), "app-key-1");
}

// A wrong key and an unknown serial get the same "Server not available"; only a refused password
// login is named as such. The boxes are not cleared in between, so the list also proves their
// order.
TEST_F(OstrelConnDlgTest, WrongKeySerialOrPasswordAreReported) {
  RunTest(m_cloud.Host(), kOstrelModeAppKey, "wrong-key");
  RunTest(m_cloud.Host(), kOstrelModeAppKey, "app-key-1", "0999");
  // A password login on an OAuth endpoint.
  QSettings settings;
  // The mock's host moves from rows 3 and 4 to row 0, so that the same server text now selects an
  // endpoint with password login.
  settings.setValue("WearMonitor/Endpoint0Host", m_cloud.Host());
  settings.setValue("WearMonitor/Endpoint3Host", "api.example.invalid");
  settings.setValue("WearMonitor/Endpoint4Host", "demo.example.invalid");
  m_dlg.findChildren<QRadioButton*>().first()->click();
  m_dlg.UserEdit()->setText("tech");
  RunTest(m_cloud.Host(), kOstrelModePassword, "wrong password");
  EXPECT_EQ(m_boxes, QStringList({"Error: Server not available", "Error: Server not available", "Error: Login failed"}));
  EXPECT_FALSE(m_dlg.m_bTested);
  // The same dialog can succeed after failures, and only then does m_bTested become true.
  RunTest(m_cloud.Host(), kOstrelModePassword, "pass word");
  EXPECT_EQ(m_boxes.last(), "Information: Successfully connected");
  EXPECT_TRUE(m_dlg.m_bTested);
}

// The mock stays silent on the INI request, which keeps the test running until it is cancelled.
// RunTest cannot be used here because it waits for the end.
TEST_F(OstrelConnDlgTest, CancelDuringATestEndsItAndKeepsTheDialog) {
  m_cloud.AddFault({.kind = SimCloudFault::Silence, .pathPart = "ZB_IniFileRequest"});
  m_dlg.ServerEdit()->setText(m_cloud.Host());
  m_dlg.SerialEdit()->setText(kSerial);
  m_dlg.AppKeyRadio()->click();
  m_dlg.PasswordEdit()->setText("app-key-1");
  QSignalSpy finished(&m_dlg, &COstrelConnDlg::TestFinished);
  m_dlg.TestButton()->click();
  EXPECT_TRUE(m_dlg.IsTesting());
  EXPECT_FALSE(m_dlg.ServerEdit()->isEnabled());
  EXPECT_TRUE(m_dlg.CancelButton()->isEnabled());
  // Cancelling only after the request has reached the mock makes sure that a running request is
  // ended, not one still to be sent.
  ASSERT_TRUE(QTest::qWaitFor([&] { return m_cloud.RequestCount() > 0; }, testsupport::kHangTimeoutMs));
  // While a test runs, this button ends the test and not the dialog. The fields are enabled again,
  // no box appears and no file is left.
  m_dlg.CancelButton()->click();
  ASSERT_TRUE(finished.count() == 1 || finished.wait(testsupport::kHangTimeoutMs));
  EXPECT_TRUE(m_dlg.isVisible());
  EXPECT_TRUE(m_dlg.ServerEdit()->isEnabled());
  EXPECT_TRUE(m_boxes.isEmpty());
  EXPECT_FALSE(m_dlg.m_bTested);
  EXPECT_FALSE(QFile::exists(IniPath()));
}
}  // namespace
