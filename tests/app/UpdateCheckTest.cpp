/*
 * Checks the update check at three levels: the parser and the newer rule by table, the checker
 * against a local HTTPS server, and the link and icon in the main window. The fixture points the
 * Update settings at that server, and Check runs one CUpdateChecker until Finished arrives. A
 * check that fails or finds nothing newer must still end with Finished, just without
 * UpdateAvailable.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

#include "app/CQuillonDlg.h"
#include "app/CUpdateChecker.h"
#include "core/UpdateVersionFile.h"
#include "platform/MessageBox.h"
#include "support/LocalHttpsServer.h"
#include "support/WaitUntil.h"
#include "support/NoTipOfDay.h"
#include "core/PrintfNumber.h"

namespace {
TEST(UpdateVersionFile, FieldsAndNewerRule) {
  struct Case {
    QByteArray file;
    bool parses;
    bool newer;
  };
  // The layout is by position: four characters of version, two that are skipped, ten of date, 16
  // in all. In "1.995 14.12.2026" the version is 1.99 and the skipped pair is the 5 and the blank.
  const Case cases[] = {
      {"2.00\r\n14.12.2026", true, true},
      {"1.99\r\n14.12.2026", true, false},   // 1.99 - 1.985 is 0.005: not newer
      {"1.995 14.12.2026", true, false},    // only four characters count: 1.99
      {"3.10xx01.02.2027 trailing", true, true},
      {"2.00\r\n31.02.2026", false, false},  // no such date
      {"2.00\r\n2026-12-14", false, false},  // not the German form
      {"abcd\r\n14.12.2026", false, false},
      {"2.00\r\n14.12.202", false, false},   // 15 bytes: short
  };
  for (const Case& c : cases) {
    const auto version = ParseUpdateVersionFile(c.file);
    EXPECT_EQ(version.has_value(), c.parses) << c.file.constData();
    if (version) {
      EXPECT_EQ(IsNewerVersion(version->fVersion), c.newer) << c.file.constData();
    }
  }
  EXPECT_EQ(ParseUpdateVersionFile("2.00\r\n14.12.2026")->date, QDate(2026, 12, 14));
}

class UpdateCheck : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.Listen());
    QSettings settings;
    settings.setValue("Update/Address", server.Url("/update/quillon_version.txt"));
    settings.setValue("Update/CaCertificates", LocalHttpsServer::CertificateFile());
    settings.setValue("Update/ProductPage", "https://example.invalid/quillon");
  }
  // Removing the group also drops the changes single tests make to its keys.
  void TearDown() override { QSettings().remove("Update"); }

  // Runs one check; the link text shown, or an empty text.
  QString Check() {
    CUpdateChecker checker;
    // Both spies are connected before Start so that no signal is missed; wait also runs the event
    // loop the checker needs.
    QSignalSpy finished(&checker, &CUpdateChecker::Finished);
    QSignalSpy available(&checker, &CUpdateChecker::UpdateAvailable);
    checker.Start(std::chrono::milliseconds(0));
    EXPECT_TRUE(finished.wait(testsupport::kHangTimeoutMs));
    return available.isEmpty() ? QString() : available[0][0].toString();
  }

  LocalHttpsServer server;
};

TEST_F(UpdateCheck, NewerVersionOffersTheLink) {
  server.SetReply(200, "2.00\r\n14.12.2026\r\n");
  const QString text = Check();
  EXPECT_EQ(text, UiDateText(QDate(2026, 12, 14)) + ": Version 2.00 available...");
  EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(UpdateCheck, NothingIsShownWithoutANewerValidVersion) {
  const std::pair<int, QByteArray> replies[] = {
      {200, "1.99\r\n14.12.2026"}, {200, "2.00\r\n99.99.2026"}, {200, "2.00\r\n"}, {404, "2.00\r\n14.12.2026"}};
  for (const auto& [status, body] : replies) {
    server.SetReply(status, body);
    EXPECT_TRUE(Check().isEmpty()) << status << " " << body.constData();
  }
}

TEST_F(UpdateCheck, RefusedConnectionShowsNothing) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 port = closed.serverPort();
  // Port 0 let the system pick a free port; once closed, nothing listens there and the connection
  // is refused.
  closed.close();
  QSettings().setValue("Update/Address", QStringLiteral("https://127.0.0.1:%1/v.txt").arg(port));
  EXPECT_TRUE(Check().isEmpty());
}

TEST_F(UpdateCheck, UntrustedCertificateIsRefused) {
  QSettings().remove("Update/CaCertificates");
  // The reply itself would offer an update, so an empty result can come only from the refused
  // certificate.
  server.SetReply(200, "2.00\r\n14.12.2026");
  EXPECT_TRUE(Check().isEmpty());
}

TEST_F(UpdateCheck, MainWindowShowsLinkAndIcon) {
  SetMessageBoxHandler([](const MESSAGEBOXREQUEST&) { return IDOK; });
  server.SetReply(200, "2.00\r\n14.12.2026");
  testsupport::SwitchOffTipOfDay();
  CQuillonDlg dlg;
  QSignalSpy finished(dlg.UpdateChecker(), &CUpdateChecker::Finished);
  dlg.UpdateChecker()->Start(std::chrono::milliseconds(0));
  ASSERT_TRUE(finished.wait(testsupport::kHangTimeoutMs));
  // The window is not shown here, so isVisible would be false in either case; isHidden tells the
  // label's own state.
  EXPECT_FALSE(dlg.UpdateLink()->isHidden());
  EXPECT_FALSE(dlg.UpdateIcon()->isHidden());
  EXPECT_TRUE(dlg.UpdateLink()->text().contains("https://example.invalid/quillon"));
  SetMessageBoxHandler({});
}
}  // namespace
