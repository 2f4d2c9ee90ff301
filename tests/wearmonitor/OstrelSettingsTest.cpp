// The wear monitor's encrypted connection settings: the record, the file and pointing the
// cloud client at the stored endpoint.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>

#include "core/AppGlobals.h"
#include "platform/CCrypto.h"
#include "wearmonitor/CCloudClient.h"
#include "wearmonitor/OstrelSettings.h"

namespace {
// The header of a record: version and lengths, "%08X" each.
QString OstrelTestHeader(std::initializer_list<quint32> fields) {
  QString header;
  // Each field takes eight upper-case digits with leading zeros: 300 becomes 0000012C.
  for (const quint32 v : fields) header += QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
  return header;
}

// Project 7 lives under a temporary data root for each test. The root is a global and the
// WearMonitor settings are shared through QSettings, so both are put back afterwards; otherwise
// later tests would see this test's folder or hosts.
class OstrelSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_savedRoot = g_strDataRoot;
    g_strDataRoot = m_dir.filePath("Quillon");
    ASSERT_TRUE(QDir().mkpath(g_strDataRoot + "/Projects/projdt7/OSTREL"));
    QSettings().remove("WearMonitor");
  }
  void TearDown() override {
    g_strDataRoot = m_savedRoot;
    QSettings().remove("WearMonitor");
  }
  // Spelled out by hand while the tests write through OstrelSettingsPath(7), so opening this file
  // also checks that function's path.
  QString SettingsFile() const { return g_strDataRoot + "/Projects/projdt7/OSTREL/qvset.dat"; }

  QTemporaryDir m_dir;
  QString m_savedRoot;
};

// A written record must come back field by field, non-ASCII key included, and point the client at
// the endpoint whose host it names. Endpoint 3 is used because an untouched client stands at 0.
TEST_F(OstrelSettingsTest, AppKeySettingsRoundTripAndSelectTheirEndpoint) {
  OSTRELSETTINGS written{DefaultCloudEndpointHost(3), "014612345678", "", "app-key-Ω-123", kOstrelModeAppKey};
  ASSERT_EQ(written.strSerial.size(), 12);
  QString error;
  ASSERT_TRUE(WriteOstrelSettingsFile(OstrelSettingsPath(7), written, &error)) << error.toStdString();
  namespace fs = std::filesystem;
  // Exactly read and write for the owner: any right for group or others fails the test.
  EXPECT_EQ(fs::status(SettingsFile().toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  QFile raw(SettingsFile());
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_FALSE(raw.readAll().contains("app-key"));

  CCloudClient client;
  OSTRELSETTINGS read;
  ASSERT_TRUE(ReadOstrelSettings(7, client, read));
  EXPECT_EQ(read.strServer, written.strServer);
  EXPECT_EQ(read.strSerial, written.strSerial);
  EXPECT_EQ(read.strUser, QString());
  EXPECT_EQ(read.strPassword, written.strPassword);
  EXPECT_EQ(read.nMode, kOstrelModeAppKey);
  EXPECT_EQ(client.GetCurrentEndpoint(), 3);
  EXPECT_EQ(client.GetDeviceId(), "QZJ014612345678");
}

// A record is the version, the lengths of server, serial, user and password, then the texts
// without separators, and in version 3 a two-digit mode. Lengths 4, 4, 3 and 6 cut
// "hostSER1tomsecret" into host, SER1, tom and secret.
TEST_F(OstrelSettingsTest, RecordsParseByTheirVersion) {
  struct Case {
    const char* what;
    QString record;
    bool ok;
    int mode;
  };
  const QString texts = "hostSER1tomsecret";
  // Serial and password are required, the user name is not. Version 2 ends after the texts and
  // gets mode 0; version 1 is refused even with matching lengths. Each length must fit the
  // characters that are there, so 60 for a six-letter password and 0xFFFFFFFF both fail.
  const Case cases[] = {
      {"version 3", OstrelTestHeader({3, 4, 4, 3, 6}) + texts + "01", true, 1},
      {"version 2 has no mode", OstrelTestHeader({2, 4, 4, 3, 6}) + texts, true, 0},
      {"version 1 with right lengths", OstrelTestHeader({1, 4, 4, 3}) + "hostSER1tom", false, 0},
      {"no password", OstrelTestHeader({3, 4, 4, 3, 0}) + "hostSER1tom" + "00", false, 0},
      {"no user name", OstrelTestHeader({3, 4, 4, 0, 6}) + "hostSER1secret00", true, 0},
      {"no serial", OstrelTestHeader({3, 4, 0, 3, 6}) + "hosttomsecret00", false, 0},
      {"lengths beyond the record", OstrelTestHeader({3, 4, 4, 3, 60}) + texts + "00", false, 0},
      {"huge length", OstrelTestHeader({3, 0xFFFFFFFF, 4, 3, 6}) + texts + "00", false, 0},
      {"mode missing", OstrelTestHeader({3, 4, 4, 3, 6}) + texts, false, 0},
      {"mode not a number", OstrelTestHeader({3, 4, 4, 3, 6}) + texts + "x1", false, 0},
      {"header not hexadecimal", "0000000G" + OstrelTestHeader({4, 4, 3, 6}) + texts + "00", false, 0},
      {"header cut short", "00000003000000", false, 0},
  };
  for (const Case& c : cases) {
    OSTRELSETTINGS s;
    EXPECT_EQ(ParseOstrelSettingsRecord(c.record, s), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(s.strServer, "host") << c.what;
    EXPECT_EQ(s.strSerial, "SER1") << c.what;
    EXPECT_EQ(s.strPassword, "secret") << c.what;
    EXPECT_EQ(s.nMode, c.mode) << c.what;
  }
}

TEST_F(OstrelSettingsTest, WriterFormsTheVersionThreeRecord) {
  const OSTRELSETTINGS s{"h", "0114", "me", "pw", 1};
  // The header gives version 3 and the lengths 1, 4, 2 and 2. The literal is split only for
  // reading; the record is one string.
  EXPECT_EQ(FormatOstrelSettingsRecord(s), "00000003000000010000000400000002" "00000002h0114mepw01");
  OSTRELSETTINGS longText{QString(300, 'x'), "0114", "", "k", 0};
  const QString record = FormatOstrelSettingsRecord(longText);
  // Characters 8 to 15 hold the server's length, 300 or 12C in hexadecimal.
  EXPECT_EQ(record.mid(8, 8), "0000012C");
  // 300 characters and more take the 16-bit archive length.
  MFC::CCrypto crypto;
  ASSERT_TRUE(crypto.DeriveKey(OstrelSettingsPassPhrase()));
  QByteArray cipher;
  ASSERT_TRUE(crypto.Encrypt(record, cipher));
  // The record has 40 header digits, 300 + 4 + 0 + 1 text characters and 2 mode digits: 347, or
  // 015B, stored low byte first. The bytes FF FE FF mark a Unicode string, and the next FF says
  // that a 16-bit length follows, since 347 does not fit one byte.
  EXPECT_EQ(crypto.Buffer().left(6).toHex(), QByteArray("fffeffff5b01"));  // 347 units
}

// When two endpoints share a host, the higher index wins: 4, not 1. Hosts are compared with case,
// so the upper-case spelling matches none.
TEST_F(OstrelSettingsTest, EqualHostsSelectTheLaterEndpointAndCaseCounts) {
  QSettings().setValue("WearMonitor/Endpoint4Host", DefaultCloudEndpointHost(1));
  const OSTRELSETTINGS written{DefaultCloudEndpointHost(1), "0114 1234 5678", "tech", "pw", kOstrelModePassword};
  ASSERT_TRUE(WriteOstrelSettingsFile(OstrelSettingsPath(7), written));
  {
    CCloudClient client;
    OSTRELSETTINGS read;
    ASSERT_TRUE(ReadOstrelSettings(7, client, read));
    EXPECT_EQ(client.GetCurrentEndpoint(), 4);
    EXPECT_EQ(client.GetDeviceId(), "QZJ011412345678");
  }
  const OSTRELSETTINGS upper{DefaultCloudEndpointHost(1).toUpper(), "0114 1234 5678", "tech", "pw", 0};
  ASSERT_TRUE(WriteOstrelSettingsFile(OstrelSettingsPath(7), upper));
  CCloudClient client;
  OSTRELSETTINGS read;
  EXPECT_FALSE(ReadOstrelSettings(7, client, read));
  // An unknown host empties only the server field and leaves the client at its first endpoint. The
  // caller gets false, yet can still show the stored serial and user.
  EXPECT_EQ(read.strServer, QString());
  EXPECT_EQ(read.strSerial, upper.strSerial);  // the parsed fields are kept
  EXPECT_EQ(read.strUser, "tech");
  EXPECT_EQ(client.GetCurrentEndpoint(), 0);
}

// The three refusals are a missing file, a file written under another pass phrase, and a shortened
// one.
TEST_F(OstrelSettingsTest, ForeignMissingOrDamagedFilesAreRefused) {
  const OSTRELSETTINGS written{DefaultCloudEndpointHost(0), "0114 1234 5678", "tech", "pw", 0};
  CCloudClient client;
  OSTRELSETTINGS read;
  EXPECT_FALSE(ReadOstrelSettings(7, client, read));  // no file yet
  ASSERT_TRUE(WriteOstrelSettingsFile(OstrelSettingsPath(7), written));
  // Another pass phrase makes another, closed set of files.
  QSettings().setValue("WearMonitor/SettingsKey", "another pass phrase of 32 chars!");
  EXPECT_FALSE(ReadOstrelSettings(7, client, read));
  QSettings().remove("WearMonitor/SettingsKey");
  // Back under the first pass phrase the file reads again, so the refused read has not changed it.
  ASSERT_TRUE(ReadOstrelSettings(7, client, read));
  QFile file(SettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray bytes = file.readAll();
  // Cutting 8 bytes off the end leaves the pass phrase right but the data incomplete, and the read
  // must fail rather than return part of the settings.
  file.resize(bytes.size() - 8);
  file.close();
  EXPECT_FALSE(ReadOstrelSettings(7, client, read));
}
}  // namespace
